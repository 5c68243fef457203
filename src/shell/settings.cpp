#include "shell/settings.h"

#include <cstdio>

#include "platform/platform.h"

namespace {

const char* const SettingsSection = "Settings";
// What a first run starts with: the first glow effect and fog.
const Effect FirstRunEffect = Effect::Glow;
const bool FirstRunShowFog = true;

bool HasFirstRunMarker() { return ReadSettingInt("SetDefaults") != 0; }

DisplaySettings ReadDisplaySettings() {
  DisplaySettings stored;
  stored.letterbox = ReadSettingInt("Letterbox") != 0;
  stored.wireframe = ReadSettingInt("Wireframe") != 0;
  stored.showFps = ReadSettingInt("ShowFPS") != 0;
  stored.showFog = ReadSettingInt("ShowFog") != 0;
  stored.effect = static_cast<Effect>(ReadSettingInt("Effect"));
  stored.flat = ReadSettingInt("Flat") != 0;
  stored.sameView = ReadSettingInt("SameView") != 0;
  return stored;
}

// Flips one switch of the look in force and stores its new value.
void Flip(bool DisplaySettings::*field, const char* key) {
  DisplaySettings look = CurrentDisplaySettings();
  look.*field = !(look.*field);
  SetDisplaySettings(look);
  WriteSettingInt(key, look.*field ? 1 : 0);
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
    WriteSettingInt("Effect", static_cast<int>(FirstRunEffect));
    WriteSettingInt("ShowFog", FirstRunShowFog ? 1 : 0);
  }
  SetDisplaySettings(ReadDisplaySettings());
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
  bool written = WriteSettingInt("Effect", static_cast<int>(stored.effect));
  written &= WriteSettingInt("ShowFog", stored.showFog ? 1 : 0);
  written &= WriteSettingInt("Flat", stored.flat ? 1 : 0);
  written &= WriteSettingInt("Letterbox", stored.letterbox ? 1 : 0);
  written &= WriteSettingInt("Wireframe", stored.wireframe ? 1 : 0);
  written &= WriteSettingInt("ShowFPS", stored.showFps ? 1 : 0);
  written &= WriteSettingInt("SameView", stored.sameView ? 1 : 0);
  written &= WriteSettingInt("SetDefaults", 1);
  return written;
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
  int next = static_cast<int>((static_cast<long long>(look.effect) + 1) % EffectsOnKey());
  look.effect = static_cast<Effect>(next);
  SetDisplaySettings(look);
  WriteSettingInt("Effect", next);
}
