/*
 * Maps keysyms by range, folding small letters onto capitals; any other key has its low 16 bits
 * added to 0x100, so 0xFF0D gives 0x1000D.
 */
#include "hosts/posix/keysyms.h"

#include <X11/keysym.h>

#include "shell/app.h"

unsigned VirtualKeyForKeysym(unsigned long keysym) {
  if (keysym >= XK_a && keysym <= XK_z) return static_cast<unsigned>(keysym - XK_a + XK_A);
  if (keysym >= XK_A && keysym <= XK_Z) return static_cast<unsigned>(keysym);
  if (keysym >= XK_F1 && keysym <= XK_F24) return KeyF1 + static_cast<unsigned>(keysym - XK_F1);
  if (keysym == XK_Escape) return KeyEscape;
  return 0x100u + static_cast<unsigned>(keysym & 0xFFFF);
}
