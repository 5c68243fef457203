// The look that frames are drawn with: the display settings in memory. The
// shell loads them from the settings file and changes them on keys; a host or
// tool may put a look of its own in force for a run.
#pragma once

// The full-scene effect over the frame. The setting is stored as a number and
// read without a range check: 5, and any value without a name, shows none.
enum class Effect : int {
  Off = 0,
  Glow = 1,           // shifted copies of the Bloom capture
  ZoomGlow = 2,       // enlarged copies of the Bloom capture
  ColorCycle = 3,     // a slowly turning four-corner tint
  AdditiveScene = 4,  // the city drawn additively, see-through
  SignsPreview = 6,   // the Signs texture in the top-left corner
  WideGlow = 7,       // a wide square of shifted copies
};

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
