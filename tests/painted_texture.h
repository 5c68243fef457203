// Helpers of the texture tests: paint one kind through the bank's pipeline and
// read it back, and keep pictures of transparent textures that a person can
// look at.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "display/text.h"
#include "hosts/headless/headless.h"
#include "shell/app.h"
#include "support/test_support.h"
#include "textures/texture_bank.h"

// Fonts and the bank, unless the program has made them already.
inline void StartTextureBank() {
  if (FontListBase(0) == 0) AppStartGraphics();
  if (FirstTextureEntry() == nullptr) CreateTextureBank();
}

// The bank's entry of the kind, painted now with the current window size.
inline TextureEntry& PaintKind(TextureKind kind) {
  StartTextureBank();
  TextureEntry* entry = FindTextureEntry(kind);
  EXPECT_NE(entry, nullptr) << "no bank entry of kind " << static_cast<int>(kind);
  static TextureEntry missing;
  if (entry == nullptr) return missing;
  BuildTexture(*entry);
  return *entry;
}

// Level 0 of the entry's texture in image coordinates: row 0 is the top of
// the drawing.
inline Image ReadEntry(const TextureEntry& entry) { return ReadTexture(entry.glName); }

// Saves the texture as it is and, when it has transparent texels, also laid
// over a mid-blue backdrop so that white and black shapes both show.
inline void SaveTexture(const Image& image, const std::string& name) {
  SaveImage(image, name);
  Image shown = image;
  const int backdrop[3] = {50, 80, 150};
  bool anyTransparent = false;
  for (size_t i = 0; i < shown.rgba.size(); i += 4) {
    int alpha = shown.rgba[i + 3];
    if (alpha < 255) anyTransparent = true;
    for (int c = 0; c < 3; ++c)
      shown.rgba[i + c] =
          static_cast<uint8_t>((shown.rgba[i + c] * alpha + backdrop[c] * (255 - alpha)) / 255);
    shown.rgba[i + 3] = 255;
  }
  if (anyTransparent) SaveImage(shown, name + "-shown");
}

// Distance of a texel's centre from an image point.
inline float TexelDistance(int x, int y, float cx, float cy) {
  return std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
}

// Tests that shrink the window (the bank then builds smaller textures) give
// the usual 1280 × 720 back when they end.
class TexturePainting : public testing::Test {
 protected:
  void TearDown() override { HeadlessSetWindowSize(1280, 720); }
};
