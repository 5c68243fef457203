/*
 * Keeps unwritten changes in one program-wide list, which adding, reading and merging share;
 * clearing it also resets the failure flag.
 */
#include "platform/pending_settings.h"

#include "platform/ini_text.h"

namespace {

std::vector<PendingSetting> pending;
bool failureReported = false;

PendingSetting* Find(const char* section, const char* key) {
  for (PendingSetting& setting : pending)
    if (IniSameName(setting.section, section) && IniSameName(setting.key, key)) return &setting;
  return nullptr;
}

}  // namespace

void AddPendingSetting(const char* section, const char* key, const char* value) {
  // A repeated key keeps its place in the list but takes the new spelling of both names.
  if (PendingSetting* kept = Find(section, key)) {
    *kept = {section, key, value};
    return;
  }
  pending.push_back({section, key, value});
}

const std::vector<PendingSetting>& PendingSettings() { return pending; }

std::string WithPendingSettings(std::string text) {
  // Each write builds on the previous result, so no change undoes another.
  for (const PendingSetting& setting : pending)
    text =
        IniWriteString(text, setting.section.c_str(), setting.key.c_str(), setting.value.c_str());
  return text;
}

bool PendingSettingInt(const char* section, const char* key, int& value) {
  const PendingSetting* kept = Find(section, key);
  // Without a kept change, value stays untouched.
  if (kept != nullptr) value = IniParseInt(kept->value);
  return kept != nullptr;
}

void ClearPendingSettings() {
  pending.clear();
  failureReported = false;
}

bool FirstFailureSinceWrite() {
  bool first = !failureReported;
  // Asking uses up the answer: later calls return false until ClearPendingSettings.
  failureReported = true;
  return first;
}
