// The views of several monitors. Each monitor that the window covers gets a
// viewport of its own and, by default, its own slice of one view: the
// monitors are windows side by side onto one city, seen from one eye, so a
// street that leaves one monitor enters the next where it left. The forward
// monitor (the primary, else the one in the middle) shows exactly what a
// single monitor of its size shows.
//
// While the monitors span at most MaxFlatSpanDegrees across, the slices lie
// on one plane, as one wide picture cut at the bezels: straight lines stay
// straight from monitor to monitor. A wider row would stretch a flat picture
// towards its sides (at 58 degrees off the view direction, the outer edge
// of two monitors, things are drawn 3.6 times as wide as in the middle), so
// then every column of monitors is turned to face the eye, as such rows are
// set up on a desk: each shows the picture of a single monitor looking its
// way, and lines bend at the bezel instead of running off into a stretch.
#pragma once

#include <vector>

#include "platform/platform.h"

// Two side by side (87 degrees for 16:9, 88 for 4:3 monitors) stay flat;
// three in a row (117) turn.
constexpr double MaxFlatSpanDegrees = 90.0;

// One monitor's part of the window and its slice of the view.
struct ViewSlice {
  // The monitor in the window, GL window coordinates (y up from the bottom).
  int left = 0, bottom = 0, width = 0, height = 0;
  int barHeight = 0;  // each letterbox bar; the render area lies between them
  // The frustum as tangents of its sides at unit distance from the eye.
  double tanLeft = 0, tanRight = 0, tanBottom = 0, tanTop = 0;
  // Degrees the slice's view is turned to the right, about the eye's
  // vertical axis.
  double turn = 0;
  // Its frustum is the one a single monitor of its render size has.
  bool singleView = true;
  // The loading ring, the help and the frame counter are drawn here.
  bool holdsHud = true;
};

struct MonitorLayout {
  std::vector<PlatformRect> monitors;  // screen pixels, y down
  int primary = -1;                    // -1: the system names none
  PlatformRect window = {0, 0, 0, 0};  // where the window lies, same pixels
};

struct ViewLayout {
  std::vector<ViewSlice> slices;
  // The window holds only some slices of a view that goes on over monitors
  // it does not cover (a display mode given one monitor's window): another
  // process draws the rest, and both must show one camera.
  bool partOfWider = false;
};

// The single view's vertical angle (degrees) for a render area of the given
// aspect: narrowed when wider than tall, so that the horizontal angle stays
// close to that of a square view.
float SingleViewFovy(float aspect);

// The slices for a window of width × height pixels. Every monitor lying
// whole within the window (as the layout places the window) gets one, in
// the order of the layout; when there is at most one monitor, or the window
// is not made of whole monitors (a viewer window, a preview), or its size
// is not the layout's, the one slice is the whole window with the single
// view. sameView gives each monitor the single view of its own size.
ViewLayout LayOutViews(const MonitorLayout& layout, int width, int height, bool sameView, bool letterbox);

// Horizontal directions (degrees to the right of the camera's) that the
// slices look into, widened where a slice is wider than a single view, so
// that a wedge of ±45 degrees around the range holds what they show.
struct ViewDirections {
  double first = 0, last = 0;
};
ViewDirections DirectionsOf(const std::vector<ViewSlice>& slices);
