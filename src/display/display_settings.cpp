/*
 * Holds the process's one copy of the look; setting it replaces every field at once.
 */
#include "display/display_settings.h"

namespace {

DisplaySettings settings;

}  // namespace

const DisplaySettings& CurrentDisplaySettings() { return settings; }

void SetDisplaySettings(const DisplaySettings& newSettings) { settings = newSettings; }

bool IsFlat() { return settings.flat; }
