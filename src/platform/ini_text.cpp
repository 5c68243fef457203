#include "platform/ini_text.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <string_view>

// Every search below stays within one line and every line is visited at most
// once per call, so reading and writing take time linear in the text's size
// whatever it holds (a section of millions of lines without '=' included).

namespace {

struct Line {
  size_t begin;  // offset of the first character
  size_t end;    // offset just past the line's last character, before its line break
  size_t next;   // offset of the following line (end when the text ends without a break)
};

// The line that starts at pos (< text.size()). A line ends at a line feed, a
// carriage return and line feed, or a lone carriage return, as with the
// Windows profile functions.
Line LineAt(std::string_view text, size_t pos) {
  const char* first = text.data() + pos;
  const char* last = text.data() + text.size();
  const void* feed = std::memchr(first, '\n', static_cast<size_t>(last - first));
  if (feed != nullptr) last = static_cast<const char*>(feed);
  const void* ret = std::memchr(first, '\r', static_cast<size_t>(last - first));
  if (ret != nullptr) last = static_cast<const char*>(ret);
  size_t end = static_cast<size_t>(last - text.data());
  size_t next = end;
  if (next < text.size()) next += text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
  return {pos, end, next};
}

// The line break for a new line after the given one: that line's own, else
// the text's first, else a line feed (only the last line can lack a break).
std::string_view LineBreakAfter(std::string_view text, const Line& line) {
  if (line.next > line.end) return text.substr(line.end, line.next - line.end);
  Line first = LineAt(text, 0);
  if (first.next > first.end) return text.substr(first.end, first.next - first.end);
  return "\n";
}

const char Utf8ByteOrderMark[] = "\xEF\xBB\xBF";

bool HasByteOrderMark(std::string_view text) { return text.substr(0, 3) == Utf8ByteOrderMark; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Trimmed [first, last) range of the line text.
void Trim(std::string_view text, size_t& first, size_t& last) {
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
}

bool SameName(std::string_view text, size_t first, size_t last, const char* name) {
  size_t n = std::strlen(name);
  if (last - first != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(text[first + i])) !=
        std::tolower(static_cast<unsigned char>(name[i])))
      return false;
  }
  return true;
}

// Offset of c within [first, last), or last when the line has none.
size_t FindInLine(std::string_view text, size_t first, size_t last, char c) {
  const void* found = std::memchr(text.data() + first, c, last - first);
  return found == nullptr ? last : static_cast<size_t>(static_cast<const char*>(found) - text.data());
}

// If the line is a section header, its trimmed name range.
bool SectionHeader(std::string_view text, const Line& line, size_t& first, size_t& last) {
  size_t a = line.begin, b = line.end;
  Trim(text, a, b);
  if (a >= b || text[a] != '[') return false;
  size_t close = FindInLine(text, a, b, ']');
  if (close == b) return false;
  first = a + 1;
  last = close;
  Trim(text, first, last);
  return true;
}

bool IsSectionHeader(std::string_view text, const Line& line) {
  size_t a, b;
  return SectionHeader(text, line, a, b);
}

// If the line is key=value with the given key, the value's trimmed range.
bool KeyLine(std::string_view text, const Line& line, const char* key, size_t& valueFirst,
             size_t& valueLast) {
  size_t eq = FindInLine(text, line.begin, line.end, '=');
  if (eq == line.end) return false;
  size_t a = line.begin, b = eq;
  Trim(text, a, b);
  if (!SameName(text, a, b, key)) return false;
  valueFirst = eq + 1;
  valueLast = line.end;
  Trim(text, valueFirst, valueLast);
  return true;
}

// Where the key stands in the first section of that name. The body of the
// section is the lines after its header up to the next header.
struct KeySearch {
  bool sectionFound = false;
  Line header{};             // the section's header line
  bool keyFound = false;
  Line keyLine{};            // the key's first line in the section
  size_t valueFirst = 0, valueLast = 0;
  Line lastFilled{};         // the section's last non-blank line (its header if none)
};

KeySearch FindKey(std::string_view text, const char* section, const char* key) {
  KeySearch found;
  size_t pos = 0;
  for (; pos < text.size() && !found.sectionFound;) {
    Line line = LineAt(text, pos);
    size_t a, b;
    if (SectionHeader(text, line, a, b) && SameName(text, a, b, section)) {
      found.sectionFound = true;
      found.header = found.lastFilled = line;
    }
    pos = line.next;
  }
  for (; found.sectionFound && pos < text.size();) {
    Line line = LineAt(text, pos);
    if (IsSectionHeader(text, line)) break;
    if (KeyLine(text, line, key, found.valueFirst, found.valueLast)) {
      found.keyFound = true;
      found.keyLine = line;
      break;
    }
    size_t a = line.begin, b = line.end;
    Trim(text, a, b);
    if (a < b) found.lastFilled = line;
    pos = line.next;
  }
  return found;
}

int ParseLeadingInt(std::string_view text, size_t first, size_t last) {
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

// UTF-16 without a byte-order mark: text in the Latin range has a NUL in
// every other byte (the high byte, second in little-endian order, first in
// big-endian order). The start of the file decides; a file of NULs alone is
// no text of any kind and is not taken for it.
bool LooksLikeUtf16(std::string_view text) {
  constexpr size_t Sample = 256;
  size_t n = std::min(text.size(), Sample) & ~size_t{1};
  if (n < 2) return false;
  for (size_t high : {1, 0}) {
    bool highAllNul = true, lowAnyText = false;
    for (size_t i = 0; i < n && highAllNul; i += 2) {
      highAllNul = text[i + high] == '\0';
      lowAnyText = lowAnyText || text[i + 1 - high] != '\0';
    }
    if (highAllNul && lowAnyText) return true;
  }
  return false;
}

}  // namespace

const char* IniUnreadableEncoding(const std::string& text) {
  std::string_view start(text);
  if (start.substr(0, 2) == "\xFF\xFE" || start.substr(0, 2) == "\xFE\xFF") return "UTF-16";
  if (LooksLikeUtf16(start)) return "UTF-16";
  return nullptr;
}

bool IniOnlyNulBytes(const std::string& text) {
  return !text.empty() && text.find_first_not_of('\0') == std::string::npos;
}

bool IniSameName(const std::string& name, const char* other) {
  return SameName(name, 0, name.size(), other);
}

int IniParseInt(const std::string& value) {
  size_t first = 0, last = value.size();
  Trim(value, first, last);
  return ParseLeadingInt(value, first, last);
}

int IniReadInt(const std::string& text, const char* section, const char* key) {
  std::string_view body(text);
  if (HasByteOrderMark(body)) body.remove_prefix(3);
  KeySearch found = FindKey(body, section, key);
  return found.keyFound ? ParseLeadingInt(body, found.valueFirst, found.valueLast) : 0;
}

std::string IniWriteString(const std::string& text, const char* section, const char* key,
                           const char* value) {
  std::string_view whole(text);
  size_t skipped = HasByteOrderMark(whole) ? 3 : 0;
  std::string_view body = whole.substr(skipped);
  const std::string entry = std::string(key) + "=" + value;
  KeySearch found = FindKey(body, section, key);

  std::string out;
  out.reserve(text.size() + entry.size() + std::strlen(section) + 8);
  out.append(whole.substr(0, skipped));
  if (!found.sectionFound) {
    // A new file gets plain line feeds, an existing one its own line breaks.
    std::string_view eol = "\n";
    out.append(body);
    if (!body.empty()) {
      size_t lastStart = body.size();
      while (lastStart > 0 && body[lastStart - 1] != '\n' && body[lastStart - 1] != '\r')
        --lastStart;
      if (lastStart == body.size()) {  // the text ends with a line break
        // The break that ends it: a lone carriage return or line feed, or both.
        size_t breakStart = body.size() - 1;
        if (body[breakStart] == '\n' && breakStart > 0 && body[breakStart - 1] == '\r') --breakStart;
        eol = body.substr(breakStart);
      } else {
        eol = LineBreakAfter(body, LineAt(body, lastStart));
        out.append(eol);
      }
    }
    out.append("[").append(section).append("]").append(eol).append(entry).append(eol);
    return out;
  }
  if (found.keyFound) {
    out.append(body.substr(0, found.keyLine.begin)).append(entry).append(body.substr(found.keyLine.end));
    return out;
  }
  // Add after the section's last non-blank line.
  const Line& anchor = found.lastFilled;
  std::string_view eol = LineBreakAfter(body, anchor);
  if (anchor.next == anchor.end) {  // the text ends without a line break
    out.append(body).append(eol).append(entry).append(eol);
    return out;
  }
  out.append(body.substr(0, anchor.next)).append(entry).append(eol).append(body.substr(anchor.next));
  return out;
}
