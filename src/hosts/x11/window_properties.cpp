/*
 * Looks for one atom in a window's atom-list property and frees the data that Xlib hands back.
 */
#include "hosts/x11/window_properties.h"

#include <X11/Xatom.h>

bool AtomListHas(Display* display, Window owner, const char* property, const char* wanted) {
  const Atom wantedAtom = XInternAtom(display, wanted, False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, owner, XInternAtom(display, property, False), 0, 4096, False,
                         XA_ATOM, &type, &format, &count, &remaining, &data) == Success &&
      data != nullptr && format == 32) {
    // Xlib returns items of format 32 as longs, the size of an Atom, so the bytes can be read as
    // an Atom array.
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wantedAtom;
  }
  if (data != nullptr) XFree(data);
  return found;
}
