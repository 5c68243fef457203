/*
 * Turns the program's arguments into a HostOptions value, then answers what the host asks of it:
 * where to draw, which look to use and how large its own window may be. ParseHostOptions comes
 * first; ResolveDrawTarget may then change the target, so IsDisplayMode and ApplyLookOptions give
 * the right answer only after it. The Switches table drives the parsing, the help text and
 * LookWithOptions alike. The number parsers store their result only on success, so a refused value
 * leaves the caller's variable as it was.
 */
#include "hosts/x11/options.h"

#include <algorithm>

#include "shell/app.h"

namespace {

// The on/off settings: --name turns one on, --no-name off.
struct SwitchOption {
  // Without dashes: the parser and the help text put "--" and "--no-" in front.
  const char* name;
  // What the user said, on or off, and empty when neither form was given. Like setting, it is a
  // pointer to a member, so one loop can serve every row.
  std::optional<bool> HostOptions::*field;
  bool DisplaySettings::*setting;
  bool settingMeansOn;  // false: the setting is the opposite (Flat = textures off)
  const char* help;
};
// A new row is parsed, listed in --help and applied to the look without further code, but it needs
// its own field in HostOptions and a setting in DisplaySettings.
const SwitchOption Switches[] = {
    {"fog", &HostOptions::fog, &DisplaySettings::showFog, true, "fog"},
    {"letterbox", &HostOptions::letterbox, &DisplaySettings::letterbox, true, "letterbox bars"},
    {"wireframe", &HostOptions::wireframe, &DisplaySettings::wireframe, true, "wireframe pass"},
    {"textures", &HostOptions::textures, &DisplaySettings::flat, false,
     "textures, else flat colours"},
    {"fps", &HostOptions::fps, &DisplaySettings::showFps, true, "frame counter"},
};

// The words of an option in --help start at this column; no line is longer
// than HelpWidth.
constexpr size_t HelpColumn = 30;
constexpr size_t HelpWidth = 79;

// Every effect as "N name", on lines of their own below --effect's.
std::string EffectNames() {
  const std::string indent(HelpColumn, ' ');
  std::string text, line;
  for (const EffectEntry& effect : EffectTable) {
    std::string item = std::to_string(effect.number) + " " + effect.name;
    // The highest number goes without a comma, so its entry has to be the last in EffectTable for
    // the list to read well.
    if (effect.number != HighestEffect()) item += ",";
    // The 1 is the blank between items. With 40 characters on the line, an item of 9 would end at
    // 30 + 40 + 1 + 9 = 80, beyond 79, and so starts a new line.
    if (!line.empty() && HelpColumn + line.size() + 1 + item.size() > HelpWidth) {
      text += "\n" + indent + line;
      line.clear();
    }
    line += (line.empty() ? "" : " ") + item;
  }
  // The loop leaves the last line unwritten. The text begins with a line break because the caller
  // puts it straight after "(default N):".
  return text + "\n" + indent + line;
}

// A whole decimal number from 0 to high; false for anything else (a missing
// value, signs, blanks, a leading 0x and numbers too large for a long
// included).
bool ParseNumber(const char* text, unsigned long high, unsigned long& value) {
  // Accepting null lets ParseHostOptions pass the next argument on without first checking that
  // there is one.
  if (text == nullptr || *text == '\0') return false;
  unsigned long result = 0;
  for (const char* digit = text; *digit != '\0'; ++digit) {
    if (*digit < '0' || *digit > '9') return false;
    result = result * 10 + static_cast<unsigned long>(*digit - '0');
    // Tested after each digit, so a long string is given up early: with high 32767, "40000" fails
    // at its fifth digit.
    if (result > high) return false;
  }
  value = result;
  return true;
}

// The type of value selects this overload. high must not be negative, since the cast would turn it
// into a huge bound.
bool ParseNumber(const char* text, long high, long& value) {
  unsigned long parsed = 0;
  if (!ParseNumber(text, static_cast<unsigned long>(high), parsed)) return false;
  value = static_cast<long>(parsed);
  return true;
}

// Hexadecimal digits only, up to high.
bool ParseHex(const char* text, unsigned long high, unsigned long& value) {
  // Reached for a bare "0x", whose prefix ParseWindowId has already skipped. Unlike ParseNumber,
  // this takes no null.
  if (*text == '\0') return false;
  unsigned long result = 0;
  for (const char* digit = text; *digit != '\0'; ++digit) {
    unsigned long d = 0;
    if (*digit >= '0' && *digit <= '9') d = static_cast<unsigned long>(*digit - '0');
    else if (*digit >= 'a' && *digit <= 'f') d = static_cast<unsigned long>(*digit - 'a' + 10);
    else if (*digit >= 'A' && *digit <= 'F') d = static_cast<unsigned long>(*digit - 'A' + 10);
    else return false;
    // "1f" gives 1, then 1 * 16 + 15 = 31.
    result = result * 16 + d;
    if (result > high) return false;
  }
  value = result;
  return true;
}

// A decimal number from 0 to high at text, ended by one of the stop
// characters (or the end); text moves past it.
bool ParseNumberUntil(const char*& text, const char* stops, int high, int& value) {
  // Collected first so that ParseNumber can refuse an empty or malformed part. With no stop
  // characters everything up to the end is taken. text has moved even when the result is false.
  std::string digits;
  while (*text != '\0' && std::string(stops).find(*text) == std::string::npos) digits += *text++;
  long parsed = 0;
  if (!ParseNumber(digits.c_str(), high, parsed)) return false;
  value = static_cast<int>(parsed);
  return true;
}

// WIDTHxHEIGHT, optionally followed by +X+Y.
bool ParseGeometry(const char* text, WindowGeometry& geometry) {
  if (text == nullptr) return false;
  WindowGeometry parsed;
  // The separator is looked at only after a good number, when text stands on it or on the end. For
  // "800x600+10+20" this reads 800 and steps over the x.
  if (!ParseNumberUntil(text, "x", MaxWindowSide, parsed.width) || *text++ != 'x') return false;
  if (!ParseNumberUntil(text, "+", MaxWindowSide, parsed.height)) return false;
  if (parsed.width == 0 || parsed.height == 0) return false;
  if (*text == '+') {
    ++text;
    // An X offset needs a Y offset too: "800x600+10" fails here, because the end is found where
    // the second + belongs.
    if (!ParseNumberUntil(text, "+", MaxWindowSide, parsed.x) || *text++ != '+') return false;
    if (!ParseNumberUntil(text, "", MaxWindowSide, parsed.y)) return false;
    parsed.placed = true;
  }
  if (*text != '\0') return false;
  // Copied only now, so a geometry that fails halfway changes nothing for the caller.
  geometry = parsed;
  return true;
}

// "--delay needs a number of microseconds from 0 to 10000000, not '-5'".
std::string NumberError(const char* given, const char* value, const char* what, long high) {
  std::string error = std::string(given) + " needs " + what + " from 0 to " + std::to_string(high);
  // With the value missing altogether, the message ends after the range.
  if (value != nullptr) error += std::string(", not '") + value + "'";
  return error;
}

std::string ValueError(const char* given, const char* value, const char* what) {
  if (value == nullptr) return std::string(given) + " needs " + what;
  return std::string(given) + " needs " + what + ", not '" + value + "'";
}

// Starts from a fresh HostOptions, so nothing read from earlier arguments survives beside the
// error.
HostOptions Invalid(const std::string& error) {
  HostOptions invalid;
  invalid.outcome = HostOptions::Invalid;
  invalid.error = error;
  return invalid;
}

HostOptions WithOutcome(HostOptions::Outcome outcome) {
  HostOptions options;
  options.outcome = outcome;
  return options;
}

// targetGiven tells an explicit --window from the same default target; ResolveDrawTarget needs the
// difference.
void SetTarget(HostOptions& options, DrawTarget target) {
  options.target = target;
  options.targetGiven = true;
}

}  // namespace

bool ParseWindowId(const char* text, unsigned long& id) {
  if (text == nullptr) return false;
  unsigned long value = 0;
  bool parsed = (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
                    ? ParseHex(text + 2, MaxWindowId, value)
                    : ParseNumber(text, MaxWindowId, value);
  // 0 is refused because windowId uses it for the root window.
  if (!parsed || value == 0) return false;
  id = value;
  return true;
}

HostOptions ParseHostOptions(int argc, const char* const argv[]) {
  HostOptions options;
  for (int i = 0; i < argc; ++i) {
    const char* given = argv[i];
    // XScreenSaver passes single-dash names (-root, -delay 16000).
    std::string name = given;
    // "-root" becomes "--root", while "-h", with its two characters, stays as it is. Messages use
    // given, the spelling the user typed.
    if (name.size() > 2 && name[0] == '-' && name[1] != '-') name = "-" + name;
    // The value of an option that takes one: the next argument.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;

    if (name == "--help" || name == "-h") return WithOutcome(HostOptions::ShowHelp);
    if (name == "--version") return WithOutcome(HostOptions::ShowVersion);
    if (name == "--window") {
      SetTarget(options, DrawTarget::OwnWindow);
    } else if (name == "--root") {
      SetTarget(options, DrawTarget::Root);
    } else if (name == "--window-id") {
      if (value == nullptr) return Invalid(std::string(given) + " needs a window id");
      // A bad id cannot leave a half-changed result: Invalid builds a new one.
      if (!ParseWindowId(value, options.windowId))
        return Invalid(std::string("bad window id '") + value + "' (decimal or 0x hex, 1 to 0x1fffffff)");
      SetTarget(options, DrawTarget::GivenWindow);
      ++i;
    } else if (name == "--display") {
      // An empty name is refused because an empty displayName stands for $DISPLAY.
      if (value == nullptr || *value == '\0')
        return Invalid(ValueError(given, value, "the name of an X display"));
      options.displayName = value;
      ++i;
    } else if (name == "--visual") {
      // The visual is that of the window we draw into, or our own choice.
      if (value == nullptr) return Invalid(ValueError(given, value, "a visual"));
      // The value is skipped though unused; otherwise the next round would take it for an option
      // and report it as unknown.
      ++i;
    } else if (name == "--install") {
      // A colormap of our own: every visual we use is true-colour, nothing to install.
    } else if (name == "--effect") {
      long effect = 0;
      // Covers a missing value as well, since ParseNumber returns false for null. The bound makes
      // the later cast to Effect stay within 0 to HighestEffect().
      if (!ParseNumber(value, HighestEffect(), effect))
        return Invalid(NumberError(given, value, "a number", HighestEffect()));
      options.effect = static_cast<int>(effect);
      ++i;
    } else if (name == "--delay") {
      if (!ParseNumber(value, MaxDelayMicroseconds, options.delayMicroseconds))
        return Invalid(NumberError(given, value, "a number of microseconds", MaxDelayMicroseconds));
      ++i;
    } else if (name == "--one-view" || name == "--same-view") {
      options.sameView = name == "--same-view";
    } else if (name == "--fullscreen") {
      options.fullScreen = true;
    } else if (name == "--geometry") {
      WindowGeometry geometry;
      if (!ParseGeometry(value, geometry))
        return Invalid(ValueError(given, value, "WIDTHxHEIGHT or WIDTHxHEIGHT+X+Y (1 to 32767)"));
      options.geometry = geometry;
      ++i;
    } else {
      bool known = false;
      for (const SwitchOption& option : Switches) {
        if (name == std::string("--") + option.name) {
          // Records the user's word, not the setting's value; LookWithOptions does the inversion
          // for textures.
          options.*option.field = true;
          known = true;
        } else if (name == std::string("--no-") + option.name) {
          options.*option.field = false;
          known = true;
        }
      }
      if (!known) return Invalid(std::string("unknown option '") + given + "'");
    }
  }
  return options;
}

bool ResolveDrawTarget(HostOptions& options, const char* screensaverWindow, std::string& error) {
  if (screensaverWindow != nullptr && *screensaverWindow == '\0') screensaverWindow = nullptr;
  // The variable counts with --root, or when no place was given. An explicit --window or
  // --window-id leaves it unread, even if it holds a bad id.
  bool fromVariable = options.target == DrawTarget::Root ||
                      (!options.targetGiven && screensaverWindow != nullptr);
  if (!fromVariable) return true;
  options.target = DrawTarget::Root;
  // Also drops the id left by an earlier --window-id that a later --root has overridden.
  options.windowId = 0;  // 0: the root window
  if (screensaverWindow == nullptr) return true;
  if (!ParseWindowId(screensaverWindow, options.windowId)) {
    error = std::string("XSCREENSAVER_WINDOW='") + screensaverWindow +
            "' names no window (decimal or 0x hex, 1 to 0x1fffffff)";
    return false;
  }
  return true;
}

bool IsDisplayMode(const HostOptions& options) { return options.target != DrawTarget::OwnWindow; }

// --help prints its defaults from this look too, so a change here shows in both places.
DisplaySettings DisplayModeLook() {
  DisplaySettings look;
  look.effect = Effect::Glow;
  look.showFog = true;
  return look;
}

std::string HostUsageText() {
  const DisplaySettings defaults = DisplayModeLook();
  std::string text =
      "Usage: lumenvale [options]\n"
      "A night city screen saver.\n"
      "Where to draw:\n"
      "  --window                    a window of its own (the default)\n"
      "  --root                      the window named by XSCREENSAVER_WINDOW,\n"
      "                              else the root window\n"
      "  --window-id ID              the window with this id (decimal or 0x hex)\n"
      "  --display NAME              the X display (default: $DISPLAY)\n"
      "With XSCREENSAVER_WINDOW set and no place given, it draws into that window.\n"
      "Its own window:\n"
      "  --geometry WxH[+X+Y]        its size (default: the last one, else at most\n"
      "                              1280x720 and 80 % of the screen) and place;\n"
      "                              the size at most what OpenGL draws on the\n"
      "                              display (often 16384x16384)\n"
      "  --fullscreen                start full screen (F11 toggles)\n"
      "The look for this run, never stored. In its own window these go over the\n"
      "stored settings; in a given window (--root, --window-id) over the defaults\n"
      "shown here:\n"
      "  --effect N                  full-scene effect (default " +
      std::to_string(static_cast<int>(defaults.effect)) + "):" + EffectNames() + "\n";
  for (const SwitchOption& option : Switches) {
    std::string names = std::string("--") + option.name + ", --no-" + option.name;
    // With the two leading blanks this fills up to HelpColumn. A name of n letters takes 2n + 9
    // characters: "letterbox" needs 27 of the 28, and a name of ten letters would be cut.
    names.resize(HelpColumn - 2, ' ');
    // For textures the setting is flat: false == false, so textures are shown as on when flat is
    // off.
    bool on = (defaults.*option.setting) == option.settingMeansOn;
    text += "  " + names + option.help + " (default " + (on ? "on" : "off") + ")\n";
  }
  text += std::string("  --one-view, --same-view     several monitors: one view across them all, or\n"
                      "                              the same view on each (default ") +
          (defaults.sameView ? "--same-view" : "--one-view") + ")\n";
  text += "  --delay MICROSECONDS        time from one frame to the next (default " +
          std::to_string(DefaultDelayMicroseconds) +
          ");\n"
          "                              a longer one spares a laptop's battery\n"
          "  -visual VISUAL, -install    taken as XScreenSaver passes them; ignored\n"
          "  --version                   show the version\n"
          "  -h, --help                  show this help\n"
          "Options may start with one dash as well (-root, -delay 20000).\n"
          "Keys in its own window (stored for the next run): E effect, F frame counter,\n"
          "G fog, L letterbox, R rebuild, T textures, W wireframe, F1 help; F11 full\n"
          "screen; Shift, Ctrl, Alt, Super, Print Screen and media keys do nothing;\n"
          "any other key quits.\n"
          "Exit status: 0 when the program ends normally (a key, its window closed,\n"
          "the window it was given destroyed, SIGTERM, SIGINT or SIGHUP, which end it\n"
          "within a second whatever it is doing), 1 when there is no X display or no\n"
          "OpenGL on it or the connection to it is lost, 2 for a bad option or value\n"
          "(a window id, also in XSCREENSAVER_WINDOW, that names no window, and a\n"
          "--geometry larger than the display can draw included).\n"
          "Lumenvale is free software under the MIT licence; see --version.\n";
  return text;
}

const char* HostLicenceText() {
  return "Copyright (c) 2026 The Lumenvale authors\n"
         "MIT licence: free to use, copy, change and pass on, with the licence\n"
         "text; there is no warranty.\n";
}

DisplaySettings LookWithOptions(const HostOptions& options, DisplaySettings look) {
  if (options.effect) look.effect = static_cast<Effect>(*options.effect);
  if (options.sameView) look.sameView = *options.sameView;
  for (const SwitchOption& option : Switches) {
    const std::optional<bool>& given = options.*option.field;
    // --no-textures gives false == false, so flat becomes true; --fog gives true == true, so
    // showFog becomes true. An option not given leaves the look's own value.
    if (given) look.*option.setting = *given == option.settingMeansOn;
  }
  return look;
}

// The host calls this after AppStartUp and before it reports the first window size.
void ApplyLookOptions(const HostOptions& options) {
  AppUseLook(LookWithOptions(options, IsDisplayMode(options) ? DisplayModeLook() : AppLook()));
}

WindowLimits WindowLimitsOf(int maxViewportWidth, int maxViewportHeight, long maxRequestBytes) {
  // An image request's own fields before its pixels.
  constexpr long ImageRequestHeaderBytes = 24;
  // A bound that is not known (a driver that answers 0) bounds nothing.
  auto within = [](long limit, long bound) { return bound > 0 && bound < limit ? bound : limit; };
  WindowLimits limits;
  // One row must fit in a request: with 65536 bytes, (65536 - 24) / 4 = 16378 pixels, which beats
  // a viewport width of 16384. An unknown size of 0 gives a negative bound, which is ignored.
  limits.width = static_cast<int>(
      within(within(MaxWindowSide, maxViewportWidth), (maxRequestBytes - ImageRequestHeaderBytes) / 4));
  // Requests set no bound here, since a tall frame can be sent in several images.
  limits.height = static_cast<int>(within(MaxWindowSide, maxViewportHeight));
  return limits;
}

WindowGeometry ViewerWindowGeometry(const HostOptions& options, int screenWidth, int screenHeight,
                                    int storedWidth, int storedHeight, WindowLimits limits) {
  // Returned unchecked, so the caller must have asked GeometryBeyondLimits first.
  if (options.geometry) return *options.geometry;
  // What is restored or chosen fits the screen and what can be drawn.
  const int fitWidth = std::min(screenWidth, limits.width);
  const int fitHeight = std::min(screenHeight, limits.height);
  WindowGeometry geometry;
  // A stored size too small to use (a window shrunk by accident to a few
  // pixels) is not restored; a larger one than fits is made to fit.
  if (storedWidth >= std::min(MinRestoredWidth, fitWidth) &&
      storedHeight >= std::min(MinRestoredHeight, fitHeight)) {
    // Each side is cut by itself, so the shape may change: 2000x1000 on a 1920x1080 screen becomes
    // 1920x1000.
    geometry.width = std::min(storedWidth, fitWidth);
    geometry.height = std::min(storedHeight, fitHeight);
    return geometry;
  }
  // A 1024x768 screen gives 0.64 across and 0.853 down; the smaller wins, and the window is
  // 819x460. The 1.0 keeps large screens at 1280x720.
  const double scale = std::min({1.0, 0.8 * fitWidth / 1280.0, 0.8 * fitHeight / 720.0});
  // At least 1, because X refuses a window with a side of zero.
  geometry.width = std::max(1, static_cast<int>(1280 * scale));
  geometry.height = std::max(1, static_cast<int>(720 * scale));
  return geometry;
}

std::string GeometryBeyondLimits(const HostOptions& options, WindowLimits limits) {
  if (!options.geometry) return std::string();
  const WindowGeometry& asked = *options.geometry;
  // Only the size is compared; the place may lie anywhere.
  if (asked.width <= limits.width && asked.height <= limits.height) return std::string();
  return "--geometry " + std::to_string(asked.width) + "x" + std::to_string(asked.height) +
         " is larger than this display can draw: at most " + std::to_string(limits.width) + "x" +
         std::to_string(limits.height);
}
