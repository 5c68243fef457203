// The settings file on POSIX systems: the same format and meaning as the
// Windows profile functions. Writes go to a fresh temporary file beside the
// old one that then replaces it, so neither a crash nor a reader at the same
// time ever sees half a file; a lock on the settings folder makes the
// read-modify-write of two instances take turns, so neither loses the other's
// change. Nothing here can hang on what stands at the path: only a regular
// file is opened, and without blocking; the wait for another instance's lock
// is bounded. A change that cannot be written is kept and written with the
// next write that succeeds. A file that cannot be a settings file (larger
// than any, or nothing but NUL bytes) is never read whole, rewritten or
// replaced.
#include "hosts/posix/settings_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "hosts/posix/message_text.h"
#include "platform/ini_text.h"
#include "platform/pending_settings.h"
#include "platform/platform.h"

namespace {

std::string settingsPath;
std::string memoryText;
// The file's text as this process last read or wrote it. Reads take it from
// here, so start-up goes through the file once whatever the number of keys;
// each write reads the file again, under the lock, so as to keep what
// another instance stored meanwhile.
std::string fileText;
bool fileTextKnown = false;

// How long a write waits for another instance to finish its own.
constexpr int LockWaitMs = 2000;
constexpr int LockPollMs = 2;
// Links followed before the path counts as a loop (the kernel's own limit).
constexpr int MaxLinks = 40;
// A temporary file is named <file>.lumenvale-writing.<pid>@<host>.<6 random
// letters or digits>, or in short .lumenvale-writing.<pid>@<host>.<6 ...>
// where the full name would not fit: no name a person would give a file, and
// it tells which process on which machine made it, so that a leftover is
// removed only once that process is gone. It is made, renamed and removed by
// its name within its folder, so a folder whose path nearly fills PATH_MAX
// (where no such name fits within PATH_MAX) holds it all the same.
const char TemporaryMarker[] = ".lumenvale-writing.";
constexpr size_t TemporaryRandomLength = 6;

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string ErrnoText() { return std::strerror(errno); }

std::string NotARegularFile(mode_t mode) {
  const char* kind = "of another kind";
  if (S_ISDIR(mode)) kind = "a directory";
  if (S_ISFIFO(mode)) kind = "a FIFO";
  if (S_ISCHR(mode)) kind = "a character device";
  if (S_ISBLK(mode)) kind = "a block device";
  if (S_ISSOCK(mode)) kind = "a socket";
  return std::string("it is ") + kind + ", not a regular file";
}

void Report(const char* action, const std::string& reason) {
  if (!FirstFailureSinceWrite()) return;
  std::fprintf(stderr,
               "lumenvale: cannot %s the settings file %s (%s); changes are kept in memory "
               "until it can be written\n",
               action, EscapedForMessage(settingsPath).c_str(), reason.c_str());
}

enum class ReadResult { Missing, Read, Failed };

// What a file beyond the size limit is, in the message.
const char BeyondTheLimit[] = "larger than 16 MB, which no settings file is; it is left as it is";
static_assert(SettingsFileSizeLimit == 16u << 20, "the message names the limit");

// The file's text and status. Only a regular file is opened, and without
// blocking, so a FIFO or a device at the path can never hold the program up;
// no more than the size limit is ever read.
ReadResult ReadSettingsText(const std::string& path, std::string& text, struct stat& info,
                            std::string& reason) {
  text.clear();
  if (stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return ReadResult::Missing;
    reason = ErrnoText();
    return ReadResult::Failed;
  }
  if (!S_ISREG(info.st_mode)) {
    reason = NotARegularFile(info.st_mode);
    return ReadResult::Failed;
  }
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return ReadResult::Missing;
    reason = ErrnoText();
    return ReadResult::Failed;
  }
  bool ok = true;
  // What was opened may have replaced what stat saw.
  if (fstat(fd, &info) != 0) {
    reason = ErrnoText();
    ok = false;
  } else if (!S_ISREG(info.st_mode)) {
    reason = NotARegularFile(info.st_mode);
    ok = false;
  } else if (info.st_size > static_cast<off_t>(SettingsFileSizeLimit)) {
    reason = std::string("it is ") + BeyondTheLimit;
    ok = false;
  }
  // Read in one piece where the size allows; a file that grows meanwhile is
  // read on to its end, or until it passes the limit.
  if (ok) text.resize(static_cast<size_t>(info.st_size) + 1);
  size_t done = 0;
  while (ok) {
    if (done == text.size() && done > SettingsFileSizeLimit) {
      reason = std::string("it is ") + BeyondTheLimit;
      ok = false;
      break;
    }
    if (done == text.size()) text.resize(std::min(text.size() * 2, SettingsFileSizeLimit + 1));
    ssize_t n = read(fd, &text[done], text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = ErrnoText();
      ok = false;
    }
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  text.resize(done);
  close(fd);
  if (ok && IniUnreadableEncoding(text) != nullptr) {
    reason = std::string("it is in ") + IniUnreadableEncoding(text) +
             ", which is not read; it is left as it is";
    ok = false;
  }
  if (ok && IniOnlyNulBytes(text)) {
    reason = "it holds nothing but NUL bytes; it is left as it is";
    ok = false;
  }
  if (!ok) text = std::string();  // gives back what a large read took
  return ok ? ReadResult::Read : ReadResult::Failed;
}

// The file that path names once every symbolic link on the way is followed
// (the last one may name a file that does not exist yet). Writes replace that
// file, so a link stays a link.
bool ResolveLinks(const std::string& path, std::string& resolved, std::string& reason) {
  resolved = path;
  for (int links = 0; links <= MaxLinks; ++links) {
    struct stat info;
    if (lstat(resolved.c_str(), &info) != 0) {
      if (errno == ENOENT) return true;
      reason = ErrnoText();
      return false;
    }
    if (!S_ISLNK(info.st_mode)) return true;
    std::vector<char> target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    ssize_t length = readlink(resolved.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) >= target.size()) {
      reason = length < 0 ? ErrnoText() : std::string("its link changed while being read");
      return false;
    }
    std::string next(target.data(), static_cast<size_t>(length));
    if (next[0] != '/' && resolved.find('/') != std::string::npos)
      next = resolved.substr(0, resolved.rfind('/') + 1) + next;
    resolved = next;
  }
  errno = ELOOP;
  reason = ErrnoText();
  return false;
}

// Takes the lock on the settings folder that every instance takes around its
// read-modify-write. lock receives the descriptor to close, or -1 when the
// folder cannot be opened or locked at all (the steps that follow say what is
// wrong with it). Fails only when another instance holds the lock for longer
// than any write takes.
bool LockFolder(std::string& reason, int& lock) {
  lock = open(FolderOf(settingsPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock < 0) return true;
  for (int waited = 0;; waited += LockPollMs) {
    if (flock(lock, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) break;  // no locks on this file system
    if (waited >= LockWaitMs) {
      reason = "another instance holds its lock";
      close(lock);
      lock = -1;
      return false;
    }
    const struct timespec pause = {0, LockPollMs * 1000000L};
    nanosleep(&pause, nullptr);
  }
  close(lock);
  lock = -1;
  return true;
}

void Unlock(int lock) {
  if (lock >= 0) close(lock);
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

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return std::string();
  return name;
}

// What the names of this process's temporaries beside the file at path (in
// the open folder) start with: the short form where the full one would pass
// the longest name the folder takes, or make a path longer than PATH_MAX.
std::string TemporaryPrefix(int folder, const std::string& path) {
  const std::string own = TemporaryMarker + std::to_string(getpid()) + "@" + HostName() + ".";
  long longestName = fpathconf(folder, _PC_NAME_MAX);
  if (longestName <= 0) longestName = NAME_MAX;
  const std::string fileName = NameOf(path);
  const size_t fullName = fileName.size() + own.size() + TemporaryRandomLength;
  if (fullName <= static_cast<size_t>(longestName) &&
      path.size() - fileName.size() + fullName < PATH_MAX)
    return fileName + own;
  return own;
}

// Creates a new file, private to its owner, whose name is prefix and random
// letters and digits; name receives it. The descriptor, or -1 (errno says why).
int CreateTemporary(int folder, const std::string& prefix, std::string& name) {
  static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t state =
      static_cast<uint64_t>(now.tv_sec) * 1000000007u + static_cast<uint64_t>(now.tv_nsec);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // One step of splitmix64: unlike names for every attempt.
    uint64_t bits = state += 0x9E3779B97F4A7C15u;
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9u;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBu;
    bits ^= bits >> 31;
    name = prefix;
    for (size_t i = 0; i < TemporaryRandomLength; ++i, bits /= sizeof Letters - 1)
      name += Letters[bits % (sizeof Letters - 1)];
    int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Puts text in place of the file at path through a temporary beside it.
// mode: the permissions to give the file (those of the file it replaces), or
// 0 to keep the private ones of a new temporary file.
bool ReplaceFile(const std::string& path, const std::string& text, mode_t mode) {
  int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return false;
  const std::string fileName = NameOf(path);
  std::string temporary;
  int fd = CreateTemporary(folder, TemporaryPrefix(folder, path), temporary);
  int error = errno;
  bool replaced = false;
  if (fd >= 0) {
    bool written = WriteAll(fd, text) && (mode == 0 || fchmod(fd, mode) == 0) && fsync(fd) == 0;
    error = errno;
    if (close(fd) != 0 && written) {
      written = false;
      error = errno;
    }
    replaced = written && renameat(folder, temporary.c_str(), folder, fileName.c_str()) == 0;
    if (written && !replaced) error = errno;
    if (!replaced) unlinkat(folder, temporary.c_str(), 0);
  }
  close(folder);
  errno = error;
  return replaced;
}

// The process id in the name of a temporary file beside a file named
// fileName that a process of this machine made (in either form), or 0 when
// name is not such a file's name.
long TemporaryWriter(const std::string& name, const std::string& fileName) {
  std::string head = fileName + TemporaryMarker;
  if (name.compare(0, head.size(), head) != 0) head = TemporaryMarker;
  const std::string host = HostName();
  if (host.empty() || name.size() <= head.size() || name.compare(0, head.size(), head) != 0)
    return 0;
  size_t at = head.size();
  long pid = 0;
  for (; at < name.size() && std::isdigit(static_cast<unsigned char>(name[at])) && pid < 1 << 30;
       ++at)
    pid = pid * 10 + (name[at] - '0');
  const std::string tail = "@" + host + ".";
  if (pid <= 0 || name.size() != at + tail.size() + TemporaryRandomLength ||
      name.compare(at, tail.size(), tail) != 0)
    return 0;
  for (size_t i = at + tail.size(); i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return 0;
  return pid;
}

bool ProcessIsGone(long pid) { return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// Removes what a write that was cut short (a crash, a fatal signal) left
// beside the file: regular files of ours that carry our temporary name and
// the id of a process of this machine that no longer runs. Anything else,
// whatever its name, is left alone.
void RemoveStaleTemporaries(const std::string& path) {
  DIR* folder = opendir(FolderOf(path).c_str());
  if (folder == nullptr) return;
  const std::string fileName = NameOf(path);
  while (const struct dirent* entry = readdir(folder)) {
    long writer = TemporaryWriter(entry->d_name, fileName);
    struct stat info;
    if (writer != 0 && ProcessIsGone(writer) &&
        fstatat(dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode) && info.st_uid == geteuid())
      unlinkat(dirfd(folder), entry->d_name, 0);
  }
  closedir(folder);
}

// Writes every pending change into the file the settings path names (through
// links), under the lock. Never replaces what it cannot read (its other lines
// would be lost), a file without write permission (also for root, for whom
// the rename would succeed anyway) or another user's file (the new one would
// be ours).
bool WritePendingLocked(std::string& reason) {
  std::string target;
  if (!ResolveLinks(settingsPath, target, reason)) return false;
  std::string text;
  struct stat info;
  ReadResult read = ReadSettingsText(target, text, info, reason);
  if (read == ReadResult::Failed) return false;
  mode_t mode = 0;
  if (read == ReadResult::Read) {
    if (info.st_uid != geteuid()) {
      reason = "it belongs to another user";
      return false;
    }
    if ((info.st_mode & 0222) == 0) errno = EACCES;
    if ((info.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0) {
      reason = ErrnoText();
      return false;
    }
    mode = info.st_mode & 07777;
  }
  std::string changed = WithPendingSettings(text);
  if (changed.size() > SettingsFileSizeLimit) {  // the next start would not read it
    reason = std::string("it would become ") + BeyondTheLimit;
    return false;
  }
  // A file that already holds every value is left as it is: no new inode, no
  // new time, nothing to wait for on the disk.
  if (read == ReadResult::Missing || changed != text) {
    if (!ReplaceFile(target, changed, mode)) {
      reason = ErrnoText();
      return false;
    }
  }
  fileText = std::move(changed);
  fileTextKnown = true;
  return true;
}

bool WritePending(std::string& reason) {
  if (!MakeParentFolders(settingsPath)) {
    reason = ErrnoText();
    return false;
  }
  int lock;
  if (!LockFolder(reason, lock)) return false;
  bool written = WritePendingLocked(reason);
  Unlock(lock);
  return written;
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
  fileText = std::string();
  fileTextKnown = false;
  ClearPendingSettings();
  if (path.empty()) return;
  // Under the lock, no other instance is in the middle of a write.
  std::string reason, target;
  int lock;
  if (!LockFolder(reason, lock)) return;
  if (ResolveLinks(settingsPath, target, reason)) RemoveStaleTemporaries(target);
  Unlock(lock);
}

void UseSettingsInMemory(const std::string& text) {
  UseSettingsFile(std::string());
  memoryText = text;
}

const std::string& SettingsInMemory() { return memoryText; }

int PlatformReadProfileInt(const char* section, const char* key) {
  if (settingsPath.empty()) return IniReadInt(memoryText, section, key);
  int kept;
  if (PendingSettingInt(section, key, kept)) return kept;
  if (!fileTextKnown) {
    std::string reason;
    struct stat info;
    if (ReadSettingsText(settingsPath, fileText, info, reason) == ReadResult::Failed)
      Report("read", reason);
    fileTextKnown = true;
  }
  return IniReadInt(fileText, section, key);
}

bool PlatformWriteProfileString(const char* section, const char* key, const char* value) {
  if (settingsPath.empty()) {
    memoryText = IniWriteString(memoryText, section, key, value);
    return true;
  }
  AddPendingSetting(section, key, value);
  std::string reason;
  if (!WritePending(reason)) {
    Report("write", reason);
    return false;
  }
  ClearPendingSettings();
  return true;
}
