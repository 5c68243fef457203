#include "hosts/posix/message_text.h"

#include <cstdint>
#include <cstdio>

namespace {

// The lead bytes of UTF-8 sequences of two, three and four bytes.
struct LeadByte {
  unsigned first, last;  // the range of lead bytes
  size_t length;
  uint32_t lowest;  // the lowest code point of that length: below it, an overlong form
};
const LeadByte LeadBytes[] = {
    {0xC0, 0xDF, 2, 0x80},
    {0xE0, 0xEF, 3, 0x800},
    {0xF0, 0xF7, 4, 0x10000},
};

// The length of the well-formed UTF-8 sequence of two or more bytes at
// text[at] (no overlong form, no surrogate, nothing beyond U+10FFFF), with
// its code point; 0 when none starts there.
size_t MultiByteSequence(std::string_view text, size_t at, uint32_t& code) {
  const unsigned first = static_cast<unsigned char>(text[at]);
  for (const LeadByte& lead : LeadBytes) {
    if (first < lead.first || first > lead.last) continue;
    if (text.size() - at < lead.length) return 0;
    code = first & (0x3Fu >> (lead.length - 1));
    for (size_t i = 1; i < lead.length; ++i) {
      const unsigned next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xC0u) != 0x80u) return 0;
      code = code << 6 | (next & 0x3Fu);
    }
    if (code < lead.lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return lead.length;
  }
  return 0;
}

void AppendEscape(std::string& out, const char* format, unsigned value) {
  char escape[8];
  std::snprintf(escape, sizeof escape, format, value);
  out += escape;
}

}  // namespace

std::string EscapedForMessage(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      AppendEscape(out, "\\x%02x", c);
    } else if (c >= 0x80) {
      uint32_t code = 0;
      size_t length = MultiByteSequence(text, at, code);
      if (length == 0) {
        AppendEscape(out, "\\x%02x", c);
      } else {
        if (code <= 0x9F)
          AppendEscape(out, "\\u%04x", code);
        else
          out.append(text.substr(at, length));
        at += length;
        continue;
      }
    } else {
      out += static_cast<char>(c);
    }
    ++at;
  }
  return out;
}
