// The look that frames are drawn with: the display settings in memory. The
// shell loads them from the settings file and changes them on keys; a host or
// tool may put a look of its own in force for a run.
#pragma once

#include "display/effect_table.h"

struct DisplaySettings {
  bool letterbox = false;
  bool wireframe = false;
  bool showFps = false;
  bool showFog = false;
  Effect effect = Effect::Off;
  bool flat = false;
  // Several monitors: each shows the same view of its own, instead of its
  // slice of one view across all of them.
  bool sameView = false;
};

const DisplaySettings& CurrentDisplaySettings();
void SetDisplaySettings(const DisplaySettings& settings);

// The untextured view.
bool IsFlat();
