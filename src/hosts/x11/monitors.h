// The monitors of an X screen: RandR's monitor list (RandR 1.5, which also
// holds the monitors set with xrandr --setmonitor), else Xinerama's heads,
// else the whole screen as one.
#pragma once

#include <X11/Xlib.h>

#include "platform/platform.h"

PlatformMonitors ScreenMonitors(Display* display, int screen);
