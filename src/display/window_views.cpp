/*
 * Holds the window's size, its monitors and the views laid out from them, and puts one view at a
 * time in force. The setters only store; ResizeView lays out the views and ends in SelectView,
 * which copies the chosen view's render area into the shared variables that the getters return. To
 * draw a view, select it, then call LoadViewOrientation.
 */
#include "display/window_views.h"

#include <algorithm>

#include "display/display_settings.h"
#include "display/window_views_testing.h"
#include "platform/gl.h"

namespace {

int windowWidth = 0;
int windowHeight = 0;
MonitorLayout monitors;
// One empty slice, so that SelectedView has an element to return before the first ResizeView.
ViewLayout views{{ViewSlice()}, false};
int selectedView = 0;
int renderWidth = 0;
int renderHeight = 0;
int barHeight = 0;
float aspect = 1.0f;

}  // namespace

void SetWindowSize(int width, int height) {
  windowWidth = width;
  windowHeight = height;
}

int GetWindowWidth() { return windowWidth; }
int GetWindowHeight() { return windowHeight; }

void SetWindowMonitors(const MonitorLayout& layout) { monitors = layout; }

void ResizeView() {
  const DisplaySettings& look = CurrentDisplaySettings();
  views = LayOutViews(monitors, windowWidth, windowHeight, look.sameView, look.letterbox);
  // The selection survives a new layout unless its index is gone: with view 2 selected and two
  // views left, view 0 takes over.
  SelectView(selectedView < ViewCount() ? selectedView : 0);
}

const ViewLayout& CurrentViewLayout() { return views; }
int ViewCount() { return static_cast<int>(views.slices.size()); }
const ViewSlice& SelectedView() { return views.slices[selectedView]; }

void SelectView(int i) {
  selectedView = i;
  const ViewSlice& view = SelectedView();
  renderWidth = view.width;
  barHeight = view.barHeight;
  // A letterboxed view 1080 high has bars of 180, which leaves 720 to render.
  renderHeight = view.height - 2 * barHeight;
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
    // glFrustum takes the sides at the near plane, hence tangent times near distance.
    glFrustum(view.tanLeft * nearPlane, view.tanRight * nearPlane, view.tanBottom * nearPlane,
              view.tanTop * nearPlane, nearPlane, 1280.0);
  }
  glMatrixMode(GL_MODELVIEW);
}

void LoadViewOrientation() {
  glLoadIdentity();
  // Must precede the camera's transform, so that it acts on its result: a turn of 90 brings what
  // lies to the right straight ahead.
  if (SelectedView().turn != 0) glRotated(SelectedView().turn, 0, 1, 0);
}

int TextureImageSize() {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  int size = maxSize;
  for (const ViewSlice& view : views.slices) {
    size = std::min(size, view.width);
    size = std::min(size, view.height - 2 * view.barHeight);
  }
  return size;
}

int RenderWidth() { return renderWidth; }
int RenderHeight() { return renderHeight; }
int BarHeight() { return barHeight; }
int ViewLeft() { return SelectedView().left; }
int ViewBottom() { return SelectedView().bottom; }
float RenderAspect() { return aspect; }
