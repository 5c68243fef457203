// The settings file format, on text in memory: [Section] headers and
// Key=value lines. Keys and sections match without regard to case, as the
// Windows profile functions do, and so are their line breaks: line feed,
// carriage return and line feed, or a lone carriage return. A UTF-8 byte-order
// mark at the start is skipped and kept. Used by every host that has no
// profile API of its own.
#pragma once

#include <string>

// The name of the encoding when text is in one that these functions cannot
// read, else nullptr: UTF-16, told by its byte-order mark or, without one, by
// a NUL in every other byte of its start.
const char* IniUnreadableEncoding(const std::string& text);

// Whether text is nothing but NUL bytes (one at least): no text of any kind,
// but what a file system may leave of a file after a crash.
bool IniOnlyNulBytes(const std::string& text);

// Whether two section or key names match as the file matches them: without
// regard to case.
bool IniSameName(const std::string& name, const char* other);

// The integer a value reads as: its leading decimal integer (optional sign,
// leading blanks skipped), 0 when it is no number. Values beyond the int
// range saturate.
int IniParseInt(const std::string& value);

// The integer stored under key in section, as IniParseInt reads it; 0 when
// the key is missing.
int IniReadInt(const std::string& text, const char* section, const char* key);

// Returns text with the key's line in section replaced by key=value (or added
// at the end of the section, or a new section at the end). Every other line
// stays as it was.
std::string IniWriteString(const std::string& text, const char* section, const char* key,
                           const char* value);
