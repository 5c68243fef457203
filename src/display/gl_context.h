// The GL context, the seven bitmap fonts, the window and its render area (the
// window less the letterbox bars) with the projection, the fog distance, and
// the two text printers: what the texture painters and the frame share.
#pragma once

#include "display/monitor_views.h"
#include "foundations/vector_math.h"

constexpr int FontCount = 7;

// Creates the context and the fonts and sets the fog distance. A failure is
// reported in an error box and returns false: nothing else is set up then.
bool InitGraphics();
// Clears and presents the window once and sets the first projection, with the
// look loaded.
void ShowFirstView();
// Recomputes the views of the window's monitors from the window size, the
// monitors and the look (Letterbox, the same view on each monitor), and puts
// the render area, viewport and perspective projection of the selected view
// in force.
void ResizeView();

// The monitors and where the window lies among them, as the host reports
// them; the next ResizeView lays the views out over them.
void SetWindowMonitors(const MonitorLayout& layout);
// The views of the window: one, or one per monitor it covers.
const ViewLayout& CurrentViewLayout();
int ViewCount();
// Makes view i (0 … ViewCount() − 1) the one drawn: its render area, viewport
// and projection.
void SelectView(int i);
const ViewSlice& SelectedView();
// Loads the modelview that the camera's transform goes on: the identity, or
// the selected view's turn.
void LoadViewOrientation();

// The window's client size, as the host last reported it.
void SetWindowSize(int width, int height);
int GetWindowWidth();
int GetWindowHeight();

// World distance at which fog is complete (512 once the graphics are up).
float FogDistance();
void SetFogDistance(float distance);

// Formats printf-style into a 1024-byte buffer and shows it as an error box.
void ShowErrorBox(const char* format, ...);
// The largest texture edge that fits: GL's limit and the sides of every
// view's render area.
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
// The lower-left corner of the selected view's monitor (its render area and
// letterbox bars) in the window, GL window coordinates.
int ViewLeft();
int ViewBottom();
float RenderAspect();
// First display list of a font's 96 characters (0 before InitGraphics).
unsigned FontListBase(int font);
