#include "render/effects.h"

#include <algorithm>

#include "display/display_settings.h"
#include "display/window_views.h"
#include "foundations/vector_math.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "render/draw_method.h"
#include "render/glow_canvas.h"
#include "textures/sky_textures.h"
#include "textures/texture_bank.h"

namespace {

// Screens of area that the effect quads of the last overlay covered, on the
// frame and in canvases off the screen.
float screenArea = 0;
float canvasArea = 0;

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
  const int w = RenderWidth(), h = RenderHeight();
  const int coveredWidth = std::min(right, w) - std::max(left, 0);
  const int coveredHeight = std::min(bottom, h) - std::max(top, 0);
  if (coveredWidth > 0 && coveredHeight > 0)
    screenArea += static_cast<float>(coveredWidth) * static_cast<float>(coveredHeight) / static_cast<float>(w * h);
}

// The tint of every copy of the capture in a glow.
ColorRgba GlowColor(Effect effect) {
  switch (EffectEntryOf(effect).pass) {
    case EffectPass::Glow: return HorizonColor() * 0.07f;
    case EffectPass::ZoomGlow: return (HorizonColor() * 0.07f) * 2.0f;
    default: return HorizonColor() * 0.01f;
  }
}

// The copies of the capture laid over the frame one by one: shifted by steps
// of 5 pixels or enlarged on every side. The shifted glows add with the
// blending the cars left on; the zoom glow turns it on itself.
void CopiesOneByOne(Effect effect) {
  const int w = RenderWidth(), h = RenderHeight();
  if (EffectEntryOf(effect).pass == EffectPass::ZoomGlow) glEnable(GL_BLEND);
  glBegin(GL_QUADS);
  glColor3fv(GlowColor(effect).data());
  for (const GlowCopy& copy : DirectGlowCopies(effect)) {
    const int x = 5 * copy.x, y = 5 * copy.y;
    TexturedRect(x - copy.grow, y - copy.grow, w + x + copy.grow, h + y + copy.grow);
  }
  glEnd();
}

// Glows: summed off the screen and laid over it once, or copy by copy when
// drawn the direct way or where the GL has no canvases for the sum.
void Glow(Effect effect) {
  if (!DrawingDirect() && DrawSummedGlow(effect, GlowColor(effect))) {
    screenArea += 1;
    canvasArea = SummedGlowCanvasArea();
    return;
  }
  CopiesOneByOne(effect);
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
  screenArea += 1;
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
  switch (EffectEntryOf(CurrentDisplaySettings().effect).capture) {
    case EffectCapture::EveryTick: return true;
    case EffectCapture::DirectWayOnly: return DrawingDirect();
    default: return false;
  }
}

void DrawEffectQuads(Effect effect) {
  screenArea = 0;
  canvasArea = 0;
  switch (EffectEntryOf(effect).pass) {
    case EffectPass::Glow:
    case EffectPass::ZoomGlow:
    case EffectPass::WideGlow: Glow(effect); break;
    case EffectPass::ColorCycle: ColorCycle(); break;
    case EffectPass::SignTexture: TexturePreview(); break;
    default: break;
  }
}

float EffectScreenArea() { return screenArea; }
float EffectCanvasArea() { return canvasArea; }
