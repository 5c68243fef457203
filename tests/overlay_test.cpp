#include "render/overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "decorations/lights.h"
#include "display/text.h"
#include "display/window_views.h"
#include "platform/gl.h"
#include "render/overlay_testing.h"
#include "screen_test_support.h"
#include "shell/city_cycle.h"
#include "street/cars.h"

namespace {

constexpr float Pi = 3.14159265f;

// The overlay's pixel projection of the render area: origin at its top-left
// corner, y downward; plain untextured drawing.
void UsePixelProjection() {
  glViewport(0, BarHeight(), RenderWidth(), RenderHeight());
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, RenderWidth(), RenderHeight(), 0, 0.1, 2048);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0, 0, -1);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_FOG);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
}

// What `draw` puts on a screen cleared to the grey level, in the pixel
// projection. The window's perspective is restored afterwards, as the frame
// relies on it.
template <typename Draw>
Image DrawAlone(float grey, Draw draw) {
  UsePixelProjection();
  glClearColor(grey, grey, grey, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  draw();
  Image image = ReadWindow();
  ResizeView();
  return image;
}

// Geometry of a ring on the screen, in image coordinates (rows top-down).
struct RingPlace {
  float cx, cy, r;

  // The pixel at `distance` from the centre toward `degrees` (0 straight up,
  // growing clockwise on the screen).
  const uint8_t* Pixel(const Image& image, float distance, float degrees) const {
    float a = degrees * Pi / 180.0f;
    int x = static_cast<int>(std::floor(cx + distance * std::sin(a)));
    int y = static_cast<int>(std::floor(cy - distance * std::cos(a)));
    return image.At(x, y);
  }
  float Distance(int x, int y) const { return std::hypot(x + 0.5f - cx, y + 0.5f - cy); }
  // Clockwise from straight up, 0 … 360.
  float Angle(int x, int y) const {
    float degrees = std::atan2(x + 0.5f - cx, cy - (y + 0.5f)) * 180.0f / Pi;
    return degrees < 0 ? degrees + 360.0f : degrees;
  }
};

// The white band from 0.9 r to r with its 24 black ticks across the inner
// half, the black gap between band and pie, and black just outside. `lit` is
// the band's grey level (255 × alpha).
void ExpectRingBand(const Image& image, const RingPlace& ring, int lit) {
  int badBand = 0, badGap = 0, badOutside = 0, missingTicks = 0;
  for (int k = 0; k < 24; ++k) {
    float between = 7.5f + 15.0f * k;  // halfway between two ticks
    const uint8_t* band = ring.Pixel(image, 0.95f * ring.r, between);
    for (int c = 0; c < 3; ++c) badBand += std::abs(band[c] - lit) > 2;
    badGap += !IsBlack(ring.Pixel(image, 0.875f * ring.r, 15.0f * k + 3.0f));
    badOutside += !IsBlack(ring.Pixel(image, ring.r + 2.0f, between));
    // A tick: the darkest pixel around its middle is far below the band.
    const float tick = 15.0f * k, middle = 0.925f * ring.r;
    const float degreesPerPixel = 180.0f / (Pi * middle);
    int darkest = 255;
    for (float across : {-1.0f, 0.0f, 1.0f})
      for (float along : {-0.8f, 0.0f, 0.8f}) {
        const uint8_t* p = ring.Pixel(image, middle + along, tick + across * degreesPerPixel);
        darkest = std::min(darkest, Brightness(p));
      }
    missingTicks += darkest > lit / 2 + 2;
  }
  EXPECT_EQ(badBand, 0) << "band pixels off the lit level";
  EXPECT_EQ(badGap, 0) << "pixels lit between band and pie";
  EXPECT_EQ(badOutside, 0) << "pixels lit just outside the ring";
  EXPECT_EQ(missingTicks, 0) << "tick marks missing";
}

// Lit pixels of the pie (inside 0.8 r, away from the centre) by angle.
struct PieCount {
  int lit = 0;
  int pixels = 0;
  int litBeyond = 0;  // lit at an angle past the progress
  int darkBefore = 0;  // dark at an angle well short of the progress
};

PieCount CountPie(const Image& image, const RingPlace& ring, float progress) {
  PieCount count;
  const float reach = 0.8f * ring.r;
  for (int y = static_cast<int>(ring.cy - reach); y <= static_cast<int>(ring.cy + reach); ++y) {
    for (int x = static_cast<int>(ring.cx - reach); x <= static_cast<int>(ring.cx + reach); ++x) {
      float distance = ring.Distance(x, y);
      if (distance > reach || distance < 3.0f) continue;
      ++count.pixels;
      bool lit = Brightness(image.At(x, y)) > 0;
      float angle = ring.Angle(x, y);
      count.lit += lit;
      if (lit && angle > 360.0f * progress + 2.0f) ++count.litBeyond;
      if (!lit && angle < 360.0f * progress - 2.0f) ++count.darkBefore;
    }
  }
  return count;
}

TEST(ProgressRing, PieGrowsClockwiseFromTheTopInsideATickedBand) {
  struct Case {
    float progress, alpha;
  };
  const Case cases[] = {{0.0f, 1.0f}, {0.25f, 1.0f}, {0.5f, 1.0f}, {0.75f, 1.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}};
  // A render area 1024 wide gives radius 64: band 57.6 … 64, pie 54.4.
  const RingPlace ring{640.0f, 360.0f, 64.0f};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "progress " << c.progress << " alpha " << c.alpha);
    Image image = DrawAlone(0, [&] {
      // As after the fade quad: untextured, alpha blending.
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      DrawProgressRing(ring.cx, ring.cy, ring.r, c.alpha, c.progress);
    });
    char name[64];
    std::snprintf(name, sizeof name, "progress_ring_%03d_alpha_%03d", static_cast<int>(c.progress * 100),
                  static_cast<int>(c.alpha * 100));
    KeepPicture(image, name);

    const int lit = static_cast<int>(std::lround(255 * c.alpha));
    ExpectRingBand(image, ring, lit);
    PieCount pie = CountPie(image, ring, c.progress);
    EXPECT_EQ(pie.litBeyond, 0) << "pie lit past the progress angle";
    EXPECT_EQ(pie.darkBefore, 0) << "pie dark short of the progress angle";
    EXPECT_NEAR(pie.lit, c.progress * pie.pixels, 0.02 * pie.pixels) << "pie area";
    int offLevel = 0;
    for (int y = 0; y < ScreenHeight; ++y)
      for (int x = 0; x < ScreenWidth; ++x) {
        int b = Brightness(image.At(x, y));
        if (ring.Distance(x, y) < 0.8f * ring.r && b != 0) offLevel += std::abs(b - lit) > 2;
        if (ring.Distance(x, y) > ring.r + 1.5f) offLevel += b != 0;
      }
    EXPECT_EQ(offLevel, 0) << "pie pixels off the lit level, or light outside the ring";
  }
}

// The pixels a HUD text leaves: its white glyphs and its black shadow, found
// by drawing the lines alone over mid grey in the current render area.
struct TextPixels {
  std::vector<bool> white, shadow;
  int top = 1 << 30, bottom = -1;  // rows of the render area holding white

  int WhiteCount() const { return static_cast<int>(std::count(white.begin(), white.end(), true)); }
};

TextPixels HudReference(const std::vector<std::pair<int, std::string>>& lines) {
  Image image = DrawAlone(0.5f, [&] {
    for (const auto& line : lines) PrintHudLine(line.first, "%s", line.second.c_str());
  });
  TextPixels text;
  text.white.resize(image.rgba.size() / 4);
  text.shadow.resize(image.rgba.size() / 4);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      size_t i = static_cast<size_t>(y) * image.width + x;
      text.white[i] = IsWhite(image.At(x, y));
      text.shadow[i] = IsBlack(image.At(x, y));
      if (text.white[i]) {
        text.top = std::min(text.top, y - BarHeight());
        text.bottom = std::max(text.bottom, y - BarHeight());
      }
    }
  return text;
}

// `with` is `without` plus exactly the text: white glyphs, black shadow, and
// nothing else changed.
void ExpectTextOver(const Image& with, const Image& without, const TextPixels& text) {
  ASSERT_GT(text.WhiteCount(), 50) << "the reference text drew nothing";
  int wrongWhite = 0, wrongShadow = 0, changedElsewhere = 0;
  for (int y = 0; y < with.height; ++y)
    for (int x = 0; x < with.width; ++x) {
      size_t i = static_cast<size_t>(y) * with.width + x;
      const uint8_t* p = with.At(x, y);
      if (text.white[i])
        wrongWhite += !IsWhite(p);
      else if (text.shadow[i])
        wrongShadow += !IsBlack(p);
      else
        changedElsewhere += !std::equal(p, p + 3, without.At(x, y));
    }
  EXPECT_EQ(wrongWhite, 0);
  EXPECT_EQ(wrongShadow, 0);
  EXPECT_EQ(changedElsewhere, 0);
}

// The rows that a line's white glyphs may take around its baseline at 28 × line.
void ExpectOnHudLine(const TextPixels& text, int line) {
  EXPECT_GE(text.top, 28 * line - 26) << "line " << line;
  EXPECT_LE(text.bottom, 28 * line + 8) << "line " << line;
  EXPECT_GE(text.bottom, 28 * line - 4) << "line " << line;
}

bool IsLoadingScreen() { return TextureBankReady() && !EntitiesReady(); }

// The loading screen: the saver started and ticked until the textures of the
// first city are painted, while its blocks are not yet recorded. Nothing
// ticks during these tests, so every frame is a loading screen.
class LoadingScreen : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    StartSaver();
    for (int i = 0; i < 200 && !IsLoadingScreen(); ++i) Tick(7);  // the host's timer
  }
  void SetUp() override {
    ASSERT_TRUE(IsLoadingScreen()) << "the loading screen never came";
    ASSERT_EQ(CityFade(), 1.0f);
    SetDisplaySettings(Look(0));
    if (HelpShown()) ToggleHelp();
  }
  void TearDown() override {
    HeadlessSetWindowSize(ScreenWidth, ScreenHeight);
    SetDisplaySettings(Look(0));
    ResizeView();
  }

  static Image LoadingFrame() {
    RenderFrame(CityFade());
    return ReadWindow();
  }
};

TEST_F(LoadingScreen, RingIsCentredInTheRenderAreaWithASixteenthOfItsWidth) {
  struct Case {
    int width, height;
    bool letterbox;
  };
  // Wide enough that the percentage stays inside the ring.
  const Case cases[] = {{1280, 720, false}, {1280, 720, true}, {1600, 1200, false}, {1920, 1080, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.letterbox ? " letterbox" : ""));
    HeadlessSetWindowSize(c.width, c.height);
    DisplaySettings look = Look(0);
    look.letterbox = c.letterbox;
    SetDisplaySettings(look);
    ResizeView();
    Image frame = LoadingFrame();
    KeepPicture(frame, "loading_" + std::to_string(c.width) + "x" + std::to_string(c.height) +
                           (c.letterbox ? "_letterbox" : ""));

    const int bar = BarHeight(), w = RenderWidth(), h = RenderHeight();
    ASSERT_EQ(w, c.width);
    ASSERT_EQ(h, c.height - 2 * bar);
    const RingPlace ring{w / 2.0f, bar + h / 2.0f, static_cast<float>(w / 16)};
    ExpectRingBand(frame, ring, 255);

    // The band's outer edge lies at the radius in every direction.
    for (float degrees : {7.5f, 97.5f, 187.5f, 277.5f}) {
      float edge = 0;
      for (float d = 0.9f * ring.r; d < 1.2f * ring.r; d += 0.25f)
        if (IsWhite(ring.Pixel(frame, d, degrees))) edge = d;
      EXPECT_NEAR(edge, ring.r, 1.5f) << "toward " << degrees << " degrees";
    }

    // Nothing of the pie at progress 0; outside the ring only the version
    // line; the letterbox bars black.
    int pieWhite = 0, litOutside = 0;
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) {
        const uint8_t* p = frame.At(x, y);
        if (ring.Distance(x, y) < 0.84f * ring.r) pieWhite += IsWhite(p);
        bool versionLine = y >= bar && y < bar + 40 && x < 340;
        if (ring.Distance(x, y) > ring.r + 1.5f && !versionLine) litOutside += !IsBlack(p);
      }
    EXPECT_EQ(pieWhite, 0);
    EXPECT_EQ(litOutside, 0);
  }
}

TEST_F(LoadingScreen, ShowsThePercentageBelowTheCentreAndTheVersionLine) {
  Image frame = LoadingFrame();
  KeepPicture(frame, "loading_screen");
  const int w = RenderWidth(), h = RenderHeight();
  const RingPlace ring{w / 2.0f, h / 2.0f, static_cast<float>(w / 16)};
  ASSERT_EQ(EntityProgress(), 0.0f);

  // The percentage: grey text with its baseline 32 pixels below the centre,
  // starting 32 pixels left of it. It is the only grey on the screen.
  Image percentage = DrawAlone(0, [&] { PrintText(w / 2 - 32, h / 2 + 32, 0, ColorGrey(0.5f), "%s", "0.00%"); });
  int textPixels = 0, wrongText = 0, strayGrey = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* expected = percentage.At(x, y);
      const uint8_t* p = frame.At(x, y);
      bool grey = !IsBlack(p) && !IsWhite(p);
      if (!IsBlack(expected)) {
        ++textPixels;
        wrongText += !std::equal(p, p + 3, expected);
      } else {
        strayGrey += grey;
      }
    }
  EXPECT_GT(textPixels, 100);
  EXPECT_EQ(wrongText, 0);
  EXPECT_EQ(strayGrey, 0);

  // The version line on HUD line 1: outside the ring, white exactly where its
  // glyphs are.
  TextPixels version = HudReference({{1, "Lumenvale v1.0.011"}});
  ExpectOnHudLine(version, 1);
  int wrongWhite = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (ring.Distance(x, y) > ring.r + 1.5f)
        wrongWhite += IsWhite(frame.At(x, y)) != version.white[static_cast<size_t>(y) * w + x];
  EXPECT_GT(version.WhiteCount(), 100);
  EXPECT_EQ(wrongWhite, 0);
}

TEST_F(LoadingScreen, ShowsNoEffectFrameCounterOrHelp) {
  const Image plain = LoadingFrame();
  ToggleHelp();
  for (int effect : {1, 2, 3, 6, 7}) {
    DisplaySettings look = Look(effect);
    look.showFps = true;
    SetDisplaySettings(look);
    Image frame = LoadingFrame();
    EXPECT_TRUE(frame.rgba == plain.rgba) << "effect " << effect << " with counter and help";
  }
  ToggleHelp();
}

// Frames of the shown city from a fixed camera.
class CityOverlay : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (FirstTextureEntry() == nullptr) StartSaver();
  }
  void SetUp() override {
    ShowCity();
    if (HelpShown()) ToggleHelp();
  }
  void TearDown() override {
    if (HelpShown()) ToggleHelp();
    SetDisplaySettings(Look(0));
  }
};

TEST_F(CityOverlay, FadeDarkensTheFrameByItsValue) {
  struct Case {
    int effect;
    uint32_t sinceFadeStart;  // milliseconds of the 1.5 s fade-out
  };
  const Case cases[] = {{0, 375}, {0, 750}, {1, 1350}};
  const uint32_t start = PlatformTickCount();

  // The frames of the shown city at the clock times of the faded ones, so
  // that blinking lights match.
  std::vector<Image> shown;
  for (const Case& c : cases) {
    HeadlessSetTickCount(start + c.sinceFadeStart);
    shown.push_back(FrameFromSouth(Look(c.effect)));
  }

  HeadlessSetTickCount(start);
  RequestRebuild();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    HeadlessSetTickCount(start + c.sinceFadeStart);
    CityTick();
    const float fade = CityFade();
    SCOPED_TRACE(testing::Message() << "effect " << c.effect << " fade " << fade);
    ASSERT_NEAR(fade, c.sinceFadeStart / 1500.0f, 1e-4f);
    Image faded = FrameFromSouth(Look(c.effect));
    KeepPicture(faded, "fade_effect" + std::to_string(c.effect) + "_" + std::to_string(c.sinceFadeStart) + "ms");

    int bright = 0, off = 0;
    for (size_t p = 0; p < faded.rgba.size(); p += 4) {
      bright += shown[i].rgba[p] >= 100;
      for (int k = 0; k < 3; ++k) {
        float expected = shown[i].rgba[p + k] * (1.0f - fade);
        off += std::fabs(faded.rgba[p + k] - expected) > 1.5f;
      }
    }
    EXPECT_GT(bright, ScreenWidth * ScreenHeight / 200) << "the shown frame is too dark to tell";
    EXPECT_EQ(off, 0) << "channels not darkened by the fade";
  }
}

TEST_F(CityOverlay, FrameCounterLineSitsOnHudLineOne) {
  Image without = FrameFromSouth(Look(0));
  DisplaySettings look = Look(0);
  look.showFps = true;
  Image with = FrameFromSouth(look);
  KeepPicture(with, "frame_counter");

  // Every light and every car on the road counts as one entity and one polygon.
  int lights = 0, cars = 0, entities = 0, polygons = 0;
  for (const Light* light = FirstLight(); light; light = light->next) ++lights;
  for (const Car* car = FirstCar(); car; car = car->next) cars += car->active;
  for (Entity* entity = EntityAt(0); entity; entity = EntityAt(++entities)) polygons += entity->PolygonCount();
  ASSERT_GT(lights, 0);
  ASSERT_GT(entities, 0);
  char text[128];
  std::snprintf(text, sizeof text, "FPS=%d : Entities=%d : polys=%d", ShownFps(), lights + cars + entities,
                lights + cars + polygons);
  TextPixels counter = HudReference({{1, text}});
  ExpectOnHudLine(counter, 1);
  ExpectTextOver(with, without, counter);
}

TEST_F(CityOverlay, F1ShowsTheNineHelpLinesBelowLineOneAndHidesThemAgain) {
  const char* const help[] = {
      "ESC - Exit!",
      "F1  - Show this help screen",
      "R   - Rebuild city",
      "L   - Toggle 'letterbox' mode",
      "F   - Show Framecounter",
      "W   - Toggle Wireframe",
      "E   - Change full-scene effects",
      "T   - Toggle Textures",
      "G   - Toggle Fog",
  };
  DisplaySettings look = Look(0);
  look.showFps = true;
  Image counterOnly = FrameFromSouth(look);

  EXPECT_TRUE(AppKeyDown(KeyF1));
  ASSERT_TRUE(HelpShown());
  Image withHelp = FrameFromSouth(look);
  KeepPicture(withHelp, "help");
  std::vector<std::pair<int, std::string>> lines;
  for (int line = 2; line <= 10; ++line) {
    lines.emplace_back(line, help[line - 2]);
    ExpectOnHudLine(HudReference({lines.back()}), line);
  }
  ExpectTextOver(withHelp, counterOnly, HudReference(lines));

  EXPECT_TRUE(AppKeyDown(KeyF1));
  EXPECT_FALSE(HelpShown());
  Image hidden = FrameFromSouth(look);
  EXPECT_TRUE(hidden.rgba == counterOnly.rgba) << "the second F1 leaves help on the screen";
}

// The shown value of frames per second, in a fresh process each, so that the
// first frame is the first of the run.
void CountFramesFrom(uint32_t start) {
  // Ten frames a second for two seconds and one more.
  std::vector<int> shown;
  for (uint32_t frame = 0; frame <= 20; ++frame) {
    HeadlessSetTickCount(start + 100 * frame);
    UpdateFps();
    shown.push_back(ShownFps());
  }
  std::vector<int> expected(21, 10);
  std::fill(expected.begin(), expected.begin() + 10, 1);
  std::string seen;
  for (int value : shown) seen += std::to_string(value) + " ";
  ChildCheck(shown == expected, "shown values " + seen);
  ChildExit();
}

TEST(FrameRate, FirstFrameShowsOneThenTheValueIsTakenOnceASecond) {
  const struct {
    const char* name;
    uint32_t start;
  } cases[] = {
      {"clock at zero", 0},
      {"clock running", 5000},
      // The second value falls due 500 ms after the 32-bit tick count wraps.
      {"clock about to wrap", 4294965796u},
  };
  UseFreshChildProcesses();
  for (const auto& c : cases) EXPECT_EXIT(CountFramesFrom(c.start), testing::ExitedWithCode(0), "") << c.name;
}

}  // namespace
