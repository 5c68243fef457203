// Text from outside the program as its messages show it: control characters
// and bytes that are no UTF-8 escaped, everything else as it is.
#include "hosts/posix/message_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct EscapeCase {
  std::string text;
  const char* shown;
};

TEST(MessageText, ControlCharactersAndBytesThatAreNoUtf8AreEscaped) {
  const EscapeCase cases[] = {
      {"", ""},
      {"/home/ann/.config/lumenvale/lumenvale.ini", "/home/ann/.config/lumenvale/lumenvale.ini"},
      {"new\nline", "new\\nline"},
      {"tab\there", "tab\\there"},
      {"cr\rhere", "cr\\rhere"},
      {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
      {"bell\a", "bell\\x07"},
      {"nul\0byte"s, "nul\\x00byte"},
      {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
      {"back\\slash", "back\\\\slash"},  // so that "\n" in a name reads apart from a newline
      {"a\\nb", "a\\\\nb"},
      {"Zo\xc3\xab \xe5\xa4\x9c \xf0\x9f\x8c\x83", "Zo\xc3\xab \xe5\xa4\x9c \xf0\x9f\x8c\x83"},
      {"\xc2\xa0", "\xc2\xa0"},  // no-break space, the first after the C1 controls
      {"\xc2\x80\xc2\x9b\xc2\x9f", "\\u0080\\u009b\\u009f"},  // C1 controls, CSI among them
      {"\x9b"
       "31m",
       "\\x9b31m"},           // a lone byte that 8-bit terminals take for CSI
      {"Zo\xeb", "Zo\\xeb"},  // Latin-1, not UTF-8
      {"\xc3", "\\xc3"},      // cut short at the end
      {"\xe5\xa4", "\\xe5\\xa4"},
      {"\xc3(", "\\xc3("},                           // no continuation byte
      {"\xc0\x80", "\\xc0\\x80"},                    // an overlong NUL
      {"\xe0\x80\xaf", "\\xe0\\x80\\xaf"},           // an overlong '/'
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
      {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},      // U+10FFFF itself
      {"\xf8\x88\x80\x80\x80", "\\xf8\\x88\\x80\\x80\\x80"},
  };
  for (const EscapeCase& c : cases)
    EXPECT_EQ(EscapedForMessage(c.text), c.shown) << testing::PrintToString(c.text);
}

}  // namespace
