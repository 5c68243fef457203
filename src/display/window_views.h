// The window, its views (one, or one per monitor it covers) and the selected
// view's render area (the view less the letterbox bars) with its viewport
// and projection.
#pragma once

#include "display/monitor_views.h"

// The window's client size, as the host last reported it.
void SetWindowSize(int width, int height);
int GetWindowWidth();
int GetWindowHeight();

// The monitors and where the window lies among them, as the host reports
// them; the next ResizeView lays the views out over them.
void SetWindowMonitors(const MonitorLayout& layout);
// Recomputes the views of the window's monitors from the window size, the
// monitors and the look (Letterbox, the same view on each monitor), and puts
// the render area, viewport and perspective projection of the selected view
// in force.
void ResizeView();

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

int RenderWidth();
int RenderHeight();
int BarHeight();
// The lower-left corner of the selected view's monitor (its render area and
// letterbox bars) in the window, GL window coordinates.
int ViewLeft();
int ViewBottom();

// The largest texture edge that fits: GL's limit and the sides of every
// view's render area.
int TextureImageSize();
