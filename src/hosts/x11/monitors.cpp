/*
 * Asks an X extension for rectangles, falling back to coarser answers until one gives at least
 * one. ScreenMonitors resets the result before each fallback, so no query's output mixes with
 * another's, and its list is never empty.
 */
#include "hosts/x11/monitors.h"

#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

namespace {

bool RandrMonitors(Display* display, int screen, PlatformMonitors& found) {
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  // The version is compared as one number: 1.4 gives 104 and is refused, 1.5 gives 105.
  // XRRGetMonitors needs 1.5.
  if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) ||
      major * 100 + minor < 105)
    return false;
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, RootWindow(display, screen), True, &count);
  if (monitors == nullptr) return false;
  for (int i = 0; i < count; ++i) {
    const XRRMonitorInfo& m = monitors[i];
    // Taken before the push, so the size is the index this monitor is about to get.
    if (m.primary) found.primary = static_cast<int>(found.rects.size());
    found.rects.push_back(PlatformRect{m.x, m.y, m.x + m.width, m.y + m.height});
  }
  XRRFreeMonitors(monitors);
  return !found.rects.empty();
}

// Xinerama names no primary head.
bool XineramaHeads(Display* display, PlatformMonitors& found) {
  int eventBase = 0, errorBase = 0;
  if (!XineramaQueryExtension(display, &eventBase, &errorBase) || !XineramaIsActive(display)) return false;
  int count = 0;
  XineramaScreenInfo* heads = XineramaQueryScreens(display, &count);
  if (heads == nullptr) return false;
  for (int i = 0; i < count; ++i)
    found.rects.push_back(PlatformRect{heads[i].x_org, heads[i].y_org, heads[i].x_org + heads[i].width,
                                       heads[i].y_org + heads[i].height});
  XFree(heads);
  return !found.rects.empty();
}

}  // namespace

PlatformMonitors ScreenMonitors(Display* display, int screen) {
  PlatformMonitors found;
  if (RandrMonitors(display, screen, found)) return found;
  found = PlatformMonitors();
  if (XineramaHeads(display, found)) return found;
  found = PlatformMonitors();
  // Right and bottom are position plus size, here with the origin at 0, 0.
  found.rects.push_back(PlatformRect{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)});
  found.primary = 0;
  return found;
}
