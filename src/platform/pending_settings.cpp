#include "platform/pending_settings.h"

#include <cctype>

#include "platform/ini_text.h"

namespace {

std::vector<PendingSetting> pending;
bool failureReported = false;

bool SameName(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return i == a.size() && b[i] == '\0';
}

PendingSetting* Find(const char* section, const char* key) {
  for (PendingSetting& setting : pending)
    if (SameName(setting.section, section) && SameName(setting.key, key)) return &setting;
  return nullptr;
}

}  // namespace

void AddPendingSetting(const char* section, const char* key, const char* value) {
  if (PendingSetting* kept = Find(section, key)) {
    *kept = {section, key, value};
    return;
  }
  pending.push_back({section, key, value});
}

const std::vector<PendingSetting>& PendingSettings() { return pending; }

std::string WithPendingSettings(std::string text) {
  for (const PendingSetting& setting : pending)
    text =
        IniWriteString(text, setting.section.c_str(), setting.key.c_str(), setting.value.c_str());
  return text;
}

bool PendingSettingInt(const char* section, const char* key, int& value) {
  const PendingSetting* kept = Find(section, key);
  if (kept != nullptr) value = IniParseInt(kept->value);
  return kept != nullptr;
}

void ClearPendingSettings() {
  pending.clear();
  failureReported = false;
}

bool FirstFailureSinceWrite() {
  bool first = !failureReported;
  failureReported = true;
  return first;
}
