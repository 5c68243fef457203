// Keys as X and xkbcommon name them (the two share their keysym numbers),
// translated into the virtual-key codes that the shell takes.
#pragma once

// Letters of either case become their capitals' codes, F1 … F24 and Escape
// their own; every other key a code above 0xFF, which no virtual key has.
unsigned VirtualKeyForKeysym(unsigned long keysym);
