// The Linux program's command line: where to draw, the look for this run and
// the tick interval. The look given here sits on top of the settings file for
// one run and is never written to it, so that a hack started by XScreenSaver
// (which never sees a key) can be set up from the daemon's dialog.
#pragma once

#include <optional>
#include <string>

#include "shell/app.h"

enum class DrawTarget {
  OwnWindow,    // a window of its own (the default)
  Root,         // the window named by XSCREENSAVER_WINDOW, else the root window
  GivenWindow,  // the window given with --window-id
};

constexpr long DefaultDelayMicroseconds = 7000;
constexpr long MaxDelayMicroseconds = 10000000;
constexpr int MaxEffect = 7;

struct HostOptions {
  enum Outcome { Run, ShowHelp, Invalid };
  Outcome outcome = Run;
  std::string error;  // Invalid: what was wrong, in words for the user

  DrawTarget target = DrawTarget::OwnWindow;
  unsigned long windowId = 0;  // GivenWindow

  // The look for this run; an empty field keeps the stored setting.
  std::optional<int> effect;
  std::optional<bool> fog;
  std::optional<bool> letterbox;
  std::optional<bool> wireframe;
  std::optional<bool> textures;  // off = the Flat setting
  std::optional<bool> fps;

  long delayMicroseconds = DefaultDelayMicroseconds;  // between two ticks
};

// Reads the arguments after the program name. Options take one or two
// leading dashes (-root, --root), as XScreenSaver hacks do; a value follows
// as the next argument. A later option overrides an earlier one.
HostOptions ParseHostOptions(int argc, const char* const argv[]);

// A window id in decimal or 0x hexadecimal; false for anything else or 0.
bool ParseWindowId(const char* text, unsigned long& id);

// The --help text: every option, one per line, and the keys.
const char* HostUsageText();

// The stored look with the command line's settings in place of the stored ones.
DisplaySettings LookWithOptions(const HostOptions& options, DisplaySettings stored);

// Puts the command line's look in force after start-up, without writing the
// settings file, and fits the render area to the letterbox setting.
void ApplyLookOptions(const HostOptions& options);
