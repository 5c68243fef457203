// The monitors that the full-screen saver's window spans: it covers the
// virtual screen, and each monitor gets its own view. A preview is one
// monitor of its own.
#include "hosts/win32/screen_saver.h"
#include "platform/platform.h"

namespace {

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(monitor, &info)) return TRUE;
  PlatformMonitors& monitors = *reinterpret_cast<PlatformMonitors*>(list);
  if (info.dwFlags & MONITORINFOF_PRIMARY) monitors.primary = static_cast<int>(monitors.rects.size());
  const RECT& r = info.rcMonitor;
  monitors.rects.push_back(PlatformRect{r.left, r.top, r.right, r.bottom});
  return TRUE;
}

}  // namespace

PlatformMonitors PlatformListMonitors() {
  PlatformMonitors monitors;
  // In the virtual screen's pixels, as GetWindowRect gives the window's: the
  // process is per-monitor DPI aware.
  if (SaverFullScreen()) EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  if (monitors.rects.empty()) {
    monitors = PlatformMonitors();
    monitors.rects.push_back(PlatformWindowRect());
    monitors.primary = 0;
  }
  return monitors;
}
