// The look that frames are drawn with: the display settings in memory. The
// shell loads them from the settings file and changes them on keys; a host or
// tool may put a look of its own in force for a run.
#pragma once

struct DisplaySettings {
  bool letterbox = false;
  bool wireframe = false;
  bool showFps = false;
  bool showFog = false;
  int effect = 0;
  bool flat = false;
};

const DisplaySettings& CurrentDisplaySettings();
void SetDisplaySettings(const DisplaySettings& settings);

// The untextured view.
bool IsFlat();
