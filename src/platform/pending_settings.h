// Settings changes that the settings file does not hold yet. A host's store
// keeps here every change it could not write: reads take the kept value, the
// next write tries all of them again, so the run goes on with every change
// made in it; and of a run of failed writes only the first is reported.
#pragma once

#include <string>
#include <vector>

struct PendingSetting {
  std::string section;
  std::string key;
  std::string value;
};

// Keeps a change until ClearPendingSettings, in place of an earlier one of
// the same key (sections and keys match without regard to case, as in the
// file).
void AddPendingSetting(const char* section, const char* key, const char* value);
// The changes kept, oldest first, one per key.
const std::vector<PendingSetting>& PendingSettings();
// text (a settings file's) with every kept change written into it.
std::string WithPendingSettings(std::string text);
// Whether key in section has a kept change; value then receives the integer
// it reads as.
bool PendingSettingInt(const char* section, const char* key, int& value);
// Forgets every kept change and any failure reported: after a write that put
// them all into the file, or for another file.
void ClearPendingSettings();
// True for the first failure since ClearPendingSettings, the one to report.
bool FirstFailureSinceWrite();
