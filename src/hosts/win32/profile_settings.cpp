// The settings file through the Windows profile functions. It lives in the
// user's application-data folder: a saver started by the system runs in a
// current directory that it may not write to.
#include <shlobj.h>

#include <string>

#include "platform/platform.h"
#include "hosts/win32/screen_saver.h"

namespace {

struct SettingsLocation {
  std::string folder;  // empty when the file has no folder of its own
  std::string file;
};

const SettingsLocation& Location() {
  static const SettingsLocation location = [] {
    char appData[MAX_PATH];
    if (SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData) != S_OK)
      return SettingsLocation{std::string(), ".\\lumenvale.ini"};
    std::string folder = std::string(appData) + "\\Lumenvale";
    return SettingsLocation{folder, folder + "\\lumenvale.ini"};
  }();
  return location;
}

}  // namespace

int PlatformReadProfileInt(const char* section, const char* key) {
  return static_cast<int>(GetPrivateProfileIntA(section, key, 0, Location().file.c_str()));
}

bool PlatformWriteProfileString(const char* section, const char* key, const char* value) {
  const SettingsLocation& location = Location();
  if (!location.folder.empty()) CreateDirectoryA(location.folder.c_str(), nullptr);
  return WritePrivateProfileStringA(section, key, value, location.file.c_str()) != FALSE;
}
