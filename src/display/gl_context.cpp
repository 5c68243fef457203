/*
 * Keeps the window's size, monitors and views in file variables and turns them into GL state.
 * SetWindowSize and SetWindowMonitors only store what they are given; ResizeView combines it with
 * the look into a layout, and SelectView copies one slice of that into the viewport, the
 * projection and the values the getters return. With several views, each must be selected before
 * it is drawn. InitGraphics comes first, since the GL calls need its context and the text printers
 * its fonts.
 */
#include "display/gl_context.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "display/display_settings.h"
#include "platform/gl.h"
#include "platform/platform.h"

namespace {

struct FontEntry {
  const char* faceName;
  unsigned base;
};

FontEntry fontTable[FontCount] = {
    {"Courier New", 0}, {"Arial", 0},  {"Times New Roman", 0}, {"Arial Black", 0},
    {"Impact", 0},      {"Agency FB", 0}, {"Book Antiqua", 0},
};

int windowWidth = 0;
int windowHeight = 0;
MonitorLayout monitors;
// One default slice from the start, so that SelectedView has an element to refer to before the
// first ResizeView.
ViewLayout views{{ViewSlice()}, false};
int selectedView = 0;
int renderWidth = 0;
int renderHeight = 0;
int barHeight = 0;
float aspect = 1.0f;
float fogDistance = 0.0f;

constexpr int HudLineHeight = 28;

void DrawText(int x, int y, unsigned font, ColorRgba color, const char* text) {
  // The list base is saved because it is shared by whatever else calls display lists; the colour
  // and raster position stay changed.
  glPushAttrib(GL_LIST_BIT);
  // The first of a font's 96 lists stands for character 32, the space, so each byte of the text
  // picks its own list: 'A' is 65 and calls base + 33. Text should keep to bytes 32 to 127, which
  // those lists cover.
  glListBase(fontTable[font % FontCount].base - 32);
  glColor3fv(color.data());
  glRasterPos2i(x, y);
  glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_UNSIGNED_BYTE, text);
  glPopAttrib();
}

}  // namespace

bool InitGraphics() {
  // Indexed by the result of PlatformCreateContext, so the order of the strings must follow that
  // enum's values.
  static const char* const failures[] = {
      nullptr,
      "Can't Create A GL Device Context.",
      "Can't Find A Suitable PixelFormat.",
      "Can't Set The PixelFormat.",
      "Can't Create A GL Rendering Context.",
      "Can't Activate The GL Rendering Context.",
  };
  PlatformContextResult result = PlatformCreateContext();
  if (result != ContextReady) {
    ShowErrorBox("%s", failures[result]);
    return false;
  }
  for (FontEntry& font : fontTable) {
    font.base = glGenLists(96);
    PlatformBuildFont(font.faceName, font.base);
  }
  fogDistance = 512.0f;
  return true;
}

void ShowFirstView() {
  glViewport(0, 0, windowWidth, windowHeight);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  PlatformPresent();
  ResizeView();
}

void ResizeView() {
  const DisplaySettings& look = CurrentDisplaySettings();
  views = LayOutViews(monitors, windowWidth, windowHeight, look.sameView, look.letterbox);
  // The new layout may have fewer views than the old one; a selection past its end goes back to
  // view 0.
  SelectView(selectedView < ViewCount() ? selectedView : 0);
}

void SetWindowMonitors(const MonitorLayout& layout) { monitors = layout; }
const ViewLayout& CurrentViewLayout() { return views; }
int ViewCount() { return static_cast<int>(views.slices.size()); }
const ViewSlice& SelectedView() { return views.slices[selectedView]; }

void SelectView(int i) {
  selectedView = i;
  const ViewSlice& view = SelectedView();
  renderWidth = view.width;
  barHeight = view.barHeight;
  renderHeight = view.height - 2 * barHeight;
  // The viewport leaves out both bars: a letterboxed view of 800 by 600 has bars of 600 / 6 = 100,
  // so it starts 100 above the view's bottom, is 400 high and has an aspect of 2.
  glViewport(view.left, view.bottom + barHeight, renderWidth, renderHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // A zero-height area (only during start-up, before the first size) keeps a
  // finite projection.
  aspect = renderHeight > 0 ? static_cast<float>(renderWidth) / static_cast<float>(renderHeight)
                            : 1.0f;
  if (view.singleView) {
    gluPerspective(SingleViewFovy(aspect), aspect, 0.1f, 1280.0);
  } else {
    const double nearPlane = 0.1f;  // as the single view's
    // The slice's tangents are for unit distance, while glFrustum wants the sides at the near
    // plane: a tangent of 0.5 becomes 0.05 there.
    glFrustum(view.tanLeft * nearPlane, view.tanRight * nearPlane, view.tanBottom * nearPlane,
              view.tanTop * nearPlane, nearPlane, 1280.0);
  }
  // The modelview is left as the current matrix, which LoadViewOrientation relies on, as it sets
  // no matrix mode itself.
  glMatrixMode(GL_MODELVIEW);
}

void LoadViewOrientation() {
  glLoadIdentity();
  // A positive turn brings what lies to the right in front of the eye: at 90 degrees the point (1,
  // 0, 0) lands on (0, 0, -1).
  if (SelectedView().turn != 0) glRotated(SelectedView().turn, 0, 1, 0);
}

int TextureImageSize() {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  int size = maxSize;
  // Goes over all views, not just the selected one, so that one size suits each: a letterboxed
  // 1920 by 1080 view has bars of 180 and lowers the size to 720.
  for (const ViewSlice& view : views.slices) {
    size = std::min(size, view.width);
    size = std::min(size, view.height - 2 * view.barHeight);
  }
  return size;
}

void PrintText(int x, int y, unsigned font, ColorRgba color, const char* format, ...) {
  if (format == nullptr) return;
  char text[256];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 255 characters and stays terminated. Unlike PrintHudLine, this printer
  // leaves the matrices and GL switches as the caller set them.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  DrawText(x, y, font, color, text);
}

void PrintHudLine(int line, const char* format, ...) {
  if (format == nullptr) return;
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);

  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // Bottom and top are swapped, so y counts pixels downwards from the top of the render area. The
  // shift by -1 below puts the text between the near and far planes.
  glOrtho(0, renderWidth, renderHeight, 0, 0.1, 2048);
  // Only the matrices are restored at the end. Depth test, depth writes, blending, fog and
  // texturing stay off, so what is drawn next must switch on what it needs.
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(0, 0, -1);
  glDisable(GL_BLEND);
  glDisable(GL_FOG);
  glDisable(GL_TEXTURE_2D);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  int y = HudLineHeight * line;
  // Two black copies, 2 pixels up and left and 2 down and right, outline the white one; with the
  // depth test off, the white text must come last to lie on top.
  DrawText(0, y - 2, 0, ColorGrey(0), text);
  DrawText(4, y + 2, 0, ColorGrey(0), text);
  DrawText(2, y, 0, ColorGrey(1), text);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

void SetWindowSize(int width, int height) {
  windowWidth = width;
  windowHeight = height;
}

int GetWindowWidth() { return windowWidth; }
int GetWindowHeight() { return windowHeight; }

float FogDistance() { return fogDistance; }
void SetFogDistance(float distance) { fogDistance = distance; }

void ShowErrorBox(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  PlatformShowError(text);
}

int RenderWidth() { return renderWidth; }
int RenderHeight() { return renderHeight; }
int BarHeight() { return barHeight; }
int ViewLeft() { return SelectedView().left; }
int ViewBottom() { return SelectedView().bottom; }
float RenderAspect() { return aspect; }
unsigned FontListBase(int font) { return fontTable[font % FontCount].base; }
