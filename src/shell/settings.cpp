#include "shell/settings.h"

#include <cstdio>

#include "platform/platform.h"

namespace {

const char* const SettingsSection = "Settings";

// Flips one switch of the look in force and stores its new value.
void Flip(bool DisplaySettings::*field, const char* key) {
  DisplaySettings look = CurrentDisplaySettings();
  look.*field = !(look.*field);
  SetDisplaySettings(look);
  WriteSettingInt(key, look.*field ? 1 : 0);
}

}  // namespace

int ReadSettingInt(const char* key) { return PlatformReadProfileInt(SettingsSection, key); }

void WriteSettingInt(const char* key, int value) {
  char text[20];
  std::snprintf(text, sizeof text, "%d", value);
  PlatformWriteProfileString(SettingsSection, key, text);
}

void LoadDisplaySettings() {
  if (ReadSettingInt("SetDefaults") == 0) {
    WriteSettingInt("SetDefaults", 1);
    WriteSettingInt("Effect", 1);
    WriteSettingInt("ShowFog", 1);
  }
  DisplaySettings look;
  look.letterbox = ReadSettingInt("Letterbox") != 0;
  look.wireframe = ReadSettingInt("Wireframe") != 0;
  look.showFps = ReadSettingInt("ShowFPS") != 0;
  look.showFog = ReadSettingInt("ShowFog") != 0;
  look.effect = ReadSettingInt("Effect");
  look.flat = ReadSettingInt("Flat") != 0;
  SetDisplaySettings(look);
}

void FlipLetterbox() { Flip(&DisplaySettings::letterbox, "Letterbox"); }
void FlipWireframe() { Flip(&DisplaySettings::wireframe, "Wireframe"); }
void FlipShowFps() { Flip(&DisplaySettings::showFps, "ShowFPS"); }
void FlipShowFog() { Flip(&DisplaySettings::showFog, "ShowFog"); }
void FlipFlat() { Flip(&DisplaySettings::flat, "Flat"); }

void StepEffect() {
  // The remainder keeps the dividend's sign (a stored value may be negative);
  // widened so that a stored INT_MAX cannot overflow.
  DisplaySettings look = CurrentDisplaySettings();
  look.effect = static_cast<int>((static_cast<long long>(look.effect) + 1) % 5);
  SetDisplaySettings(look);
  WriteSettingInt("Effect", look.effect);
}
