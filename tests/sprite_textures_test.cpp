#include "textures/sprite_textures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "painted_texture.h"

namespace {

class SpriteTextures : public TexturePainting {};

int Alpha(const Image& image, int x, int y) { return image.At(x, y)[3]; }

bool IsOpaqueWhite(const uint8_t* t) {
  return t[0] == 255 && t[1] == 255 && t[2] == 255 && t[3] == 255;
}

TEST_F(SpriteTextures, RoundSpritesAreOpaqueWhiteAtTheCentreAndClearBeyondTheirRim) {
  struct Case {
    TextureKind kind;
    const char* name;
    float rim;      // texels farther than this from the centre stay clear
    float solidTo;  // texels nearer than this are covered
    int centreAlpha;
  };
  const Case cases[] = {
      {TextureKind::SoftCircle, "soft-circle", 61, 45, 240},
      // The core blended over the spot whitens it and takes a little alpha.
      {TextureKind::LightSprite, "light-sprite", 32, 24, 225},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextureEntry& entry = PaintKind(c.kind);
    ASSERT_EQ(entry.builtSize, 128);
    Image sprite = ReadEntry(entry);
    SaveTexture(sprite, c.name);
    for (int channel = 0; channel < 3; ++channel)
      EXPECT_GE(sprite.At(64, 64)[channel], 240) << "centre channel " << channel;
    EXPECT_GE(Alpha(sprite, 64, 64), c.centreAlpha);
    int litBeyondRim = 0, clearInside = 0;
    for (int y = 0; y < 128; ++y) {
      for (int x = 0; x < 128; ++x) {
        float distance = TexelDistance(x, y, 64, 64);
        if (distance > c.rim && Alpha(sprite, x, y) != 0) ++litBeyondRim;
        if (distance < c.solidTo && Alpha(sprite, x, y) == 0) ++clearInside;
      }
    }
    EXPECT_EQ(litBeyondRim, 0);
    EXPECT_EQ(clearInside, 0);
    // Alpha falls from the centre outward, alike in the four directions
    // (texel 64 + r mirrors texel 63 − r about the centre line).
    for (int r = 0; r < static_cast<int>(c.rim); r += 4) {
      int right = Alpha(sprite, 64 + r, 64), left = Alpha(sprite, 63 - r, 64);
      int down = Alpha(sprite, 64, 64 + r), up = Alpha(sprite, 64, 63 - r);
      EXPECT_NEAR(left, right, 3) << "radius " << r;
      EXPECT_NEAR(up, right, 3) << "radius " << r;
      EXPECT_NEAR(down, right, 3) << "radius " << r;
      if (r + 4 < c.rim) {
        EXPECT_GT(right, Alpha(sprite, 64 + r + 4, 64)) << "radius " << r;
      }
    }
  }
}

TEST_F(SpriteTextures, HeadlightsAreTwoLampsOnTheCentreLineInsideMirroredGlows) {
  TextureEntry& entry = PaintKind(TextureKind::Headlights);
  ASSERT_EQ(entry.builtSize, 128);
  Image lamps = ReadEntry(entry);
  SaveTexture(lamps, "headlights");

  // Two 5 × 4 lamps, 8 texels apart, rows 62 … 65 around the centre line 64;
  // nothing else is opaque white.
  auto inLamp = [](int x, int y) {
    bool row = y >= 62 && y <= 65;
    return row && ((x >= 55 && x <= 59) || (x >= 68 && x <= 72));
  };
  int misplaced = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) misplaced += IsOpaqueWhite(lamps.At(x, y)) != inLamp(x, y);
  EXPECT_EQ(misplaced, 0);

  // Glows spread outward from the lamps and end at their rims (radius 44
  // around x = 44 and x = 84).
  struct Probe {
    int x, y;
    bool lit;
  };
  const Probe probes[] = {
      {20, 64, true},   {107, 64, true}, {40, 50, true},  {87, 78, true},
      {64, 10, false},  {64, 117, false}, {5, 20, false}, {122, 107, false},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(Alpha(lamps, p.x, p.y) > 0, p.lit) << "texel " << p.x << "," << p.y;
  EXPECT_GT(Alpha(lamps, 50, 64), Alpha(lamps, 20, 64)) << "the glow is brightest near the lamp";

  int asymmetric = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 64; ++x) {
      // The right glow is blended over the left one, so left and right differ
      // a little where they overlap.
      asymmetric += std::abs(Alpha(lamps, x, y) - Alpha(lamps, 127 - x, y)) > 16;
      asymmetric += std::abs(Alpha(lamps, x, y) - Alpha(lamps, x, 127 - y)) > 2;
    }
  EXPECT_EQ(asymmetric, 0) << "texels that break the left-right and up-down symmetry";
}

TEST_F(SpriteTextures, LatticeIsBlackTrussLinesOnClear) {
  TextureEntry& entry = PaintKind(TextureKind::Lattice);
  ASSERT_EQ(entry.builtSize, 128);
  Image lattice = ReadEntry(entry);
  SaveTexture(lattice, "lattice");

  int lines = 0, other = 0;
  for (size_t i = 0; i < lattice.rgba.size(); i += 4) {
    const uint8_t* t = &lattice.rgba[i];
    bool black = t[0] == 0 && t[1] == 0 && t[2] == 0;
    lines += black && t[3] == 255;
    other += !(black && (t[3] == 0 || t[3] == 255));
  }
  EXPECT_EQ(other, 0) << "texels that are neither clear nor opaque black";
  EXPECT_GT(lines, 128 * 3);

  auto lineNear = [&](float x, float y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        int tx = static_cast<int>(x) + dx, ty = static_cast<int>(y) + dy;
        if (tx >= 0 && ty >= 0 && tx < 128 && ty < 128 && Alpha(lattice, tx, ty) == 255)
          return true;
      }
    return false;
  };
  // The frame: left edge, top edge and diagonal.
  for (int k = 1; k < 127; k += 7) {
    EXPECT_EQ(Alpha(lattice, 0, k), 255) << "left edge at " << k;
    EXPECT_EQ(Alpha(lattice, k, 0), 255) << "top edge at " << k;
    EXPECT_TRUE(lineNear(k + 0.5f, k + 0.5f)) << "diagonal at " << k;
  }
  // Middles of zigzag struts in both panels, and gaps between struts.
  const float struts[][2] = {{9, 13.5f},  {9, 22.5f},  {18, 40.5f},  {63, 121.5f},
                             {13.5f, 9},  {22.5f, 9},  {40.5f, 18},  {121.5f, 63}};
  for (const auto& s : struts) EXPECT_TRUE(lineNear(s[0], s[1])) << s[0] << "," << s[1];
  const int gaps[][2] = {{10, 55}, {55, 10}, {100, 116}, {116, 100}, {4, 55}, {55, 4}};
  for (const auto& g : gaps) EXPECT_EQ(Alpha(lattice, g[0], g[1]), 0) << g[0] << "," << g[1];
}

// Lamp slots of the light-band texture: rows (image y range) and which of the
// four 64-texel slots (x = 16, 80, 144, 208) hold a lamp.
struct LampRow {
  int top, bottom;
  bool slots[4];
};
const LampRow LampRows[] = {
    {16, 48, {true, true, true, true}},
    {80, 112, {true, false, true, false}},
    {144, 176, {true, false, false, true}},
    {224, 240, {true, true, true, true}},
};

TEST_F(SpriteTextures, LightStripsHoldFourRowsOfGreyLampsOnBlack) {
  TextureEntry& entry = PaintKind(TextureKind::LightStrips);
  ASSERT_EQ(entry.builtSize, 256);
  Image strips = ReadEntry(entry);
  SaveTexture(strips, "light-strips-256");

  auto insideLamp = [](int x, int y) {
    for (const LampRow& row : LampRows)
      for (int slot = 0; slot < 4; ++slot) {
        int left = 16 + 64 * slot;
        if (row.slots[slot] && x >= left && x < left + 32 && y >= row.top && y < row.bottom)
          return true;
      }
    return false;
  };
  int notOpaque = 0, litOutside = 0, notGrey = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const uint8_t* t = strips.At(x, y);
      notOpaque += t[3] != 255;
      notGrey += t[0] != t[1] || t[1] != t[2];
      litOutside += !insideLamp(x, y) && t[0] != 0;
    }
  EXPECT_EQ(notOpaque, 0);
  EXPECT_EQ(notGrey, 0);
  EXPECT_EQ(litOutside, 0);
  for (const LampRow& row : LampRows)
    for (int slot = 0; slot < 4; ++slot) {
      if (!row.slots[slot]) continue;
      int left = 16 + 64 * slot;
      SCOPED_TRACE("lamp at " + std::to_string(left) + "," + std::to_string(row.top));
      EXPECT_GE(strips.At(left + 16, (row.top + row.bottom) / 2)[0], 235) << "white centre";
      EXPECT_NEAR(strips.At(left, row.top)[0], 128, 12) << "half-grey corner";
      EXPECT_NEAR(strips.At(left + 31, row.bottom - 1)[0], 128, 12) << "half-grey corner";
    }
}

TEST_F(SpriteTextures, LightStripsBuiltSmallKeepTheirCoordinatesAndLoseTheLowerRows) {
  Image full = ReadEntry(PaintKind(TextureKind::LightStrips));
  HeadlessSetWindowSize(200, 200);
  TextureEntry& entry = PaintKind(TextureKind::LightStrips);
  ASSERT_EQ(entry.builtSize, 128);
  Image small = ReadEntry(entry);
  SaveTexture(small, "light-strips-128");
  // The small image is the top-left corner of the full one: rows 1 and 2 with
  // the lamps that start inside it; rows 3 and 4 (y from 144) are gone.
  int differing = 0, litBelowRow2 = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      for (int c = 0; c < 4; ++c) differing += std::abs(small.At(x, y)[c] - full.At(x, y)[c]) > 2;
      litBelowRow2 += y >= 112 && small.At(x, y)[0] != 0;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(litBelowRow2, 0);
  EXPECT_GE(small.At(32, 32)[0], 235);
  EXPECT_GE(small.At(96, 32)[0], 235);
  EXPECT_GE(small.At(32, 96)[0], 235);
}

}  // namespace
