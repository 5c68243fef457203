// The seven bitmap fonts and the two text printers.
#pragma once

#include "foundations/vector_math.h"

constexpr int FontCount = 7;

// Builds every font's 96 display lists; needs the context.
void BuildFonts();
// First display list of a font's 96 characters (0 before BuildFonts).
unsigned FontListBase(int font);

// Draws one formatted string with bitmap font (font mod 7), its baseline
// starting at raster position (x, y) in the current projection.
void PrintText(int x, int y, unsigned font, ColorRgba color, const char* format, ...);
// Draws a shadowed white line at the left edge of the render area, on a grid
// of 28-pixel lines counted from the top.
void PrintHudLine(int line, const char* format, ...);
