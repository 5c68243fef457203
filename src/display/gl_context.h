// The GL context, the seven bitmap fonts, the window and its render area (the
// window less the letterbox bars) with the projection, the fog distance, and
// the two text printers: what the texture painters and the frame share.
#pragma once

#include "foundations/vector_math.h"

constexpr int FontCount = 7;

// Creates the context and the fonts and sets the fog distance. A failure is
// reported in an error box and returns false: nothing else is set up then.
bool InitGraphics();
// Clears and presents the window once and sets the first projection, with the
// look loaded.
void ShowFirstView();
// Recomputes the render area, viewport and perspective projection from the
// window size and the Letterbox setting.
void ResizeView();

// The window's client size, as the host last reported it.
void SetWindowSize(int width, int height);
int GetWindowWidth();
int GetWindowHeight();

// World distance at which fog is complete (512 once the graphics are up).
float FogDistance();
void SetFogDistance(float distance);

// Formats printf-style into a 1024-byte buffer and shows it as an error box.
void ShowErrorBox(const char* format, ...);
// The largest texture edge that fits: GL's limit and the render area's sides.
int TextureImageSize();

// Draws one formatted string with bitmap font (font mod 7), its baseline
// starting at raster position (x, y) in the current projection.
void PrintText(int x, int y, unsigned font, ColorRgba color, const char* format, ...);
// Draws a shadowed white line at the left edge of the render area, on a grid
// of 28-pixel lines counted from the top.
void PrintHudLine(int line, const char* format, ...);

int RenderWidth();
int RenderHeight();
int BarHeight();
float RenderAspect();
// First display list of a font's 96 characters (0 before InitGraphics).
unsigned FontListBase(int font);
