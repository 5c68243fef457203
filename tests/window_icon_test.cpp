// The window icon: the PNG files built into the program decode to the
// _NET_WM_ICON layout, with the channels where the window manager reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "hosts/x11/window_icon.h"
#include "support/test_support.h"

namespace {

std::vector<unsigned char> PngBytes(int width, int height, const std::vector<uint8_t>& rgba) {
  const std::string path = SaveImage(Image{width, height, rgba}, "window_icon_fixture");
  std::vector<unsigned char> bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(file);
  }
  EXPECT_FALSE(bytes.empty()) << path;
  return bytes;
}

TEST(NetWmIconData, SizeThenArgbPixelsRowByRowFromTheTop) {
  // Top row: opaque red, half-transparent green; bottom row: blue, clear white.
  const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128,
                                     0, 0, 255, 255, 255, 255, 255, 0};
  std::vector<unsigned char> png = PngBytes(2, 2, rgba);
  const EmbeddedFile files[] = {{png.data(), png.size()}};
  EXPECT_EQ(NetWmIconData(files, 1),
            (std::vector<unsigned long>{2, 2, 0xFFFF0000ul, 0x8000FF00ul, 0xFF0000FFul,
                                        0x00FFFFFFul}));
}

TEST(NetWmIconData, AFileThatIsNoPngIsLeftOut) {
  std::vector<unsigned char> png = PngBytes(1, 1, {10, 20, 30, 255});
  const unsigned char junk[] = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
  const EmbeddedFile files[] = {{junk, sizeof junk}, {png.data(), png.size()}, {png.data(), 8}};
  EXPECT_EQ(NetWmIconData(files, 3), (std::vector<unsigned long>{1, 1, 0xFF0A141Eul}));
}

// The icons built in from data/icons/: four square sizes, opaque, showing the
// city at night (mostly dark, with lit windows), not an empty square.
TEST(WindowIconPngs, FourSizesOfTheCity) {
  ASSERT_EQ(WindowIconPngCount, 4u);
  std::vector<unsigned long> data = NetWmIconData(WindowIconPngs, WindowIconPngCount);
  size_t at = 0;
  for (unsigned long size : {16ul, 32ul, 48ul, 256ul}) {
    ASSERT_LE(at + 2, data.size());
    EXPECT_EQ(data[at], size);
    EXPECT_EQ(data[at + 1], size);
    size_t pixels = data[at] * data[at + 1];
    ASSERT_LE(at + 2 + pixels, data.size());
    size_t dark = 0, bright = 0, transparent = 0;
    for (size_t p = at + 2; p < at + 2 + pixels; ++p) {
      unsigned long argb = data[p];
      unsigned long top = std::max({argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF});
      if ((argb >> 24) != 0xFF) ++transparent;
      if (top < 60) ++dark;
      if (top > 100) ++bright;
    }
    EXPECT_EQ(transparent, 0u) << size;
    EXPECT_GT(dark, pixels / 2) << size;
    EXPECT_GE(bright, pixels / 100) << size;
    EXPECT_GT(bright, 0u) << size;
    at += 2 + pixels;
  }
  EXPECT_EQ(at, data.size());
}

}  // namespace
