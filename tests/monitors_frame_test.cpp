// Frames over several monitors, read back: each monitor's view, the picture
// across the bezels, where the help and the loading ring go, and a monitor
// drawn alone in its own window (as the daemon gives each one) against the
// same monitor of the whole desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "camera/camera_testing.h"
#include "camera/visibility.h"
#include "display/window_views.h"
#include "geometry/entity.h"
#include "hosts/headless/headless.h"
#include "render/bloom.h"
#include "render/frame.h"
#include "render/overlay.h"
#include "shell/app.h"
#include "shell/city_cycle.h"
#include "support/test_support.h"
#include "textures/texture_bank.h"

namespace {

constexpr int W = 640;  // every monitor's size here
constexpr int H = 360;
// A calendar second in the far orbit.
constexpr int64_t FarOrbitSecond = 1700000040 + 35;

PlatformRect Monitor(int column, int row = 0) { return PlatformRect{column * W, row * H, (column + 1) * W, (row + 1) * H}; }

int Brightness(const uint8_t* p) { return std::max({p[0], p[1], p[2]}); }

// The part of a frame that one monitor shows.
Image Crop(const Image& image, int left, int top, int width, int height) {
  Image part;
  part.width = width;
  part.height = height;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) part.rgba.insert(part.rgba.end(), image.At(x, y), image.At(x, y) + 4);
  return part;
}

int Differing(const Image& a, const Image& b, int tolerance) {
  int count = 0;
  for (size_t i = 0; i < a.rgba.size(); i += 4)
    for (int c = 0; c < 3; ++c)
      if (std::abs(a.rgba[i + c] - b.rgba[i + c]) > tolerance) {
        ++count;
        break;
      }
  return count;
}

// The same picture drawn at another place of the framebuffer: the GL snaps
// vertices to its subpixel grid after adding the viewport's offset, so an
// edge here and there lands on the next pixel, a few levels apart where
// glows or the additive scene blur it, and now and then a lit window's edge
// pixel turns dark or the other way round.
void ExpectSamePicture(const Image& a, const Image& b) {
  EXPECT_LE(Differing(a, b, 8), W * H / 10000);
  EXPECT_LE(Differing(a, b, 64), W * H / 40000);
}

int NonBlack(const Image& image, int left, int top, int width, int height) {
  int count = 0;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) count += Brightness(image.At(x, y)) > 0;
  return count;
}

// Mean difference of brightness between two columns of an image.
double ColumnStep(const Image& image, int a, int b) {
  double sum = 0;
  for (int y = 0; y < image.height; ++y) sum += std::abs(Brightness(image.At(a, y)) - Brightness(image.At(b, y)));
  return sum / image.height;
}

DisplaySettings Look(int effect, bool letterbox = false, bool sameView = false) {
  DisplaySettings look;
  look.effect = static_cast<Effect>(effect);
  look.showFog = true;
  look.letterbox = letterbox;
  look.sameView = sameView;
  return look;
}

class MonitorsFrameTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    HeadlessSetCalendarTime(FarOrbitSecond);
    HeadlessSetTickCount(10000000);
    AppStartUp();
    // Built on 640 × 360 monitors, so that every layout here paints the
    // same textures.
    UseDesktop({Monitor(0), Monitor(1)}, 0, Look(0));
    for (int i = 0; i < 2000 && !(CityState() == Idle && EntitiesReady()); ++i) {
      HeadlessAdvanceTicks(50);
      AppTick();
    }
    ASSERT_EQ(CityState(), Idle);
  }
  static void TearDownTestSuite() { UseDesktop({}, -1, Look(0)); }

  void SetUp() override {
    if (HelpShown()) ToggleHelp();
  }

  // The window covers the monitors (or, given, one place among them).
  static void UseDesktop(const std::vector<PlatformRect>& monitors, int primary, const DisplaySettings& look,
                         const PlatformRect* window = nullptr) {
    PlatformRect all{0, 0, W, H};
    for (size_t i = 0; i < monitors.size(); ++i) {
      const PlatformRect& m = monitors[i];
      if (i == 0) all = m;
      all = PlatformRect{std::min(all.left, m.left), std::min(all.top, m.top), std::max(all.right, m.right),
                         std::max(all.bottom, m.bottom)};
    }
    if (window != nullptr) all = *window;
    HeadlessSetMonitors(monitors, primary);
    HeadlessSetWindowRect(all);
    AppUseLook(look);
    HeadlessSetWindowSize(all.right - all.left, all.bottom - all.top);
  }

  // One frame from a fixed camera. A single view captures the Bloom texture
  // in the tick, with the last frame's camera: drawn twice, it captures the
  // same view that several monitors' views capture in the frame.
  static Image Draw(Vector3 position, Vector3 angles) {
    SetCameraPose(position, angles);
    UpdateVisibility();
    RenderFrame(CityFade());
    if (ViewCount() == 1) RefreshBloom();
    RenderFrame(CityFade());
    return ReadScreen(0, 0, GetWindowWidth(), GetWindowHeight());
  }
};

// Across the city from its southern edge, looking toward −z and down a little.
const Vector3 South(512, 70, 1000);
const Vector3 LookingDown(8, 0, 0);
// The same place, looking level (pitch 0): a monitor turned about the eye's
// vertical axis then sees what a camera turned by the same yaw sees.
const Vector3 Level(0, 0, 0);

TEST_F(MonitorsFrameTest, EachMonitorOfTheSameViewShowsTheSingleViewsPicture) {
  for (int effect : {0, 1, 2, 4, 7}) {
    for (bool letterbox : {false, true}) {
      SCOPED_TRACE(testing::Message() << "effect " << effect << (letterbox ? " letterbox" : ""));
      UseDesktop({}, -1, Look(effect, letterbox, true));
      const Image single = Draw(South, LookingDown);
      UseDesktop({Monitor(0), Monitor(1), Monitor(0, 1)}, 1, Look(effect, letterbox, true));
      ASSERT_EQ(ViewCount(), 3);
      const Image desktop = Draw(South, LookingDown);
      if (effect == 1 && letterbox) SaveImage(desktop, "monitors_same_view");
      for (const PlatformRect& m : {Monitor(0), Monitor(1), Monitor(0, 1)}) {
        SCOPED_TRACE(testing::Message() << "monitor at " << m.left << "," << m.top);
        ExpectSamePicture(Crop(desktop, m.left, m.top, W, H), single);
      }
      // Where no monitor is, the window stays black.
      EXPECT_EQ(NonBlack(desktop, W, H, W, H), 0);
    }
  }
}

TEST_F(MonitorsFrameTest, TheForwardMonitorOfOneViewIsTheSingleView) {
  for (int effect : {0, 1}) {
    SCOPED_TRACE(effect);
    UseDesktop({}, -1, Look(effect));
    const Image single = Draw(South, LookingDown);
    // Primary on the right of two; with none named, the middle of three.
    UseDesktop({Monitor(0), Monitor(1)}, 1, Look(effect));
    ExpectSamePicture(Crop(Draw(South, LookingDown), W, 0, W, H), single);
    UseDesktop({Monitor(0), Monitor(1), Monitor(2)}, -1, Look(effect));
    ExpectSamePicture(Crop(Draw(South, LookingDown), W, 0, W, H), single);
  }
}

// A monitor placed across the bezel of two flat ones shows what they show
// there: one wide picture in the plane of the view.
TEST_F(MonitorsFrameTest, TwoMonitorsContinueOnePictureAcrossTheBezel) {
  for (bool letterbox : {false, true}) {
    SCOPED_TRACE(letterbox);
    UseDesktop({Monitor(0), Monitor(1)}, 0, Look(0, letterbox));
    const Image two = Draw(South, LookingDown);
    SaveImage(two, letterbox ? "monitors_two_letterbox" : "monitors_two");
    const PlatformRect across{W / 2, 0, W / 2 + W, H};
    UseDesktop({Monitor(0), Monitor(1), across}, 0, Look(0, letterbox));
    const Image wide = Draw(South, LookingDown);
    const Image there = Crop(wide, W / 2, 0, W, H);
    const Image bothSides = Crop(two, W / 2, 0, W, H);
    // The same rays through slightly different frusta: a few pixels on edges
    // round the other way.
    EXPECT_LT(Differing(there, bothSides, 24), W * H / 200);
    EXPECT_LT(Differing(there, bothSides, 0), W * H / 20);
    EXPECT_GT(NonBlack(bothSides, 0, 0, W, H), W * H / 4);
  }
}

// Three in a row turn their sides: each side shows what a single monitor
// shows with the camera turned by the side's angle; at the bezels the
// columns step no more than columns inside a monitor do, where the same view
// on each monitor jumps.
TEST_F(MonitorsFrameTest, ThreeMonitorsTurnTheirSidesAndStillMeetAtTheBezels) {
  UseDesktop({Monitor(0), Monitor(1), Monitor(2)}, 1, Look(0));
  ASSERT_EQ(ViewCount(), 3);
  const ViewLayout layout = CurrentViewLayout();
  const Image three = Draw(South, Level);
  SaveImage(three, "monitors_three");
  UseDesktop({}, -1, Look(0));
  for (int side : {0, 2}) {
    SCOPED_TRACE(side);
    const float turn = static_cast<float>(layout.slices[side].turn);
    EXPECT_NEAR(std::abs(turn), 56.6f, 0.1f);
    const Image turned = Draw(South, Vector3(Level.x, WrapDegrees(Level.y + turn), Level.z));
    const Image part = Crop(three, side * W, 0, W, H);
    EXPECT_LT(Differing(part, turned, 24), W * H / 200);
    EXPECT_GT(NonBlack(part, 0, 0, W, H), W * H / 4);
  }

  UseDesktop({Monitor(0), Monitor(1), Monitor(2)}, 1, Look(0, false, true));
  const Image same = Draw(South, Level);
  for (int bezel : {W, 2 * W}) {
    SCOPED_TRACE(bezel);
    double inside = 0;
    for (int x : {W / 4, W / 2, 3 * W / 4}) inside = std::max(inside, ColumnStep(three, bezel + x, bezel + x + 1));
    const double across = ColumnStep(three, bezel - 1, bezel);
    EXPECT_LE(across, 2 * inside + 1) << "inside " << inside;
    EXPECT_GT(ColumnStep(same, bezel - 1, bezel), 1.5 * across + 1);
  }
}

// The daemon gives each monitor a window of its own: drawn alone, a monitor
// shows what it shows when one process draws them all.
TEST_F(MonitorsFrameTest, AMonitorInItsOwnWindowShowsItsPartOfTheDesktop) {
  const std::vector<PlatformRect> monitors = {Monitor(0), Monitor(1), Monitor(2)};
  for (int effect : {0, 1}) {
    SCOPED_TRACE(effect);
    UseDesktop(monitors, 0, Look(effect));
    const Image desktop = Draw(South, LookingDown);
    for (const PlatformRect& m : monitors) {
      SCOPED_TRACE(m.left);
      UseDesktop(monitors, 0, Look(effect), &m);
      ASSERT_EQ(ViewCount(), 1);
      EXPECT_EQ(CurrentViewLayout().partOfWider, true);
      ExpectSamePicture(Draw(South, LookingDown), Crop(desktop, m.left, 0, W, H));
    }
  }
}

// The monitor after the primary is drawn from the state the help leaves
// (depth test off) as from any other: its picture does not change.
TEST_F(MonitorsFrameTest, HelpAndFrameCounterAreOnTheForwardMonitorOnly) {
  for (int primary : {0, 1}) {
    SCOPED_TRACE(primary);
    const int other = 1 - primary;
    UseDesktop({Monitor(0), Monitor(1)}, primary, Look(0));
    const Image plain = Draw(South, LookingDown);
    DisplaySettings look = Look(0);
    look.showFps = true;
    UseDesktop({Monitor(0), Monitor(1)}, primary, look);
    ToggleHelp();
    const Image help = Draw(South, LookingDown);
    ToggleHelp();
    if (primary == 0) SaveImage(help, "monitors_help");
    EXPECT_EQ(Differing(Crop(help, other * W, 0, W, H), Crop(plain, other * W, 0, W, H), 0), 0);
    // The counter and the help lines (28 to 280 pixels down) at the left
    // edge of the primary.
    EXPECT_GT(Differing(Crop(help, primary * W, 10, 300, 270), Crop(plain, primary * W, 10, 300, 270), 0), 1000);
  }
}

TEST_F(MonitorsFrameTest, LoadingRingIsOnTheForwardMonitorAndBothStayBlackBeside) {
  UseDesktop({Monitor(0), Monitor(1)}, 0, Look(0, true));
  RequestRebuild();
  int loadingScreens = 0;
  for (int i = 0; i < 400 && !(CityState() == Idle && EntitiesReady()); ++i) {
    HeadlessAdvanceTicks(100);
    AppTick();
    const Image frame = ReadScreen(0, 0, 2 * W, H);
    const int bar = H / 6;
    ASSERT_EQ(NonBlack(frame, 0, 0, 2 * W, bar), 0);
    ASSERT_EQ(NonBlack(frame, 0, H - bar, 2 * W, bar), 0);
    if (TextureBankReady() && !EntitiesReady()) {
      ++loadingScreens;
      if (loadingScreens == 1) SaveImage(frame, "monitors_loading");
      // The ring, radius 640 / 16, around the primary's middle: its white
      // band (36 to 40 pixels out) beyond the black ticks (36 to 38).
      EXPECT_GE(Brightness(frame.At(W / 2, H / 2 - 39)), 200);
      EXPECT_GE(Brightness(frame.At(W / 2 + 39, H / 2)), 200);
      EXPECT_EQ(NonBlack(frame, W, 0, W, H), 0);
    }
  }
  EXPECT_GE(loadingScreens, 1);
  ASSERT_EQ(CityState(), Idle);
}

}  // namespace
