/*
 * Checks the company names painted on the signs texture, first as strings and then as texels. The
 * name tests need no drawing: they join the two parts of a name and step the three table indices
 * past their ends. The first texture test seeds the generator, paints the texture, then replays
 * the same seed through a reference drawing and compares the two images channel by channel. The
 * second paints at two window sizes and measures where the text lies in each 32-texel band.
 */
#include "textures/sign_textures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "display/text.h"
#include "display/window_views.h"
#include "foundations/random.h"
#include "painted_texture.h"
#include "platform/gl.h"

namespace {

// The parts are C strings, so the first must become a std::string before + can join them.
std::string Joined(CompanyName name) { return std::string(name.first) + name.second; }

SignIndices Indices(int word, int prefix, int suffix) {
  SignIndices indices;
  indices.word = word;
  indices.prefix = prefix;
  indices.suffix = suffix;
  return indices;
}

TEST(CompanyNames, PartsRunTogetherOrStandApartAsStored) {
  struct Case {
    int word, prefix, suffix;
    bool withPrefix;
    const char* expected;
  };
  // With a prefix the name is prefix then word and the suffix index has no effect; without one it
  // is word then suffix. Blanks belong to the stored parts, so nothing is inserted when joining.
  const Case cases[] = {
      {2, 10, 0, true, "Pacific Data"},  // prefix with a trailing blank
      {2, 4, 0, true, "OmniData"},       // compound prefixes
      {2, 13, 0, true, "G-Data"},
      {2, 0, 0, true, "iData"},
      {2, 22, 0, true, "National Data"},
      {2, 0, 1, false, "Data Inc."},  // suffix with a leading blank
      {2, 0, 4, false, "Data.Com"},
      {2, 0, 0, false, "DataCorp"},
      {32, 0, 14, false, "Studios LLC"},
      {0, 0, 12, false, "Biotic Unlimited"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Joined(MakeCompanyName(Indices(c.word, c.prefix, c.suffix), c.withPrefix)),
              c.expected)
        << "word " << c.word << ", prefix " << c.prefix << ", suffix " << c.suffix;
  }
}

TEST(CompanyNames, IndicesAdvanceTogetherAndWrapAtTheirOwnLengths) {
  struct Case {
    SignIndices from;
    int steps;
    SignIndices to;
  };
  const Case cases[] = {
      {Indices(0, 0, 0), 1, Indices(1, 1, 1)},
      {Indices(32, 22, 14), 1, Indices(0, 0, 0)},  // every table wraps at once
      {Indices(0, 0, 0), 15, Indices(15, 15, 0)},  // the suffixes wrap first
      {Indices(0, 0, 0), 23, Indices(23, 0, 8)},
      {Indices(0, 0, 0), 33, Indices(0, 10, 3)},
      {Indices(30, 21, 13), 4, Indices(1, 2, 2)},
  };
  for (const Case& c : cases) {
    SignIndices at = c.from;
    // Each index wraps at its own table length: 33 words, 23 prefixes, 15 suffixes. After 33 steps
    // from zero the word is back at 0, the prefix is at 33 - 23 = 10 and the suffix at 33 - 30 =
    // 3.
    for (int step = 0; step < c.steps; ++step) at = NextSignIndices(at);
    EXPECT_EQ(at.word, c.to.word) << c.steps << " steps from word " << c.from.word;
    EXPECT_EQ(at.prefix, c.to.prefix) << c.steps << " steps from prefix " << c.from.prefix;
    EXPECT_EQ(at.suffix, c.to.suffix) << c.steps << " steps from suffix " << c.from.suffix;
  }
  // The names on either side of the wrap come from both ends of the tables.
  SignIndices last = Indices(32, 22, 14);
  EXPECT_EQ(Joined(MakeCompanyName(last, true)), "National Studios");
  EXPECT_EQ(Joined(MakeCompanyName(NextSignIndices(last), false)), "BioticCorp");
}

// The texture as it must come out for a seed: each row's name picked by the
// generator's draws and printed in white with the drawn font, its baseline 8
// texels above the row's lower edge and 2 texels from the left edge; drawn
// here in the framebuffer's corner on a clear canvas.
Image ExpectedSigns(uint32_t seed, int size) {
  // Restarting the generator replays the painter's draws, so the draws below must keep the
  // painter's order and number: word, prefix, suffix, then form and font for each row.
  RandomSeed(seed);
  SignIndices indices;
  indices.word = static_cast<int>(RandomBelow(33));
  indices.prefix = static_cast<int>(RandomBelow(23));
  indices.suffix = static_cast<int>(RandomBelow(15));

  glViewport(0, 0, size, size);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Puts y = 0 at the top edge, so a larger y is lower in the image. At size 512 the first row, d
  // = 0, has its baseline at y = 504, and later rows climb by 32.
  glOrtho(0, size, size, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // State left on by earlier painting could alter the text's colours or hide it, and the
  // comparison allows no tolerance.
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_FOG);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  for (int d = 0; d < size; d += 32) {
    bool withPrefix = RandomBelow(2) == 0;
    // Drawn in a statement of its own after the form, because the evaluation order of draws made
    // inside one call's arguments is not fixed.
    unsigned font = RandomNext();
    CompanyName name = MakeCompanyName(indices, withPrefix);
    PrintText(2, size - d - 8, font, ColorGrey(1), "%s%s", name.first, name.second);
    indices = NextSignIndices(indices);
  }
  Image expected = ReadFramebuffer(0, 0, size, size);
  ResizeView();
  return expected;
}

bool IsText(const uint8_t* texel) { return texel[3] == 255; }

class SignsTexture : public TexturePainting {};

TEST_F(SignsTexture, RowsShowTheDrawnNamesInTheDrawnFontsWhiteOnClear) {
  StartTextureBank();
  const uint32_t seed = 2024;
  RandomSeed(seed);
  uint64_t drawsBefore = RandomDrawCount();
  TextureEntry& entry = PaintKind(TextureKind::Signs);
  // Three starting indices, then a form and a font for each of the 16 rows.
  EXPECT_EQ(RandomDrawCount() - drawsBefore, 3u + 2u * 16u);
  // Stops here on another size, since the reference image is drawn at 512 and compared index by
  // index.
  ASSERT_EQ(entry.builtSize, 512);
  Image signs = ReadEntry(entry);
  SaveTexture(signs, "signs-seed-2024");

  int text = 0, neither = 0;
  for (size_t i = 0; i < signs.rgba.size(); i += 4) {
    const uint8_t* t = &signs.rgba[i];
    bool clear = t[0] == 0 && t[1] == 0 && t[2] == 0 && t[3] == 0;
    bool white = t[0] == 255 && t[1] == 255 && t[2] == 255 && t[3] == 255;
    text += white;
    neither += !clear && !white;
  }
  EXPECT_EQ(neither, 0) << "texels that are neither clear nor opaque white";
  // A blank texture would pass the check above, so this asks for more than 100 white texels per
  // row on average.
  EXPECT_GT(text, 16 * 100);

  Image expected = ExpectedSigns(seed, 512);
  SaveTexture(expected, "signs-seed-2024-expected");
  int differing = 0;
  // Counts channels, not texels: one wrong texel can add up to four.
  for (size_t i = 0; i < signs.rgba.size(); ++i) differing += signs.rgba[i] != expected.rgba[i];
  EXPECT_EQ(differing, 0) << "texel channels that differ from the expected names";
}

TEST_F(SignsTexture, EachRowBandHoldsOneNameStartingAtTheLeftEdge) {
  struct Case {
    int windowWidth, windowHeight;
    int size;
  };
  // A small window halves the texture, which then holds 8 rows instead of 16.
  const Case cases[] = {{1280, 720, 512}, {400, 300, 256}};
  for (const Case& c : cases) {
    HeadlessSetWindowSize(c.windowWidth, c.windowHeight);
    RandomSeed(77);
    TextureEntry& entry = PaintKind(TextureKind::Signs);
    ASSERT_EQ(entry.builtSize, c.size);
    Image signs = ReadEntry(entry);
    SaveTexture(signs, "signs-" + std::to_string(c.size));
    for (int band = 0; band < c.size / 32; ++band) {
      // Texel rows counted from the texture's bottom edge.
      int lowest = 1 << 30, highest = -1, leftmost = 1 << 30;
      bool onBaseline = false;
      for (int row = 32 * band; row < 32 * band + 32; ++row) {
        for (int x = 0; x < c.size; ++x) {
          if (!IsText(signs.At(x, c.size - 1 - row))) continue;
          lowest = std::min(lowest, row);
          highest = std::max(highest, row);
          leftmost = std::min(leftmost, x);
          onBaseline |= row == 32 * band + 8;
        }
      }
      SCOPED_TRACE("texture " + std::to_string(c.size) + ", band " + std::to_string(band));
      ASSERT_GE(highest, 0) << "no text in the band";
      EXPECT_TRUE(onBaseline) << "nothing stands on the baseline 8 texels up";
      // Both limits are strict, so the band's outermost rows must be empty: in band 0 text may
      // occupy rows 1 to 30.
      EXPECT_GT(lowest, 32 * band) << "text reaches into the band below";
      EXPECT_LT(highest, 32 * band + 31) << "text reaches into the band above";
      EXPECT_GE(highest - lowest, 12) << "text too short for a 28-pixel font";
      EXPECT_LE(leftmost, 6) << "text does not start near the left edge";
    }
  }
}

}  // namespace
