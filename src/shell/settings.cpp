#include "shell/settings.h"

#include <cstdio>

#include "platform/platform.h"

namespace {

const char* const SettingsSection = "Settings";
DisplaySettings settings;

void Flip(bool& value, const char* key) {
  value = !value;
  WriteSettingInt(key, value ? 1 : 0);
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
  settings.letterbox = ReadSettingInt("Letterbox") != 0;
  settings.wireframe = ReadSettingInt("Wireframe") != 0;
  settings.showFps = ReadSettingInt("ShowFPS") != 0;
  settings.showFog = ReadSettingInt("ShowFog") != 0;
  settings.effect = ReadSettingInt("Effect");
  settings.flat = ReadSettingInt("Flat") != 0;
}

const DisplaySettings& CurrentDisplaySettings() { return settings; }

void SetDisplaySettings(const DisplaySettings& newSettings) { settings = newSettings; }

void FlipLetterbox() { Flip(settings.letterbox, "Letterbox"); }
void FlipWireframe() { Flip(settings.wireframe, "Wireframe"); }
void FlipShowFps() { Flip(settings.showFps, "ShowFPS"); }
void FlipShowFog() { Flip(settings.showFog, "ShowFog"); }
void FlipFlat() { Flip(settings.flat, "Flat"); }

void StepEffect() {
  // The remainder keeps the dividend's sign (a stored value may be negative);
  // widened so that a stored INT_MAX cannot overflow.
  settings.effect = static_cast<int>((static_cast<long long>(settings.effect) + 1) % 5);
  WriteSettingInt("Effect", settings.effect);
}

bool IsFlat() { return settings.flat; }
