#include "platform/ini_text.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <vector>

namespace {

struct Line {
  size_t begin;  // offset of the first character
  size_t end;    // offset just past the line's last character, before its line break
  size_t next;   // offset of the following line (end when the text ends without a break)
};

// A line ends at a line feed, a carriage return and line feed, or a lone
// carriage return, as with the Windows profile functions.
std::vector<Line> SplitLines(const std::string& text) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    size_t next = end == text.size() ? end : end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    lines.push_back({pos, end, next});
    pos = next;
  }
  return lines;
}

// The line break for a new line after lines[i]: that line's own, else the
// text's first, else a line feed (only the last line can lack a break).
std::string LineBreakAfter(const std::string& text, const std::vector<Line>& lines, size_t i) {
  for (const Line& line : {lines[i], lines.front()}) {
    if (line.next > line.end) return text.substr(line.end, line.next - line.end);
  }
  return "\n";
}

const char Utf8ByteOrderMark[] = "\xEF\xBB\xBF";

bool HasByteOrderMark(const std::string& text) {
  return text.compare(0, 3, Utf8ByteOrderMark) == 0;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Trimmed [first, last) range of the line text.
void Trim(const std::string& text, size_t& first, size_t& last) {
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
}

bool SameName(const std::string& text, size_t first, size_t last, const char* name) {
  size_t n = std::strlen(name);
  if (last - first != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(text[first + i])) !=
        std::tolower(static_cast<unsigned char>(name[i])))
      return false;
  }
  return true;
}

// If the line is a section header, its trimmed name range.
bool SectionHeader(const std::string& text, const Line& line, size_t& first, size_t& last) {
  size_t a = line.begin, b = line.end;
  Trim(text, a, b);
  if (a >= b || text[a] != '[') return false;
  size_t close = text.find(']', a);
  if (close == std::string::npos || close >= b) return false;
  first = a + 1;
  last = close;
  Trim(text, first, last);
  return true;
}

// If the line is key=value with the given key, the value's trimmed range.
bool KeyLine(const std::string& text, const Line& line, const char* key, size_t& valueFirst,
             size_t& valueLast) {
  size_t eq = text.find('=', line.begin);
  if (eq == std::string::npos || eq >= line.end) return false;
  size_t a = line.begin, b = eq;
  Trim(text, a, b);
  if (!SameName(text, a, b, key)) return false;
  valueFirst = eq + 1;
  valueLast = line.end;
  Trim(text, valueFirst, valueLast);
  return true;
}

// Index range [first, last) of the lines inside the section, -1 when absent.
int FindSection(const std::string& text, const std::vector<Line>& lines, const char* section,
                size_t& bodyLast) {
  for (size_t i = 0; i < lines.size(); ++i) {
    size_t a, b;
    if (SectionHeader(text, lines[i], a, b) && SameName(text, a, b, section)) {
      size_t j = i + 1;
      while (j < lines.size() && !SectionHeader(text, lines[j], a, b)) ++j;
      bodyLast = j;
      return static_cast<int>(i);
    }
  }
  return -1;
}

int ParseLeadingInt(const std::string& text, size_t first, size_t last) {
  size_t i = first;
  bool negative = false;
  if (i < last && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  long long value = 0;
  for (; i < last && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

const char* IniUnreadableEncoding(const std::string& text) {
  if (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0) return "UTF-16";
  return nullptr;
}

int IniReadInt(const std::string& text, const char* section, const char* key) {
  if (HasByteOrderMark(text)) return IniReadInt(text.substr(3), section, key);
  std::vector<Line> lines = SplitLines(text);
  size_t bodyLast = 0;
  int header = FindSection(text, lines, section, bodyLast);
  if (header < 0) return 0;
  for (size_t i = header + 1; i < bodyLast; ++i) {
    size_t a, b;
    if (KeyLine(text, lines[i], key, a, b)) return ParseLeadingInt(text, a, b);
  }
  return 0;
}

std::string IniWriteString(const std::string& text, const char* section, const char* key,
                           const char* value) {
  if (HasByteOrderMark(text))
    return Utf8ByteOrderMark + IniWriteString(text.substr(3), section, key, value);
  std::string entry = std::string(key) + "=" + value;
  std::vector<Line> lines = SplitLines(text);
  size_t bodyLast = 0;
  int header = FindSection(text, lines, section, bodyLast);
  if (header < 0) {
    // A new file gets plain line feeds, an existing one its own line breaks.
    std::string eol = lines.empty() ? "\n" : LineBreakAfter(text, lines, lines.size() - 1);
    std::string out = text;
    if (!lines.empty() && lines.back().next == lines.back().end) out += eol;
    return out + "[" + section + "]" + eol + entry + eol;
  }
  for (size_t i = header + 1; i < bodyLast; ++i) {
    size_t a, b;
    if (KeyLine(text, lines[i], key, a, b)) {
      return text.substr(0, lines[i].begin) + entry + text.substr(lines[i].end);
    }
  }
  // Add after the section's last non-blank line.
  size_t insertAfter = header;
  for (size_t i = header + 1; i < bodyLast; ++i) {
    size_t a = lines[i].begin, b = lines[i].end;
    Trim(text, a, b);
    if (a < b) insertAfter = i;
  }
  const Line& anchor = lines[insertAfter];
  std::string eol = LineBreakAfter(text, lines, insertAfter);
  if (anchor.next == anchor.end) {  // the text ends without a line break
    return text + eol + entry + eol;
  }
  return text.substr(0, anchor.next) + entry + eol + text.substr(anchor.next);
}
