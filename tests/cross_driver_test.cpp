// The same pictures from two independent rasterisers: Mesa's llvmpipe and
// softpipe, chosen with GALLIUM_DRIVER. Every GPU driver settles ties of
// rasterisation its own way; these two settle some of them differently, so a
// picture that depends on such a tie shows here as a difference. Each driver
// paints the texture bank and draws a few frames of the flight in a fresh
// copy of this program; the pictures are kept and compared here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gl.h"
#include "screen_test_support.h"

namespace {

const char* const Drivers[] = {"llvmpipe", "softpipe"};
// Where a child keeps its pictures.
const char* const PicturesVariable = "LUMENVALE_DRIVER_PICTURES";

// The bank is first painted in a window that takes every texture at its
// full size, then again at the size of the frames, which are small as
// softpipe is slow: the textures then stand to the pixels as the full-size
// ones do on a 1280 × 720 screen.
constexpr int BankEdge = 512;
constexpr int FrameWidth = 640;
constexpr int FrameHeight = 360;
// Seconds of the flight after the city is shown.
const int FlightSeconds[] = {6, 24, 48, 80};
const int Effects[] = {0, 1};

std::string FolderOf(const std::string& driver) { return std::string(TEST_OUTPUT_DIR) + "/cross_driver/" + driver; }
std::string TextureName(TextureKind kind) { return "texture-" + std::to_string(static_cast<int>(kind)); }
std::string FrameName(int effect, int second) {
  return "frame-effect" + std::to_string(effect) + "-" + std::to_string(second) + "s";
}

bool Save(const Image& image, const std::string& folder, const std::string& name) {
  return WritePng(folder + "/" + name + ".png", image.width, image.height, image.rgba);
}

// Both clocks, as a host's timer moves them.
int64_t elapsedMilliseconds = 0;
void AdvanceClock(uint32_t milliseconds) {
  elapsedMilliseconds += milliseconds;
  HeadlessAdvanceTicks(milliseconds);
  HeadlessSetCalendarTime(1700000000 + elapsedMilliseconds / 1000);
}

void ShowCityOnTheClock() {
  for (int i = 0; i < 1000 && !CityShown(); ++i) {
    AdvanceClock(250);
    AppTick();
  }
  ChildCheck(CityShown(), "the city faded in");
}

// In the child: the bank and the frames on the driver the environment names.
void DrawPictures() {
  const char* folderText = std::getenv(PicturesVariable);
  ChildCheck(folderText != nullptr, std::string(PicturesVariable) + " set");
  if (folderText == nullptr) ChildExit();
  const std::string folder = folderText;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/renderer.txt") << reinterpret_cast<const char*>(glGetString(GL_RENDERER)) << "\n";

  HeadlessSetCalendarTime(1700000000);
  HeadlessSetTickCount(10000000);
  AppStartUp();
  HeadlessSetWindowSize(BankEdge, BankEdge);
  SetDisplaySettings(Look(0));
  ShowCityOnTheClock();
  for (TextureEntry* entry = FirstTextureEntry(); entry != nullptr; entry = entry->next)
    if (entry->kind != TextureKind::Bloom)
      ChildCheck(Save(ReadTexture(entry->glName), folder, TextureName(entry->kind)), "texture saved");

  HeadlessSetWindowSize(FrameWidth, FrameHeight);
  ResetTextureBank();
  ShowCityOnTheClock();
  int second = 0;
  for (int target : FlightSeconds) {
    for (; second < target; ++second) {
      for (int tick = 0; tick < 20; ++tick) {
        AdvanceClock(50);
        AppTickWithoutFrame();
      }
    }
    for (int effect : Effects) {
      // The capture takes the camera of the frame before it, as in a tick.
      SetDisplaySettings(Look(effect));
      RenderFrame(CityFade());
      RefreshBloom();
      RenderFrame(CityFade());
      ChildCheck(Save(ReadScreen(0, 0, FrameWidth, FrameHeight), folder, FrameName(effect, second)),
                 "frame saved");
    }
  }
  ChildExit();
}

struct Agreement {
  double withinFour = 0;  // share of pixels whose channels all differ by 4 levels at most
  int largest = 0;        // the largest difference of any channel
};

Agreement Compare(const Image& a, const Image& b, int channels) {
  Agreement result;
  long within = 0, pixels = 0;
  for (size_t i = 0; i < a.rgba.size(); i += 4, ++pixels) {
    int largest = 0;
    for (int c = 0; c < channels; ++c) largest = std::max(largest, std::abs(a.rgba[i + c] - b.rgba[i + c]));
    within += largest <= 4;
    result.largest = std::max(result.largest, largest);
  }
  result.withinFour = pixels > 0 ? static_cast<double>(within) / static_cast<double>(pixels) : 0;
  return result;
}

// The image as a texture lookup between texels sees it: each texel the mean
// of the 2 × 2 texels around a texel corner.
Image Filtered(const Image& image) {
  Image result{image.width - 1, image.height - 1, {}};
  result.rgba.resize(static_cast<size_t>(result.width) * result.height * 4);
  for (int y = 0; y < result.height; ++y)
    for (int x = 0; x < result.width; ++x)
      for (int c = 0; c < 4; ++c)
        result.rgba[(static_cast<size_t>(y) * result.width + x) * 4 + c] = static_cast<uint8_t>(
            (image.At(x, y)[c] + image.At(x + 1, y)[c] + image.At(x, y + 1)[c] + image.At(x + 1, y + 1)[c] + 2) / 4);
  return result;
}

std::string RendererOf(const std::string& driver) {
  std::ifstream file(FolderOf(driver) + "/renderer.txt");
  std::string renderer;
  std::getline(file, renderer);
  return renderer;
}

Image Picture(const std::string& driver, const std::string& name) {
  return LoadImage(FolderOf(driver) + "/" + name + ".png");
}

TEST(CrossDriver, TexturesAndFramesAgreeOnLlvmpipeAndSoftpipe) {
  UseFreshChildProcesses();
  const char* previous = std::getenv("GALLIUM_DRIVER");
  const std::string kept = previous != nullptr ? previous : "";
  for (const char* driver : Drivers) {
    // The statement runs in a fresh copy of this program, which also runs
    // what comes before it here: the child empties its own folder.
    const std::string folder = FolderOf(driver);
    setenv("GALLIUM_DRIVER", driver, 1);
    setenv(PicturesVariable, folder.c_str(), 1);
    EXPECT_EXIT(DrawPictures(), testing::ExitedWithCode(0), "") << driver;
  }
  if (previous != nullptr) {
    setenv("GALLIUM_DRIVER", kept.c_str(), 1);
  } else {
    unsetenv("GALLIUM_DRIVER");
  }
  unsetenv(PicturesVariable);
  for (const char* driver : Drivers) {
    // A GL that is not Mesa's takes no GALLIUM_DRIVER: nothing to compare.
    const std::string renderer = RendererOf(driver);
    if (renderer.find(driver) == std::string::npos)
      GTEST_SKIP() << "asked for " << driver << ", the GL is '" << renderer << "'";
  }
  const std::string one = Drivers[0], other = Drivers[1];

  // Textures: alike in all but a few texels (the clouds, whose painter
  // samples the soft circle), and within 4 levels wherever a lookup blends
  // neighbouring texels.
  for (int kind = static_cast<int>(TextureKind::LightSprite); kind <= static_cast<int>(TextureKind::WindowsLow);
       ++kind) {
    if (static_cast<TextureKind>(kind) == TextureKind::Bloom) continue;
    const std::string name = TextureName(static_cast<TextureKind>(kind));
    SCOPED_TRACE(name);
    Image a = Picture(one, name), b = Picture(other, name);
    ASSERT_FALSE(a.rgba.empty() || b.rgba.empty());
    ASSERT_EQ(a.width, b.width);
    Agreement texels = Compare(a, b, 4), filtered = Compare(Filtered(a), Filtered(b), 4);
    std::printf("%-11s %3dx%-3d texels within 4 levels %8.4f%%, largest %3d; filtered: largest %d\n",
                name.c_str(), a.width, a.height, 100 * texels.withinFour, texels.largest, filtered.largest);
    EXPECT_GE(texels.withinFour, 0.999);
    EXPECT_LE(filtered.largest, 4);
  }

  // Frames: what still differs lies in texture filtering (the level of
  // detail and the sample positions on facades seen at a grazing angle, which
  // each rasteriser computes its own way) and on the edges of polygons; the
  // glow adds 37 bilinear copies of the capture, each rounded its own way.
  long pixels[2] = {}, within[2] = {};
  for (int seconds : FlightSeconds) {
    for (int effect : Effects) {
      const std::string name = FrameName(effect, seconds);
      SCOPED_TRACE(name);
      Image a = Picture(one, name), b = Picture(other, name);
      ASSERT_FALSE(a.rgba.empty() || b.rgba.empty());
      Agreement agreement = Compare(a, b, 3);
      std::printf("%-20s pixels within 4 levels %.2f%%\n", name.c_str(), 100 * agreement.withinFour);
      const long count = static_cast<long>(a.width) * a.height;
      pixels[effect] += count;
      within[effect] += std::lround(agreement.withinFour * static_cast<double>(count));
      EXPECT_GE(agreement.withinFour, effect == 0 ? 0.985 : 0.96);
    }
  }
  for (int effect : Effects) {
    const double share = static_cast<double>(within[effect]) / static_cast<double>(pixels[effect]);
    std::printf("effect %d: pixels within 4 levels %.2f%% over all frames\n", effect, 100 * share);
    EXPECT_GE(share, effect == 0 ? 0.99 : 0.97) << "effect " << effect;
  }
}

}  // namespace
