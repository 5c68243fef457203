// The GL context, the seven bitmap fonts, the render area (the window less
// the letterbox bars) and its projection, and the two text printers.
#pragma once

#include "foundations/vector_math.h"

constexpr int FontCount = 7;

// Creates the context and fonts, loads the display settings and sets the first
// projection. A failure is reported in an error box and ends the set-up early.
void InitGraphics();
// Recomputes the render area, viewport and perspective projection from the
// window size and the Letterbox setting.
void ResizeView();
// The largest texture edge that fits: GL's limit and the render area's sides.
int TextureImageSize();

// Draws one formatted string with bitmap font (font mod 7), its baseline
// starting at raster position (x, y) in the current projection.
void PrintText(int x, int y, unsigned font, ColorRgba colour, const char* format, ...);
// Draws a shadowed white line at the left edge of the render area, on a grid
// of 28-pixel lines counted from the top.
void PrintHudLine(int line, const char* format, ...);

int RenderWidth();
int RenderHeight();
int BarHeight();
float RenderAspect();
// First display list of a font's 96 characters (0 before InitGraphics).
unsigned FontListBase(int font);
