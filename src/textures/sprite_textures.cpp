#include "textures/sprite_textures.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/gl.h"

namespace {

const ColorRgba OpaqueWhite(1, 1, 1, 1);
const ColorRgba ClearWhite(1, 1, 1, 0);
const ColorRgba ClearBlack(0, 0, 0, 0);

struct Point {
  int x, y;
};

// Polygons whose edges run between whole texel coordinates can pass exactly
// through texel centres, where each rasteriser applies its own tie rule
// (softpipe even leaves such a texel to neither of two triangles sharing the
// edge: holes in a disc). The sprite and lattice painters therefore send
// their vertices this fraction of a texel right of and below the whole
// coordinates: then no edge of the lattice and, of the 1,400 texel centres
// that edges of the discs met, two still meet one; every other texel keeps
// its coverage. The fractions are whole numbers of 1/256 texel, where
// vertices snap, and small enough to leave the discs round.
constexpr float ShiftX = 5.0f / 256.0f;
constexpr float ShiftY = 3.0f / 256.0f;

void ShiftedVertex(float x, float y) { glVertex2f(x + ShiftX, y + ShiftY); }

// A triangle fan from the centre out to a rim of whole-texel points taken
// every angleStep degrees; the rim circle may sit off the fan centre, which
// makes the glow lopsided.
void DiscFan(Point centre, Point rimCentre, float radius, int angleStep, ColorRgba centreColor,
             ColorRgba rimColor) {
  glBegin(GL_TRIANGLE_FAN);
  glColor4fv(centreColor.data());
  ShiftedVertex(static_cast<float>(centre.x), static_cast<float>(centre.y));
  glColor4fv(rimColor.data());
  for (int degrees = 0; degrees <= 360; degrees += angleStep) {
    float angle = static_cast<float>(degrees) * DegreesToRadians;
    ShiftedVertex(static_cast<float>(rimCentre.x + static_cast<int>(radius * std::sin(angle))),
                  static_cast<float>(rimCentre.y + static_cast<int>(radius * std::cos(angle))));
  }
  glEnd();
}

// A line two texels wide from a to b, as GL draws wide lines: a line one
// texel wide repeated across its minor axis (across y where it runs more
// along x than along y, the diagonals included, else across x). Sent as a
// quad (inside glBegin(GL_QUADS)), since rasterisers differ in wide lines:
// llvmpipe repeats the line as GL describes, softpipe draws a rectangle two
// texels across the line's direction, three texels per row on a diagonal.
void TwoTexelLine(Point a, Point b) {
  const bool alongX = std::abs(b.x - a.x) >= std::abs(b.y - a.y);
  const float acrossX = alongX ? 0.0f : 1.0f, acrossY = alongX ? 1.0f : 0.0f;
  const float ax = static_cast<float>(a.x), ay = static_cast<float>(a.y);
  const float bx = static_cast<float>(b.x), by = static_cast<float>(b.y);
  ShiftedVertex(ax - acrossX, ay - acrossY);
  ShiftedVertex(bx - acrossX, by - acrossY);
  ShiftedVertex(bx + acrossX, by + acrossY);
  ShiftedVertex(ax + acrossX, ay + acrossY);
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
  glColor3f(0, 0, 0);
  glBegin(GL_QUADS);
  TwoTexelLine({0, 0}, {size, size});
  TwoTexelLine({0, 0}, {0, size});
  TwoTexelLine({0, 0}, {size, 0});
  // Zigzag between the left edge and the diagonal, back along the diagonal,
  // then zigzag between the top edge and the diagonal: one strip of lines.
  std::vector<Point> strip{{0, 0}};
  for (int k = 0; k < size; k += Pitch) strip.push_back(k % 2 == 0 ? Point{k, k} : Point{0, k});
  for (int k = 0; k < size; k += Pitch) strip.push_back(k % 2 == 0 ? Point{k, k} : Point{k, 0});
  for (size_t i = 1; i < strip.size(); ++i) TwoTexelLine(strip[i - 1], strip[i]);
  glEnd();
}
