// The GL context: start-up and its failures, the render area with its
// letterbox bars and projection, the texture size limit, and text placement
// read back from the framebuffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "display/fog.h"
#include "display/text.h"
#include "display/window_views.h"
#include "display/window_views_testing.h"
#include "hosts/headless/headless.h"
#include "hosts/posix/settings_file.h"
#include "platform/gl.h"
#include "render/frame.h"
#include "shell/app.h"
#include "shell/settings.h"
#include "support/test_support.h"

namespace {

// 180 / π, turning the radians of std::atan into the degrees the cases are written in.
constexpr double RadiansToDegrees = 57.29577951308232;

// Starts from default settings, so every other option returns to its default as well. The bars and
// projection follow the size of the view, so each caller goes on to resize the window or the view.
void UseLetterbox(bool on) {
  DisplaySettings look;
  look.letterbox = on;
  SetDisplaySettings(look);
}

// Fonts exist from here on; every test starts with a 1280 × 720 window and
// no letterbox.
class GlContextTest : public testing::Test {
 protected:
  // Runs once for all tests of the fixture. The settings go to memory before graphics start,
  // because start-up writes first-run defaults; the present count is read before it too, so that
  // the first test can measure what start-up alone added.
  static void SetUpTestSuite() {
    UseSettingsInMemory("");
    presentsBeforeInit = HeadlessRecorded().presents;
    AppStartGraphics();
  }
  void SetUp() override {
    UseLetterbox(false);
    HeadlessSetWindowSize(1280, 720);
  }
  void TearDown() override {
    UseLetterbox(false);
    HeadlessSetWindowSize(1280, 720);
  }
  // Static because SetUpTestSuite, which fills it, has no test object to store it in.
  static int presentsBeforeInit;
};

int GlContextTest::presentsBeforeInit = 0;

TEST_F(GlContextTest, StartUpBuildsSevenFontsLoadsTheSettingsAndPresentsAClearedFrame) {
  // Compared as a difference, since other tests in the same program may have presented frames
  // already. It holds only while nothing else in this fixture presents before this test runs.
  EXPECT_EQ(HeadlessRecorded().presents, presentsBeforeInit + 1);
  EXPECT_TRUE(HeadlessRecorded().errors.empty());
  // A start-up that fails leaves this at 0, as StartUpFailingWith checks, so 512 shows that the
  // settings stage was reached.
  EXPECT_EQ(FogDistance(), 512.0f);
  EXPECT_EQ(ReadSettingInt("SetDefaults"), 1);  // the first-run defaults were written
  std::vector<unsigned> bases;
  for (int font = 0; font < FontCount; ++font) {
    unsigned base = FontListBase(font);
    ASSERT_NE(base, 0u) << font;
    // Each font owns the 96 lists from its base on, and two such ranges may touch but not overlap:
    // bases 1 and 97 pass, 1 and 96 do not.
    for (unsigned other : bases) EXPECT_TRUE(base >= other + 96 || base + 96 <= other) << font;
    bases.push_back(base);
    for (unsigned code = 0; code < 96; ++code) ASSERT_TRUE(glIsList(base + code)) << font;
  }
}

// A window and the view expected from it. With the letterbox each bar is a sixth of the height,
// rounded down, and the render area keeps the rest: 800 / 6 gives 133, leaving 800 - 2 * 133 = 534
// rows.
struct ViewCase {
  int width, height;
  bool letterbox;
  int bar, renderHeight;
  // The vertical angle is 60 degrees up to an aspect of 1 and 60 / aspect above it, so 1024 x 512
  // has aspect 2 and 30 degrees.
  double aspect, fovy;
};

// Checks the projection by reading the matrix back from GL and solving it for angle, aspect and
// clip planes, so it does not depend on how the matrix was built.
TEST_F(GlContextTest, ResizeViewSetsTheRenderAreaViewportAndPerspective) {
  const ViewCase cases[] = {
      {1024, 768, true, 128, 512, 2.0, 30.0},
      {1280, 720, true, 120, 480, 1280.0 / 480.0, 60.0 / (1280.0 / 480.0)},
      {1280, 720, false, 0, 720, 1280.0 / 720.0, 60.0 / (1280.0 / 720.0)},
      {1280, 5, true, 0, 5, 256.0, 60.0 / 256.0},  // a bar of 5 / 6 pixels is none
      {600, 800, false, 0, 800, 0.75, 60.0},
      {600, 800, true, 133, 534, 600.0 / 534.0, 60.0 / (600.0 / 534.0)},
      {700, 700, false, 0, 700, 1.0, 60.0},  // the narrowing starts above 1
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height
                                    << (c.letterbox ? " letterbox" : ""));
    UseLetterbox(c.letterbox);
    HeadlessSetWindowSize(c.width, c.height);
    EXPECT_EQ(RenderWidth(), c.width);
    EXPECT_EQ(RenderHeight(), c.renderHeight);
    EXPECT_EQ(BarHeight(), c.bar);
    EXPECT_FLOAT_EQ(RenderAspect(), static_cast<float>(c.aspect));

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    // GL counts rows from the bottom, but the two bars are equally high, so the offset is the bar
    // height from either side.
    EXPECT_EQ(viewport[1], c.bar);
    EXPECT_EQ(viewport[2], c.width);
    EXPECT_EQ(viewport[3], c.renderHeight);

    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    // In a perspective matrix m[5] is the cotangent of half the vertical angle, and m[0] is that
    // value divided by the aspect.
    double fovy = 2.0 * std::atan(1.0 / m[5]) * RadiansToDegrees;
    EXPECT_NEAR(fovy, c.fovy, 1e-4 * c.fovy);
    EXPECT_NEAR(m[5] / m[0], c.aspect, 1e-5 * c.aspect);
    // With near n and far f, m[10] = (f + n) / (n - f) and m[14] = 2fn / (n - f). Subtracting 1
    // from m[10] leaves 2f / (n - f), so the quotient is n; adding 1 leaves 2n / (n - f), which
    // gives f.
    double nearPlane = m[14] / (m[10] - 1.0);
    double farPlane = m[14] / (m[10] + 1.0);
    EXPECT_NEAR(nearPlane, 0.10000000149011612, 1e-7);
    // The wide tolerance is needed because m[10] is about -1.00016: adding 1 cancels most of its
    // digits, and one float rounding step moves the result by a good part of a unit.
    EXPECT_NEAR(farPlane, 1280.0, 2.0);
    // This entry copies -z into w, which marks a perspective projection; an orthographic one has 0
    // here.
    EXPECT_EQ(m[11], -1.0f);

    GLint mode = 0;
    // Later matrix calls would change the projection if resizing left that mode selected.
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
  }
}

// A zero height makes width / height infinite or NaN, and a zero width gives an aspect of 0 that
// the projection would then divide by.
TEST_F(GlContextTest, AnEmptyRenderAreaStillGetsAFiniteProjection) {
  const int sizes[][2] = {{0, 0}, {640, 0}, {0, 480}};
  for (bool letterbox : {false, true}) {
    for (const auto& size : sizes) {
      UseLetterbox(letterbox);
      AppWindowSized(size[0], size[1], false);
      GLfloat m[16];
      glGetFloatv(GL_PROJECTION_MATRIX, m);
      for (float v : m) EXPECT_TRUE(std::isfinite(v)) << size[0] << " x " << size[1];
    }
  }
}

struct TextureSizeCase {
  int width, height;
  bool letterbox;
  int expected;
};

TEST_F(GlContextTest, TextureSizeIsTheSmallestOfTheGlLimitAndTheRenderArea) {
  GLint limit = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
  // With a limit at least as large as the widest window below, the render area alone decides each
  // expected size.
  ASSERT_GE(limit, 1280);
  const TextureSizeCase cases[] = {
      {1280, 1024, false, 1024},
      {1280, 1024, true, 1024 - 2 * 170},  // follows the reduced height
      {600, 800, false, 600},
      {600, 800, true, 534},
      {1, 1, false, 1},
  };
  for (const TextureSizeCase& c : cases) {
    UseLetterbox(c.letterbox);
    HeadlessSetWindowSize(c.width, c.height);
    EXPECT_EQ(TextureImageSize(), c.expected) << c.width << " x " << c.height;
  }
}

// The blue of DrawOnBlue is about (51, 77, 153), so the background counts neither as white nor as
// black.
bool IsWhite(const uint8_t* p) { return p[0] > 230 && p[1] > 230 && p[2] > 230; }
bool IsBlack(const uint8_t* p) { return p[0] < 25 && p[1] < 25 && p[2] < 25; }

// A bounding box with inclusive edges. It starts inside out, so the first pixel sets all four
// edges; with no pixel the edges mean nothing, which is why the tests assert on count before using
// them.
struct Extent {
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1, count = 0;
  void Include(int x, int y) {
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
    ++count;
  }
};

// The whole window after clearing it to blue and drawing; rows top-down.
template <typename Draw>
Image DrawOnBlue(Draw draw) {
  glViewport(0, 0, 1280, 720);
  glClearColor(0.2f, 0.3f, 0.6f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Restores the render area's viewport and projection after the clear. The bars were cleared to
  // blue too, so stray text in them would show.
  ResizeView();
  draw();
  return ReadFramebuffer(0, 0, 1280, 720);
}

struct HudCase {
  int line;
  bool letterbox;
};

TEST_F(GlContextTest, HudLinesAreWhiteWithABlackShadowOnA28PixelGrid) {
  const HudCase cases[] = {{1, false}, {2, false}, {10, false}, {1, true}, {10, true}};
  for (const HudCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << (c.letterbox ? " letterbox" : ""));
    UseLetterbox(c.letterbox);
    ResizeView();
    // None of these characters hangs below the baseline, so the lowest white row tells where the
    // baseline is.
    Image image = DrawOnBlue([&] { PrintHudLine(c.line, "%s %d", "EFLT", 47); });
    SaveImage(image, "hud_line_" + std::to_string(c.line) + (c.letterbox ? "_letterbox" : ""));

    int top = BarHeight();  // the render area's first row from the top
    int baseline = top + 28 * c.line;
    Extent white, black;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        if (IsWhite(image.At(x, y))) white.Include(x, y);
        if (IsBlack(image.At(x, y))) black.Include(x, y);
      }
    }
    ASSERT_GT(white.count, 100);
    // The glyphs stand on the baseline, start at the left edge and are about
    // as tall as the capitals of a 28-pixel font.
    EXPECT_NEAR(white.maxY, baseline - 1, 1);
    EXPECT_GE(white.minX, 2);
    EXPECT_LE(white.minX, 8);
    EXPECT_GE(white.maxY - white.minY + 1, 14);
    EXPECT_LE(white.maxY - white.minY + 1, 26);
    EXPECT_GT(white.maxX - white.minX, 80);
    EXPECT_LT(white.maxX, 300);
    // The shadow: the same text two pixels up-left and two down-right.
    ASSERT_GT(black.count, white.count / 2);
    // The black copies are shifted by two pixels each way, so the black box must exceed the white
    // one by exactly two on every side.
    EXPECT_EQ(black.minX, white.minX - 2);
    EXPECT_EQ(black.maxX, white.maxX + 2);
    EXPECT_EQ(black.minY, white.minY - 2);
    EXPECT_EQ(black.maxY, white.maxY + 2);
    // Nothing lands in the letterbox bars.
    EXPECT_GE(black.minY, top);
    EXPECT_LT(black.maxY, top + RenderHeight());
  }
}

TEST_F(GlContextTest, TextLongerThanTheFormatBufferIsCutNotOverrun) {
  const std::string longText(5000, 'W');
  Image cut = DrawOnBlue([&] { PrintHudLine(1, "%s", longText.c_str()); });
  // Twenty letters must still reach past the 300 columns compared below, or this line would end
  // inside them while the long one runs on.
  Image shortLine = DrawOnBlue([] { PrintHudLine(1, "%s", "WWWWWWWWWWWWWWWWWWWW"); });
  // The window shows the first characters either way.
  for (int y = 0; y < 40; ++y) {
    ASSERT_TRUE(std::equal(cut.At(0, y), cut.At(300, y), shortLine.At(0, y))) << "row " << y;
  }
}

TEST_F(GlContextTest, HudLineLeavesTheMatricesAsItFoundThem) {
  GLfloat projectionBefore[16], modelviewBefore[16], after[16];
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // A modelview other than the identity, so that resetting the matrix instead of restoring it
  // would be noticed.
  glTranslatef(1, 2, 3);
  glGetFloatv(GL_PROJECTION_MATRIX, projectionBefore);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelviewBefore);
  PrintHudLine(3, "state");
  glGetFloatv(GL_PROJECTION_MATRIX, after);
  EXPECT_TRUE(std::equal(after, after + 16, projectionBefore));
  glGetFloatv(GL_MODELVIEW_MATRIX, after);
  EXPECT_TRUE(std::equal(after, after + 16, modelviewBefore));
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  glLoadIdentity();
}

// Text at (100, 200) of a pixel projection with y growing downward.
Image PrintAt(unsigned font, ColorRgba color, const char* format, const char* text) {
  // The drawing step replaces the projection that ResizeView has just set. One unit is one pixel
  // only without the letterbox, when the viewport is the whole window. The next DrawOnBlue sets
  // the projection anew.
  return DrawOnBlue([&] {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1280, 720, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Texture, fog and blending could tint the glyphs, and the caller compares their color
    // exactly.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    glDisable(GL_BLEND);
    PrintText(100, 200, font, color, format, text);
  });
}

TEST_F(GlContextTest, PrintTextDrawsInTheColorAndFontAskedFor) {
  // Font 9 wraps to 9 - 7 = 2, which is compared with font 2 further down.
  Image red = PrintAt(9, ColorRgba(1, 0, 0, 0.25f), "%s", "Rq");
  SaveImage(red, "print_text_font_9");
  // The corner lies far from the text at (100, 200), so it gives the background as the framebuffer
  // stored it.
  const uint8_t* background = red.At(0, 0);
  Extent drawn;
  int otherColors = 0;
  for (int y = 0; y < red.height; ++y) {
    for (int x = 0; x < red.width; ++x) {
      const uint8_t* p = red.At(x, y);
      if (p[0] == 255 && p[1] == 0 && p[2] == 0) {
        drawn.Include(x, y);
      } else if (!std::equal(p, p + 3, background)) {
        // Counts pixels that are neither pure red nor background, such as blended glyph edges.
        ++otherColors;
      }
    }
  }
  EXPECT_EQ(otherColors, 0);  // solid red glyphs, whatever the alpha
  ASSERT_GT(drawn.count, 50);
  EXPECT_GE(drawn.minX, 100);
  EXPECT_LT(drawn.maxX, 160);
  EXPECT_LT(drawn.minY, 199 - 14);  // 'R' rises well above the baseline
  EXPECT_GT(drawn.maxY, 199 + 3);   // 'q' hangs below it

  // Font numbers wrap at seven; another face draws other pixels.
  EXPECT_EQ(PrintAt(2, ColorRgba(1, 0, 0), "%s", "Rq").rgba, red.rgba);
  EXPECT_NE(PrintAt(0, ColorRgba(1, 0, 0), "%s", "Rq").rgba, red.rgba);
  // No format: nothing drawn.
  Image none = PrintAt(0, ColorRgba(1, 0, 0), nullptr, "Rq");
  EXPECT_EQ(none.rgba, PrintAt(0, ColorRgba(1, 0, 0), "%s", "").rgba);
}

TEST_F(GlContextTest, EachOfTheSevenFontsHasGlyphs) {
  std::vector<std::vector<uint8_t>> seen;
  for (unsigned font = 0; font < FontCount; ++font) {
    Image image = PrintAt(font, ColorRgba(1, 1, 1), "%s", "Hag");
    int lit = 0;
    // This area surrounds the text origin at (100, 200), with room above the baseline and below it
    // for the descender of 'g'.
    for (int y = 150; y < 240; ++y)
      for (int x = 90; x < 200; ++x) lit += IsWhite(image.At(x, y));
    EXPECT_GT(lit, 100) << "font " << font;
    seen.push_back(image.rgba);
  }
  EXPECT_NE(seen[0], seen[1]);  // a fixed-width face and a proportional one
  EXPECT_NE(seen[1], seen[2]);  // sans and serif
}

struct FailureCase {
  PlatformContextResult failure;
  const char* message;
  // Kept apart from message because the dots must be escaped here, while the child compares
  // message literally.
  const char* pattern;  // the message as a regular expression
};

// Runs in a child process and ends it through ChildExit. The failure has to be set before
// AppStartUp, which asks for the context. The checks then cover what start-up skipped, and after
// that a run of ticks without GL.
void StartUpFailingWith(const FailureCase& c) {
  HeadlessFailContextWith(c.failure);
  AppWindowSized(0, 0, false);  // as at window creation
  UseSettingsInMemory("");
  HeadlessSetTickCount(100000);
  AppStartUp();
  const HeadlessRecord& record = HeadlessRecorded();
  ChildCheck(record.errors.size() == 1 && record.errors[0] == c.message, "the one error message");
  const DisplaySettings& s = CurrentDisplaySettings();
  ChildCheck(!s.letterbox && !s.wireframe && !s.showFps && !s.showFog && s.effect == Effect::Off && !s.flat,
             "display settings left at zero");
  ChildCheck(SettingsInMemory().empty(), "settings not loaded, so no first-run writes");
  ChildCheck(FogDistance() == 0.0f, "fog distance left at 0");
  ChildCheck(FontListBase(0) == 0, "no fonts built");
  // The saver carries on: sizes, keys and ticks without a GL context.
  AppWindowSized(800, 600, false);
  for (int i = 0; i < 200; ++i) {
    HeadlessAdvanceTicks(7);
    AppTick();
    // The keys arrive halfway, so 99 more ticks run with whatever they switched on.
    if (i == 100) {
      for (unsigned key : {KeyE, KeyG, KeyL, KeyT, KeyW, KeyF, KeyF1, KeyR}) AppKeyDown(key);
    }
  }
  ChildCheck(record.errors.size() == 1, "no further error messages");
  ChildExit();
}

TEST(GlStartUpFailure, ShowsItsMessageLoadsNoSettingsAndKeepsTicking) {
  const FailureCase cases[] = {
      {ContextNoDeviceContext, "Can't Create A GL Device Context.",
       "Can't Create A GL Device Context\\."},
      {ContextNoPixelFormat, "Can't Find A Suitable PixelFormat.",
       "Can't Find A Suitable PixelFormat\\."},
      {ContextSetPixelFormatFailed, "Can't Set The PixelFormat.", "Can't Set The PixelFormat\\."},
      {ContextCreateFailed, "Can't Create A GL Rendering Context.",
       "Can't Create A GL Rendering Context\\."},
      {ContextMakeCurrentFailed, "Can't Activate The GL Rendering Context.",
       "Can't Activate The GL Rendering Context\\."},
  };
  // The child expects no fonts and a fog distance of 0, which would not hold in a process where
  // GlContextTest has already started the graphics.
  UseFreshChildProcesses();
  for (const FailureCase& c : cases) {
    // Passes only if the child exits with code 0 and its error output matches the pattern, so the
    // message must be printed as well as recorded.
    EXPECT_EXIT(StartUpFailingWith(c), testing::ExitedWithCode(0),
                std::string("Lumenvale: ") + c.pattern)
        << c.message;
  }
}

}  // namespace
