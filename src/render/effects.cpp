#include "render/effects.h"

#include "display/display_settings.h"
#include "display/gl_context.h"
#include "foundations/vector_math.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "textures/sky_textures.h"
#include "textures/texture_bank.h"

namespace {

// The whole texture stretched over the rectangle, its first row at the bottom
// as in a framebuffer copy.
void TexturedRect(int left, int top, int right, int bottom) {
  glTexCoord2f(0, 0);
  glVertex2i(left, bottom);
  glTexCoord2f(0, 1);
  glVertex2i(left, top);
  glTexCoord2f(1, 1);
  glVertex2i(right, top);
  glTexCoord2f(1, 0);
  glVertex2i(right, bottom);
}

// Copies of the capture shifted by (x, y) for x, y in −reach … reach by step;
// with skipDiagonals the off-centre diagonal shifts are left out.
void ShiftedGlow(ColorRgba color, int reach, bool skipDiagonals) {
  const int w = RenderWidth(), h = RenderHeight();
  glBegin(GL_QUADS);
  glColor3fv(color.data());
  for (int x = -reach; x <= reach; x += 5) {
    for (int y = -reach; y <= reach; y += 5) {
      if (skipDiagonals && (x == y || x == -y) && x != 0) continue;
      TexturedRect(x, y, w + x, h + y);
    }
  }
  glEnd();
}

void ZoomGlow() {
  const int w = RenderWidth(), h = RenderHeight();
  glEnable(GL_BLEND);
  glBegin(GL_QUADS);
  glColor3fv(((HorizonColor() * 0.07f) * 2.0f).data());
  for (int i = 0; i <= 10; ++i) TexturedRect(-10 * i, -10 * i, w + 10 * i, h + 10 * i);
  glEnd();
}

void ColorCycle() {
  const int w = RenderWidth(), h = RenderHeight();
  float hues[4];
  for (uint32_t k = 0; k < 4; ++k)
    hues[k] = static_cast<float>((PlatformTickCount() + 2500u * k) % 10000u) * 0.0001f;
  glBindTexture(GL_TEXTURE_2D, 0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
  glBegin(GL_QUADS);
  glColor3fv(ColorFromHsl(hues[0], 1, 0.6f).data());
  glTexCoord2f(0, 0);
  glVertex2i(0, h);
  glColor3fv(ColorFromHsl(hues[1], 1, 0.6f).data());
  glTexCoord2f(0, 1);
  glVertex2i(0, 0);
  glColor3fv(ColorFromHsl(hues[2], 1, 0.6f).data());
  glTexCoord2f(1, 1);
  glVertex2i(w, 0);
  glColor3fv(ColorFromHsl(hues[3], 1, 0.6f).data());
  glTexCoord2f(1, 0);
  glVertex2i(w, h);
  glEnd();
}

void TexturePreview() {
  glBindTexture(GL_TEXTURE_2D, TextureLookup(TextureKind::Signs));
  glDisable(GL_BLEND);
  glColor3f(1, 1, 1);
  glBegin(GL_QUADS);
  TexturedRect(0, 0, RenderWidth() / 4, RenderHeight() / 4);
  TexturedRect(0, 0, 512, 512);
  glEnd();
}

}  // namespace

bool EffectUsesCapture() {
  switch (CurrentDisplaySettings().effect) {
    case Effect::Glow:
    case Effect::ZoomGlow:
    case Effect::ColorCycle:
    case Effect::WideGlow: return true;
    default: return false;
  }
}

void DrawEffectQuads(Effect effect) {
  switch (effect) {
    case Effect::Glow: ShiftedGlow(HorizonColor() * 0.07f, 15, true); break;
    case Effect::ZoomGlow: ZoomGlow(); break;
    case Effect::ColorCycle: ColorCycle(); break;
    case Effect::SignsPreview: TexturePreview(); break;
    case Effect::WideGlow: ShiftedGlow(HorizonColor() * 0.01f, 50, false); break;
    default: break;
  }
}
