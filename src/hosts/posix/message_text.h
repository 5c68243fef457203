// Text from outside the program (a path, an option's value, a variable of
// the environment) as the program's messages show it.
#pragma once

#include <string>
#include <string_view>

// text with every control character escaped, so that a message stays one
// line and cannot drive the terminal it is shown on: line feed, tab and
// carriage return as \n, \t and \r, the other C0 controls and DEL as \xHH,
// the C1 controls (U+0080 to U+009F) as \uHHHH, a byte that is no part of
// UTF-8 as \xHH and the backslash itself as \\. Everything else, UTF-8 of
// any script included, stays as it is.
std::string EscapedForMessage(std::string_view text);
