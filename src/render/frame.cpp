#include "render/frame.h"

#include "camera/camera.h"
#include "display/display_settings.h"
#include "display/fog.h"
#include "display/window_views.h"
#include "geometry/entity.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "render/bloom.h"
#include "render/draw_method.h"
#include "render/effects.h"
#include "render/entity_drawing.h"
#include "render/overlay.h"
#include "render/sky.h"
#include "render/street_drawing.h"
#include "textures/texture_bank.h"

namespace {

// Depth over which the fog thickens before it is complete.
constexpr float FogDepth = 100.0f;
// How far the additive scene's textures slide per world unit of camera
// movement (1/64).
constexpr float TextureSlidePerUnit = 0.015625f;

void ClearWindow(const DisplaySettings& settings) {
  glViewport(0, 0, GetWindowWidth(), GetWindowHeight());
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glEnable(GL_DEPTH_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The whole window is cleared first, so the letterbox bars stay black.
  if (settings.letterbox) glViewport(0, BarHeight(), RenderWidth(), RenderHeight());
}

void SetSceneState() {
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glShadeModel(GL_SMOOTH);
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glDepthFunc(GL_LEQUAL);
  glDepthRange(0, SceneDepthFar);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  LoadViewOrientation();
  glLineWidth(1);
}

void ApplyCamera(Vector3 position, Vector3 angles) {
  glRotatef(angles.x, 1, 0, 0);
  glRotatef(angles.y, 0, 1, 0);
  glRotatef(angles.z, 0, 0, 1);
  glTranslatef(-position.x, -position.y, -position.z);
}

void SetFog() {
  glEnable(GL_FOG);
  glFogf(GL_FOG_START, FogDistance() - FogDepth);
  glFogf(GL_FOG_END, FogDistance());
  glFogfv(GL_FOG_COLOR, ColorGrey(0).data());
}

void SetSurfaceBlending(bool additive, Vector3 camera) {
  if (additive) {
    // Every surface adds its light to what lies behind it, and the textures
    // slide as the camera moves.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_TEXTURE);
    glTranslatef((camera.x + camera.z) * TextureSlidePerUnit, 0, 0);
    glMatrixMode(GL_MODELVIEW);
  } else {
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
  }
}

// Before one of several monitors' views is drawn: the Bloom capture of its
// own view, in its own corner of the back buffer (a single view's capture
// is made in the tick, with the last frame's camera), then its monitor
// cleared of that, with the depth state a frame starts from (the help and
// the counter of the view before turn the depth test off).
void PrepareView(int view) {
  SelectView(view);
  // Every clear stays on the monitor: the capture's and its own.
  const ViewSlice slice = SelectedView();
  glEnable(GL_SCISSOR_TEST);
  glScissor(slice.left, slice.bottom, slice.width, slice.height);
  if (TextureBankReady() && EffectUsesCapture()) {
    glMatrixMode(GL_MODELVIEW);
    LoadViewOrientation();
    ApplyCamera(GetCameraPosition(), GetCameraAngles());
    RefreshBloom();
    SelectView(view);
  }
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glEnable(GL_DEPTH_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

// The selected view: the loading screen or the 3-D scene with its overlays.
void DrawView(const DisplaySettings& settings, float cityFade) {
  // A window without area (minimized) has nothing to draw on.
  if (RenderWidth() < 1 || RenderHeight() < 1) return;

  if (TextureBankReady() && !EntitiesReady()) {
    DrawOverlay(Effect::Off, cityFade);  // the loading screen
    return;
  }

  SetSceneState();
  Vector3 position = GetCameraPosition();
  ApplyCamera(position, GetCameraAngles());

  // The sky is never fogged (it turns fog off for itself). Where the scene's
  // opaque surfaces overwrite what is behind them, the shortcuts draw it
  // after them, on the pixels they left empty; the additive scene adds every
  // surface to the sky behind it, so there it comes first.
  const bool additive = EffectEntryOf(settings.effect).pass == EffectPass::AdditiveScene;
  const SkyPlace skyPlace = DrawingDirect() || additive ? SkyPlace::First : SkyPlace::BehindOpaqueScene;
  glEnable(GL_TEXTURE_2D);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDisable(GL_FOG);
  if (skyPlace == SkyPlace::First) DrawSky(skyPlace);

  if (settings.showFog) SetFog();
  SetSurfaceBlending(additive, position);

  // Behind the fog end everything is black: opaque blocks there only hide
  // the sky, and in the additive scene they add nothing.
  BeyondFog beyondFog = BeyondFog::Draw;
  if (settings.showFog) beyondFog = additive ? BeyondFog::Skip : BeyondFog::Silhouettes;
  EntityDrawOpaque(beyondFog);
  if (skyPlace == SkyPlace::BehindOpaqueScene) DrawSky(skyPlace);
  EntityDrawBlended();
  if (EntitiesReady()) DrawLights();
  DrawCars();

  if (settings.wireframe) {
    // Runs with the additive blending that the cars leave on, so black lines
    // beyond the fog end add nothing.
    glDisable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    EntityDraw(settings.showFog ? BeyondFog::Skip : BeyondFog::Draw);
  }

  DrawOverlay(settings.effect, cityFade);
  if (!SelectedView().holdsHud) return;
  if (settings.showFps) DrawFrameCounter();
  if (HelpShown()) DrawHelp();
}

}  // namespace

void RenderFrame(float cityFade) {
  UpdateFps();
  const DisplaySettings& settings = CurrentDisplaySettings();
  ClearWindow(settings);
  const int views = ViewCount();
  if (views == 1) {
    DrawView(settings, cityFade);
  } else {
    for (int view = 0; view < views; ++view) {
      PrepareView(view);
      DrawView(settings, cityFade);
    }
  }
  PlatformPresent();
}
