#include "render/frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "camera/camera.h"
#include "camera/camera_testing.h"
#include "camera/visibility.h"
#include "display/window_views.h"
#include "geometry/entity.h"
#include "hosts/headless/headless.h"
#include "platform/gl.h"
#include "render/overlay.h"
#include "shell/app.h"
#include "shell/city_cycle.h"
#include "shell/settings.h"
#include "support/test_support.h"
#include "textures/texture_bank.h"

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;
// A calendar second in the far orbit, which keeps the whole city in view.
constexpr int64_t FarOrbitSecond = 1700000040 + 35;

struct Rect {
  int x, y, width, height;  // image coordinates, rows top-down
};

int Brightness(const uint8_t* p) { return std::max({p[0], p[1], p[2]}); }
int Chroma(const uint8_t* p) { return Brightness(p) - std::min({p[0], p[1], p[2]}); }

int CountPixels(const Image& image, Rect r, const std::function<bool(const uint8_t*)>& test) {
  int count = 0;
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x)
      if (test(image.At(x, y))) ++count;
  return count;
}

int NonBlack(const Image& image, Rect r) {
  return CountPixels(image, r, [](const uint8_t* p) { return Brightness(p) > 0; });
}

int Bright(const Image& image, Rect r) {
  return CountPixels(image, r, [](const uint8_t* p) { return Brightness(p) >= 100; });
}

Image ReadWindow() { return ReadScreen(0, 0, Width, Height); }

DisplaySettings Look(int effect, bool fog) {
  DisplaySettings settings;
  settings.effect = static_cast<Effect>(effect);
  settings.showFog = fog;
  return settings;
}

void ApplyLook(const DisplaySettings& settings) {
  SetDisplaySettings(settings);
  ResizeView();
}

// The saver runs once per test program: start-up, then ticks on a manual clock.
class FrameTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    HeadlessSetCalendarTime(FarOrbitSecond);
    HeadlessSetTickCount(10000000);
    AppStartUp();
    HeadlessSetWindowSize(Width, Height);
  }

  void SetUp() override {
    ApplyLook(Look(1, true));  // a first run's look
    if (HelpShown()) ToggleHelp();
  }

  static void Tick(uint32_t milliseconds) {
    HeadlessAdvanceTicks(milliseconds);
    AppTick();
  }

  // Ticks until the city is fully faded in (without the glow, which would
  // only slow the ticks down).
  static void ShowCity() {
    DisplaySettings look = CurrentDisplaySettings();
    ApplyLook(Look(0, look.showFog));
    for (int i = 0; i < 2000 && !(CityState() == Idle && EntitiesReady()); ++i) Tick(50);
    ApplyLook(look);
    ASSERT_EQ(CityState(), Idle);
    ASSERT_EQ(CityFade(), 0.0f);
  }

  // One frame from a fixed camera: across the city from its southern edge,
  // looking toward −z and slightly down.
  static Image FrameFromSouth(const DisplaySettings& settings) {
    ApplyLook(settings);
    SetCameraPose(Vector3(512, 70, 1000), Vector3(8, 0, 0));
    UpdateVisibility();
    RenderFrame(CityFade());
    return ReadWindow();
  }
};

TEST_F(FrameTest, RebuildShowsNoCityWhileLoadingAndKeepsLetterboxBarsBlack) {
  ShowCity();
  // No glow here: it would only slow the many frames down.
  DisplaySettings letterbox = Look(0, true);
  letterbox.letterbox = true;
  ApplyLook(letterbox);
  const int bar = BarHeight();
  ASSERT_EQ(bar, 120);
  const Rect topBar{0, 0, Width, bar}, bottomBar{0, Height - bar, Width, bar};
  const Rect renderArea{0, bar, Width, Height - 2 * bar};

  RequestRebuild();
  int fadingOut = 0, painting = 0, loadingScreens = 0, fadingIn = 0;
  for (int i = 0; i < 400 && !(CityState() == Idle && EntitiesReady()); ++i) {
    Tick(100);
    Image frame = ReadWindow();
    SCOPED_TRACE(testing::Message() << "tick " << i << " state " << CityState());
    ASSERT_EQ(NonBlack(frame, topBar), 0);
    ASSERT_EQ(NonBlack(frame, bottomBar), 0);

    if (!TextureBankReady()) {
      // Textures are being painted: the 3-D path runs over empty blocks.
      ++painting;
      EXPECT_EQ(NonBlack(frame, renderArea), 0);
    } else if (!EntitiesReady()) {
      ++loadingScreens;
      SaveImage(frame, "frame_loading_letterbox");
      // Progress ring around the centre of the render area, radius 1280 / 16.
      const int cx = Width / 2, cy = bar + renderArea.height / 2;
      EXPECT_GE(Brightness(frame.At(cx, cy - 78)), 200);  // the white band at the top
      EXPECT_GE(Brightness(frame.At(cx + 78, cy)), 200);
      // Nothing of the city: below the percentage and beside the ring it is black.
      EXPECT_EQ(NonBlack(frame, Rect{0, cy + 90, Width, Height - bar - (cy + 90)}), 0);
      EXPECT_EQ(NonBlack(frame, Rect{cx + 100, bar + 40, Width - cx - 100, renderArea.height - 40}), 0);

      // Neither the frame counter nor the help is drawn on the loading screen.
      DisplaySettings withCounter = letterbox;
      withCounter.showFps = true;
      ApplyLook(withCounter);
      ToggleHelp();
      RenderFrame(CityFade());
      Image again = ReadWindow();
      ToggleHelp();
      ApplyLook(letterbox);
      EXPECT_EQ(NonBlack(again, Rect{0, bar + 40, cx - 100, renderArea.height - 40}), 0);
    } else if (CityState() == FadingOut || CityState() == Loading) {
      ++fadingOut;
    } else {
      ++fadingIn;
      if (CityFade() > 0.2f && CityFade() < 0.8f) SaveImage(frame, "frame_fading_in_letterbox");
    }
  }
  ASSERT_EQ(CityState(), Idle);
  EXPECT_GE(fadingOut, 10);
  EXPECT_GE(painting, 18);  // one texture per tick
  EXPECT_GE(loadingScreens, 1);
  EXPECT_GE(fadingIn, 10);

  Tick(50);
  Image shown = ReadWindow();
  SaveImage(shown, "frame_city_letterbox");
  EXPECT_EQ(NonBlack(shown, topBar), 0);
  EXPECT_EQ(NonBlack(shown, bottomBar), 0);
  EXPECT_GT(Bright(shown, renderArea), renderArea.width * renderArea.height / 200);
}

TEST_F(FrameTest, CityShowsLitColoredWindows) {
  ShowCity();
  Tick(50);
  Image frame = ReadWindow();
  SaveImage(frame, "frame_city");
  const Rect lower{0, Height / 2, Width, Height / 2};
  const int pixels = lower.width * lower.height;
  int bright = Bright(frame, lower);
  int coloredBright = CountPixels(frame, lower, [](const uint8_t* p) {
    return Brightness(p) >= 100 && Chroma(p) >= 30;
  });
  // Lit windows are a clear share of the lower half (their curtain strokes
  // darken some of every window), many of them tinted; the rest of the city
  // is dark.
  EXPECT_GT(bright, pixels / 100);
  EXPECT_GT(coloredBright, bright / 10);
  EXPECT_GT(CountPixels(frame, lower, [](const uint8_t* p) { return Brightness(p) < 40; }), pixels / 3);
}

TEST_F(FrameTest, FogHidesOnlyTheFarCity) {
  ShowCity();
  Image fogged = FrameFromSouth(Look(0, true));
  Image clear = FrameFromSouth(Look(0, false));
  SaveImage(fogged, "frame_fog_on");
  SaveImage(clear, "frame_fog_off");

  // Fog only darkens (toward black), and it darkens the far city near the
  // horizon in the upper half of the frame.
  int lighter = 0, darkenedFar = 0, darkenedNear = 0;
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      int difference = Brightness(clear.At(x, y)) - Brightness(fogged.At(x, y));
      if (difference < -2) ++lighter;
      if (difference >= 16) ++(y < Height / 2 ? darkenedFar : darkenedNear);
    }
  }
  EXPECT_EQ(lighter, 0);
  EXPECT_GT(darkenedFar, Width * Height / 200);
  // The nearest rows show buildings well inside the fog start.
  EXPECT_LT(darkenedNear, darkenedFar / 4);
}

TEST_F(FrameTest, WireframeAddsLinesOverTheFrame) {
  ShowCity();
  Image solid = FrameFromSouth(Look(0, true));
  DisplaySettings wire = Look(0, true);
  wire.wireframe = true;
  Image lined = FrameFromSouth(wire);
  SaveImage(lined, "frame_wireframe");

  // The line pass adds light: no pixel gets darker, many get brighter.
  int darker = 0, brighter = 0;
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      const uint8_t* a = solid.At(x, y);
      const uint8_t* b = lined.At(x, y);
      if (b[0] < a[0] || b[1] < a[1] || b[2] < a[2]) ++darker;
      if (Brightness(b) > Brightness(a) + 16) ++brighter;
    }
  }
  EXPECT_EQ(darker, 0);
  EXPECT_GT(brighter, Width * Height / 50);
}

TEST_F(FrameTest, UntexturedViewDrawsNoSkyAndNoWindows) {
  ShowCity();
  Image textured = FrameFromSouth(Look(0, true));
  DisplaySettings untextured = Look(0, true);
  untextured.flat = true;
  Image flat = FrameFromSouth(untextured);
  SaveImage(flat, "frame_untextured");

  // The sky band lies above the city's silhouette at the top of the frame.
  const Rect sky{0, 0, Width, 40};
  EXPECT_GT(NonBlack(textured, sky), sky.width * sky.height / 2);
  EXPECT_EQ(NonBlack(flat, sky), 0);

  // Without the window textures the walls show their plain colours at full
  // strength, in even surfaces instead of speckled window grids.
  const Rect city{0, Height / 3, Width, 2 * Height / 3};
  int texturedBright = Bright(textured, city);
  int flatBright = Bright(flat, city);
  EXPECT_GT(flatBright, 4 * texturedBright);
  EXPECT_GT(flatBright, city.width * city.height / 5);
  int flatEven = 0, texturedEven = 0;
  for (int y = city.y; y < city.y + city.height; ++y) {
    for (int x = 0; x + 1 < Width; ++x) {
      if (Brightness(flat.At(x, y)) >= 100 && Brightness(flat.At(x + 1, y)) == Brightness(flat.At(x, y)))
        ++flatEven;
      if (Brightness(textured.At(x, y)) >= 100 &&
          Brightness(textured.At(x + 1, y)) == Brightness(textured.At(x, y)))
        ++texturedEven;
    }
  }
  EXPECT_GT(flatEven, flatBright * 3 / 4);
  EXPECT_LT(texturedEven, texturedBright / 4);
}

TEST_F(FrameTest, FrameSetsItsOwnStateWhateverWasLeftBefore) {
  ShowCity();
  Image reference = FrameFromSouth(Look(0, true));

  // State a painter, an overlay or another look could leave behind.
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glCullFace(GL_FRONT);
  glDepthFunc(GL_GREATER);
  glDepthMask(GL_FALSE);
  glBlendFunc(GL_ONE, GL_ONE);
  glLineWidth(3);
  glMatrixMode(GL_TEXTURE);
  glTranslatef(0.37f, 0.11f, 0);
  glMatrixMode(GL_MODELVIEW);
  glTranslatef(10, 20, 30);
  glClearColor(1, 0, 0, 1);

  Image again = FrameFromSouth(Look(0, true));
  EXPECT_EQ(again.rgba, reference.rgba);
}

TEST_F(FrameTest, AdditiveSceneGlowsAndSlidesTexturesWithoutAccumulating) {
  ShowCity();
  Image normal = FrameFromSouth(Look(0, true));
  Image additive = FrameFromSouth(Look(4, true));
  SaveImage(additive, "frame_additive");

  // Walls no longer hide what lies behind them: the city adds up to a far
  // brighter picture.
  const Rect city{0, Height / 3, Width, 2 * Height / 3};
  EXPECT_GT(Bright(additive, city), 3 * Bright(normal, city));

  // Textures slide by (x + z) / 64 of the camera position, for this frame only.
  GLfloat matrix[16];
  glGetFloatv(GL_TEXTURE_MATRIX, matrix);
  EXPECT_FLOAT_EQ(matrix[12], (512 + 1000) * 0.015625f);
  FrameFromSouth(Look(4, true));
  glGetFloatv(GL_TEXTURE_MATRIX, matrix);
  EXPECT_FLOAT_EQ(matrix[12], (512 + 1000) * 0.015625f);
  EXPECT_EQ(FrameFromSouth(Look(0, true)).rgba, normal.rgba);
  glGetFloatv(GL_TEXTURE_MATRIX, matrix);
  EXPECT_FLOAT_EQ(matrix[12], 0.0f);
}

}  // namespace
