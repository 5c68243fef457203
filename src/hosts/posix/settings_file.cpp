// The settings file on POSIX systems: the same format and meaning as the
// Windows profile functions. Writes go to a fresh temporary file beside the
// old one that then replaces it, so neither a crash nor a second instance
// writing at the same time ever leaves half a file behind.
#include "hosts/posix/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ini_text.h"
#include "platform/platform.h"

namespace {

std::string settingsPath;
std::string memoryText;

// The whole file, if it is a regular file that can be read.
bool ReadWholeFile(const std::string& path, std::string& text) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool ok = fstat(fd, &info) == 0;
  if (ok && !S_ISREG(info.st_mode)) {
    errno = EISDIR;
    ok = false;
  }
  std::string content;
  char chunk[4096];
  while (ok) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    content.append(chunk, static_cast<size_t>(n));
  }
  int saved = errno;
  close(fd);
  errno = saved;
  if (ok) text = content;
  return ok;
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

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// mode: the permissions to give the file (those of the file it replaces), or
// 0 to keep the private ones of a new temporary file.
bool ReplaceFile(const std::string& path, const std::string& text, mode_t mode) {
  if (!MakeParentFolders(path)) return false;
  std::string pattern = path + ".XXXXXX";
  std::vector<char> temporary(pattern.begin(), pattern.end());
  temporary.push_back('\0');
  int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  bool written = WriteAll(fd, text);
  if (written && mode != 0) written = fchmod(fd, mode) == 0;
  written = written && fsync(fd) == 0;
  int saved = errno;
  written = close(fd) == 0 && written;
  if (!written || std::rename(temporary.data(), path.c_str()) != 0) {
    if (written) saved = errno;
    unlink(temporary.data());
    errno = saved;
    return false;
  }
  return true;
}

// Writes to the file, or says why it cannot. text receives what the file held
// when it could be read.
bool WriteToFile(const char* section, const char* key, const char* value, std::string& text) {
  struct stat info;
  if (stat(settingsPath.c_str(), &info) != 0) {
    if (errno != ENOENT) return false;
    return ReplaceFile(settingsPath, IniWriteString(text, section, key, value), 0);
  }
  if (!S_ISREG(info.st_mode)) {
    errno = EISDIR;
    return false;
  }
  // Never replace what we cannot read: its other lines would be lost.
  if (!ReadWholeFile(settingsPath, text)) return false;
  // A file without write permission stays as the user left it, also for root,
  // for whom the rename would succeed anyway.
  if ((info.st_mode & 0222) == 0 || access(settingsPath.c_str(), W_OK) != 0) {
    errno = EACCES;
    return false;
  }
  return ReplaceFile(settingsPath, IniWriteString(text, section, key, value),
                     info.st_mode & 07777);
}

}  // namespace

std::string DefaultSettingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/lumenvale/lumenvale.ini";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/lumenvale/lumenvale.ini";
  return std::string();
}

void UseSettingsFile(const std::string& path) { settingsPath = path; }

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
  errno = 0;
  if (WriteToFile(section, key, value, text)) return true;
  // Carry on in memory from what the file held, so that this and every later
  // change still holds until exit, and say so once.
  std::fprintf(stderr,
               "lumenvale: cannot write the settings file %s (%s); changes last until exit\n",
               settingsPath.c_str(), std::strerror(errno));
  UseSettingsInMemory(IniWriteString(text, section, key, value));
  return false;
}
