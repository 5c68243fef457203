// The shortcuts against the direct way, in the same run on the same GL: left
// out work must leave every pixel as it was, and the glows summed in a canvas
// must stay within a small tolerance of the copies laid over the frame one
// by one.
#include "render/draw_method.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/window_views.h"
#include "render/bloom.h"
#include "render/entity_drawing.h"
#include "render/entity_drawing_testing.h"
#include "render/glow_canvas.h"
#include "render/glow_canvas_testing.h"
#include "screen_test_support.h"
#include "street/cars.h"

namespace {

struct Pose {
  const char* name;
  Vector3 position, angles;  // angles: pitch, yaw, roll
};

// Camera positions across the flight's range: low and high, looking along
// the axes and across them, steeply down and out over the edge.
const Pose Poses[] = {
    {"south", Vector3(512, 70, 1000), Vector3(8, 0, 0)},
    {"orbit", Vector3(512, 60, 762), Vector3(6.84f, 0, 0)},
    {"diagonal", Vector3(300, 120, 300), Vector3(20, 135, 0)},
    {"street", Vector3(700, 12, 500), Vector3(2, 260, 0)},
    {"high", Vector3(150, 200, 900), Vector3(30, 45, 0)},
    {"down", Vector3(520, 150, 480), Vector3(70, 200, 0)},
};

DisplaySettings LookOf(int effect, bool fog) {
  DisplaySettings look = Look(effect);
  look.showFog = fog;
  return look;
}

// The frame of one tick from the pose: the capture first when the effect
// refreshes Bloom (from the camera of a frame drawn just before, as in the
// tick loop; that frame needs no effect), then the frame.
Image FrameFrom(DrawMethod method, const DisplaySettings& look, const Pose& pose) {
  SetDrawMethod(method);
  DisplaySettings plain = look;
  plain.effect = Effect::Off;
  SetDisplaySettings(plain);
  SetCameraPose(pose.position, pose.angles);
  UpdateVisibility();
  RenderFrame(CityFade());
  SetDisplaySettings(look);
  RefreshBloom();
  RenderFrame(CityFade());
  Image image = ReadScreen(0, 0, GetWindowWidth(), GetWindowHeight());
  SetDrawMethod(DrawMethod::Shortcuts);
  return image;
}

// Colour channels only: a window shows no alpha, and the capture's alpha
// never reaches the screen.
int DifferingPixels(const Image& a, const Image& b) {
  int differing = 0;
  for (size_t i = 0; i < a.rgba.size(); i += 4)
    differing += !std::equal(&a.rgba[i], &a.rgba[i] + 3, &b.rgba[i]);
  return differing;
}

class DrawMethodTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { StartSaver(); }
  void SetUp() override { ShowCity(); }
  void TearDown() override {
    SetDrawMethod(DrawMethod::Shortcuts);
    SetDisplaySettings(Look(0));
    HeadlessSetWindowSize(ScreenWidth, ScreenHeight);
  }
};

TEST_F(DrawMethodTest, LeftOutWorkLeavesEveryPixelOfTheFrame) {
  HeadlessSetWindowSize(640, 360);
  struct Case {
    const char* name;
    DisplaySettings look;
  };
  DisplaySettings wireframe = LookOf(0, true), untextured = LookOf(0, true), letterbox = LookOf(0, true);
  wireframe.wireframe = true;
  untextured.flat = true;
  letterbox.letterbox = true;
  const Case cases[] = {
      {"plain_fog", LookOf(0, true)},      {"plain", LookOf(0, false)},
      {"additive_fog", LookOf(4, true)},   {"additive", LookOf(4, false)},
      {"colour_cycle", LookOf(3, true)},   {"preview", LookOf(6, true)},
      {"wireframe_fog", wireframe},        {"untextured_fog", untextured},
      {"letterbox_fog", letterbox},
  };
  int skipped = 0, visible = 0;
  for (const Pose& pose : Poses) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " from " << pose.name);
      Image direct = FrameFrom(DrawMethod::Direct, c.look, pose);
      Image shortcuts = FrameFrom(DrawMethod::Shortcuts, c.look, pose);
      EXPECT_EQ(DifferingPixels(direct, shortcuts), 0);
      BlockPlanCounts counts = LastBlockPlanCounts();
      skipped += counts.leftOut + counts.silhouettes;
      visible += counts.visible;
      if (std::string(pose.name) == "south") KeepPicture(shortcuts, std::string("shortcuts_") + c.name);
    }
  }
  // The comparison means something only if much of the city was left out or
  // drawn plainer.
  EXPECT_GT(skipped, visible / 3) << "of " << visible << " visible blocks in all frames";
}

// The flight's own views, small as a preview window draws them: far blocks
// then cover only a few pixels each, where the order in which the lists are
// played decides the ties in depth.
TEST_F(DrawMethodTest, FlightViewsMatchInEveryPixel) {
  HeadlessSetWindowSize(320, 180);
  DisplaySettings untextured = LookOf(0, true);
  untextured.flat = true;
  const DisplaySettings looks[] = {LookOf(0, true), LookOf(0, false), untextured};
  for (int second = 2; second <= 30; second += 2) {
    // The camera flies on; only the compared frames are drawn.
    for (int i = 0; i < 40; ++i) {
      HeadlessAdvanceTicks(50);
      AppTickWithoutFrame();
    }
    const Pose pose = {"flight", GetCameraPosition(), GetCameraAngles()};
    for (const DisplaySettings& look : looks) {
      SCOPED_TRACE(testing::Message() << (look.flat ? "untextured" : look.showFog ? "plain" : "plain without fog")
                                      << " at " << second << " s");
      EXPECT_EQ(DifferingPixels(FrameFrom(DrawMethod::Direct, look, pose),
                                FrameFrom(DrawMethod::Shortcuts, look, pose)),
                0);
    }
  }
}

// Frames of the city as recorded after the draw method was chosen: a new
// city is built with the meshes emitted that way, then every look is drawn
// from every pose with the shortcuts, without cars (each rebuild sets them
// out anew) and at one reading of the clock the lights blink by.
std::vector<Image> CityFramesRecordedBy(DrawMethod recording, const std::vector<DisplaySettings>& looks) {
  SetDrawMethod(recording);
  RequestRebuild();
  for (int i = 0; i < 40 && CityShown(); ++i) Tick(250);  // into the fade-out
  ShowCity();
  SetDrawMethod(DrawMethod::Shortcuts);
  ResetCars();
  HeadlessSetTickCount(20000000);
  std::vector<Image> frames;
  for (const Pose& pose : Poses)
    for (const DisplaySettings& look : looks) frames.push_back(FrameFrom(DrawMethod::Shortcuts, look, pose));
  return frames;
}

// Meshes recorded as runs of triangles draw the city as their strips, fans
// and caps do: the same triangles, so the same pixels, and in the line view
// the same outlines (the diagonals left out by edge flags).
TEST_F(DrawMethodTest, MeshesRecordedAsTrianglesDrawTheSameCity) {
  HeadlessSetWindowSize(640, 360);
  DisplaySettings wireframe = LookOf(0, true), additive = LookOf(4, true), untextured = LookOf(0, true);
  wireframe.wireframe = true;
  untextured.flat = true;
  const std::vector<DisplaySettings> looks = {LookOf(0, true), LookOf(0, false), additive, untextured, wireframe};
  const std::vector<Image> primitives = CityFramesRecordedBy(DrawMethod::Direct, looks);
  const std::vector<Image> triangles = CityFramesRecordedBy(DrawMethod::Shortcuts, looks);
  ASSERT_EQ(primitives.size(), triangles.size());
  for (size_t i = 0; i < primitives.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "pose " << Poses[i / looks.size()].name << ", look " << i % looks.size());
    EXPECT_EQ(DifferingPixels(primitives[i], triangles[i]), 0);
    int lit = 0;
    for (size_t p = 0; p < triangles[i].rgba.size(); p += 4) lit += !IsBlack(&triangles[i].rgba[p]);
    EXPECT_GT(lit, 640 * 360 / 20) << "the city is in view";
  }
  KeepPicture(triangles[4], "triangles_wireframe");
}

// From the world's corners the far side of the city lies beyond where a
// 16-bit depth buffer can tell a fragment from the cleared far value: the
// sky drawn behind the opaque scene must still leave those pixels alone.
TEST_F(DrawMethodTest, ViewsFromTheCornersMatchInEveryPixel) {
  HeadlessSetWindowSize(320, 180);
  // Looking across the city toward its centre, low and high.
  const Pose corners[] = {
      {"south-west", Vector3(1, 60, 1023), Vector3(4, 45, 0)},
      {"north-west", Vector3(1, 60, 1), Vector3(4, 135, 0)},
      {"north-east", Vector3(1023, 60, 1), Vector3(4, 225, 0)},
      {"south-east", Vector3(1023, 60, 1023), Vector3(4, 315, 0)},
      {"north-west high", Vector3(1, 180, 1), Vector3(12, 135, 0)},
  };
  for (const Pose& pose : corners) {
    for (bool fog : {true, false}) {
      SCOPED_TRACE(testing::Message() << pose.name << (fog ? ", fog" : ", no fog"));
      Image direct = FrameFrom(DrawMethod::Direct, LookOf(0, fog), pose);
      Image shortcuts = FrameFrom(DrawMethod::Shortcuts, LookOf(0, fog), pose);
      EXPECT_EQ(DifferingPixels(direct, shortcuts), 0);
      if (std::string(pose.name) == "north-west") KeepPicture(shortcuts, std::string("corner_") + (fog ? "fog" : "no_fog"));
    }
  }
}

TEST_F(DrawMethodTest, CaptureLeavesOutOnlyWhatComesOutBlack) {
  for (const Pose& pose : Poses) {
    SCOPED_TRACE(pose.name);
    Image captures[2];
    BlockPlanCounts counts;
    for (DrawMethod method : {DrawMethod::Direct, DrawMethod::Shortcuts}) {
      SetDrawMethod(method);
      SetDisplaySettings(Look(1));
      SetCameraPose(pose.position, pose.angles);
      UpdateVisibility();
      RenderFrame(CityFade());  // the camera the capture takes
      RefreshBloom();
      counts = LastBlockPlanCounts();
      captures[method == DrawMethod::Direct ? 0 : 1] = ReadTexture(TextureLookup(TextureKind::Bloom));
    }
    EXPECT_EQ(DifferingPixels(captures[0], captures[1]), 0);
    std::printf("%-8s capture: %d of %d visible blocks left out\n", pose.name, counts.leftOut, counts.visible);
    EXPECT_GT(counts.leftOut, counts.visible / 4);
    // Something of the city is in the capture at all.
    int lit = 0;
    for (size_t i = 0; i < captures[0].rgba.size(); i += 4) lit += !IsBlack(&captures[0].rgba[i]);
    EXPECT_GT(lit, 1000);
  }
}

TEST_F(DrawMethodTest, ColourCycleStopsRefreshingTheCaptureItNeverShows) {
  const Pose& pose = Poses[0];
  for (DrawMethod method : {DrawMethod::Direct, DrawMethod::Shortcuts}) {
    SCOPED_TRACE(method == DrawMethod::Direct ? "direct" : "shortcuts");
    SetDrawMethod(method);
    SetDisplaySettings(Look(3));
    EXPECT_EQ(EffectUsesCapture(), method == DrawMethod::Direct);
    // A capture from elsewhere, then a tick of the colour cycle from the pose.
    FrameFrom(method, Look(1), Poses[2]);
    const Image before = ReadTexture(TextureLookup(TextureKind::Bloom));
    FrameFrom(method, Look(3), pose);
    const Image after = ReadTexture(TextureLookup(TextureKind::Bloom));
    EXPECT_EQ(DifferingPixels(before, after) == 0, method == DrawMethod::Shortcuts);
  }
}

TEST(SummedGlowPlans, AddEveryCopyOfTheDirectWayOnce) {
  const struct {
    Effect effect;
    size_t copies;
  } cases[] = {{Effect::Glow, 37},   {Effect::ZoomGlow, 11},  {Effect::WideGlow, 441},
               {Effect::Off, 0},     {Effect::ColorCycle, 0}};
  for (const auto& c : cases) {
    std::vector<GlowCopy> direct = DirectGlowCopies(c.effect), summed = SummedGlowCopies(c.effect);
    std::sort(direct.begin(), direct.end());
    std::sort(summed.begin(), summed.end());
    EXPECT_EQ(direct.size(), c.copies) << "effect " << static_cast<int>(c.effect);
    EXPECT_TRUE(summed == direct) << "effect " << static_cast<int>(c.effect) << ": " << summed.size() << " summed copies";
  }
  // The glow's corners: (±15, 0) and (0, ±15) pixels are laid, (±15, ±15) are not.
  const std::vector<GlowCopy> glow = DirectGlowCopies(Effect::Glow);
  EXPECT_EQ(std::count(glow.begin(), glow.end(), GlowCopy{3, 0, 0}), 1);
  EXPECT_EQ(std::count(glow.begin(), glow.end(), GlowCopy{0, -3, 0}), 1);
  EXPECT_EQ(std::count(glow.begin(), glow.end(), GlowCopy{3, -3, 0}), 0);
}

struct Closeness {
  double meanDifference = 0;  // levels of 255, over every colour channel
  double withinFour = 0;      // share of pixels whose channels all differ by 4 levels at most
};

Closeness Compare(const Image& a, const Image& b) {
  double sum = 0;
  long within = 0, pixels = 0;
  for (size_t i = 0; i < a.rgba.size(); i += 4, ++pixels) {
    int largest = 0;
    for (int k = 0; k < 3; ++k) {
      int d = std::abs(a.rgba[i + k] - b.rgba[i + k]);
      sum += d;
      largest = std::max(largest, d);
    }
    within += largest <= 4;
  }
  return Closeness{sum / (3.0 * static_cast<double>(pixels)), static_cast<double>(within) / static_cast<double>(pixels)};
}

TEST_F(DrawMethodTest, SummedGlowsStayCloseToTheCopiesOneByOne) {
  struct Size {
    int width, height;
  };
  // Every camera position at the first size; at the second the view along
  // the axis, the low one close to lit walls and the one looking down. The
  // sizes give the canvases the shapes of 1280 × 720 and 1920 × 1080 (four
  // and three cells per step across: the capture, 256 texels here and 512
  // there, stands to the pixels as it does there), at a quarter and a fifth
  // of the pixels.
  for (Size size : {Size{640, 360}, Size{960, 400}}) {
    HeadlessSetWindowSize(size.width, size.height);
    for (int effect : {1, 2, 7}) {
      for (const Pose& pose : Poses) {
        const std::string name = pose.name;
        if (size.width != 640 && name != "south" && name != "street" && name != "down") continue;
        SCOPED_TRACE(testing::Message() << "effect " << effect << " from " << pose.name << " at "
                                        << size.width << "x" << size.height);
        Image direct = FrameFrom(DrawMethod::Direct, Look(effect), pose);
        Image summed = FrameFrom(DrawMethod::Shortcuts, Look(effect), pose);
        Closeness c = Compare(direct, summed);
        std::printf("effect %d %-8s %dx%d: mean %.3f, within 4 levels %.2f%%\n", effect, pose.name,
                    size.width, size.height, c.meanDifference, 100 * c.withinFour);
        EXPECT_LE(c.meanDifference, 1.0);
        EXPECT_GE(c.withinFour, 0.99);
        if (name == "south" || name == "street") {
          std::string picture = "glow" + std::to_string(effect) + "_" + name + "_" + std::to_string(size.width);
          KeepPicture(direct, picture + "_direct");
          KeepPicture(summed, picture + "_summed");
        }
      }
    }
  }
}

// Where the GL turns the canvases down, the glows are the copies laid one by
// one from the capture: the frame of the direct way, to the pixel.
TEST_F(DrawMethodTest, GlowsWithoutCanvasesAreTheCopiesOfTheCapture) {
  HeadlessSetWindowSize(320, 180);
  const Pose& pose = Poses[0];
  for (CanvasRefusal refusal : {CanvasRefusal::TooLarge, CanvasRefusal::Incomplete}) {
    for (int effect : {1, 2, 7}) {
      SCOPED_TRACE(testing::Message() << "effect " << effect
                                      << (refusal == CanvasRefusal::TooLarge ? ", too large" : ", incomplete"));
      const Image direct = FrameFrom(DrawMethod::Direct, Look(effect), pose);
      RefuseCanvasesForTests(refusal);
      const Image fallback = FrameFrom(DrawMethod::Shortcuts, Look(effect), pose);
      RefuseCanvasesForTests(CanvasRefusal::None);
      EXPECT_EQ(DifferingPixels(direct, fallback), 0);
      EXPECT_EQ(EffectCanvasArea(), 0.0f) << "no canvas was drawn";
    }
  }
  // Canvases again once the GL takes them.
  FrameFrom(DrawMethod::Shortcuts, Look(1), pose);
  EXPECT_GT(EffectCanvasArea(), 0.0f);
}

// Without textures of any size a canvas is a power-of-two texture larger
// than its lattice, and the lay-over's filter reads the cells past the
// lattice's edge, where an earlier glow with a larger lattice left its sums.
// At 800 × 300 a cell is 1.25 pixels wide, so the right-most pixels read the
// next column; the glow's lattice (margins of 15 pixels) and the zoom glow's
// fall in the same power of two.
TEST_F(DrawMethodTest, PowerOfTwoCanvasesShowNoLeftoverPastTheirEdge) {
  HeadlessSetWindowSize(800, 300);
  const Pose& pose = Poses[3];  // the street: lit walls up to the right edge
  const Image anySize = FrameFrom(DrawMethod::Shortcuts, Look(2), pose);
  UsePowerOfTwoCanvasesForTests(true);
  FrameFrom(DrawMethod::Shortcuts, Look(1), pose);
  const Image powerOfTwo = FrameFrom(DrawMethod::Shortcuts, Look(2), pose);
  UsePowerOfTwoCanvasesForTests(false);
  const Image direct = FrameFrom(DrawMethod::Direct, Look(2), pose);
  KeepPicture(powerOfTwo, "zoom_glow_power_of_two");
  int largest = 0;
  for (size_t i = 0; i < anySize.rgba.size(); i += 4)
    for (int k = 0; k < 3; ++k) largest = std::max(largest, std::abs(anySize.rgba[i + k] - powerOfTwo.rgba[i + k]));
  EXPECT_LE(largest, 1);
  // The right-most column and the top row as the direct way has them.
  int edgeLargest = 0;
  for (int y = 0; y < direct.height; ++y)
    for (int k = 0; k < 3; ++k)
      edgeLargest = std::max(edgeLargest, std::abs(direct.At(direct.width - 1, y)[k] - powerOfTwo.At(direct.width - 1, y)[k]));
  for (int x = 0; x < direct.width; ++x)
    for (int k = 0; k < 3; ++k) edgeLargest = std::max(edgeLargest, std::abs(direct.At(x, 0)[k] - powerOfTwo.At(x, 0)[k]));
  EXPECT_LE(edgeLargest, 4);
}

}  // namespace
