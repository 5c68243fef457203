#include "shell/settings.h"

#include <cstdio>

#include "platform/platform.h"

namespace {

const char* const SettingsSection = "Settings";
// What a first run starts with: the first glow effect and fog.
const int FirstRunEffect = 1;
const bool FirstRunShowFog = true;
DisplaySettings settings;

bool HasFirstRunMarker() { return ReadSettingInt("SetDefaults") != 0; }

DisplaySettings ReadDisplaySettings() {
  DisplaySettings stored;
  stored.letterbox = ReadSettingInt("Letterbox") != 0;
  stored.wireframe = ReadSettingInt("Wireframe") != 0;
  stored.showFps = ReadSettingInt("ShowFPS") != 0;
  stored.showFog = ReadSettingInt("ShowFog") != 0;
  stored.effect = ReadSettingInt("Effect");
  stored.flat = ReadSettingInt("Flat") != 0;
  return stored;
}

void Flip(bool& value, const char* key) {
  value = !value;
  WriteSettingInt(key, value ? 1 : 0);
}

}  // namespace

int ReadSettingInt(const char* key) { return PlatformReadProfileInt(SettingsSection, key); }

bool WriteSettingInt(const char* key, int value) {
  char text[20];
  std::snprintf(text, sizeof text, "%d", value);
  return PlatformWriteProfileString(SettingsSection, key, text);
}

void LoadDisplaySettings() {
  if (!HasFirstRunMarker()) {
    WriteSettingInt("SetDefaults", 1);
    WriteSettingInt("Effect", FirstRunEffect);
    WriteSettingInt("ShowFog", FirstRunShowFog ? 1 : 0);
  }
  settings = ReadDisplaySettings();
}

DisplaySettings StoredDisplaySettings() {
  DisplaySettings stored = ReadDisplaySettings();
  if (!HasFirstRunMarker()) {
    stored.effect = FirstRunEffect;
    stored.showFog = FirstRunShowFog;
  }
  return stored;
}

bool StoreDisplaySettings(const DisplaySettings& stored) {
  // Every write is tried, so one failure leaves as little unsaved as possible.
  // The marker keeps the next start from putting the first-run defaults over
  // these values.
  bool written = WriteSettingInt("Effect", stored.effect);
  written &= WriteSettingInt("ShowFog", stored.showFog ? 1 : 0);
  written &= WriteSettingInt("Flat", stored.flat ? 1 : 0);
  written &= WriteSettingInt("Letterbox", stored.letterbox ? 1 : 0);
  written &= WriteSettingInt("Wireframe", stored.wireframe ? 1 : 0);
  written &= WriteSettingInt("ShowFPS", stored.showFps ? 1 : 0);
  written &= WriteSettingInt("SetDefaults", 1);
  return written;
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
