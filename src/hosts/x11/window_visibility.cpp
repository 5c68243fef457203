#include "hosts/x11/window_visibility.h"

#include <algorithm>
#include <vector>

#include "hosts/x11/window_properties.h"

namespace {

Display* display = nullptr;
Window watched = 0;
// The windows it lies in, below the root: a window manager's frame, the
// window of the program that gave it.
std::vector<Window> ancestors;
// Far deeper than any real window tree.
constexpr int MaxAncestors = 64;

bool viewable = true;
bool covered = false;
bool hidden = false;

// The window's map state takes its ancestors into account: it is viewable
// only when they are all mapped too. A window that is gone keeps its last
// state (the host ends on its DestroyNotify).
bool ReadViewable() {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, watched, &attributes)) return viewable;
  return attributes.map_state == IsViewable;
}

bool ReadHidden() { return AtomListHas(display, watched, "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"); }

// Asks for the ancestors' map and unmap events, which their own clients
// select independently of ours. Events of windows it no longer lies in are
// ignored from then on.
void WatchAncestors() {
  ancestors.clear();
  Window current = watched;
  while (static_cast<int>(ancestors.size()) < MaxAncestors) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, current, &root, &parent, &children, &count)) break;
    if (children != nullptr) XFree(children);
    if (parent == 0 || parent == root) break;
    XSelectInput(display, parent, StructureNotifyMask);
    ancestors.push_back(parent);
    current = parent;
  }
}

bool IsWatched(Window window) {
  return window == watched || std::find(ancestors.begin(), ancestors.end(), window) != ancestors.end();
}

}  // namespace

void WatchVisibility(Display* on, Window window) {
  display = on;
  watched = window;
  WatchAncestors();
  viewable = ReadViewable();
  covered = false;
  hidden = ReadHidden();
}

void NoteVisibilityEvent(const XEvent& event) {
  if (display == nullptr) return;
  switch (event.type) {
    case MapNotify:
    case UnmapNotify:
      // For these the event's first window is the one it was selected on.
      if (IsWatched(event.xany.window)) viewable = ReadViewable();
      break;
    case ReparentNotify:
      if (event.xreparent.window == watched) {
        WatchAncestors();
        viewable = ReadViewable();
      }
      break;
    case VisibilityNotify:
      if (event.xvisibility.window == watched)
        covered = event.xvisibility.state == VisibilityFullyObscured;
      break;
    case PropertyNotify:
      if (event.xproperty.window == watched &&
          event.xproperty.atom == XInternAtom(display, "_NET_WM_STATE", False))
        hidden = ReadHidden();
      break;
    default:
      break;
  }
}

bool WindowCanBeSeen() { return viewable && !covered && !hidden; }
