// Reading the properties that window managers keep on windows.
#pragma once

#include <X11/Xlib.h>

// Whether the atom-list property of a window holds the atom named wanted
// (false when the window has no such property, or is gone).
bool AtomListHas(Display* display, Window owner, const char* property, const char* wanted);
