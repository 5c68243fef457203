// The window icon: the PNG files built into the program decode to the
// _NET_WM_ICON layout, with the channels where the window manager reads them;
// the pictures read as lit towers at every size, and the Windows icon file
// holds the same ones, transparency included.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/x11/window_icon.h"
#include "support/test_support.h"

namespace {

std::vector<unsigned char> FileBytes(const std::string& path) {
  std::vector<unsigned char> bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(file);
  }
  EXPECT_FALSE(bytes.empty()) << path;
  return bytes;
}

std::vector<unsigned char> PngBytes(int width, int height, const std::vector<uint8_t>& rgba) {
  return FileBytes(SaveImage(Image{width, height, rgba}, "window_icon_fixture"));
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

// The pictures of _NET_WM_ICON data, in order, as RGBA images.
std::vector<Image> NetWmIconImages(const std::vector<unsigned long>& data) {
  std::vector<Image> images;
  for (size_t at = 0; at + 2 <= data.size();) {
    Image image{static_cast<int>(data[at]), static_cast<int>(data[at + 1]), {}};
    const size_t end = at + 2 + data[at] * data[at + 1];
    if (end > data.size()) {
      ADD_FAILURE() << "a " << image.width << "x" << image.height << " icon runs past the data";
      break;
    }
    for (size_t p = at + 2; p < end; ++p)
      for (int shift : {16, 8, 0, 24}) image.rgba.push_back(static_cast<uint8_t>(data[p] >> shift));
    images.push_back(image);
    at = end;
  }
  return images;
}

uint32_t LittleEndian(const std::vector<unsigned char>& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | (at + i < bytes.size() ? bytes[at + i] : 0);
  return value;
}

struct IcoImage {
  Image image;
  bool png = false;
  int bitsPerPixel = 0;  // of the directory entry
};

// The images of a Windows .ico file in file order. A PNG entry is decoded as
// the window icon decodes its PNGs; a bitmap entry must hold 32 bits a pixel,
// read as stored (rows from the bottom, blue, green, red, alpha), alpha and all.
std::vector<IcoImage> IcoImages(const std::vector<unsigned char>& file) {
  std::vector<IcoImage> images;
  if (file.size() < 6 || LittleEndian(file, 2, 2) != 1) {
    ADD_FAILURE() << "not an icon file";
    return images;
  }
  const uint32_t count = LittleEndian(file, 4, 2);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = 6 + 16 * i;
    const uint32_t size = LittleEndian(file, entry + 8, 4), offset = LittleEndian(file, entry + 12, 4);
    if (offset + size > file.size()) {
      ADD_FAILURE() << "icon image " << i << " runs past the file";
      break;
    }
    IcoImage ico;
    ico.bitsPerPixel = static_cast<int>(LittleEndian(file, entry + 6, 2));
    ico.png = size >= 8 && std::memcmp(&file[offset], "\x89PNG\r\n\x1a\n", 8) == 0;
    if (ico.png) {
      const EmbeddedFile png = {&file[offset], size};
      std::vector<Image> decoded = NetWmIconImages(NetWmIconData(&png, 1));
      if (decoded.size() == 1) ico.image = decoded[0];
    } else {
      const int width = static_cast<int>(LittleEndian(file, offset + 4, 4));
      const int height = static_cast<int>(LittleEndian(file, offset + 8, 4)) / 2;  // colour + mask
      const uint32_t headerSize = LittleEndian(file, offset, 4);
      EXPECT_EQ(LittleEndian(file, offset + 14, 2), 32u) << "icon image " << i << " bits per pixel";
      if (LittleEndian(file, offset + 14, 2) == 32 &&
          offset + headerSize + 4ul * width * height <= offset + size) {
        ico.image = Image{width, height, std::vector<uint8_t>(4ul * width * height)};
        for (int y = 0; y < height; ++y)
          for (int x = 0; x < width; ++x) {
            const unsigned char* bgra = &file[offset + headerSize + 4ul * ((height - 1 - y) * width + x)];
            uint8_t* rgba = &ico.image.rgba[4ul * (y * width + x)];
            rgba[0] = bgra[2], rgba[1] = bgra[1], rgba[2] = bgra[0], rgba[3] = bgra[3];
          }
      }
    }
    images.push_back(ico);
  }
  return images;
}

// What makes the icon read at a glance, at every size: a rounded square (clear
// corners, opaque middle) of bright sky with dark towers in it and warm lit
// windows. A frame of the city cut down to 16 pixels failed every one of
// these: opaque to the corners (or, in the .ico, alpha zero throughout), under
// a tenth of it bright, no window left lit.
void ExpectReadsAsLitTowers(const Image& image, const std::string& what) {
  ASSERT_GT(image.width, 0) << what;
  const int w = image.width, h = image.height;
  for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
    EXPECT_EQ(image.At(x, y)[3], 0) << what << ": the corner " << x << "," << y << " is not clear";
  EXPECT_EQ(image.At(w / 2, h / 2)[3], 255) << what << ": the middle is not opaque";
  size_t opaque = 0, bright = 0, dark = 0, lit = 0;
  for (size_t p = 0; p + 3 < image.rgba.size(); p += 4) {
    const uint8_t* rgba = &image.rgba[p];
    if (rgba[3] != 255) continue;
    ++opaque;
    const int luma = (299 * rgba[0] + 587 * rgba[1] + 114 * rgba[2]) / 1000;
    if (luma >= 80) ++bright;
    if (luma < 40) ++dark;
    if (rgba[0] >= 200 && rgba[1] >= 150) ++lit;
  }
  const size_t pixels = static_cast<size_t>(w) * h;
  EXPECT_GE(opaque * 4, pixels * 3) << what << ": " << opaque << " opaque pixels";
  EXPECT_GE(bright * 10, opaque * 3) << what << ": " << bright << " of " << opaque << " bright";
  EXPECT_GE(dark * 100, opaque * 15) << what << ": " << dark << " of " << opaque << " dark";
  EXPECT_GE(lit * 64, pixels) << what << ": " << lit << " lit window pixels";
}

// The icons built in from data/icons/: four square sizes, smallest first, each
// one reading as lit towers, with its transparency carried into _NET_WM_ICON.
TEST(WindowIconPngs, FourSizesOfLitTowersWithClearCorners) {
  std::vector<Image> icons = NetWmIconImages(NetWmIconData(WindowIconPngs, WindowIconPngCount));
  ASSERT_EQ(WindowIconPngCount, 4u);
  ASSERT_EQ(icons.size(), 4u);
  const int sizes[] = {16, 32, 48, 256};
  for (size_t i = 0; i < icons.size(); ++i) {
    EXPECT_EQ(icons[i].width, sizes[i]);
    EXPECT_EQ(icons[i].height, sizes[i]);
    ExpectReadsAsLitTowers(icons[i], "window icon " + std::to_string(sizes[i]));
  }
}

// The Windows icon holds the same four pictures, largest first, with their
// alpha: the 256 pixel one as PNG, the others as 32-bit bitmaps.
TEST(WindowsIconFile, SamePicturesAsTheWindowIconWithAlpha) {
  std::vector<IcoImage> images = IcoImages(FileBytes(LUMENVALE_ICO_FILE));
  std::vector<Image> windowIcons = NetWmIconImages(NetWmIconData(WindowIconPngs, WindowIconPngCount));
  ASSERT_EQ(images.size(), 4u);
  ASSERT_EQ(windowIcons.size(), 4u);
  for (size_t i = 0; i < images.size(); ++i) {
    const Image& image = images[i].image;
    const Image& same = windowIcons[windowIcons.size() - 1 - i];
    const std::string what = ".ico image " + std::to_string(i);
    EXPECT_EQ(images[i].png, same.width == 256) << what;
    EXPECT_EQ(images[i].bitsPerPixel, 32) << what;
    EXPECT_EQ(image.width, same.width) << what;
    EXPECT_EQ(image.height, same.height) << what;
    EXPECT_TRUE(image.rgba == same.rgba) << what << " differs from the " << same.width << " pixel window icon";
    ExpectReadsAsLitTowers(image, what);
  }
}

}  // namespace
