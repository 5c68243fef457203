#include "display/monitor_views.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
// The single view's angle is a float; the slices beside it, in double, meet
// it within this (in tangents: some millionths of a pixel on a monitor).
constexpr double Near = 1e-7;

// The direction from the eye through a point of a slice's picture (tangents
// x to the right, y up), in the eye's own frame: the slice's turn undone.
struct Direction {
  double x, y, z;
};
Direction RayThrough(const ViewSlice& slice, double x, double y) {
  const double t = slice.turn * Pi / 180.0;
  const double z = -1;
  Direction d{x * std::cos(t) - z * std::sin(t), y, x * std::sin(t) + z * std::cos(t)};
  const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  return Direction{d.x / length, d.y / length, d.z / length};
}

// The ray through window pixel (x, y), GL window coordinates of the point,
// within the slice's render area.
Direction RayAtPixel(const ViewSlice& slice, double x, double y) {
  const double renderBottom = slice.bottom + slice.barHeight;
  const double renderHeight = slice.height - 2 * slice.barHeight;
  const double fx = (x - slice.left) / slice.width, fy = (y - renderBottom) / renderHeight;
  return RayThrough(slice, slice.tanLeft + fx * (slice.tanRight - slice.tanLeft),
                    slice.tanBottom + fy * (slice.tanTop - slice.tanBottom));
}

void ExpectSameRay(Direction a, Direction b, const char* where) {
  EXPECT_NEAR(a.x, b.x, Near) << where;
  EXPECT_NEAR(a.y, b.y, Near) << where;
  EXPECT_NEAR(a.z, b.z, Near) << where;
}

// The slice's numbers equal those of a single monitor of its size.
void ExpectSingleView(const ViewSlice& slice, int width, int height, bool letterbox) {
  const int bar = letterbox ? height / 6 : 0;
  const float aspect = static_cast<float>(width) / static_cast<float>(height - 2 * bar);
  const double tanTop = std::tan(SingleViewFovy(aspect) * Pi / 360.0);
  EXPECT_TRUE(slice.singleView);
  EXPECT_EQ(slice.width, width);
  EXPECT_EQ(slice.height, height);
  EXPECT_EQ(slice.barHeight, bar);
  EXPECT_EQ(slice.turn, 0.0);
  EXPECT_DOUBLE_EQ(slice.tanTop, tanTop);
  EXPECT_DOUBLE_EQ(slice.tanRight, aspect * tanTop);
  EXPECT_DOUBLE_EQ(slice.tanLeft, -slice.tanRight);
  EXPECT_DOUBLE_EQ(slice.tanBottom, -slice.tanTop);
}

PlatformRect Rect(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

PlatformRect Union(const std::vector<PlatformRect>& rects) {
  PlatformRect all = rects.front();
  for (const PlatformRect& r : rects) {
    all.left = std::min(all.left, r.left);
    all.top = std::min(all.top, r.top);
    all.right = std::max(all.right, r.right);
    all.bottom = std::max(all.bottom, r.bottom);
  }
  return all;
}

// The whole desktop as one window, as the full-screen saver and --root have it.
ViewLayout Desktop(const std::vector<PlatformRect>& monitors, int primary, bool sameView = false,
                   bool letterbox = false) {
  const PlatformRect all = Union(monitors);
  return LayOutViews(MonitorLayout{monitors, primary, all}, all.right - all.left, all.bottom - all.top, sameView,
                     letterbox);
}

// Checks that the picture continues across the bezel where slice a's right
// edge meets slice b's left edge, at the rows both show (window pixels).
void ExpectContinuesRightward(const ViewSlice& a, const ViewSlice& b, double lowRow, double highRow) {
  ASSERT_EQ(a.left + a.width, b.left);
  for (double row : {lowRow, (lowRow + highRow) / 2, highRow})
    ExpectSameRay(RayAtPixel(a, a.left + a.width, row), RayAtPixel(b, b.left, row), "at the bezel");
}

const PlatformRect Left1080 = Rect(0, 0, 1920, 1080);
const PlatformRect Right1080 = Rect(1920, 0, 1920, 1080);

TEST(MonitorViews, OneMonitorOrNoWholeMonitorIsTheSingleViewOfTheWindow) {
  struct Case {
    const char* what;
    std::vector<PlatformRect> monitors;
    PlatformRect window;
  };
  const Case cases[] = {
      {"one monitor", {Left1080}, Left1080},
      {"no monitor reported", {}, Rect(0, 0, 1280, 720)},
      {"a viewer window on one of two", {Left1080, Right1080}, Rect(100, 100, 1280, 720)},
      {"a window across the bezel", {Left1080, Right1080}, Rect(1000, 0, 1920, 1080)},
      {"mirrored monitors", {Left1080, Left1080}, Left1080},
      {"an empty monitor beside", {Left1080, Rect(1920, 0, 0, 0)}, Left1080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int w = c.window.right - c.window.left, h = c.window.bottom - c.window.top;
    for (bool letterbox : {false, true}) {
      ViewLayout layout = LayOutViews(MonitorLayout{c.monitors, 0, c.window}, w, h, false, letterbox);
      ASSERT_EQ(layout.slices.size(), 1u);
      EXPECT_EQ(layout.slices[0].left, 0);
      EXPECT_EQ(layout.slices[0].bottom, 0);
      EXPECT_TRUE(layout.slices[0].holdsHud);
      EXPECT_FALSE(layout.partOfWider);
      ExpectSingleView(layout.slices[0], w, h, letterbox);
    }
  }
  // A window whose size is not the one the layout places: the single view.
  ViewLayout stale = LayOutViews(MonitorLayout{{Left1080, Right1080}, 0, Rect(0, 0, 3840, 1080)}, 1280, 720, false, false);
  ASSERT_EQ(stale.slices.size(), 1u);
  ExpectSingleView(stale.slices[0], 1280, 720, false);
}

TEST(MonitorViews, TwoSideBySideContinueOnePlaneFromThePrimary) {
  for (int primary : {0, 1}) {
    SCOPED_TRACE(primary);
    ViewLayout layout = Desktop({Left1080, Right1080}, primary);
    ASSERT_EQ(layout.slices.size(), 2u);
    const ViewSlice& left = layout.slices[0];
    const ViewSlice& right = layout.slices[1];
    EXPECT_EQ(left.left, 0);
    EXPECT_EQ(right.left, 1920);
    EXPECT_EQ(left.bottom, 0);
    EXPECT_EQ(right.bottom, 0);
    // The primary is a single monitor's view; the other goes on in its plane.
    ExpectSingleView(layout.slices[primary], 1920, 1080, false);
    EXPECT_TRUE(layout.slices[primary].holdsHud);
    EXPECT_FALSE(layout.slices[1 - primary].holdsHud);
    EXPECT_FALSE(layout.slices[1 - primary].singleView);
    EXPECT_EQ(right.turn, 0.0);
    EXPECT_EQ(left.turn, 0.0);
    EXPECT_NEAR(right.tanLeft, left.tanRight, Near);
    EXPECT_NEAR(right.tanRight - right.tanLeft, left.tanRight - left.tanLeft, Near);
    EXPECT_NEAR(right.tanTop, left.tanTop, Near);
    EXPECT_NEAR(right.tanBottom, left.tanBottom, Near);
    EXPECT_FALSE(layout.partOfWider);
  }
}

TEST(MonitorViews, ARowOfThreeTurnsEachSideTowardsTheEye) {
  const std::vector<PlatformRect> row = {Rect(-1920, 0, 1920, 1080), Rect(0, 0, 1920, 1080), Right1080};
  // No primary named: the middle one looks forward.
  ViewLayout layout = Desktop(row, -1);
  ASSERT_EQ(layout.slices.size(), 3u);
  ExpectSingleView(layout.slices[1], 1920, 1080, false);
  EXPECT_TRUE(layout.slices[1].holdsHud);
  // Each side shows what a single monitor shows, turned by the angle that
  // the middle one spans (56.6 degrees for 16:9).
  const double spanned = 2 * std::atan(layout.slices[1].tanRight) * 180 / Pi;
  EXPECT_NEAR(spanned, 56.6, 0.1);
  for (int side : {0, 2}) {
    const ViewSlice& s = layout.slices[side];
    EXPECT_FALSE(s.holdsHud);
    EXPECT_NEAR(s.turn, side == 0 ? -spanned : spanned, 1e-5);
    EXPECT_NEAR(s.tanLeft, layout.slices[1].tanLeft, Near);
    EXPECT_NEAR(s.tanRight, layout.slices[1].tanRight, Near);
    EXPECT_NEAR(s.tanTop, layout.slices[1].tanTop, Near);
  }
  ExpectContinuesRightward(layout.slices[0], layout.slices[1], 0, 1080);
  ExpectContinuesRightward(layout.slices[1], layout.slices[2], 0, 1080);
  const ViewDirections directions = DirectionsOf(layout.slices);
  EXPECT_NEAR(directions.first, -spanned, 1e-5);
  EXPECT_NEAR(directions.last, spanned, 1e-5);
}

// Layouts with monitors of other sizes, turned or not: wherever two
// monitors meet, the rays at their common edge are the same.
TEST(MonitorViews, MixedLayoutsContinueAcrossEveryBezel) {
  struct Case {
    const char* what;
    std::vector<PlatformRect> monitors;
    int primary;
    bool turned;
  };
  const Case cases[] = {
      {"landscape and portrait", {Left1080, Rect(1920, 0, 1080, 1920)}, 0, false},
      {"portrait primary and landscape", {Rect(0, 0, 1080, 1920), Rect(1080, 448, 1280, 1024)}, 0, false},
      {"two landscapes and a portrait", {Left1080, Right1080, Rect(3840, 0, 1080, 1920)}, 1, true},
      {"a portrait between, primary left", {Left1080, Rect(1920, -420, 1080, 1920), Rect(3000, 0, 1920, 1080)}, 0, true},
      {"four in a row", {Rect(0, 0, 1280, 1024), Rect(1280, 0, 1280, 1024), Rect(2560, 0, 1280, 1024), Rect(3840, 0, 1280, 1024)}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool letterbox : {false, true}) {
      ViewLayout layout = Desktop(c.monitors, c.primary, false, letterbox);
      ASSERT_EQ(layout.slices.size(), c.monitors.size());
      ExpectSingleView(layout.slices[c.primary], c.monitors[c.primary].right - c.monitors[c.primary].left,
                       c.monitors[c.primary].bottom - c.monitors[c.primary].top, letterbox);
      bool anyTurned = false;
      for (size_t i = 0; i + 1 < layout.slices.size(); ++i) {
        const ViewSlice& a = layout.slices[i];
        const ViewSlice& b = layout.slices[i + 1];
        anyTurned |= a.turn != 0 || b.turn != 0;
        // The rows both render areas show.
        const double low = std::max(a.bottom + a.barHeight, b.bottom + b.barHeight);
        const double high = std::min(a.bottom + a.height - a.barHeight, b.bottom + b.height - b.barHeight);
        ASSERT_LT(low, high);
        ExpectContinuesRightward(a, b, low, high);
      }
      EXPECT_EQ(anyTurned, c.turned);
    }
  }
}

TEST(MonitorViews, AWindowOfOneMonitorShowsItsSliceOfTheWholeLayout) {
  const std::vector<PlatformRect> monitors = {Left1080, Right1080, Rect(3840, 0, 1920, 1080)};
  ViewLayout whole = Desktop(monitors, 0);
  ASSERT_EQ(whole.slices.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ViewLayout one = LayOutViews(MonitorLayout{monitors, 0, monitors[i]}, 1920, 1080, false, false);
    ASSERT_EQ(one.slices.size(), 1u);
    const ViewSlice& s = one.slices[0];
    EXPECT_EQ(s.left, 0);
    EXPECT_EQ(s.bottom, 0);
    EXPECT_DOUBLE_EQ(s.tanLeft, whole.slices[i].tanLeft);
    EXPECT_DOUBLE_EQ(s.tanRight, whole.slices[i].tanRight);
    EXPECT_DOUBLE_EQ(s.tanTop, whole.slices[i].tanTop);
    EXPECT_DOUBLE_EQ(s.turn, whole.slices[i].turn);
    EXPECT_EQ(s.holdsHud, i == 0);
    EXPECT_EQ(s.singleView, i == 0);
    EXPECT_TRUE(one.partOfWider);
  }
}

TEST(MonitorViews, TheSameViewOnEachMonitorIsEachOnesSingleView) {
  const std::vector<PlatformRect> monitors = {Left1080, Rect(1920, 0, 1080, 1920)};
  ViewLayout both = Desktop(monitors, 1, true, true);
  ASSERT_EQ(both.slices.size(), 2u);
  ExpectSingleView(both.slices[0], 1920, 1080, true);
  ExpectSingleView(both.slices[1], 1080, 1920, true);
  EXPECT_FALSE(both.slices[0].holdsHud);
  EXPECT_TRUE(both.slices[1].holdsHud);
  // GL rows count from the bottom of the 1920-high window.
  EXPECT_EQ(both.slices[0].bottom, 840);
  EXPECT_EQ(both.slices[1].bottom, 0);
  EXPECT_FALSE(both.partOfWider);
  // Alone in its window (the daemon's), a monitor shows everything.
  ViewLayout alone = LayOutViews(MonitorLayout{monitors, 1, monitors[0]}, 1920, 1080, true, false);
  ASSERT_EQ(alone.slices.size(), 1u);
  ExpectSingleView(alone.slices[0], 1920, 1080, false);
  EXPECT_TRUE(alone.slices[0].holdsHud);
  EXPECT_FALSE(alone.partOfWider);
}

TEST(MonitorViews, DirectionsOfASingleViewAreStraightAhead) {
  ViewLayout single = LayOutViews(MonitorLayout{{Left1080}, 0, Left1080}, 1920, 1080, false, false);
  const ViewDirections straight = DirectionsOf(single.slices);
  EXPECT_EQ(straight.first, 0.0);
  EXPECT_EQ(straight.last, 0.0);
  // Two flat: the second monitor spans 28 to 58 degrees to the side.
  const ViewDirections two = DirectionsOf(Desktop({Left1080, Right1080}, 0).slices);
  EXPECT_NEAR(two.first, 0.0, 1e-5);
  EXPECT_NEAR(two.last, 43.3, 0.1);
}

}  // namespace
