// The full-scene effects selected by the Effect setting.
#pragma once

#include "display/display_settings.h"

// True when the effect in force needs the Bloom capture refreshed every tick.
bool EffectUsesCapture();
// The effect's quads, drawn by the overlay with its state set up; effects
// without quads draw nothing.
void DrawEffectQuads(Effect effect);
// Screens of area (the render area) that the quads of the last
// DrawEffectQuads covered on the frame, and in canvases off the screen
// (benchmarks and tests).
float EffectScreenArea();
float EffectCanvasArea();
