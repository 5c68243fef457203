// Fuzz target for the settings file: arbitrary bytes as the file, then reads
// and a write through the same functions the saver uses. Checks that nothing
// crashes or hangs, that a write never loses a line it was not asked to
// change (and never touches a file it cannot read), and that the written
// value reads back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/posix/settings_file.h"
#include "platform/ini_text.h"
#include "platform/platform.h"

namespace {

const char* const Keys[] = {"SetDefaults", "Effect", "ShowFog", "Letterbox", "Wireframe",
                            "ShowFPS",     "Flat",   "WindowWidth", "settings", "x"};
const char* const Sections[] = {"Settings", "settings", "Other"};

// Lines as the settings file has them: ended by a line feed, a carriage
// return and line feed, or a lone carriage return.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
    if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  }
  return lines;
}

// A write either replaces one line in place (same line count, at most one
// line differs) or only adds lines (before is a subsequence of after). A
// byte-order mark (or several) is no part of the first line: it stays in front.
bool KeepsOtherLines(std::string before, std::string after) {
  const std::string mark = "\xEF\xBB\xBF";
  while (before.compare(0, 3, mark) == 0) {
    if (after.compare(0, 3, mark) != 0) return false;
    before.erase(0, 3);
    after.erase(0, 3);
  }
  std::vector<std::string> a = Lines(before), b = Lines(after);
  if (a.size() == b.size()) {
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
    return differing <= 1;
  }
  if (b.size() < a.size() || b.size() > a.size() + 3) return false;
  size_t j = 0;
  for (const std::string& line : b) {
    if (j < a.size() && line == a[j]) ++j;
  }
  return j == a.size();
}

std::string TemporaryPath() {
  static std::string path = [] {
    const char* base = std::getenv("TMPDIR");
    return std::string(base ? base : "/tmp") + "/lumenvale-fuzz-" + std::to_string(getpid()) +
           "/lumenvale.ini";
  }();
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const char* key = Keys[data[0] % (sizeof Keys / sizeof Keys[0])];
  const char* section = Sections[data[1] % (sizeof Sections / sizeof Sections[0])];
  int value = static_cast<int>(data[0]) * 7919 - 1000000;
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

  // On text in memory.
  int otherBefore = IniReadInt(text, section, "Effect");
  std::string written = IniWriteString(text, section, key, std::to_string(value).c_str());
  if (IniReadInt(written, section, key) != value) std::abort();
  if (!KeepsOtherLines(text, written)) std::abort();
  if (std::string(key) != "Effect" && IniReadInt(written, section, "Effect") != otherBefore)
    std::abort();

  // Through the file functions.
  std::string path = TemporaryPath();
  UseSettingsFile(path);
  PlatformWriteProfileString(section, key, "0");  // creates the folder
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  PlatformReadProfileInt(section, key);
  bool stored = PlatformWriteProfileString(section, key, std::to_string(value).c_str());
  std::string onDisk = ReadFile(path);
  // A file in an encoding that cannot be read, or of nothing but NUL bytes,
  // is refused and left as it is; the run keeps the value all the same.
  bool readable = IniUnreadableEncoding(text) == nullptr && !IniOnlyNulBytes(text);
  if (stored != readable) std::abort();
  if (PlatformReadProfileInt(section, key) != value) std::abort();
  if (readable ? !KeepsOtherLines(text, onDisk) : onDisk != text) std::abort();
  return 0;
}
