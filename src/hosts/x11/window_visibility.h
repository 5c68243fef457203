// Whether anyone can see the window that the program draws into, so that it
// draws nothing while nobody can: the window unmapped, or inside a window
// that is (minimised, or on another workspace of a window manager that unmaps
// its frame there), marked hidden by the window manager
// (_NET_WM_STATE_HIDDEN), or fully covered by other windows. A compositing
// manager reports every window as uncovered, so there only the first two stop
// the drawing.
#pragma once

#include <X11/Xlib.h>

// The events that the window itself must select, beside the host's own.
constexpr long VisibilityEventMask = StructureNotifyMask | VisibilityChangeMask | PropertyChangeMask;

// Starts watching the window (which selects VisibilityEventMask) and the
// windows it lies in, and reads how things stand. Until the first event that
// says otherwise, the window counts as uncovered.
void WatchVisibility(Display* display, Window window);

// Takes note of what an event says; any event may be passed.
void NoteVisibilityEvent(const XEvent& event);

// True unless the window is known to be out of sight.
bool WindowCanBeSeen();
