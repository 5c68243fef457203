#include "textures/sky_textures.h"

#include "foundations/random.h"
#include "platform/gl.h"
#include "textures/window_textures.h"

namespace {

// Texel columns between the left edges of two skyline blocks.
constexpr int SkylinePitch = 5;
// The clouds fill the image rows from this far above the bottom edge ...
constexpr int CloudBottomMargin = 30;
// ... up to this row.
constexpr int CloudTopRow = 6;

ColorRgba horizonColor;

// The widest layer of a cloud, the one nearest the horizon, catches a tenth
// of the horizon colour; the others are black.
ColorRgba CloudLayerColor(float layer, ColorRgba horizon) {
  ColorRgba color = layer < 0.4f ? horizon * 0.1f : ColorGrey(0);
  color.alpha = 1;
  return color;
}

void TexturedVertex(float s, float t, int x, int y) {
  glTexCoord2f(s, t);
  glVertex2i(x, y);
}

}  // namespace

void SetHorizonColor(ColorRgba color) { horizonColor = color; }
ColorRgba HorizonColor() { return horizonColor; }

void PaintSkyBackdrop(const TextureEntry& entry) {
  const int size = entry.builtSize;
  const int half = entry.halfSize;
  ColorRgba horizon = HorizonColor();
  float average = (horizon.red + horizon.green + horizon.blue) * 0.33333334f;
  ColorRgba tint = (horizon + ColorGrey(average) * 2) / 15;

  glDisable(GL_BLEND);
  glBegin(GL_QUAD_STRIP);
  glColor3f(0, 0, 0);
  glVertex2i(0, half);
  glVertex2i(size, half);
  glColor3fv(tint.data());
  glVertex2i(0, size - 2);
  glVertex2i(size, size - 2);
  glEnd();

  for (int x = 0; x < size; x += SkylinePitch) {
    int width = static_cast<int>(RandomBelow(9));
    int top = size;
    for (int draw = 0; draw < 3; ++draw) top -= static_cast<int>(RandomBelow(8));
    WindowRect(x, top, x + width, size, ColorGrey(0));
  }
}

void PaintClouds(const TextureEntry& entry) {
  const int size = entry.builtSize;
  const int half = entry.halfSize;
  const ColorRgba horizon = HorizonColor();
  const int copies[] = {-size, 0, size};
  const float layers[] = {1.0f, 0.75f, 0.5f, 0.25f};

  for (int y = size - CloudBottomMargin; y >= CloudTopRow; --y) {
    int centre = static_cast<int>(RandomBelow(static_cast<uint32_t>(size)));
    // 0 at the horizon, 1 at the top of the image: high clouds are larger.
    float elevation = 1.0f - static_cast<float>(y) / static_cast<float>(size);
    int width = static_cast<int>(RandomBelow(static_cast<uint32_t>(half / 2))) +
                static_cast<int>(static_cast<float>(half) * elevation) / 2;
    int cloudHeight = static_cast<int>(elevation * static_cast<float>(width));
    if (cloudHeight <= 4) cloudHeight = 4;

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, TextureLookup(TextureKind::SoftCircle));
    glDepthMask(GL_FALSE);
    glBegin(GL_QUADS);
    float halfWidth = static_cast<float>(width) * 0.5f;
    int bottom = y + cloudHeight;
    // The copies one image width to each side make a cloud that crosses an
    // edge continue on the other side, so the texture tiles across.
    for (int offset : copies) {
      for (float layer : layers) {
        glColor4fv(CloudLayerColor(layer, horizon).data());
        int inset = static_cast<int>(halfWidth * (1.0f - layer));
        int layerHalfWidth = static_cast<int>(static_cast<float>(inset) + halfWidth);
        int top = y + static_cast<int>(-0.99f * static_cast<float>(cloudHeight) * layer);
        int left = offset + centre - layerHalfWidth;
        int right = offset + centre + layerHalfWidth;
        TexturedVertex(0, 0, left, top);
        TexturedVertex(0, 1, left, bottom);
        TexturedVertex(1, 1, right, bottom);
        TexturedVertex(1, 0, right, top);
      }
    }
    glEnd();
  }
}
