/*
 * Turns pixels from the headless framebuffer or a GL texture into RGBA images, moves images to and
 * from PNG files, and tallies failed checks in a child process. Texture rows are flipped here,
 * while framebuffer reads pass on what the headless host returns. ChildCheck only prints and
 * counts, so a failure reaches the parent only if the child ends through ChildExit, which turns
 * the count into the exit status.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "hosts/headless/headless.h"
#include "platform/gl.h"

Image ReadFramebuffer(int x, int y, int width, int height) {
  return Image{width, height, HeadlessReadPixels(x, y, width, height)};
}

Image ReadScreen(int x, int y, int width, int height) {
  return Image{width, height, HeadlessReadScreen(x, y, width, height)};
}

Image ReadTexture(unsigned glName) {
  glBindTexture(GL_TEXTURE_2D, glName);
  GLint width = 0, height = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  Image image{width, height, std::vector<uint8_t>(bottomUp.size())};
  size_t row = static_cast<size_t>(width) * 4;
  // GL hands back the bottom row first, so image row r comes from row height - 1 - r: with height
  // 4, row 0 is copied from row 3.
  for (int r = 0; r < height; ++r)
    std::copy(bottomUp.begin() + (height - 1 - r) * row, bottomUp.begin() + (height - r) * row,
              image.rgba.begin() + r * row);
  return image;
}

std::string SaveImage(const Image& image, const std::string& name) {
  mkdir(TEST_OUTPUT_DIR, 0755);
  std::string path = std::string(TEST_OUTPUT_DIR) + "/" + name + ".png";
  WritePng(path, image.width, image.height, image.rgba);
  return path;
}

Image LoadImage(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return Image{};
  png.format = PNG_FORMAT_RGBA;
  Image image{static_cast<int>(png.width), static_cast<int>(png.height),
              std::vector<uint8_t>(PNG_IMAGE_SIZE(png))};
  // A stride of 0 makes libpng write tightly packed rows, top row first, which is the layout
  // Image::At indexes.
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) return Image{};
  return image;
}

namespace {
int childFailures = 0;
}

void ChildCheck(bool ok, const std::string& what) {
  if (ok) return;
  ++childFailures;
  std::fprintf(stderr, "check failed: %s\n", what.c_str());
}

void ChildExit() {
  std::fflush(stderr);
  std::exit(childFailures == 0 ? 0 : 1);
}

void UseFreshChildProcesses() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
