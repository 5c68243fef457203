// Helpers shared by the tests: pixels read back from the framebuffer or a
// texture, and PNG files kept for a person to look at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // rows top-down

  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// The framebuffer rectangle (GL window coordinates of its lower-left corner),
// rows top-down.
Image ReadFramebuffer(int x, int y, int width, int height);
// The same rectangle as the window shows it: colour only, every pixel opaque
// (blending can leave any alpha in the framebuffer; saved frames must not
// turn see-through where it did).
Image ReadScreen(int x, int y, int width, int height);
// Level 0 of a GL texture, rows top-down (texture row 0 at the bottom).
Image ReadTexture(unsigned glName);
// Writes the image to the test output folder; returns the path.
std::string SaveImage(const Image& image, const std::string& name);
// Reads an RGBA image from a PNG file; an empty image when it cannot.
Image LoadImage(const std::string& path);

// Checks for code that runs in a child process of EXPECT_EXIT, where gtest
// assertions do not reach the parent: a failed check is printed to stderr,
// and ChildExit then ends the child with status 1 instead of 0.
void ChildCheck(bool ok, const std::string& what);
[[noreturn]] void ChildExit();
// Makes EXPECT_EXIT start a fresh copy of the test program for its child, with
// a GL context and module state of its own (the GL driver's threads do not
// survive a plain fork).
void UseFreshChildProcesses();
