#include "render/bloom.h"

#include "display/fog.h"
#include "display/window_views.h"
#include "platform/gl.h"
#include "render/effects.h"
#include "render/entity_drawing.h"
#include "render/street_drawing.h"
#include "textures/texture_bank.h"

void CaptureBloom(TextureEntry& entry) {
  // The capture square must lie inside the render area: once the window has
  // been resized, the texture is first rebuilt (black) at the size a build
  // would give it now. A window without area has nothing to capture.
  if (TextureImageSize() < 1) return;
  if (FittedTextureSize(entry) != entry.builtSize) BuildTexture(entry);
  int size = entry.builtSize;
  glBindTexture(GL_TEXTURE_2D, 0);
  // In the lower-left corner of the view's monitor, which is drawn after it.
  const int left = ViewLeft(), bottom = ViewBottom();
  glViewport(left, bottom, size, size);

  glCullFace(GL_BACK);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_TRUE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glEnable(GL_FOG);
  glFogf(GL_FOG_START, 0.5f * FogDistance());
  glFogf(GL_FOG_END, FogDistance());

  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_TEXTURE_2D);

  // The last frame's camera and perspective: the whole view squeezed into the
  // square; the effects stretch it back over the screen. Beyond the fog end
  // the capture is as black as its background.
  EntityDraw(BeyondFog::Skip);
  DrawCars();
  DrawLights();

  // Into the image the build gave the texture: a new one every tick would
  // cost the driver an allocation and its page faults each time.
  glBindTexture(GL_TEXTURE_2D, entry.glName);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, left, bottom, size, size);
}

void RefreshBloom() {
  if (EffectUsesCapture()) CaptureBloom(*FindTextureEntry(TextureKind::Bloom));
}
