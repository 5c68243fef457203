// The settings file through the Windows profile functions. It lives in the
// user's application-data folder: a saver started by the system runs in a
// current directory that it may not write to. That folder's path may hold any
// character, not only those of the ANSI code page, so every call here takes
// wide characters. A change that cannot be written is kept in memory, read
// back from there and written again with the next change. The first failure
// of a run of them goes to the debugger output (a debugger, DebugView, Wine's
// debug channel): a message box would interrupt the full-screen saver. The
// settings dialog shows a box of its own.
#include "hosts/win32/profile_settings.h"

#include <shlobj.h>

#include "platform/pending_settings.h"
#include "platform/platform.h"

namespace {

struct SettingsLocation {
  std::wstring folder;  // empty when the file has no folder of its own
  std::wstring file;
};

const SettingsLocation& Location() {
  static const SettingsLocation location = [] {
    wchar_t appData[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData) != S_OK)
      return SettingsLocation{std::wstring(), L".\\lumenvale.ini"};
    std::wstring folder = std::wstring(appData) + L"\\Lumenvale";
    return SettingsLocation{folder, folder + L"\\lumenvale.ini"};
  }();
  return location;
}

// Sections, keys and values are ASCII; read as UTF-8 all the same.
std::wstring Wide(const std::string& text) {
  int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  return wide;
}

// The system's words for an error code, without the final line break.
std::wstring ErrorText(DWORD error) {
  wchar_t* text = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words = length != 0 ? std::wstring(text, length) : std::wstring();
  LocalFree(text);
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' '))
    words.pop_back();
  return L"error " + std::to_wstring(error) + (words.empty() ? L"" : L": " + words);
}

void ReportWriteFailure(DWORD error) {
  if (!FirstFailureSinceWrite()) return;
  std::wstring message = L"Lumenvale: cannot write the settings file " + Location().file + L" (" +
                         ErrorText(error) +
                         L"); changes are kept in memory until it can be written\n";
  OutputDebugStringW(message.c_str());
}

// Writes every kept change; the error code of the first write that fails, or
// ERROR_SUCCESS.
DWORD WritePendingSettings() {
  const SettingsLocation& location = Location();
  if (!location.folder.empty()) CreateDirectoryW(location.folder.c_str(), nullptr);
  for (const PendingSetting& setting : PendingSettings()) {
    if (!WritePrivateProfileStringW(Wide(setting.section).c_str(), Wide(setting.key).c_str(),
                                    Wide(setting.value).c_str(), location.file.c_str())) {
      DWORD error = GetLastError();
      return error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT;
    }
  }
  return ERROR_SUCCESS;
}

DWORD lastWriteError = ERROR_SUCCESS;

}  // namespace

const std::wstring& SettingsFilePath() { return Location().file; }
const std::wstring& SettingsFolderPath() { return Location().folder; }
std::wstring LastSettingsWriteFailure() { return ErrorText(lastWriteError); }

int PlatformReadProfileInt(const char* section, const char* key) {
  int kept;
  if (PendingSettingInt(section, key, kept)) return kept;
  return static_cast<int>(
      GetPrivateProfileIntW(Wide(section).c_str(), Wide(key).c_str(), 0, Location().file.c_str()));
}

bool PlatformWriteProfileString(const char* section, const char* key, const char* value) {
  AddPendingSetting(section, key, value);
  DWORD error = WritePendingSettings();
  if (error != ERROR_SUCCESS) {
    lastWriteError = error;
    ReportWriteFailure(error);
    return false;
  }
  ClearPendingSettings();
  return true;
}
