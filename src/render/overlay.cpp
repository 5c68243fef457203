#include "render/overlay.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "decorations/lights.h"
#include "display/text.h"
#include "display/window_views.h"
#include "geometry/entity.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "render/effects.h"
#include "render/overlay_testing.h"
#include "street/cars.h"
#include "textures/texture_bank.h"

namespace {

// Frames counted over each second; the counter shows the last whole count.
struct FpsCounter {
  int frames = 0;
  int shown = 0;
  uint32_t nextTime = 0;
  bool taken = false;  // a first value has been shown
};
FpsCounter fps;

struct HelpScreen {
  bool shown = false;
  std::vector<std::string> lines;
};
HelpScreen help;

// The point at angle k degrees (0 straight up, clockwise on screen) and
// radius rho around (cx, cy).
void RingVertex(float cx, float cy, float rho, int k) {
  // Subtracting the cosine makes 0 point up, as y grows downwards: k = 90 gives (cx + rho, cy).
  float a = static_cast<float>(k) * DegreesToRadians;
  glVertex2f(cx + rho * std::sin(a), cy - rho * std::cos(a));
}

}  // namespace

void UpdateFps() {
  ++fps.frames;
  uint32_t now = PlatformTickCount();
  // The first frame always takes the value; later ones compare through the
  // signed difference, so a tick count that wraps past 2^32 keeps the one-
  // second rhythm instead of taking the value on every frame.
  if (!fps.taken || static_cast<int32_t>(now - fps.nextTime) >= 0) {
    fps.nextTime = PlatformTickCount() + 1000;
    fps.shown = fps.frames;
    fps.frames = 0;
    fps.taken = true;
  }
}

void DrawOverlay(Effect effect, float fade) {
  if (!TextureBankReady()) return;
  const int w = RenderWidth();
  const int h = RenderHeight();

  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, w, h, 0, 0.1, 2048);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // Vertices at z = 0 would lie in front of the near plane at 0.1; one unit back they are inside
  // the range.
  glTranslatef(0, 0, -1);

  glDisable(GL_CULL_FACE);
  glDisable(GL_FOG);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glBlendFunc(GL_ONE, GL_ONE);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glBindTexture(GL_TEXTURE_2D, TextureLookup(TextureKind::Bloom));

  DrawEffectQuads(effect);

  // The frame keeps 1 - fade of its colour, so 0.25 leaves three quarters. The progress ring
  // relies on the blending and the disabled texturing set here.
  if (fade > 0.0f) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glColor4f(0, 0, 0, fade);
    glBegin(GL_QUADS);
    glVertex2i(0, 0);
    glVertex2i(0, h);
    glVertex2i(w, h);
    glVertex2i(w, 0);
    glEnd();
  }

  // Of several monitors' views, one holds the loading display.
  if (TextureBankReady() && !EntitiesReady() && fade != 0.0f && SelectedView().holdsHud) {
    DrawProgressRing(w * 0.5f, h * 0.5f, static_cast<float>(w / 16), fade, EntityProgress());
    PrintText(w / 2 - 32, h / 2 + 32, 0, ColorGrey(0.5f), "%1.2f%%", EntityProgress() * 100);
    PrintHudLine(1, "%s v%d.%d.%03d", "Lumenvale", LUMENVALE_VERSION_MAJOR,
                 LUMENVALE_VERSION_MINOR, LUMENVALE_VERSION_PATCH);
  }

  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glEnable(GL_DEPTH_TEST);
}

void DrawProgressRing(float cx, float cy, float r, float alpha, float progress) {
  // The unit of the ring's proportions: r = 120 gives 6, so the band spans 108 to 120, its ticks
  // 108 to 114 and the disc ends at 102.
  const float w = r * 0.05f;

  glColor4f(1, 1, 1, alpha);
  glBegin(GL_QUAD_STRIP);
  for (int k = 0; k <= 360; k += 15) {
    RingVertex(cx, cy, r, k);
    RingVertex(cx, cy, r - 2 * w, k);
  }
  glEnd();

  glColor4f(1, 1, 1, alpha);
  // Half done gives 180 degrees; below 3 degrees the fan has a single rim point and draws nothing.
  int n = static_cast<int>(progress * 360);
  glBegin(GL_TRIANGLE_FAN);
  glVertex2f(cx, cy);
  for (int k = 0; k <= n; k += 3) RingVertex(cx, cy, r - 3 * w, k);
  glEnd();

  glLineWidth(2);
  glColor4f(0, 0, 0, alpha);
  glBegin(GL_LINES);
  for (int k = 0; k <= 360; k += 15) {
    RingVertex(cx, cy, r - w, k);
    RingVertex(cx, cy, r - 2 * w, k);
  }
  glEnd();
}

void DrawFrameCounter() {
  int streetObjects = LightCount() + CarCount();
  PrintHudLine(1, "FPS=%d : Entities=%d : polys=%d", fps.shown, streetObjects + EntityCount(),
               streetObjects + EntityPolygonCount());
}

void DrawHelp() {
  int line = 2;
  for (const std::string& text : help.lines) PrintHudLine(line++, "%s", text.c_str());
}

void SetHelpLines(std::vector<std::string> lines) { help.lines = std::move(lines); }

void ToggleHelp() { help.shown = !help.shown; }
bool HelpShown() { return help.shown; }
int ShownFps() { return fps.shown; }
