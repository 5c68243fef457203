#include "render/effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "city/city_grid.h"
#include "display/window_views.h"
#include "platform/gl.h"
#include "render/draw_method.h"
#include "render/overlay.h"
#include "screen_test_support.h"
#include "shell/city_cycle.h"
#include "textures/sky_textures.h"

namespace {

TEST(EffectCapture, OnlyTheGlowsAndTheColorCycleAskForBloom) {
  // The colour cycle's quad samples no texture: only the direct way keeps the
  // capture running for it.
  const struct {
    int effect;
    bool capture;
  } cases[] = {{INT_MIN, false}, {-1, false}, {0, false}, {1, true},  {2, true},   {3, true},
               {4, false},       {5, false},  {6, false}, {7, true},  {8, false},  {INT_MAX, false}};
  for (DrawMethod method : {DrawMethod::Direct, DrawMethod::Shortcuts}) {
    SetDrawMethod(method);
    for (const auto& c : cases) {
      SetDisplaySettings(Look(c.effect));
      bool expected = c.capture && !(c.effect == 3 && method == DrawMethod::Shortcuts);
      EXPECT_EQ(EffectUsesCapture(), expected) << "effect " << c.effect;
    }
  }
  SetDrawMethod(DrawMethod::Shortcuts);
  SetDisplaySettings(Look(0));
}

TEST(EffectKey, ECyclesThroughTheFirstFiveEffects) {
  const struct {
    int start;
    std::vector<int> afterEachPress;
  } cases[] = {
      {0, {1, 2, 3, 4, 0, 1}},
      {7, {3, 4, 0}},  // a value from the settings file joins the cycle
  };
  for (const auto& c : cases) {
    SetDisplaySettings(Look(c.start));
    std::vector<int> seen;
    for (size_t i = 0; i < c.afterEachPress.size(); ++i) {
      EXPECT_TRUE(AppKeyDown(KeyE));
      seen.push_back(static_cast<int>(CurrentDisplaySettings().effect));
    }
    EXPECT_EQ(seen, c.afterEachPress) << "from " << c.start;
  }
  SetDisplaySettings(Look(0));
}

// The Bloom capture covers the render area: texel column s lands at
// s × W / 512, texel row t (counted from the bottom) at H − t × H / 512.
constexpr int BloomSize = 512;
// A square of texels 192 … 319 on both axes, which lands on the screen
// rectangle x 480 … 800, y 270 … 450 around the centre.
constexpr int SquareLeft = 480, SquareRight = 800, SquareTop = 270, SquareBottom = 450;

// Replaces the Bloom image: black with the square at the grey level.
void PaintBloomSquare(uint8_t level) {
  std::vector<uint8_t> texels(BloomSize * BloomSize * 4, 0);
  for (int t = 192; t < 320; ++t)
    for (int s = 192; s < 320; ++s)
      for (int c = 0; c < 4; ++c) texels[(static_cast<size_t>(t) * BloomSize + s) * 4 + c] = level;
  glBindTexture(GL_TEXTURE_2D, TextureLookup(TextureKind::Bloom));
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, BloomSize, BloomSize, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
}

// The overlay of the type drawn alone over a screen of one grey level, with
// blending on as the cars leave it.
Image OverlayOver(float grey, int type) {
  glViewport(0, BarHeight(), RenderWidth(), RenderHeight());
  glClearColor(grey, grey, grey, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_BLEND);
  DrawOverlay(static_cast<Effect>(type), CityFade());
  return ReadWindow();
}

// The saver with its first city shown.
class Effects : public testing::Test {
 protected:
  static void SetUpTestSuite() { StartSaver(); }
  void SetUp() override {
    ShowCity();
    ASSERT_EQ(FindTextureEntry(TextureKind::Bloom)->builtSize, BloomSize);
  }
  void TearDown() override { SetDisplaySettings(Look(0)); }
};

// `copies` copies of the square's grey level times the effect's colour scale
// and the horizon colour added up at one pixel; each addition may round.
void ExpectCopies(const uint8_t* pixel, int copies, float perCopyScale, int level) {
  const ColorRgba horizon = HorizonColor();
  const float tint[3] = {horizon.red, horizon.green, horizon.blue};
  for (int c = 0; c < 3; ++c) {
    float sum = copies * perCopyScale * tint[c] * level;
    float tolerance = 0.5f * copies + 1.5f;
    if (sum - tolerance >= 255)
      EXPECT_EQ(pixel[c], 255) << "channel " << c;
    else
      EXPECT_NEAR(pixel[c], std::min(sum, 255.0f), tolerance) << "channel " << c << ", " << copies << " copies";
  }
}

TEST_F(Effects, GlowCopiesAddUpAroundABrightSquare) {
  struct Glow {
    int effect;
    float perCopyScale;  // of the horizon colour
    int reach;           // pixels the outermost copy moves the square's edges
    int centreCopies;
  };
  const Glow glows[] = {
      {1, 0.07f, 15, 37},
      // Zoom glow: the 11th copy is enlarged by 100 pixels on every side, which
      // moves the square's edges by 320 × 100 / 1280 and 180 × 100 / 720 = 25.
      {2, 0.14f, 25, 11},
      {7, 0.01f, 50, 441},
  };
  // Pixels beside the square's right edge (dx > 0, at mid height) or above its
  // top edge (dy > 0), and how many shifted copies of the square cover them.
  struct Sample {
    int effect;
    int dx, dy;  // 0: in the middle of the square on that axis
    int copies;
  };
  const Sample samples[] = {
      // Glow: shifts −15 … 15 in steps of 5, off-centre diagonals skipped.
      {1, 3, 0, 15}, {1, 8, 0, 10}, {1, 13, 0, 5}, {1, 18, 0, 0}, {1, 0, 3, 15}, {1, 0, 13, 5},
      {1, 3, 3, 6},    // x and y of 5 … 15 both, less the three diagonals
      {1, 13, 8, 1},   // (15, −10) only; (15, −15) is skipped
      {1, 13, 13, 0},  // only (15, −15), which is skipped
      // Wide glow: shifts −50 … 50, nothing skipped.
      {7, 48, 0, 21}, {7, 53, 0, 0}, {7, 0, 48, 21}, {7, 28, 28, 25}, {7, 48, 48, 1}, {7, 13, 13, 64},
  };
  const int level = 128;
  const int midX = (SquareLeft + SquareRight) / 2, midY = (SquareTop + SquareBottom) / 2;
  PaintBloomSquare(level);
  std::printf("horizon colour %.3f %.3f %.3f\n", HorizonColor().red, HorizonColor().green, HorizonColor().blue);
  for (const Glow& glow : glows) {
    SCOPED_TRACE(testing::Message() << "effect " << glow.effect);
    Image image = OverlayOver(0, glow.effect);
    KeepPicture(image, "glow_square_effect" + std::to_string(glow.effect));

    ExpectCopies(image.At(midX, midY), glow.centreCopies, glow.perCopyScale, level);
    for (const Sample& sample : samples) {
      if (sample.effect != glow.effect) continue;
      SCOPED_TRACE(testing::Message() << "dx " << sample.dx << " dy " << sample.dy);
      int x = sample.dx > 0 ? SquareRight + sample.dx : midX;
      int y = sample.dy > 0 ? SquareTop - 1 - sample.dy : midY;
      ExpectCopies(image.At(x, y), sample.copies, glow.perCopyScale, level);
    }

    // The lit area ends where the outermost copy ends, and nothing is lit far
    // from the square.
    int right = 0, top = ScreenHeight, litFar = 0;
    for (int x = midX; x < ScreenWidth; ++x)
      if (!IsBlack(image.At(x, midY))) right = x + 1;
    for (int y = midY; y >= 0; --y)
      if (!IsBlack(image.At(midX, y))) top = y;
    EXPECT_NEAR(right, SquareRight + glow.reach, 3);
    EXPECT_NEAR(top, SquareTop - glow.reach, 3);
    for (int y = 0; y < ScreenHeight; ++y)
      for (int x = 0; x < ScreenWidth; ++x)
        if (x < SquareLeft - 60 || x >= SquareRight + 60 || y < SquareTop - 60 || y >= SquareBottom + 60)
          litFar += !IsBlack(image.At(x, y));
    EXPECT_EQ(litFar, 0);
  }
}

TEST_F(Effects, GlowsOverARenderAreaWithoutPixelsDrawNothingAndRecover) {
  // A minimized window keeps the textures; its glows have nowhere to go, and
  // once it has room again they come out as before.
  PaintBloomSquare(128);
  const Image before = OverlayOver(0, 1);
  const std::pair<int, int> sizes[] = {{640, 0}, {0, 480}};
  // (The canvases divide by the area's size; the overlay's own projection of
  // no size is refused by the GL, so GL errors say nothing here.)
  for (const auto& size : sizes) {
    HeadlessSetWindowSize(size.first, size.second);
    for (int effect : {1, 2, 7}) OverlayOver(0, effect);
  }
  HeadlessSetWindowSize(ScreenWidth, ScreenHeight);
  EXPECT_TRUE(OverlayOver(0, 1).rgba == before.rgba);
}

TEST_F(Effects, ColorCycleMultipliesTheFrameByTurningCornerColors) {
  // Hues 0, 0.25, 0.5 and 0.75 at full saturation and lightness 0.6.
  const ColorRgba red(1, 0.2f, 0.2f), lime(0.6f, 1, 0.2f), cyan(0.2f, 1, 1), violet(0.6f, 0.2f, 1);
  struct Case {
    uint32_t sinceTurnStart;  // milliseconds into the 10 s turn
    float grey;               // of the frame before the effect
    ColorRgba bottomLeft, topLeft, topRight, bottomRight;
  };
  const Case cases[] = {
      {0, 0.5f, red, lime, cyan, violet},  // a colour of 0.5 leaves the frame as it is
      {2500, 0.5f, lime, cyan, violet, red},  // a quarter turn later
      {10000, 0.5f, red, lime, cyan, violet},  // one whole turn
      {0, 0.25f, red, lime, cyan, violet},
      {0, 0.0f, red, lime, cyan, violet},  // black stays black
  };
  const uint32_t turnStart = (PlatformTickCount() / 10000 + 1) * 10000;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sinceTurnStart << " ms, grey " << c.grey);
    HeadlessSetTickCount(turnStart + c.sinceTurnStart);
    Image image = OverlayOver(c.grey, 3);
    if (c.grey == 0.5f) KeepPicture(image, "colour_cycle_" + std::to_string(c.sinceTurnStart) + "ms");
    const int frame = static_cast<int>(std::lround(c.grey * 255));
    const struct {
      int x, y;
      ColorRgba color;
    } corners[] = {{0, ScreenHeight - 1, c.bottomLeft},
                   {0, 0, c.topLeft},
                   {ScreenWidth - 1, 0, c.topRight},
                   {ScreenWidth - 1, ScreenHeight - 1, c.bottomRight}};
    for (const auto& corner : corners) {
      const uint8_t* p = image.At(corner.x, corner.y);
      const float color[3] = {corner.color.red, corner.color.green, corner.color.blue};
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(p[k], std::min(255.0f, 2 * color[k] * frame), 2.0f)
            << "corner " << corner.x << "," << corner.y << " channel " << k;
    }
  }
}

TEST_F(Effects, TexturePreviewShowsTheSignsOpaqueInTheTopLeftCorner) {
  struct Case {
    int width, height;
  };
  // In the second window the quarter-size copy reaches past the 512 square.
  const Case cases[] = {{1280, 720}, {2400, 1600}};
  const Image signs = ReadTexture(TextureLookup(TextureKind::Signs));
  ASSERT_EQ(signs.width, 512);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    HeadlessSetWindowSize(c.width, c.height);
    Image image = OverlayOver(0.5f, 6);
    KeepPicture(image, "texture_preview_" + std::to_string(c.width) + "x" + std::to_string(c.height));
    const int quarterWidth = c.width / 4, quarterHeight = c.height / 4;
    int notSigns = 0, quarterGrey = 0, quarterPixels = 0, changedOutside = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const uint8_t* p = image.At(x, y);
        if (x < 512 && y < 512) {
          for (int k = 0; k < 3; ++k) notSigns += std::abs(p[k] - signs.At(x, y)[k]) > 1;
        } else if (x < quarterWidth && y < quarterHeight) {
          ++quarterPixels;
          quarterGrey += p[0] == 128 && p[1] == 128 && p[2] == 128;
        } else {
          changedOutside += !(p[0] == 128 && p[1] == 128 && p[2] == 128);
        }
      }
    EXPECT_EQ(notSigns, 0) << "the 512 square is not the Signs texture";
    EXPECT_EQ(changedOutside, 0);
    // The quarter-size copy is opaque: the grey does not show through it.
    EXPECT_EQ(quarterGrey, 0);
    if (quarterWidth > 512) {
      EXPECT_GT(quarterPixels, 0);
    }
  }
  HeadlessSetWindowSize(ScreenWidth, ScreenHeight);
}

TEST_F(Effects, OtherValuesDrawNothingInTheOverlay) {
  PaintBloomSquare(255);
  for (int type : {INT_MIN, -1, 0, 4, 5, 8, 100}) {
    Image image = OverlayOver(0.5f, type);
    int changed = 0;
    for (size_t i = 0; i < image.rgba.size(); i += 4) changed += image.rgba[i] != 128;
    EXPECT_EQ(changed, 0) << "type " << type;
  }
}

TEST_F(Effects, NothingIsDrawnWhileTexturesArePainted) {
  PaintBloomSquare(255);
  ResetTextureBank();
  for (int type : {1, 2, 3, 6, 7}) {
    Image image = OverlayOver(0.5f, type);
    int changed = 0;
    for (size_t i = 0; i < image.rgba.size(); i += 4) changed += image.rgba[i] != 128;
    EXPECT_EQ(changed, 0) << "type " << type;
  }
  while (!TextureBankReady()) TextureBankTick();
}

// Frames of the city from a fixed camera, compared with the frame without
// an effect.
TEST_F(Effects, ZeroAndFiveAndUnknownValuesShowTheFrameWithoutEffects) {
  const Image plain = FrameFromSouth(Look(0));
  KeepPicture(plain, "effect_0");
  for (int effect : {5, -1, 8}) {
    Image frame = FrameFromSouth(Look(effect));
    if (effect == 5) KeepPicture(frame, "effect_5");
    EXPECT_TRUE(frame.rgba == plain.rgba) << "effect " << effect;
  }
}

TEST_F(Effects, GlowsBrightenTheDarkAroundLitWindows) {
  const Image plain = FrameFromSouth(Look(0));
  // Dark pixels with a lit one (a window, a sign, a light) within a few pixels.
  std::vector<int> nearLight;
  for (int y = 6; y < ScreenHeight - 6; ++y)
    for (int x = 6; x < ScreenWidth - 6; ++x) {
      if (Brightness(plain.At(x, y)) >= 30) continue;
      bool lit = false;
      for (int dy = -4; dy <= 4 && !lit; ++dy)
        for (int dx = -4; dx <= 4 && !lit; ++dx) lit = Brightness(plain.At(x + dx, y + dy)) >= 150;
      if (lit) nearLight.push_back(y * ScreenWidth + x);
    }
  ASSERT_GT(nearLight.size(), 5000u);

  for (int effect : {1, 2, 7}) {
    SCOPED_TRACE(testing::Message() << "effect " << effect);
    Image frame = FrameFromSouth(Look(effect));
    KeepPicture(frame, "effect_" + std::to_string(effect));
    int darker = 0;
    for (size_t i = 0; i < frame.rgba.size(); i += 4)
      for (int k = 0; k < 3; ++k) darker += frame.rgba[i + k] + 1 < plain.rgba[i + k];
    EXPECT_EQ(darker, 0) << "channels darker than without the glow";
    int brightened = 0;
    for (int index : nearLight) {
      int x = index % ScreenWidth, y = index / ScreenWidth;
      brightened += Brightness(frame.At(x, y)) >= Brightness(plain.At(x, y)) + 10;
    }
    EXPECT_GT(brightened, static_cast<int>(nearLight.size()) / 2) << "of " << nearLight.size() << " dark pixels near light";
  }
}

TEST_F(Effects, ColorCycleTintsTheCityAndTurnsWithTime) {
  const uint32_t turnStart = (PlatformTickCount() / 10000 + 1) * 10000;
  // Red in the bottom-left corner at the start of a turn, cyan half a turn later.
  for (uint32_t since : {0u, 5000u}) {
    SCOPED_TRACE(testing::Message() << since << " ms into the turn");
    HeadlessSetTickCount(turnStart + since);
    const Image plain = FrameFromSouth(Look(0));
    const Image frame = FrameFromSouth(Look(3));
    KeepPicture(frame, "effect_3_" + std::to_string(since) + "ms");
    int blackLit = 0;
    double plainSum[3] = {}, frameSum[3] = {};
    for (int y = 0; y < ScreenHeight; ++y)
      for (int x = 0; x < ScreenWidth; ++x) {
        const uint8_t* before = plain.At(x, y);
        const uint8_t* after = frame.At(x, y);
        blackLit += IsBlack(before) && !IsBlack(after);
        if (x < 320 && y >= ScreenHeight - 240)
          for (int k = 0; k < 3; ++k) {
            plainSum[k] += before[k];
            frameSum[k] += after[k];
          }
      }
    EXPECT_EQ(blackLit, 0) << "black pixels lit by the colour quad";
    ASSERT_GT(plainSum[0], 10000.0);
    double gain[3];
    for (int k = 0; k < 3; ++k) gain[k] = frameSum[k] / plainSum[k];
    std::printf("gain %.2f %.2f %.2f\n", gain[0], gain[1], gain[2]);
    if (since == 0) {
      EXPECT_GT(gain[0], 2 * gain[1]);
      EXPECT_GT(gain[0], 2 * gain[2]);
    } else {
      EXPECT_GT(gain[1], 2 * gain[0]);
      EXPECT_GT(gain[2], 2 * gain[0]);
    }
  }
}

TEST_F(Effects, AdditiveSceneMakesBuildingsSeeThrough) {
  const Image plain = FrameFromSouth(Look(0));
  const Image additive = FrameFromSouth(Look(4));
  KeepPicture(additive, "effect_4");
  // Dark walls and roofs in front no longer hide the lit windows behind them.
  int revealed = 0;
  double plainSum = 0, additiveSum = 0;
  for (size_t i = 0; i < plain.rgba.size(); i += 4) {
    revealed += Brightness(&plain.rgba[i]) < 16 && Brightness(&additive.rgba[i]) >= 64;
    plainSum += Brightness(&plain.rgba[i]);
    additiveSum += Brightness(&additive.rgba[i]);
  }
  EXPECT_GT(revealed, ScreenWidth * ScreenHeight / 20);
  EXPECT_GT(additiveSum, 1.5 * plainSum);
}

TEST_F(Effects, TexturePreviewCoversOnlyTheTopLeftSquareOfTheFrame) {
  const Image plain = FrameFromSouth(Look(0));
  const Image frame = FrameFromSouth(Look(6));
  KeepPicture(frame, "effect_6");
  const Image signs = ReadTexture(TextureLookup(TextureKind::Signs));
  int notSigns = 0, changedOutside = 0;
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x) {
      const uint8_t* p = frame.At(x, y);
      const uint8_t* expected = x < 512 && y < 512 ? signs.At(x, y) : plain.At(x, y);
      (x < 512 && y < 512 ? notSigns : changedOutside) += !std::equal(p, p + 3, expected);
    }
  EXPECT_EQ(notSigns, 0);
  EXPECT_EQ(changedOutside, 0);
}

}  // namespace
