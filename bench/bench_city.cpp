/*
 * Brings the city to a settled state by ticking the application, then records what stands in
 * visible blocks and replays it under fixed GL state. ShowCity places no camera, so callers update
 * visibility before recording and render a frame before replaying.
 */
#include "bench_city.h"

#include "camera/visibility.h"
#include "decorations/lights.h"
#include "display/fog.h"
#include "display/window_views.h"
#include "foundations/world.h"
#include "geometry/entity.h"
#include "hosts/headless/headless.h"
#include "platform/gl.h"
#include "render/frame.h"
#include "shell/app.h"
#include "shell/city_cycle.h"
#include "shell/settings.h"
#include "street/cars.h"
#include "textures/texture_bank.h"

DisplaySettings LookWithEffect(int effect) {
  DisplaySettings look;
  look.showFog = true;
  look.effect = static_cast<Effect>(effect);
  return look;
}

void ShowCity(int width, int height) {
  if (FogDistance() == 0) AppStartGraphics();
  if (FirstTextureEntry() == nullptr) CreateTextureBank();
  HeadlessSetWindowSize(width, height);
  SetDisplaySettings(LookWithEffect(0));
  // The light count also catches a city whose lights another benchmark has cleared.
  if (CityState() == Idle && TextureBankReady() && EntitiesReady() && LightCount() > 0) return;
  if (FirstCar() == nullptr) {
    CityInit();
  } else {
    RequestRebuild();
  }
  // Stops silently after 2000 steps of 50, or 100000 ticks, so a city that never settles cannot
  // hang the run.
  for (int i = 0; i < 2000 && !(CityState() == Idle && EntitiesReady()); ++i) {
    HeadlessAdvanceTicks(50);
    AppTick();
  }
}

unsigned RecordVisibleCity() {
  unsigned list = glGenLists(1);
  // GL_COMPILE only stores the calls; nothing is drawn until glCallList.
  glNewList(list, GL_COMPILE);
  for (int i = 0; i < EntityCount(); ++i) {
    Entity* entity = EntityAt(i);
    int bx = static_cast<int>(entity->position.x / BlockSize);
    int bz = static_cast<int>(entity->position.z / BlockSize);
    if (!IsBlockVisible(bx, bz)) continue;
    entity->Draw();
    if (!entity->UsesAlpha()) entity->DrawFlat(false);
  }
  glEndList();
  return list;
}

void DrawVisibleCity(unsigned list) {
  glViewport(0, 0, GetWindowWidth(), GetWindowHeight());
  // glClear obeys the depth mask, so with writes off the old depths would survive.
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_FOG);
  glEnable(GL_CULL_FACE);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, WindowTexture(0));
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glCallList(list);
  glFinish();
}
