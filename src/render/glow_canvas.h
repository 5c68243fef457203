// The glows summed off the screen. The direct way lays the Bloom capture over
// the frame many times, shifted or enlarged a little each time (37, 11 or 441
// copies). Here the copies are added up first in canvases (framebuffer
// objects) on a lattice whose texels the shifts move by whole steps, and the
// sum is laid over the frame once. The first pass takes each copy from the
// capture tinted as the direct way does, so every copy is rounded to 8 bits
// as on the frame and faint light that rounds to nothing there adds nothing
// here either; later passes add whole numbers and round nothing. A shifted
// grid of copies is built from a few passes that each add several shifts of
// an earlier canvas (a row of shifts, then a column of shifts of the result).
#pragma once

#include <vector>

#include "display/display_settings.h"
#include "foundations/vector_math.h"

// One copy of the capture: moved by (x, y) steps of 5 screen pixels (y down,
// as the overlay counts), and enlarged by grow pixels on every side.
struct GlowCopy {
  int x = 0, y = 0;
  int grow = 0;
  bool operator<(const GlowCopy& other) const;
  bool operator==(const GlowCopy& other) const;
};

// The copies that the direct way lays over the frame for the effect (the
// glow, the zoom glow or the wide glow; none for any other).
std::vector<GlowCopy> DirectGlowCopies(Effect effect);
// The copies that the summing passes planned for the effect add up, each as
// often as it is added (tests: the same copies as the direct way's, once each).
std::vector<GlowCopy> SummedGlowCopies(Effect effect);

// Draws the glow of effect 1, 2 or 7, each copy tinted with color, summed in
// canvases and laid over the frame once, in the overlay's state (pixel
// projection of the render area, texturing on, the capture bound). Returns
// false, having drawn nothing, when the GL has no framebuffer objects or no
// canvas of the size needed; the caller lays the copies one by one then.
// Either way the texture state is as it was on entry: the capture bound, with
// its filters, and the texture environment.
bool DrawSummedGlow(Effect effect, ColorRgba color);
// Area of the canvas passes of the last summed glow, in screens (the render
// area); the one pass over the frame is not counted here.
float SummedGlowCanvasArea();
