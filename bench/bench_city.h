// The finished city for benchmarks: brought up on the manual clock in a
// window of a given size, and the visible part of it recorded as one display
// list, the lower bound that a frame of the city can be compared with.
#pragma once

#include "display/display_settings.h"

// The effect with fog on, as a first run shows it.
DisplaySettings LookWithEffect(int effect);

// Brings the city up (again, if another benchmark of this program has taken
// it away) in a window of the given size, with effect 0.
void ShowCity(int width, int height);

// Every entity of the visible blocks, textured and flat geometry alike, in one
// display list: one texture, no binds, no blending or culling switches, no
// fog, no sky, lights or cars. The caller deletes the list.
unsigned RecordVisibleCity();
// Clears the window and plays the list with the camera matrices that the last
// frame left in place, in the state described above, and waits for the GL.
void DrawVisibleCity(unsigned list);
