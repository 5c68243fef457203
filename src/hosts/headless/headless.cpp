/*
 * Stands in for a windowing host: it implements the platform calls on an EGL pbuffer and a clock
 * that moves only when told to. HeadlessInit sets up display, configuration, context and surface
 * in that order, and later calls at most enlarge the surface. The setters and the platform
 * functions meet in one shared host state, where tests place inputs and read back what the shell
 * asked for. Pixel reading and PNG writing turn the current framebuffer into images.
 */
#include "hosts/headless/headless.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <malloc.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>

#include "platform/gl.h"
#include "shell/app.h"

namespace {

// What a test sets and what the shell asked of the host.
struct HostState {
  uint32_t tickCount = 0;
  int64_t calendarTime = 1700000000;
  // ContextReady here means that no failure is injected.
  PlatformContextResult injectedFailure = ContextReady;
  HeadlessRecord record;
  PlatformRect windowRect = {0, 0, 0, 0};
  PlatformMonitors givenMonitors;
};
HostState host;

// The EGL context and the pbuffer it draws into.
struct Pbuffer {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  // Doubles as the mark of a finished set-up: HeadlessInit takes its short path once this is set.
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
  int width = 0;
  int height = 0;
};
Pbuffer egl;

// Tries Mesa's surfaceless platform first, which needs no display server. The entry point is an
// extension, so it is looked up at run time, and the default display serves where it is absent or
// fails.
EGLDisplay OpenDisplay() {
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay != nullptr) {
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d != EGL_NO_DISPLAY) return d;
  }
  return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

// Replaces the surface only once the new one is current, so a failure at either step leaves the
// old surface and its recorded size in place.
bool MakeSurface(int width, int height) {
  const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  EGLSurface next = eglCreatePbufferSurface(egl.display, egl.config, attributes);
  if (next == EGL_NO_SURFACE) return false;
  if (!eglMakeCurrent(egl.display, next, next, egl.context)) {
    eglDestroySurface(egl.display, next);
    return false;
  }
  if (egl.surface != EGL_NO_SURFACE) eglDestroySurface(egl.display, egl.surface);
  egl.surface = next;
  egl.width = width;
  egl.height = height;
  return true;
}

}  // namespace

// The surface grows and never shrinks: with 800 × 600 in place, a request for 640 × 900 makes 800
// × 900. Sizes below 1 are raised to 1.
bool HeadlessInit(int width, int height) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  if (egl.context != EGL_NO_CONTEXT) {
    if (width <= egl.width && height <= egl.height) return true;
    return MakeSurface(width > egl.width ? width : egl.width,
                       height > egl.height ? height : egl.height);
  }
  egl.display = OpenDisplay();
  if (egl.display == EGL_NO_DISPLAY || !eglInitialize(egl.display, nullptr, nullptr)) {
    std::fprintf(stderr, "lumenvale: no EGL display for headless rendering\n");
    return false;
  }
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                     EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                     EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                     EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 16, EGL_NONE};
  EGLint count = 0;
  // The API must be bound before the context is created, because EGL otherwise defaults to OpenGL
  // ES.
  if (!eglChooseConfig(egl.display, configAttributes, &egl.config, 1, &count) || count < 1 ||
      !eglBindAPI(EGL_OPENGL_API)) {
    std::fprintf(stderr, "lumenvale: no EGL configuration with desktop OpenGL and alpha\n");
    return false;
  }
  egl.context = eglCreateContext(egl.display, egl.config, EGL_NO_CONTEXT, nullptr);
  if (egl.context == EGL_NO_CONTEXT || !MakeSurface(width, height)) {
    std::fprintf(stderr, "lumenvale: cannot create an EGL OpenGL context\n");
    // Clearing the mark makes a later call run the whole set-up again instead of taking the short
    // path.
    egl.context = EGL_NO_CONTEXT;
    return false;
  }
  // Tests and tools end by returning from main: free the city then, while
  // the context is current and before the registry's own storage goes.
  std::atexit(AppShutDown);
  return true;
}

// The surface is enlarged before the shell hears of the new size. The window keeps its left and
// top edges: at left = 100, a width of 800 puts right at 900.
void HeadlessSetWindowSize(int width, int height) {
  HeadlessInit(width, height);
  host.windowRect.right = host.windowRect.left + width;
  host.windowRect.bottom = host.windowRect.top + height;
  AppWindowSized(width, height, false);
}

void HeadlessSetTickCount(uint32_t milliseconds) { host.tickCount = milliseconds; }
// Unsigned, so the clock wraps to 0 past its maximum, as a 32-bit tick counter does.
void HeadlessAdvanceTicks(uint32_t milliseconds) { host.tickCount += milliseconds; }
void HeadlessSetCalendarTime(int64_t seconds) { host.calendarTime = seconds; }
void HeadlessFailContextWith(PlatformContextResult failure) { host.injectedFailure = failure; }
// The reference is to the live record, so a test can also reset its fields.
HeadlessRecord& HeadlessRecorded() { return host.record; }
void HeadlessSetWindowRect(PlatformRect rect) { host.windowRect = rect; }
// An empty list brings back the default, where the window itself is the one monitor.
void HeadlessSetMonitors(const std::vector<PlatformRect>& monitors, int primary) {
  host.givenMonitors.rects = monitors;
  host.givenMonitors.primary = primary;
}

// Reads from the context that is current, with x and y counted from the lower left as the GL does.
// The GL delivers the bottom row first, so rows are swapped end for end: with height 3, output row
// 0 comes from row 2.
std::vector<uint8_t> HeadlessReadPixels(int x, int y, int width, int height) {
  std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 4);
  // Rows then follow each other without padding, as the copy below assumes; an alignment of 8
  // would pad rows of odd width.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<uint8_t> topDown(bottomUp.size());
  size_t row = static_cast<size_t>(width) * 4;
  for (int r = 0; r < height; ++r)
    std::copy(bottomUp.begin() + (height - 1 - r) * row, bottomUp.begin() + (height - r) * row,
              topDown.begin() + r * row);
  return topDown;
}

std::vector<uint8_t> HeadlessReadScreen(int x, int y, int width, int height) {
  std::vector<uint8_t> pixels = HeadlessReadPixels(x, y, width, height);
  // Alpha is the fourth byte of each pixel: 3, 7, 11 and so on.
  for (size_t alpha = 3; alpha < pixels.size(); alpha += 4) pixels[alpha] = 255;
  return pixels;
}

// The pixel vector must hold width × height × 4 bytes, as rows are taken from it without a check.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp with a nonzero value, so a failure in any
  // later png call also ends in this clean-up.
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int r = 0; r < height; ++r)
    png_write_row(png, const_cast<png_bytep>(&rgba[static_cast<size_t>(r) * width * 4]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered data may reach the disk only on closing, so a failed close counts as a failed write.
  return std::fclose(file) == 0;
}

uint32_t PlatformTickCount() { return host.tickCount; }
int64_t PlatformCalendarTime() { return host.calendarTime; }

// A pbuffer has no front buffer to swap to, so presenting is counted and the pending commands are
// flushed.
void PlatformPresent() {
  ++host.record.presents;
  glFlush();
}

// As the X11 host does, so that long runs here measure what users get.
void PlatformReleaseFreeMemory() {
  ++host.record.freeMemoryReleases;
  // Asks glibc to return unused heap memory to the system.
  malloc_trim(0);
}

void PlatformShowError(const char* text) {
  host.record.errors.emplace_back(text);
  std::fprintf(stderr, "Lumenvale: %s\n", text);
}

PlatformContextResult PlatformCreateContext() {
  // The injected failure is not used up here: each call fails the same way until ContextReady is
  // set again.
  if (host.injectedFailure != ContextReady) {
    // As on a real host after a failed start-up: no context is current, so
    // the GL calls of the following ticks do nothing.
    if (egl.context != EGL_NO_CONTEXT)
      eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    return host.injectedFailure;
  }
  const PlatformRect& window = host.windowRect;
  // A window rectangle still at its zero default leads to a surface of at least 1 × 1.
  if (!HeadlessInit(window.right - window.left, window.bottom - window.top))
    return ContextCreateFailed;
  // Needed even after a successful HeadlessInit, whose short path does not bind the context again
  // once an injected failure has released it.
  const bool current = eglMakeCurrent(egl.display, egl.surface, egl.surface, egl.context);
  return current ? ContextReady : ContextMakeCurrentFailed;
}

PlatformGlFunction PlatformGetProcAddress(const char* name) { return eglGetProcAddress(name); }

void PlatformCapturePointer() { host.record.pointerCaptured = true; }
void PlatformReleasePointer() { host.record.pointerCaptured = false; }
void PlatformHideCursor() { ++host.record.cursorHides; }
// No real pointer moves; the last position and the number of moves are kept for tests to inspect.
void PlatformSetCursorPos(int x, int y) {
  host.record.cursorX = x;
  host.record.cursorY = y;
  ++host.record.cursorMoves;
}
PlatformRect PlatformWindowRect() { return host.windowRect; }

PlatformMonitors PlatformListMonitors() {
  if (!host.givenMonitors.rects.empty()) return host.givenMonitors;
  PlatformMonitors window;
  window.rects.push_back(host.windowRect);
  window.primary = 0;
  return window;
}
