// The headless host: an EGL pbuffer context (no display server) and a manual
// clock, for tests, tools and benchmarks. Frames are read back from the
// pbuffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// Makes the EGL context current with a drawing surface of at least
// width × height pixels. Returns false (with a message on stderr) when EGL or
// OpenGL is not available.
bool HeadlessInit(int width, int height);

// Gives the shell a window of this size (growing the surface as needed), as a
// host does with its size message; the window keeps its place.
void HeadlessSetWindowSize(int width, int height);

// The manual clocks.
void HeadlessSetTickCount(uint32_t milliseconds);
void HeadlessAdvanceTicks(uint32_t milliseconds);
void HeadlessSetCalendarTime(int64_t seconds);

// Makes the next PlatformCreateContext fail with the given step (tests of the
// start-up error path); ContextReady restores normal behaviour.
void HeadlessFailContextWith(PlatformContextResult failure);

// What the shell asked of the host.
struct HeadlessRecord {
  int presents = 0;
  std::vector<std::string> errors;
  bool pointerCaptured = false;
  int cursorHides = 0;
  int cursorX = 0, cursorY = 0;
  int cursorMoves = 0;
  int freeMemoryReleases = 0;
};
HeadlessRecord& HeadlessRecorded();
// The window's place on the (imaginary) screen.
void HeadlessSetWindowRect(PlatformRect rect);
// The monitors of the (imaginary) screen, in the window rectangle's pixels,
// and the primary one (-1: none named). With none given (the default) the
// window is the one monitor. The next HeadlessSetWindowSize hands them on.
void HeadlessSetMonitors(const std::vector<PlatformRect>& monitors, int primary);

// RGBA pixels of a framebuffer rectangle, rows top-down.
std::vector<uint8_t> HeadlessReadPixels(int x, int y, int width, int height);
// The same rectangle as the window shows it: a window shows colour only, so
// every pixel is opaque whatever alpha blending left in the framebuffer.
std::vector<uint8_t> HeadlessReadScreen(int x, int y, int width, int height);
// Writes RGBA pixels (rows top-down) as a PNG file.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
