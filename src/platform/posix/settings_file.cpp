// The settings file on POSIX systems: the same format and meaning as the
// Windows profile functions. Writes go to a temporary file that replaces the
// old one, so a crash never leaves half a file behind.
#include "platform/posix/settings_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/ini_text.h"
#include "platform/platform.h"

namespace {

std::string settingsPath;
std::string memoryText;
bool warnedOnce = false;

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

// Creates every missing folder of the file's path.
bool MakeParentFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool ReplaceFile(const std::string& path, const std::string& text) {
  if (!MakeParentFolders(path)) return false;
  std::string temporary = path + ".tmp";
  FILE* out = std::fopen(temporary.c_str(), "wb");
  if (out == nullptr) return false;
  bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  written = std::fflush(out) == 0 && written;
  written = fsync(fileno(out)) == 0 && written;
  written = std::fclose(out) == 0 && written;
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string DefaultSettingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/lumenvale/lumenvale.ini";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/lumenvale/lumenvale.ini";
  return std::string();
}

void UseSettingsFile(const std::string& path) {
  settingsPath = path;
  warnedOnce = false;
}

void UseSettingsInMemory(const std::string& text) {
  settingsPath.clear();
  memoryText = text;
}

const std::string& SettingsInMemory() { return memoryText; }

int PlatformReadProfileInt(const char* section, const char* key) {
  if (settingsPath.empty()) return IniReadInt(memoryText, section, key);
  std::string text;
  if (!ReadWholeFile(settingsPath, text)) return 0;
  return IniReadInt(text, section, key);
}

bool PlatformWriteProfileString(const char* section, const char* key, const char* value) {
  if (settingsPath.empty()) {
    memoryText = IniWriteString(memoryText, section, key, value);
    return true;
  }
  std::string text;
  struct stat info;
  bool exists = stat(settingsPath.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    errno = EISDIR;
  } else if (exists && (info.st_mode & 0222) == 0) {
    // A file without write permission stays as the user left it (also for root).
    errno = EACCES;
  } else if (exists && !ReadWholeFile(settingsPath, text)) {
    // Never replace what we cannot read: its other lines would be lost.
  } else if (ReplaceFile(settingsPath, IniWriteString(text, section, key, value))) {
    return true;
  }
  if (!warnedOnce) {
    warnedOnce = true;
    std::fprintf(stderr, "lumenvale: cannot write settings file %s (%s); changes last until exit\n",
                 settingsPath.c_str(), std::strerror(errno));
  }
  return false;
}
