// The texture bank in a window without destination alpha (the visual a
// screen-saver daemon chose): it paints in a framebuffer of its own instead,
// and every texture comes out as in a window with alpha, transparent texels
// included. The window without alpha is a framebuffer object with an RGB
// colour buffer, bound where the window's own framebuffer would be.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundations/random.h"
#include "hosts/headless/headless.h"
#include "painted_texture.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "shell/settings.h"
#include "support/test_support.h"
#include "textures/texture_bank.h"

namespace {

struct FramebufferCalls {
  PFNGLGENFRAMEBUFFERSPROC gen = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bind = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC attachTexture = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC status = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC remove = nullptr;
};

FramebufferCalls LookUpCalls() {
  FramebufferCalls calls;
  calls.gen = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(PlatformGetProcAddress("glGenFramebuffers"));
  calls.bind = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(PlatformGetProcAddress("glBindFramebuffer"));
  calls.attachTexture = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(
      PlatformGetProcAddress("glFramebufferTexture2D"));
  calls.status = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(
      PlatformGetProcAddress("glCheckFramebufferStatus"));
  calls.remove =
      reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(PlatformGetProcAddress("glDeleteFramebuffers"));
  return calls;
}

GLint AlphaBits() {
  GLint bits = -1;
  glGetIntegerv(GL_ALPHA_BITS, &bits);
  return bits;
}

GLint BoundFramebuffer() {
  GLint bound = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  return bound;
}

class OffscreenBank : public testing::Test {
 protected:
  void SetUp() override {
    StartTextureBank();
    DisplaySettings look;  // effect 0: no scene capture into Bloom
    SetDisplaySettings(look);
    calls = LookUpCalls();
    ASSERT_TRUE(calls.gen && calls.bind && calls.attachTexture && calls.status && calls.remove);
    ASSERT_GT(AlphaBits(), 0) << "the headless window should have destination alpha";
  }

  void TearDown() override {
    UseWindowWithAlpha();
    if (framebuffer != 0) calls.remove(1, &framebuffer);
    if (color != 0) glDeleteTextures(1, &color);
    HeadlessSetWindowSize(1280, 720);
  }

  // From now on the bank finds a window of this size without alpha bits.
  void UseWindowWithoutAlpha(int width, int height) {
    HeadlessSetWindowSize(width, height);
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    calls.gen(1, &framebuffer);
    calls.bind(GL_FRAMEBUFFER, framebuffer);
    calls.attachTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    ASSERT_EQ(calls.status(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    ASSERT_EQ(AlphaBits(), 0);
  }
  void UseWindowWithAlpha() { calls.bind(GL_FRAMEBUFFER, 0); }

  // Every texture of the bank painted from the same generator state, in
  // bank order, as after a city build.
  static std::vector<Image> PaintWholeBank() {
    RandomSeed(6);
    ResetTextureBank();
    for (int tick = 0; tick < 40 && !TextureBankReady(); ++tick) TextureBankTick();
    EXPECT_TRUE(TextureBankReady());
    std::vector<Image> images;
    for (TextureEntry* entry = FirstTextureEntry(); entry != nullptr; entry = entry->next)
      images.push_back(ReadEntry(*entry));
    return images;
  }

  // Fills the lower-left size × size square of the bound framebuffer with a
  // marker colour; true when it still holds it.
  static void MarkCanvasArea() {
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  static bool CanvasAreaStillMarked(int size) {
    Image area = ReadFramebuffer(0, 0, size, size);
    for (size_t i = 0; i < area.rgba.size(); i += 4) {
      if (std::abs(area.rgba[i] - 51) > 1 || std::abs(area.rgba[i + 1] - 102) > 1 ||
          std::abs(area.rgba[i + 2] - 153) > 1)
        return false;
    }
    return true;
  }

  FramebufferCalls calls;
  GLuint framebuffer = 0;
  GLuint color = 0;
};

// Share of the texels whose alpha is 0, and the largest alpha.
void AlphaSpread(const Image& image, double& clearShare, int& largest) {
  size_t clear = 0;
  largest = 0;
  for (size_t i = 3; i < image.rgba.size(); i += 4) {
    if (image.rgba[i] == 0) ++clear;
    if (image.rgba[i] > largest) largest = image.rgba[i];
  }
  clearShare = static_cast<double>(clear) / static_cast<double>(image.rgba.size() / 4);
}

struct WindowSize {
  int width, height;
};

TEST_F(OffscreenBank, EveryTextureComesOutAsInAWindowWithAlpha) {
  // The full size, and one where the 512 kinds must shrink to 256.
  for (WindowSize size : {WindowSize{1280, 720}, WindowSize{400, 300}}) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    HeadlessSetWindowSize(size.width, size.height);
    std::vector<Image> withAlpha = PaintWholeBank();
    UseWindowWithoutAlpha(size.width, size.height);
    std::vector<Image> offscreen = PaintWholeBank();
    UseWindowWithAlpha();

    ASSERT_EQ(offscreen.size(), withAlpha.size());
    size_t index = 0;
    for (TextureEntry* entry = FirstTextureEntry(); entry != nullptr; entry = entry->next, ++index) {
      const Image& expected = withAlpha[index];
      const Image& painted = offscreen[index];
      std::string kind = "kind " + std::to_string(static_cast<int>(entry->kind));
      EXPECT_EQ(painted.width, entry->builtSize) << kind;
      ASSERT_EQ(painted.width, expected.width) << kind;
      ASSERT_EQ(painted.height, expected.height) << kind;
      // The same painting up to rounding: a texture is stored the other way
      // up from the window's buffer, which moves a blend result or an edge
      // texel by a level here and there, nothing a person could see.
      size_t farOff = 0;
      double total = 0;
      for (size_t i = 0; i < painted.rgba.size(); ++i) {
        int difference = std::abs(painted.rgba[i] - expected.rgba[i]);
        total += difference;
        if (difference > 8) ++farOff;
      }
      EXPECT_LT(total / static_cast<double>(painted.rgba.size()), 0.1) << kind;
      EXPECT_LE(farOff, painted.rgba.size() / 2000) << kind << ": bytes more than 8 levels off";

      // The transparent kinds are see-through in places and solid in others.
      if (entry->transparent) {
        double clearShare = 0;
        int largest = 0;
        AlphaSpread(painted, clearShare, largest);
        EXPECT_GT(clearShare, 0.05) << kind;
        EXPECT_GT(largest, 128) << kind;
      }
      if (size.width == 1280 &&
          (entry->kind == TextureKind::Clouds || entry->kind == TextureKind::Signs))
        SaveTexture(painted,
                    "offscreen-bank-kind-" + std::to_string(static_cast<int>(entry->kind)));
    }
    calls.remove(1, &framebuffer);
    glDeleteTextures(1, &color);
    framebuffer = color = 0;
  }
}

TEST_F(OffscreenBank, PaintsOffscreenOnlyWhenTheWindowHasNoAlpha) {
  TextureEntry& circle = *FindTextureEntry(TextureKind::SoftCircle);

  // A window with alpha: the canvas is its lower-left corner, as always.
  MarkCanvasArea();
  BuildTexture(circle);
  EXPECT_FALSE(CanvasAreaStillMarked(circle.builtSize));
  EXPECT_EQ(BoundFramebuffer(), 0);

  // Without alpha: the window is left alone and stays bound afterwards.
  UseWindowWithoutAlpha(1280, 720);
  MarkCanvasArea();
  BuildTexture(circle);
  EXPECT_TRUE(CanvasAreaStillMarked(circle.builtSize));
  EXPECT_EQ(BoundFramebuffer(), static_cast<GLint>(framebuffer));
  EXPECT_EQ(AlphaBits(), 0);

  // The disc is opaque at its centre and clear in the corners.
  Image disc = ReadEntry(circle);
  int centre = circle.halfSize;
  EXPECT_GT(disc.At(centre, centre)[3], 200);
  EXPECT_EQ(disc.At(0, 0)[3], 0);
  EXPECT_EQ(disc.At(disc.width - 1, disc.height - 1)[3], 0);
}

}  // namespace
