/*
 * Fills a texture with invented company names, one per 32-row band, from the bottom band up. The
 * painter draws a random start position for each table, then for each band picks the prefix or
 * suffix form at random, prints both parts and moves all three positions on together.
 */
#include "textures/sign_textures.h"

#include "display/text.h"
#include "foundations/random.h"
#include "platform/gl.h"

namespace {

// A count larger than its table's list would leave null pointers at the end, which could reach the
// %s of the print call; a smaller one does not compile.
constexpr int PrefixCount = 23;
constexpr int WordCount = 33;
constexpr int SuffixCount = 15;

const char* const SignPrefixes[PrefixCount] = {
    "i",     "Green ",    "Mega",      "Super ",    "Omni",  "e",        "Hyper",  "Global ",
    "Vital", "Next ",     "Pacific ",  "Metro",     "Unity ", "G-",      "Trans",  "Infinity ",
    "Superior ", "Monolith ", "Best ", "Atlantic ", "First ", "Union ", "National ",
};

const char* const SignWords[WordCount] = {
    "Biotic",    "Info",      "Data",       "Solar",     "Aerospace",   "Motors",    "Nano",
    "Online",    "Circuits",  "Energy",     "Med",       "Robotic",     "Exports",   "Security",
    "Systems",   "Financial", "Industrial", "Media",     "Materials",   "Foods",     "Networks",
    "Shipping",  "Tools",     "Medical",    "Publishing", "Enterprises", "Audio",    "Health",
    "Bank",      "Imports",   "Apparel",    "Petroleum", "Studios",
};

const char* const SignSuffixes[SuffixCount] = {
    "Corp", " Inc.", "Co", "World", ".Com", " USA", " Ltd.", "Net",
    " Tech", " Labs", " Mfg.", " UK", " Unlimited", " One", " LLC",
};

// One name per band of this many texel rows.
constexpr int RowHeight = 32;
// Text starts this far from the left edge, its baseline this far above the band's lower edge.
constexpr int TextLeft = 2;
constexpr int BaselineRise = 8;

}  // namespace

// The indices are not checked, so each must lie within its table; the returned pointers refer to
// string literals and stay valid.
CompanyName MakeCompanyName(SignIndices indices, bool withPrefix) {
  if (withPrefix) return {SignPrefixes[indices.prefix], SignWords[indices.word]};
  return {SignWords[indices.word], SignSuffixes[indices.suffix]};
}

SignIndices NextSignIndices(SignIndices indices) {
  indices.word = (indices.word + 1) % WordCount;
  indices.prefix = (indices.prefix + 1) % PrefixCount;
  indices.suffix = (indices.suffix + 1) % SuffixCount;
  return indices;
}

void PaintSigns(const TextureEntry& entry) {
  const int size = entry.builtSize;
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  SignIndices indices;
  indices.word = static_cast<int>(RandomBelow(WordCount));
  indices.prefix = static_cast<int>(RandomBelow(PrefixCount));
  indices.suffix = static_cast<int>(RandomBelow(SuffixCount));
  glColor3f(1, 1, 1);
  // At size 512 the baselines run 504, 472 and so on to 24, sixteen bands. With fifteen suffixes,
  // the top band is back at the bottom band's suffix position.
  for (int d = 0; d < size; d += RowHeight) {
    bool withPrefix = RandomBelow(2) == 0;
    CompanyName name = MakeCompanyName(indices, withPrefix);
    unsigned font = RandomNext();
    PrintText(TextLeft, size - d - BaselineRise, font, ColorGrey(1.0f), "%s%s", name.first,
              name.second);
    indices = NextSignIndices(indices);
  }
}
