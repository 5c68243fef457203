#include "display/monitor_views.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
// The single view's vertical angle for a render area not wider than tall.
constexpr float SquareFovy = 60.0f;
// Half the horizontal angle of the widest single view (about 30 degrees);
// a slice reaching further from its middle widens the wedge of blocks drawn.
constexpr double SingleViewHalfWidth = 30.0;

double Degrees(double radians) { return radians * 180.0 / Pi; }
double Radians(double degrees) { return degrees * Pi / 180.0; }

int Width(const PlatformRect& r) { return r.right - r.left; }
int Height(const PlatformRect& r) { return r.bottom - r.top; }

bool Inside(const PlatformRect& inner, const PlatformRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool Overlap(const PlatformRect& a, const PlatformRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool SameRect(const PlatformRect& a, const PlatformRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

int LetterboxBar(int height, bool letterbox) { return letterbox ? height / 6 : 0; }

// A slice over a rectangle of the window with the single view of its size.
ViewSlice SingleSlice(int left, int bottom, int width, int height, bool letterbox) {
  ViewSlice slice;
  slice.left = left;
  slice.bottom = bottom;
  slice.width = width;
  slice.height = height;
  slice.barHeight = LetterboxBar(height, letterbox);
  const int renderHeight = height - 2 * slice.barHeight;
  const float aspect = renderHeight > 0 ? static_cast<float>(width) / static_cast<float>(renderHeight) : 1.0f;
  slice.tanTop = std::tan(Radians(SingleViewFovy(aspect) / 2.0));
  slice.tanBottom = -slice.tanTop;
  slice.tanRight = aspect * slice.tanTop;
  slice.tanLeft = -slice.tanRight;
  return slice;
}

// The monitor the view looks forward from: the primary, else the one whose
// middle is nearest the middle of them all.
int ForwardMonitor(const std::vector<PlatformRect>& monitors, int primary) {
  if (primary >= 0 && primary < static_cast<int>(monitors.size())) return primary;
  PlatformRect all = monitors.front();
  for (const PlatformRect& m : monitors) {
    all.left = std::min(all.left, m.left);
    all.top = std::min(all.top, m.top);
    all.right = std::max(all.right, m.right);
    all.bottom = std::max(all.bottom, m.bottom);
  }
  const double cx = (all.left + all.right) / 2.0, cy = (all.top + all.bottom) / 2.0;
  int nearest = 0;
  double nearestDistance = 0;
  for (size_t i = 0; i < monitors.size(); ++i) {
    const PlatformRect& m = monitors[i];
    const double dx = (m.left + m.right) / 2.0 - cx, dy = (m.top + m.bottom) / 2.0 - cy;
    const double distance = dx * dx + dy * dy;
    if (i == 0 || distance < nearestDistance) {
      nearest = static_cast<int>(i);
      nearestDistance = distance;
    }
  }
  return nearest;
}

// A column of monitors: those whose horizontal extents overlap, directly or
// through others. Its monitors share one plane of the view.
struct Column {
  double left, right;  // pixels right of the forward monitor's middle
  // Where the column's plane lies: the point of it nearest to the eye (the
  // foot), how far that is, and how far the plane is turned to the right.
  double foot = 0, distance = 0, turn = 0;
};

std::vector<Column> ColumnsOf(const std::vector<PlatformRect>& monitors, double middle,
                              std::vector<int>& columnOf) {
  std::vector<int> order(monitors.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return monitors[a].left < monitors[b].left; });
  std::vector<Column> columns;
  columnOf.assign(monitors.size(), 0);
  for (int i : order) {
    const double left = monitors[i].left - middle, right = monitors[i].right - middle;
    if (columns.empty() || left >= columns.back().right) {
      columns.push_back(Column{left, right});
    } else {
      columns.back().right = std::max(columns.back().right, right);
    }
    columnOf[i] = static_cast<int>(columns.size()) - 1;
  }
  return columns;
}

// Turns the columns beyond the forward one (outward from it, to one side:
// step +1 to the right, -1 to the left) so that each faces the eye with its
// middle, hinged to the column before it. Mirrored to the left, the same
// arithmetic serves both sides.
void TurnColumns(std::vector<Column>& columns, int forward, int step) {
  const double side = step;
  // The inner column's outer edge, in the mirrored top view: x to the side,
  // y forward from the eye.
  double edgeX = side * (step > 0 ? columns[forward].right : columns[forward].left);
  double edgeY = columns[forward].distance;
  double edgeU = edgeX;  // the same edge along the flat picture
  for (int c = forward + step; c >= 0 && c < static_cast<int>(columns.size()); c += step) {
    Column& column = columns[c];
    const double outer = side * (step > 0 ? column.right : column.left);
    const double width = outer - edgeU;  // any gap before the column counts as its own
    // The plane through the edge whose point nearest the eye is at half its
    // width from the edge: edge · along = -width / 2, with along = (cos a,
    // -sin a) for a plane turned by a.
    const double reach = std::hypot(edgeX, edgeY);
    const double cosine = std::clamp(-width / (2.0 * reach), -1.0, 1.0);
    const double turn = std::acos(cosine) - std::atan2(edgeY, edgeX);
    const double alongX = std::cos(turn), alongY = -std::sin(turn);
    column.turn = side * Degrees(turn);
    column.distance = edgeX * std::sin(turn) + edgeY * std::cos(turn);
    column.foot = side * (edgeU + width / 2.0);
    edgeX += width * alongX;
    edgeY += width * alongY;
    edgeU = outer;
  }
}

}  // namespace

float SingleViewFovy(float aspect) { return aspect > 1.0f ? SquareFovy / aspect : SquareFovy; }

ViewLayout LayOutViews(const MonitorLayout& layout, int width, int height, bool sameView, bool letterbox) {
  ViewLayout result;
  // Monitors that show the same pixels (mirrored) count once; empty ones not at all.
  std::vector<PlatformRect> monitors;
  int primary = -1;
  for (size_t i = 0; i < layout.monitors.size(); ++i) {
    const PlatformRect& m = layout.monitors[i];
    if (Width(m) <= 0 || Height(m) <= 0) continue;
    auto same = std::find_if(monitors.begin(), monitors.end(), [&](const PlatformRect& o) { return SameRect(o, m); });
    if (static_cast<int>(i) == layout.primary) primary = static_cast<int>(same - monitors.begin());
    if (same == monitors.end()) monitors.push_back(m);
  }

  // The monitors the window covers: every one it touches must lie whole within it.
  std::vector<int> shown;
  bool wholeMonitors = Width(layout.window) == width && Height(layout.window) == height;
  for (size_t i = 0; i < monitors.size() && wholeMonitors; ++i) {
    if (!Overlap(monitors[i], layout.window)) continue;
    wholeMonitors = Inside(monitors[i], layout.window);
    shown.push_back(static_cast<int>(i));
  }
  if (monitors.size() < 2 || !wholeMonitors || shown.empty()) {
    result.slices.push_back(SingleSlice(0, 0, width, height, letterbox));
    return result;
  }

  auto sliceOver = [&](const PlatformRect& m) {
    return SingleSlice(m.left - layout.window.left, layout.window.bottom - m.bottom, Width(m), Height(m), letterbox);
  };

  if (sameView) {
    // Each monitor the single view of its own; the shown ones alone decide
    // which holds the help, so that a window of one monitor shows it too.
    std::vector<PlatformRect> covered;
    int coveredPrimary = -1;
    for (int i : shown) {
      if (i == primary) coveredPrimary = static_cast<int>(covered.size());
      covered.push_back(monitors[i]);
    }
    const int forward = ForwardMonitor(covered, coveredPrimary);
    for (size_t i = 0; i < covered.size(); ++i) {
      result.slices.push_back(sliceOver(covered[i]));
      result.slices.back().holdsHud = static_cast<int>(i) == forward;
    }
    return result;
  }

  // The picture plane: pixels at the forward monitor's own scale, measured
  // from the middle of its render area, at the distance from the eye that
  // gives that monitor the single view.
  const int forward = ForwardMonitor(monitors, primary);
  const ViewSlice forwardSlice = sliceOver(monitors[forward]);
  const int forwardRenderHeight = forwardSlice.height - 2 * forwardSlice.barHeight;
  if (forwardRenderHeight <= 0) {
    result.slices.push_back(SingleSlice(0, 0, width, height, letterbox));
    return result;
  }
  const double eyeDistance = forwardRenderHeight / 2.0 / forwardSlice.tanTop;
  const PlatformRect& f = monitors[forward];
  const double middleX = (f.left + f.right) / 2.0, middleY = (f.top + f.bottom) / 2.0;

  std::vector<int> columnOf;
  std::vector<Column> columns = ColumnsOf(monitors, middleX, columnOf);
  const int forwardColumn = columnOf[forward];
  for (Column& column : columns) column.distance = eyeDistance;
  const double span =
      Degrees(std::atan(columns.back().right / eyeDistance) - std::atan(columns.front().left / eyeDistance));
  if (span > MaxFlatSpanDegrees) {
    TurnColumns(columns, forwardColumn, 1);
    TurnColumns(columns, forwardColumn, -1);
  }

  for (int i : shown) {
    const PlatformRect& m = monitors[i];
    ViewSlice slice = sliceOver(m);
    const Column& column = columns[columnOf[i]];
    // The render area (between the bars) in the picture plane, y up.
    const double top = middleY - (m.top + slice.barHeight), bottom = middleY - (m.bottom - slice.barHeight);
    slice.tanLeft = (m.left - middleX - column.foot) / column.distance;
    slice.tanRight = (m.right - middleX - column.foot) / column.distance;
    slice.tanTop = top / column.distance;
    slice.tanBottom = bottom / column.distance;
    slice.turn = column.turn;
    slice.singleView = i == forward;
    slice.holdsHud = i == forward;
    if (slice.singleView) slice = sliceOver(m);  // exactly the single view's numbers
    result.slices.push_back(slice);
  }
  result.partOfWider = shown.size() < monitors.size();
  return result;
}

ViewDirections DirectionsOf(const std::vector<ViewSlice>& slices) {
  ViewDirections directions;
  for (size_t i = 0; i < slices.size(); ++i) {
    const ViewSlice& s = slices[i];
    const double left = s.turn + Degrees(std::atan(s.tanLeft)), right = s.turn + Degrees(std::atan(s.tanRight));
    const double middle = (left + right) / 2.0;
    const double beyond = std::max(0.0, (right - left) / 2.0 - SingleViewHalfWidth);
    const double first = middle - beyond, last = middle + beyond;
    if (i == 0 || first < directions.first) directions.first = first;
    if (i == 0 || last > directions.last) directions.last = last;
  }
  // A single view looks straight ahead, whatever its shape.
  if (slices.size() == 1 && slices.front().singleView) directions = ViewDirections{};
  return directions;
}
