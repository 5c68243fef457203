// The Linux program's command line: where to draw, the look for this run, the
// window's size and the tick interval. In a window of its own the look given
// here sits on top of the settings file for one run and is never written to
// it. As a display mode (a window given by XScreenSaver or a locker, which
// never send keys) the look comes only from these options over built-in
// defaults, the same ones that XScreenSaver's dialog shows.
#pragma once

#include <optional>
#include <string>

#include "shell/app.h"

enum class DrawTarget {
  OwnWindow,    // a window of its own (the default)
  Root,         // the window named by XSCREENSAVER_WINDOW, else the root window
  GivenWindow,  // the window given with --window-id
};

constexpr long DefaultDelayMicroseconds = 16000;
constexpr long MaxDelayMicroseconds = 10000000;
// X resource ids have their top three bits clear.
constexpr unsigned long MaxWindowId = 0x1FFFFFFFul;
// The largest side that --geometry can name at all (X's coordinates are 16-bit
// signed); what a display can draw is often less (WindowLimitsOf).
constexpr int MaxWindowSide = 32767;
// The smallest stored window size that the next run restores.
constexpr int MinRestoredWidth = 320;
constexpr int MinRestoredHeight = 200;

struct WindowGeometry {
  int width = 0, height = 0;
  bool placed = false;  // x and y were given
  int x = 0, y = 0;
};

// The largest window that the display and OpenGL can draw.
struct WindowLimits {
  int width = MaxWindowSide, height = MaxWindowSide;
};

// The limits on a display whose OpenGL has the given GL_MAX_VIEWPORT_DIMS and
// whose server takes requests of up to maxRequestBytes: a frame larger than
// the viewport is not drawn whole, and a frame shown by software goes to the
// server as images of whole rows (4 bytes a pixel), each in one request.
WindowLimits WindowLimitsOf(int maxViewportWidth, int maxViewportHeight, long maxRequestBytes);

struct HostOptions {
  enum Outcome { Run, ShowHelp, ShowVersion, Invalid };
  Outcome outcome = Run;
  std::string error;  // Invalid: what was wrong, in words for the user

  DrawTarget target = DrawTarget::OwnWindow;
  bool targetGiven = false;    // --window, --root or --window-id was given
  unsigned long windowId = 0;  // GivenWindow, and Root once resolved
  std::string displayName;     // -display; empty: $DISPLAY

  // The look for this run; an empty field keeps the stored (or, as a display
  // mode, the built-in) setting.
  std::optional<int> effect;
  std::optional<bool> fog;
  std::optional<bool> letterbox;
  std::optional<bool> wireframe;
  std::optional<bool> textures;  // off = the Flat setting
  std::optional<bool> fps;
  // Several monitors: true for the same view on each (--same-view), false
  // for one view across them all (--one-view).
  std::optional<bool> sameView;

  // Its own window only.
  bool fullScreen = false;
  std::optional<WindowGeometry> geometry;

  long delayMicroseconds = DefaultDelayMicroseconds;  // between two ticks
};

// Reads the arguments after the program name. Options take one or two
// leading dashes (-root, --root), as XScreenSaver hacks do; a value follows
// as the next argument. A later option overrides an earlier one.
HostOptions ParseHostOptions(int argc, const char* const argv[]);

// A window id in decimal or 0x hexadecimal, from 1 to MaxWindowId; false for
// anything else (a leading 0 does not mean octal: "077" is 77).
bool ParseWindowId(const char* text, unsigned long& id);

// Settles where to draw from the options and the XSCREENSAVER_WINDOW variable
// (nullptr or empty when unset), which the daemon and lockers set for their
// display modes: with --root, or with no place given at all, a window named
// there is drawn into. False with a message when the variable names no window.
bool ResolveDrawTarget(HostOptions& options, const char* screensaverWindow, std::string& error);

// True when drawing into a window given to us: a display mode.
bool IsDisplayMode(const HostOptions& options);

// The --help text: every option, one per line, its default, the keys and
// the exit statuses.
std::string HostUsageText();
// What --version prints after the version line: the copyright and licence.
const char* HostLicenceText();

// The look of a display mode before any option: what XScreenSaver's dialog
// shows as its defaults (the first glow effect and fog, everything else off).
DisplaySettings DisplayModeLook();

// The given look with the command line's settings in place of its own.
DisplaySettings LookWithOptions(const HostOptions& options, DisplaySettings look);

// Puts the command line's look in force after start-up, without writing the
// settings file, over the stored look in its own window and over
// DisplayModeLook() as a display mode; the render area follows the
// letterbox setting.
void ApplyLookOptions(const HostOptions& options);

// The size (and place) of a window of its own on a screen of the given size:
// --geometry when given (GeometryBeyondLimits checks it); else the size stored
// at the last run, no larger than the screen and the limits, when it is at
// least MinRestoredWidth × MinRestoredHeight (or the screen, if that is
// smaller); else 1280 × 720 made smaller to fit within about 80 % of the
// screen and within the limits, keeping its shape.
WindowGeometry ViewerWindowGeometry(const HostOptions& options, int screenWidth, int screenHeight,
                                    int storedWidth, int storedHeight, WindowLimits limits);

// Empty when --geometry is missing or within the limits; else the message
// for a size the display cannot draw.
std::string GeometryBeyondLimits(const HostOptions& options, WindowLimits limits);
