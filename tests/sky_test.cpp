#include "render/sky.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "camera/camera.h"
#include "camera/camera_testing.h"
#include "city/city_grid.h"
#include "foundations/random.h"
#include "geometry/entity.h"
#include "hosts/headless/headless.h"
#include "painted_texture.h"
#include "render/frame.h"
#include "shell/app.h"
#include "shell/city_cycle.h"
#include "shell/settings.h"
#include "textures/sky_textures.h"

namespace {

constexpr int WindowWidth = 1280;
constexpr int WindowHeight = 720;

// The saver as it runs: start-up, then ticks of simulated time until the first
// city is built, painted and faded in.
class Sky : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    HeadlessSetCalendarTime(1700000000);
    HeadlessSetTickCount(1000000);
    AppStartUp();
    SetDisplaySettings(DisplaySettings());
    for (int tick = 0; tick < 400 && !CityShown(); ++tick) {
      HeadlessAdvanceTicks(100);
      AppTick();
    }
  }
  static bool CityShown() {
    return CityState() == Idle && TextureBankReady() && EntitiesReady();
  }
  void SetUp() override {
    ASSERT_TRUE(CityShown()) << "the first city never faded in";
    SetDisplaySettings(DisplaySettings());
  }
  void TearDown() override {
    SetDisplaySettings(DisplaySettings());
    // Repaint whatever a test reset or replaced.
    while (!TextureBankReady()) TextureBankTick();
  }
};

// Brightness as a person sees it, 0 … 255.
float Luma(const uint8_t* p) { return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]; }

// The backdrop's colour at the horizon: the horizon colour dimmed and partly
// desaturated.
ColorRgba HorizonTint() {
  ColorRgba horizon = HorizonColor();
  float average = (horizon.red + horizon.green + horizon.blue) * 0.33333334f;
  return (horizon + ColorGrey(average) * 2) / 15;
}

TEST_F(Sky, BackdropIsBlackAboveAndBrightensTowardTheTintedHorizon) {
  const TextureEntry& entry = *FindTextureEntry(TextureKind::SkyBackdrop);
  ASSERT_EQ(entry.builtSize, 512);
  Image backdrop = ReadEntry(entry);
  SaveTexture(backdrop, "sky-backdrop");
  const int size = 512, half = 256;
  ColorRgba tint = HorizonTint();
  ASSERT_GT(tint.red + tint.green + tint.blue, 0.1f) << "the city picked no horizon colour";

  int notBlack = 0, notOpaque = 0, offGradient = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const uint8_t* t = backdrop.At(x, y);
      // Only the skyline's translucent streaks take some alpha away.
      notOpaque += y < size - 24 && t[3] != 255;
      if (y < half || y >= size - 2) notBlack += t[0] != 0 || t[1] != 0 || t[2] != 0;
    }
  EXPECT_EQ(notOpaque, 0);
  EXPECT_EQ(notBlack, 0) << "the top half and the two bottom rows stay black";

  // Above the skyline every row is one colour, running from black at the
  // middle to the tint two texels above the bottom.
  for (int y = half; y < size - 26; ++y) {
    float share = static_cast<float>(y - half) / static_cast<float>(size - 2 - half);
    const float expected[3] = {tint.red * share * 255, tint.green * share * 255,
                               tint.blue * share * 255};
    for (int x = 0; x < size; ++x)
      for (int c = 0; c < 3; ++c)
        offGradient += std::abs(backdrop.At(x, y)[c] - expected[c]) > 2.0f;
  }
  EXPECT_EQ(offGradient, 0);
}

TEST_F(Sky, SkylineBlocksStandOnTheBottomEdge) {
  Image backdrop = ReadEntry(*FindTextureEntry(TextureKind::SkyBackdrop));
  const int size = 512, half = 256;
  // A texel darker than half the gradient at its row belongs to a block.
  auto dark = [&](int x, int y) {
    float share = static_cast<float>(y - half) / static_cast<float>(size - 2 - half);
    ColorRgba gradient = HorizonTint() * share;
    float gradientLuma =
        255 * (0.299f * gradient.red + 0.587f * gradient.green + 0.114f * gradient.blue);
    return Luma(backdrop.At(x, y)) < 0.5f * gradientLuma;
  };
  int standing = 0, tooTall = 0;
  bool heights[24] = {};
  for (int x = 0; x < size; ++x) {
    standing += dark(x, size - 3);
    int height = 0;
    while (height < 23 && dark(x, size - 3 - height)) ++height;
    heights[height] = true;
    // Blocks are at most 21 texels tall; a streak may rise two above.
    for (int y = size - 40; y < size - 24; ++y) tooTall += dark(x, y);
  }
  EXPECT_GT(standing, size / 4) << "columns with a block on the bottom edge";
  EXPECT_LT(standing, size) << "columns with a block on the bottom edge";
  EXPECT_GE(std::count(heights + 1, heights + 24, true), 8) << "blocks of many heights";
  EXPECT_EQ(tooTall, 0) << "dark texels higher than a block reaches";
}

TEST_F(Sky, CloudsAreDarkBanksAboveTheHorizonThatTileAcross) {
  const int size = 256;
  RandomSeed(6);
  uint64_t drawsBefore = RandomDrawCount();
  TextureEntry& entry = PaintKind(TextureKind::Clouds);
  EXPECT_EQ(RandomDrawCount() - drawsBefore, 2u * 221u) << "a centre and a width per cloud";
  ASSERT_EQ(entry.builtSize, size);
  Image clouds = ReadEntry(entry);
  SaveTexture(clouds, "clouds");

  ColorRgba horizon = HorizonColor();
  int brightest = static_cast<int>(
      std::ceil(std::max({horizon.red, horizon.green, horizon.blue}) * 0.1f * 255.0f)) + 2;
  int tooBright = 0, belowClouds = 0, covered = 0, tinted = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const uint8_t* t = clouds.At(x, y);
      tooBright += std::max({t[0], t[1], t[2]}) > brightest;
      tinted += t[3] > 0 && std::max({t[0], t[1], t[2]}) > 0;
      // The lowest cloud sits on row 226 and reaches at most 8 rows below it.
      belowClouds += y >= 236 && t[3] != 0;
      covered += y >= 20 && y < 200 && t[3] > 0;
    }
  EXPECT_EQ(tooBright, 0) << "clouds are black or at most a tenth of the horizon colour";
  EXPECT_EQ(belowClouds, 0);
  EXPECT_GT(covered, size * 180 * 3 / 4) << "clouds cover most of the sky";
  EXPECT_GT(tinted, 500) << "the lowest layer catches the horizon colour";

  // Across the seam (last column to first) the texture changes no more than
  // between any two neighbouring columns inside it.
  auto columnDifference = [&](int a, int b) {
    long sum = 0;
    for (int y = 0; y < size; ++y)
      for (int c = 0; c < 4; ++c) sum += std::abs(clouds.At(a, y)[c] - clouds.At(b, y)[c]);
    return sum;
  };
  long largestInside = 0;
  for (int x = 0; x + 1 < size; ++x)
    largestInside = std::max(largestInside, columnDifference(x, x + 1));
  long seam = columnDifference(size - 1, 0);
  EXPECT_LE(seam, largestInside);
  EXPECT_LT(seam * 4, columnDifference(0, size / 2)) << "unrelated columns differ far more";
}

// A camera outside the city looking away from it, so that only the sky is
// in view.
struct Pose {
  float height, pitch, yaw;
};

Image SkyFrame(Pose pose) {
  float heading = pose.yaw * DegreesToRadians;
  SetCameraPose(Vector3(512 + 800 * std::sin(heading), pose.height, 512 - 800 * std::cos(heading)),
                Vector3(pose.pitch, pose.yaw, 0));
  RenderFrame(CityFade());
  return ReadFramebuffer(0, 0, WindowWidth, WindowHeight);
}

// Saves the frame on screen as the window shows it; returns the path.
std::string SaveFrame(const std::string& name) {
  return SaveImage(ReadScreen(0, 0, WindowWidth, WindowHeight), name);
}

// The band as seen straight ahead: 10 units away (9.91 between two of its
// corners), from 0.1 to 20/7 units high, lowered by a hundredth of the camera
// height; the projection is the window's (vertical angle 60 / aspect).
constexpr float BandDistance = 9.95f;
constexpr float BandBottom = 0.1f, BandTop = 2.857143f;
const float HalfFovTangent =
    std::tan(0.5f * 60.0f / (static_cast<float>(WindowWidth) / WindowHeight) * DegreesToRadians);

float FrameRowOfBandHeight(float bandHeight, Pose pose) {
  float overEye = bandHeight - 0.01f * pose.height;
  float elevation = std::atan(overEye / BandDistance) + pose.pitch * DegreesToRadians;
  return WindowHeight / 2.0f * (1 - std::tan(elevation) / HalfFovTangent);
}

// Texture t (0 at the band's bottom, 1 at its top) shown on a frame row.
float BandTOfFrameRow(int row, Pose pose) {
  float ndc = 1 - (row + 0.5f) / (WindowHeight / 2.0f);
  float elevation = std::atan(ndc * HalfFovTangent) - pose.pitch * DegreesToRadians;
  float bandHeight = BandDistance * std::tan(elevation) + 0.01f * pose.height;
  return (bandHeight - BandBottom) / (BandTop - BandBottom);
}

bool IsLit(const uint8_t* p) { return p[0] > 0 || p[1] > 0 || p[2] > 0; }

// Columns around the middle, where the band lies at nearly one distance.
constexpr int MiddleLeft = WindowWidth / 2 - 100, MiddleRight = WindowWidth / 2 + 100;

TEST_F(Sky, BandSitsAtTheHorizonAndTurnsWithTheView) {
  const Pose poses[] = {{60, 0, 0}, {25, 0, 0}, {60, 5, 0}, {60, -4, 137}, {40, 2, 250}};
  for (const Pose& pose : poses) {
    std::string name = "sky-frame-height" + std::to_string(static_cast<int>(pose.height)) +
                       "-pitch" + std::to_string(static_cast<int>(pose.pitch)) + "-yaw" +
                       std::to_string(static_cast<int>(pose.yaw));
    SCOPED_TRACE(name);
    Image frame = SkyFrame(pose);
    SaveFrame(name);
    float bottom = FrameRowOfBandHeight(BandBottom, pose);
    float top = FrameRowOfBandHeight(BandTop, pose);
    int highestLit = WindowHeight, lowestLit = -1;
    for (int y = 0; y < WindowHeight; ++y)
      for (int x = MiddleLeft; x < MiddleRight; ++x) {
        if (!IsLit(frame.At(x, y))) continue;
        highestLit = std::min(highestLit, y);
        lowestLit = std::max(lowestLit, y);
      }
    ASSERT_GE(lowestLit, 0) << "no sky in view";
    // The backdrop's last two rows are black, the skyline stands on them.
    EXPECT_NEAR(lowestLit, bottom - 2, 4);
    EXPECT_GE(highestLit, top - 3) << "lit above the band";
  }
}

TEST_F(Sky, BandShowsTheBackdropGradientWithCloudsOverIt) {
  const Pose pose = {60, 0, 0};
  Image frame = SkyFrame(pose);
  SaveFrame("sky-frame");
  ColorRgba tint = HorizonTint();
  int rowsChecked = 0, rowsOnGradient = 0, shadowed = 0, glowingHigh = 0;
  for (int y = 0; y < WindowHeight; ++y) {
    float t = BandTOfFrameRow(y, pose);
    if (t > 0.55f && t < 0.95f) {
      // The backdrop is black here: anything lit is cloud.
      for (int x = MiddleLeft; x < MiddleRight; ++x) glowingHigh += IsLit(frame.At(x, y));
    }
    if (t < 0.06f || t > 0.4f) continue;
    // Backdrop row shown here: black at the middle of the image, the tint two
    // rows above its bottom.
    float share = (512 * (1 - t) - 256) / 254;
    const float expected[3] = {tint.red * share * 255, tint.green * share * 255,
                               tint.blue * share * 255};
    float expectedLuma = 0.299f * expected[0] + 0.587f * expected[1] + 0.114f * expected[2];
    // A wider span: the band is no more than 4 % nearer at its ends, which
    // moves it by a fraction of a gradient step there.
    int brightest[3] = {0, 0, 0};
    for (int x = WindowWidth / 2 - 300; x < WindowWidth / 2 + 300; ++x) {
      const uint8_t* p = frame.At(x, y);
      for (int c = 0; c < 3; ++c) brightest[c] = std::max<int>(brightest[c], p[c]);
      shadowed += Luma(p) < 0.7f * expectedLuma;
    }
    ++rowsChecked;
    bool onGradient = true;
    for (int c = 0; c < 3; ++c) onGradient &= std::abs(brightest[c] - expected[c]) <= 3.0f;
    rowsOnGradient += onGradient;
  }
  EXPECT_GT(rowsChecked, 40);
  // A cloud may cover a whole row of the middle, or tint it; most rows show
  // the backdrop between the clouds.
  EXPECT_GE(rowsOnGradient * 4, rowsChecked * 3) << "rows whose brightest pixels show the backdrop";
  EXPECT_GT(shadowed, 500) << "pixels darkened by clouds";
  EXPECT_GT(glowingHigh, 1000) << "cloud edges tinted by the horizon above the gradient";
}

// A PNG file as an image viewer shows it on a white page: each pixel mixed
// with white by its alpha. Empty if the file cannot be read.
Image ViewedOnWhite(const std::string& path) {
  png_image file{};
  file.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&file, path.c_str())) return {};
  file.format = PNG_FORMAT_RGBA;
  Image image{static_cast<int>(file.width), static_cast<int>(file.height),
              std::vector<uint8_t>(PNG_IMAGE_SIZE(file))};
  if (!png_image_finish_read(&file, nullptr, image.rgba.data(), 0, nullptr)) return {};
  for (size_t i = 0; i < image.rgba.size(); i += 4) {
    int alpha = image.rgba[i + 3];
    for (int c = 0; c < 3; ++c)
      image.rgba[i + c] = static_cast<uint8_t>((image.rgba[i + c] * alpha + 255 * (255 - alpha) + 127) / 255);
    image.rgba[i + 3] = 255;
  }
  return image;
}

// Blending the clouds over the backdrop also blends the framebuffer's alpha,
// which the window does not show; a saved picture that kept it would show the
// night sky as a grey haze.
TEST_F(Sky, SavedFrameShowsTheSkyAsTheWindowDoes) {
  const Pose pose = {60, 0, 0};
  Image frame = SkyFrame(pose);
  int translucent = 0;
  for (size_t i = 3; i < frame.rgba.size(); i += 4) translucent += frame.rgba[i] != 255;
  ASSERT_GT(translucent, 10000) << "no translucent framebuffer pixels for the picture to show wrongly";

  Image viewed = ViewedOnWhite(SaveFrame("sky-frame-viewed"));
  ASSERT_EQ(viewed.width, WindowWidth);
  ASSERT_EQ(viewed.height, WindowHeight);
  int recolored = 0;
  for (size_t i = 0; i < frame.rgba.size(); i += 4)
    for (int c = 0; c < 3; ++c) recolored += viewed.rgba[i + c] != frame.rgba[i + c];
  EXPECT_EQ(recolored, 0) << "the picture shows the frame's colours";

  // Above the gradient the backdrop is black and the clouds are black or at
  // most a tenth of the horizon colour.
  ColorRgba horizon = HorizonColor();
  float brightest = std::max({horizon.red, horizon.green, horizon.blue}) * 0.1f * 255.0f + 2;
  int rowsChecked = 0, tooBright = 0;
  for (int y = 0; y < WindowHeight; ++y) {
    float t = BandTOfFrameRow(y, pose);
    if (t < 0.55f || t > 0.95f) continue;
    ++rowsChecked;
    for (int x = MiddleLeft; x < MiddleRight; ++x) tooBright += Luma(viewed.At(x, y)) > brightest;
  }
  EXPECT_GT(rowsChecked, 50);
  EXPECT_EQ(tooBright, 0) << "the upper band is near-black in the picture";
}

TEST_F(Sky, NoSkyInTheUntexturedView) {
  DisplaySettings flat;
  flat.flat = true;
  SetDisplaySettings(flat);
  Image frame = SkyFrame({60, 0, 0});
  SaveFrame("sky-frame-untextured");
  int lit = 0;
  for (size_t i = 0; i < frame.rgba.size(); i += 4) lit += IsLit(&frame.rgba[i]);
  EXPECT_EQ(lit, 0);
}

TEST_F(Sky, NoSkyUntilEveryTextureIsRepainted) {
  ResetTextureBank();
  int painted = 0;
  while (!TextureBankReady()) {
    Image frame = SkyFrame({60, 0, 0});
    int lit = 0;
    for (size_t i = 0; i < frame.rgba.size(); i += 4) lit += IsLit(&frame.rgba[i]);
    EXPECT_EQ(lit, 0) << "after " << painted << " textures";
    TextureBankTick();
    ++painted;
  }
  EXPECT_EQ(painted, 19) << "18 textures, then the tick that finds them all built";
  Image frame = SkyFrame({60, 0, 0});
  int lit = 0;
  for (size_t i = 0; i < frame.rgba.size(); i += 4) lit += IsLit(&frame.rgba[i]);
  EXPECT_GT(lit, 10000) << "the sky is back once the bank is ready";
}

}  // namespace
