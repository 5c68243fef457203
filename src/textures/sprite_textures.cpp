#include "textures/sprite_textures.h"

#include <cmath>

#include "platform/gl.h"

namespace {

const ColorRgba OpaqueWhite(1, 1, 1, 1);
const ColorRgba ClearWhite(1, 1, 1, 0);
const ColorRgba ClearBlack(0, 0, 0, 0);

struct Point {
  int x, y;
};

// A triangle fan from the centre out to a rim of whole-texel points taken
// every angleStep degrees; the rim circle may sit off the fan centre, which
// makes the glow lopsided.
void DiscFan(Point centre, Point rimCentre, float radius, int angleStep, ColorRgba centreColor,
             ColorRgba rimColor) {
  glBegin(GL_TRIANGLE_FAN);
  glColor4fv(centreColor.data());
  glVertex2i(centre.x, centre.y);
  glColor4fv(rimColor.data());
  for (int degrees = 0; degrees <= 360; degrees += angleStep) {
    float angle = static_cast<float>(degrees) * DegreesToRadians;
    glVertex2i(rimCentre.x + static_cast<int>(radius * std::sin(angle)),
               rimCentre.y + static_cast<int>(radius * std::cos(angle)));
  }
  glEnd();
}

void BlendOver() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// One row of lamps of the light-band texture.
struct LampRow {
  int top, bottom, step;
};

// Laid out for a 256 texture; a smaller texture keeps the coordinates and
// loses whatever falls outside it.
const LampRow LampRows[] = {
    {16, 48, 64},    // dense
    {80, 112, 128},  // sparse
    {144, 176, 192}, // very sparse
    {224, 240, 64},  // dense and flat
};
constexpr int LampLeft = 16;
constexpr int LampWidth = 32;

}  // namespace

void FillRect(int x1, int y1, int x2, int y2, ColorRgba color) {
  glColor3fv(color.data());
  glBegin(GL_QUADS);
  glVertex2i(x1, y1);
  glVertex2i(x2, y1);
  glVertex2i(x2, y2);
  glVertex2i(x1, y2);
  glEnd();
}

void GradientRect(int x1, int y1, int x2, int y2, ColorRgba centre, ColorRgba edge) {
  glBegin(GL_TRIANGLE_FAN);
  glColor3fv(centre.data());
  glVertex2i((x1 + x2) / 2, (y1 + y2) / 2);
  glColor3fv(edge.data());
  glVertex2i(x1, y1);
  glVertex2i(x2, y1);
  glVertex2i(x2, y2);
  glVertex2i(x1, y2);
  glVertex2i(x1, y1);
  glEnd();
}

void PaintLightSprite(const TextureEntry& entry) {
  const int half = entry.halfSize;
  BlendOver();
  DiscFan({half, half}, {half, half}, static_cast<float>(half) * 0.5f, 1, OpaqueWhite, ClearWhite);
  DiscFan({half, half}, {half, half}, 8.0f, 1, OpaqueWhite, ClearWhite);
}

void PaintSoftCircle(const TextureEntry& entry) {
  const int half = entry.halfSize;
  BlendOver();
  DiscFan({half, half}, {half, half}, static_cast<float>(half - 3), 1, OpaqueWhite, ClearBlack);
}

void PaintHeadlights(const TextureEntry& entry) {
  const int half = entry.halfSize;
  const float radius = static_cast<float>(half - 20);
  const ColorRgba glow(0.8f, 0.8f, 0.8f, 0.6f);
  BlendOver();
  DiscFan({half - 5, half}, {half - 20, half}, radius, 36, glow, ClearBlack);
  DiscFan({half + 5, half}, {half + 20, half}, radius, 36, glow, ClearBlack);
  FillRect(half - 9, half - 2, half - 4, half + 2, ColorGrey(1.0f));
  FillRect(half + 4, half - 2, half + 9, half + 2, ColorGrey(1.0f));
}

void PaintLightStrips(const TextureEntry& entry) {
  const int size = entry.builtSize;
  for (const LampRow& row : LampRows) {
    for (int k = 0; k * row.step < size; ++k) {
      int left = LampLeft + k * row.step;
      GradientRect(left, row.top, left + LampWidth, row.bottom, ColorGrey(1.0f), ColorGrey(0.5f));
    }
  }
}

void PaintLattice(const TextureEntry& entry) {
  const int size = entry.builtSize;
  constexpr int Pitch = 9;
  glLineWidth(2);
  glColor3f(0, 0, 0);
  glBegin(GL_LINES);
  glVertex2i(0, 0);
  glVertex2i(size, size);
  glVertex2i(0, 0);
  glVertex2i(0, size);
  glVertex2i(0, 0);
  glVertex2i(size, 0);
  glEnd();
  // Zigzag between the left edge and the diagonal, back along the diagonal,
  // then zigzag between the top edge and the diagonal.
  glBegin(GL_LINE_STRIP);
  glVertex2i(0, 0);
  for (int k = 0; k < size; k += Pitch) {
    if (k % 2 == 0) glVertex2i(k, k);
    else glVertex2i(0, k);
  }
  for (int k = 0; k < size; k += Pitch) {
    if (k % 2 == 0) glVertex2i(k, k);
    else glVertex2i(k, 0);
  }
  glEnd();
}
