// Display settings and the settings file ("lumenvale.ini", section
// "Settings", integer keys). Every change made with a key is written at once
// so that the next run starts with the same look.
#pragma once

#include "display/display_settings.h"

// The integer stored under key, 0 when the key or the file is missing.
int ReadSettingInt(const char* key);
// Writes value under key; creates the file or section when missing. False
// when the file could not be written.
bool WriteSettingInt(const char* key, int value);

// Reads the display settings into the look in force, writing the first-run
// defaults when the file has no SetDefaults marker.
void LoadDisplaySettings();
// The display settings that the next LoadDisplaySettings will load, first-run
// defaults included, without writing anything.
DisplaySettings StoredDisplaySettings();
// Writes every display setting and the SetDefaults marker, so the next start
// loads exactly these; other lines of the file stay. False when a write failed.
bool StoreDisplaySettings(const DisplaySettings& settings);

// Key actions: flip (or step) the setting and store the new value.
void FlipLetterbox();
void FlipWireframe();
void FlipShowFps();
void FlipShowFog();
void FlipFlat();
void StepEffect();
