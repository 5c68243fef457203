#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "display/window_views.h"
#include "foundations/random.h"
#include "platform/gl.h"
#include "support/test_support.h"
#include "textures/texture_bank.h"
#include "textures/window_textures.h"

namespace {

constexpr int Cell = 8;  // cell size of a 512 texture
constexpr int Cells = 64;

// The window texture of the kind, painted from the given generator state.
Image Paint(TextureKind kind, uint32_t seed) {
  RandomSeed(seed);
  TextureEntry& entry = *FindTextureEntry(kind);
  BuildTexture(entry);
  return ReadTexture(entry.glName);
}

int Brightest(const uint8_t* p) { return std::max({p[0], p[1], p[2]}); }
bool IsBlack(const uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

// The brightest channel over the texels of cell (j, i) inside the window
// rectangle [x1, x2) × [y1, y2) given relative to the cell.
int CellPeak(const Image& image, int j, int i, int x1, int y1, int x2, int y2) {
  int peak = 0;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) peak = std::max(peak, Brightest(image.At(j * Cell + x, i * Cell + y)));
  return peak;
}

// The nine window kinds in order.
std::vector<TextureKind> WindowKinds() {
  std::vector<TextureKind> kinds;
  for (int k = static_cast<int>(TextureKind::WindowsPlain);
       k <= static_cast<int>(TextureKind::WindowsLow); ++k)
    kinds.push_back(static_cast<TextureKind>(k));
  return kinds;
}

struct Rect {
  int x1, y1, x2, y2;  // [x1, x2) × [y1, y2), relative to the cell
};

// Window rectangles of each kind for 8-texel cells (t = 2, h = 4).
std::vector<Rect> WindowShape(TextureKind kind) {
  switch (kind) {
    case TextureKind::WindowsPlain: return {{1, 1, 7, 7}};
    case TextureKind::WindowsNarrow: return {{2, 1, 6, 7}};
    case TextureKind::WindowsPaired: return {{1, 1, 3, 6}, {5, 1, 7, 6}};
    case TextureKind::WindowsShaded: return {{1, 1, 7, 7}};
    case TextureKind::WindowsPaned: return {{1, 1, 7, 7}};
    case TextureKind::WindowsShort: return {{1, 1, 7, 6}};
    case TextureKind::WindowsCross: return {{2, 1, 7, 7}};
    case TextureKind::WindowsSlit: return {{3, 1, 5, 6}};
    case TextureKind::WindowsLow: return {{1, 2, 7, 5}};
    default: return {};
  }
}

struct CellClass {
  std::vector<bool> lit;  // [i * 64 + j]
  int dimmedLit = 0;      // lit windows without a texel of half brightness left
};

// Lit windows are grey from 0.5 up, dark ones at most 39/256, and streaks
// only darken, so a window with a texel brighter than 39/256 is lit. Every
// column of a window carries a stroke of random opacity that usually rises
// nearly to its top, so now and then a lit window is darkened below half
// brightness in all its texels.
CellClass ClassifyCells(const Image& image, const Rect& window) {
  CellClass result;
  for (int i = 0; i < Cells; ++i) {
    for (int j = 0; j < Cells; ++j) {
      int peak = CellPeak(image, j, i, window.x1, window.y1, window.x2, window.y2);
      result.lit.push_back(peak > 39);
      if (peak > 39 && peak < 128) ++result.dimmedLit;
    }
  }
  return result;
}

// Canvas of 64 × 64 texels in image coordinates, as the bank paints.
Image PaintOnCanvas(const std::function<void()>& paint) {
  glViewport(0, 0, 64, 64);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 64, 64, 0, 0.1, 2048);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0, 0, -10);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  paint();
  return ReadFramebuffer(0, 0, 64, 64);
}

uint64_t DrawsOf(const std::function<void()>& paint) {
  RandomSeed(6);
  uint64_t before = RandomDrawCount();
  PaintOnCanvas(paint);
  return RandomDrawCount() - before;
}

class WindowTexturesTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (FirstTextureEntry() == nullptr) CreateTextureBank();
  }
  void TearDown() override { ResizeView(); }
};

}  // namespace

TEST_F(WindowTexturesTest, EveryKindPaintsA64By64GridWithBlackFrames) {
  for (TextureKind kind : WindowKinds()) {
    Image image = Paint(kind, 6);
    SaveImage(image, "window_texture_" + std::to_string(static_cast<int>(kind)));
    ASSERT_EQ(image.width, 512);
    int litFrameTexels = 0;
    for (int y = 0; y < 512; ++y)
      for (int x = 0; x < 512; ++x)
        if ((x % Cell == 0 || y % Cell == 0) && !IsBlack(image.At(x, y))) ++litFrameTexels;
    EXPECT_EQ(litFrameTexels, 0) << "kind " << static_cast<int>(kind);
  }
}

TEST_F(WindowTexturesTest, WindowsHaveTheShapeOfTheirKind) {
  for (TextureKind kind : WindowKinds()) {
    Image image = Paint(kind, 6);
    // Which texels of a cell are painted in any of the 4096 cells.
    bool painted[Cell][Cell] = {};
    for (int y = 0; y < 512; ++y)
      for (int x = 0; x < 512; ++x)
        if (!IsBlack(image.At(x, y))) painted[y % Cell][x % Cell] = true;
    bool expected[Cell][Cell] = {};
    for (const Rect& r : WindowShape(kind))
      for (int y = r.y1; y < r.y2; ++y)
        for (int x = r.x1; x < r.x2; ++x) expected[y][x] = true;
    for (int y = 0; y < Cell; ++y)
      for (int x = 0; x < Cell; ++x)
        EXPECT_EQ(painted[y][x], expected[y][x])
            << "kind " << static_cast<int>(kind) << ", texel " << x << "," << y;
  }
}

TEST_F(WindowTexturesTest, LitWindowsAreBrightDarkOnesDimInRunsAlongRows) {
  Image image = Paint(TextureKind::WindowsPlain, 6);
  CellClass cells = ClassifyCells(image, WindowShape(TextureKind::WindowsPlain)[0]);
  int lit = static_cast<int>(std::count(cells.lit.begin(), cells.lit.end(), true));
  EXPECT_LT(cells.dimmedLit, lit / 100) << "lit windows darker than half brightness everywhere";
  double litFraction = lit / 4096.0;
  // Runs are lit with odds 1/2, 1/3 or 1/4 per band of eight rows.
  EXPECT_GT(litFraction, 0.2);
  EXPECT_LT(litFraction, 0.55);
  // Neighbours along a row agree far more often than independent cells would.
  int same = 0, pairs = 0;
  for (int i = 0; i < Cells; ++i)
    for (int j = 0; j + 1 < Cells; ++j, ++pairs) same += cells.lit[i * Cells + j] == cells.lit[i * Cells + j + 1];
  double independent = 1 - 2 * litFraction * (1 - litFraction);
  EXPECT_GT(static_cast<double>(same) / pairs, independent + 0.1);
}

TEST_F(WindowTexturesTest, LitWindowsAreLightGreyWithSpeckleDarkOnesPlainGrey) {
  Image image = Paint(TextureKind::WindowsPlain, 6);
  CellClass cells = ClassifyCells(image, WindowShape(TextureKind::WindowsPlain)[0]);
  // Speckle dots sit on the interior texels 2 … 5 across and down; the ring
  // of texels 1 and 6 only carries the window's faint tint.
  double interiorChroma = 0, edgeChroma = 0;
  int interiorTexels = 0, edgeTexels = 0, coloredDarkTexels = 0;
  for (int i = 0; i < Cells; ++i) {
    for (int j = 0; j < Cells; ++j) {
      bool lit = cells.lit[i * Cells + j];
      for (int y = 1; y < 7; ++y) {
        for (int x = 1; x < 7; ++x) {
          const uint8_t* p = image.At(j * Cell + x, i * Cell + y);
          int chroma = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
          if (!lit) {
            coloredDarkTexels += chroma != 0;
          } else if (x >= 2 && x <= 5 && y >= 2 && y <= 5) {
            interiorChroma += chroma;
            ++interiorTexels;
          } else {
            edgeChroma += chroma;
            ++edgeTexels;
          }
        }
      }
    }
  }
  EXPECT_EQ(coloredDarkTexels, 0);
  EXPECT_GT(interiorChroma / interiorTexels, 1.5 * edgeChroma / edgeTexels);
  EXPECT_LE(edgeChroma / edgeTexels, 0.18 * 255);
}

TEST_F(WindowTexturesTest, SpeckleLeavesABorderOfOneTexelFree) {
  // A bright untinted window 10 × 8: the dots cover the texels inside its
  // one-texel border, and the border stays grey (the black streaks darken
  // every channel alike), on every seed.
  const int x1 = 2, y1 = 2, x2 = 12, y2 = 10;
  int colouredBorder = 0, colouredInterior = 0, interior = 0;
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    RandomSeed(seed);
    Image image = PaintOnCanvas([&] { WindowRect(x1, y1, x2, y2, ColorGrey(0.9f)); });
    if (seed == 1) SaveImage(image, "window_rect_speckle");
    for (int y = y1; y < y2; ++y) {
      for (int x = x1; x < x2; ++x) {
        const uint8_t* p = image.At(x, y);
        bool coloured = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 1;
        if (x == x1 || x == x2 - 1 || y == y1 || y == y2 - 1) {
          colouredBorder += coloured;
        } else {
          colouredInterior += coloured;
          ++interior;
        }
      }
    }
  }
  EXPECT_EQ(colouredBorder, 0);
  EXPECT_GT(colouredInterior, interior / 2);
}

TEST_F(WindowTexturesTest, StreaksRiseFromTheBottomOfWindows) {
  // Dim windows (no speckle) 60 texels wide and 8 high, over several seeds:
  // each column's darkened texels form one stroke that ends at the bottom
  // row; most reach nearly the top, some only half-way. Every column of the
  // window carries its own, the first and the last included.
  const ColorRgba color = ColorGrey(0.4f);
  const int x1 = 2, y1 = 2, x2 = 62, y2 = 10;
  int strokes = 0, anchored = 0, bottomDark = 0, topDark = 0, columns = 0, longStrokes = 0, shortStrokes = 0;
  std::vector<int> strokesInColumn(x2, 0);
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    RandomSeed(seed);
    Image image = PaintOnCanvas([&] { WindowRect(x1, y1, x2, y2, color); });
    for (int x = x1; x < x2; ++x, ++columns) {
      int first = -1, last = -1, dark = 0;
      for (int y = y1; y < y2; ++y) {
        if (image.At(x, y)[0] >= 102) continue;
        if (first < 0) first = y;
        last = y;
        ++dark;
      }
      if (dark == 0) continue;
      ++strokes;
      ++strokesInColumn[x];
      anchored += last == y2 - 1 && dark == last - first + 1;
      bottomDark += last == y2 - 1;
      topDark += first == y1;
      longStrokes += dark >= 7;
      shortStrokes += dark <= 5;
    }
  }
  EXPECT_GT(strokes, columns * 8 / 10);
  EXPECT_GT(anchored, strokes * 95 / 100);
  EXPECT_GT(bottomDark, topDark);
  EXPECT_GT(longStrokes, 0);
  EXPECT_GT(shortStrokes, 0);
  // A stroke is missing only where its random opacity is nearly zero.
  for (int x = x1; x < x2; ++x) EXPECT_GE(strokesInColumn[x], 15) << "column " << x;
}

TEST_F(WindowTexturesTest, ShadedWindowsAreDimAlongTheirTop) {
  Image image = Paint(TextureKind::WindowsShaded, 6);
  CellClass cells = ClassifyCells(image, WindowShape(TextureKind::WindowsShaded)[0]);
  int litCells = 0;
  for (int i = 0; i < Cells; ++i) {
    for (int j = 0; j < Cells; ++j) {
      if (!cells.lit[i * Cells + j]) continue;
      ++litCells;
      // The shade (colour × 0.3, at least one line) covers the top row.
      EXPECT_LE(CellPeak(image, j, i, 1, 1, 7, 2), 92) << "cell " << j << "," << i;
    }
  }
  EXPECT_GT(litCells, 0);
}

TEST_F(WindowTexturesTest, SameSeedSameImage) {
  Image first = Paint(TextureKind::WindowsCross, 1234);
  uint32_t nextAfterFirst = RandomNext();
  Image second = Paint(TextureKind::WindowsCross, 1234);
  EXPECT_EQ(RandomNext(), nextAfterFirst);
  EXPECT_EQ(first.rgba, second.rgba);
  Image other = Paint(TextureKind::WindowsCross, 1235);
  EXPECT_NE(first.rgba, other.rgba);
}

TEST_F(WindowTexturesTest, RectangleRandomDrawsFollowItsShape) {
  // A horizontal line draws nothing random; a vertical one only the two
  // draws of the streak set-up.
  EXPECT_EQ(DrawsOf([] { WindowRect(5, 5, 12, 5, ColorGrey(0.9f)); }), 0u);
  EXPECT_EQ(DrawsOf([] { WindowRect(5, 5, 5, 12, ColorGrey(0.9f)); }), 2u);
  // A 6 × 6 window: 2 set-up draws and 3 to 6 per column of streaks; a bright
  // one adds 4 per interior texel (16 texels). Exactly 0.5 is not bright.
  for (float grey : {0.0f, 0.3f, 0.5f}) {
    uint64_t draws = DrawsOf([grey] { WindowRect(1, 1, 7, 7, ColorGrey(grey)); });
    EXPECT_GE(draws, 20u) << grey;
    EXPECT_LE(draws, 38u) << grey;
  }
  uint64_t bright = DrawsOf([] { WindowRect(1, 1, 7, 7, ColorGrey(0.51f)); });
  EXPECT_GE(bright, 84u);
  EXPECT_LE(bright, 102u);
}

TEST_F(WindowTexturesTest, RectangleCoversItsTexelsAndOnlyDarkensThem) {
  ColorRgba color(0.2f, 0.4f, 0.3f);  // dim: no speckle
  RandomSeed(6);
  Image image = PaintOnCanvas([&] { WindowRect(10, 20, 30, 26, color); });
  SaveImage(image, "window_rect");
  int outside = 0, brighter = 0, untouched = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const uint8_t* p = image.At(x, y);
      if (!(x >= 10 && x < 30 && y >= 20 && y < 26)) {
        outside += !IsBlack(p);
        continue;
      }
      // The colour is 51, 102, 76.5 in bytes.
      brighter += p[0] > 52 || p[1] > 103 || p[2] > 77;
      untouched += p[0] >= 50 && p[1] >= 101 && p[2] >= 76;
    }
  }
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(brighter, 0);
  EXPECT_GT(untouched, 0);
}

TEST_F(WindowTexturesTest, UnknownKindsDrawNothing) {
  for (int kind : {0, 9, 19, -3}) {
    uint64_t draws = 0;
    Image image = PaintOnCanvas([&] {
      uint64_t before = RandomDrawCount();
      WindowCell(8, 8, 8, static_cast<TextureKind>(kind), ColorGrey(0.9f));
      draws = RandomDrawCount() - before;
    });
    EXPECT_EQ(draws, 0u) << kind;
    EXPECT_TRUE(std::all_of(image.rgba.begin(), image.rgba.end(), [](uint8_t v) { return v == 0 || v == 255; }))
        << kind;
    int lit = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) lit += !IsBlack(image.At(x, y));
    EXPECT_EQ(lit, 0) << kind;
  }
}
