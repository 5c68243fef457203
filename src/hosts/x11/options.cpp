#include "hosts/x11/options.h"

#include <cstdlib>

#include "shell/app.h"

namespace {

// The on/off settings: --name turns one on, --no-name off.
struct SwitchOption {
  const char* name;
  std::optional<bool> HostOptions::*field;
};
const SwitchOption Switches[] = {
    {"fog", &HostOptions::fog},             {"letterbox", &HostOptions::letterbox},
    {"wireframe", &HostOptions::wireframe}, {"textures", &HostOptions::textures},
    {"fps", &HostOptions::fps},
};

// A whole decimal number from 0 to high; false for anything else (a missing
// value, signs, blanks and numbers too large for a long included).
bool ParseNumber(const char* text, long high, long& value) {
  if (text == nullptr || *text == '\0') return false;
  long result = 0;
  for (const char* digit = text; *digit != '\0'; ++digit) {
    if (*digit < '0' || *digit > '9') return false;
    result = result * 10 + (*digit - '0');
    if (result > high) return false;
  }
  value = result;
  return true;
}

// "--delay needs a number of microseconds from 0 to 10000000, not '-5'".
std::string NumberError(const char* given, const char* value, const char* what, long high) {
  std::string error = std::string(given) + " needs " + what + " from 0 to " + std::to_string(high);
  if (value != nullptr) error += std::string(", not '") + value + "'";
  return error;
}

HostOptions Invalid(const std::string& error) {
  HostOptions invalid;
  invalid.outcome = HostOptions::Invalid;
  invalid.error = error;
  return invalid;
}

}  // namespace

bool ParseWindowId(const char* text, unsigned long& id) {
  if (text == nullptr || *text == '\0' || *text == '-' || *text == '+') return false;
  char* end = nullptr;
  unsigned long value = std::strtoul(text, &end, 0);
  if (*end != '\0' || value == 0) return false;
  id = value;
  return true;
}

HostOptions ParseHostOptions(int argc, const char* const argv[]) {
  HostOptions options;
  for (int i = 0; i < argc; ++i) {
    const char* given = argv[i];
    // XScreenSaver passes single-dash names (-root, -delay 7000).
    std::string name = given;
    if (name.size() > 2 && name[0] == '-' && name[1] != '-') name = "-" + name;
    // The value of an option that takes one: the next argument.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;

    if (name == "--help") {
      options.outcome = HostOptions::ShowHelp;
      return options;
    }
    if (name == "--window") {
      options.target = DrawTarget::OwnWindow;
    } else if (name == "--root") {
      options.target = DrawTarget::Root;
    } else if (name == "--window-id") {
      if (value == nullptr) return Invalid(std::string(given) + " needs a window id");
      if (!ParseWindowId(value, options.windowId))
        return Invalid(std::string("bad window id '") + value + "' (decimal or 0x hex, not 0)");
      options.target = DrawTarget::GivenWindow;
      ++i;
    } else if (name == "--effect") {
      long effect = 0;
      if (!ParseNumber(value, MaxEffect, effect))
        return Invalid(NumberError(given, value, "a number", MaxEffect));
      options.effect = static_cast<int>(effect);
      ++i;
    } else if (name == "--delay") {
      if (!ParseNumber(value, MaxDelayMicroseconds, options.delayMicroseconds))
        return Invalid(NumberError(given, value, "a number of microseconds", MaxDelayMicroseconds));
      ++i;
    } else {
      bool known = false;
      for (const SwitchOption& option : Switches) {
        if (name == std::string("--") + option.name) {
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

const char* HostUsageText() {
  return "Usage: lumenvale [options]\n"
         "A night city screen saver.\n"
         "Where to draw:\n"
         "  --window                    a window of its own (the default)\n"
         "  --root                      the window named by XSCREENSAVER_WINDOW,\n"
         "                              else the root window\n"
         "  --window-id ID              the window with this id (decimal or 0x hex)\n"
         "The look for this run, over the stored settings (not stored):\n"
         "  --effect N                  full-scene effect: 0 none, 1 glow, 2 zoom glow,\n"
         "                              3 colour cycle, 4 additive scene, 5 none,\n"
         "                              6 sign texture, 7 wide glow\n"
         "  --fog, --no-fog             fog\n"
         "  --letterbox, --no-letterbox letterbox bars\n"
         "  --wireframe, --no-wireframe wireframe pass\n"
         "  --textures, --no-textures   textures (off: flat colours)\n"
         "  --fps, --no-fps             frame counter\n"
         "  --delay MICROSECONDS        time from one frame to the next (default 7000);\n"
         "                              a longer one spares a laptop's battery\n"
         "  --help                      show this help\n"
         "Options may start with one dash as well (-root, -delay 20000).\n"
         "Keys in its own window (stored for the next run): E effect, F frame counter,\n"
         "G fog, L letterbox, R rebuild, T textures, W wireframe, F1 help;\n"
         "any other key quits.\n";
}

DisplaySettings LookWithOptions(const HostOptions& options, DisplaySettings stored) {
  if (options.effect) stored.effect = static_cast<Effect>(*options.effect);
  if (options.fog) stored.showFog = *options.fog;
  if (options.letterbox) stored.letterbox = *options.letterbox;
  if (options.wireframe) stored.wireframe = *options.wireframe;
  if (options.textures) stored.flat = !*options.textures;
  if (options.fps) stored.showFps = *options.fps;
  return stored;
}

void ApplyLookOptions(const HostOptions& options) {
  AppUseLook(LookWithOptions(options, AppLook()));
}
