// Hooks into the summed glows' canvases for tests: a GL that turns canvases
// down, and one without textures of any size.
#pragma once

enum class CanvasRefusal {
  None,
  TooLarge,    // the canvas would be larger than the GL's textures
  Incomplete,  // the framebuffer cannot draw into the canvas's texture
};

// Until called again with None, every canvas is refused so, and the glows fall
// back to the copies one by one.
void RefuseCanvasesForTests(CanvasRefusal refusal);
// Canvases get power-of-two textures, as on a GL without textures of any
// size, while on.
void UsePowerOfTwoCanvasesForTests(bool only);
