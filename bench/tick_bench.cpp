// Everything one tick draws for each full-scene effect, at 1280 × 720 and
// 1920 × 1080, drawn directly and with the shortcuts: the Bloom capture when
// the effect refreshes it, then the frame. Each tick is timed against the
// effect-0 tick of the same size and method in alternation, so the ratio
// stays meaningful on a busy machine. Beside them the plain frame against a
// lower bound: the visible city played from one display list.
#include <benchmark/benchmark.h>

#include <chrono>

#include "camera/camera.h"
#include "camera/visibility.h"
#include "decorations/lights.h"
#include "display/gl_context.h"
#include "foundations/world.h"
#include "geometry/entity.h"
#include "hosts/headless/headless.h"
#include "platform/gl.h"
#include "render/bloom.h"
#include "render/draw_method.h"
#include "render/effects.h"
#include "render/entity_drawing.h"
#include "render/frame.h"
#include "shell/app.h"
#include "shell/city_cycle.h"
#include "shell/settings.h"
#include "street/cars.h"
#include "textures/texture_bank.h"

namespace {

using Clock = std::chrono::steady_clock;

// Above the southern edge, looking north across the city and slightly down.
const Vector3 CameraPosition(512, 70, 1000);
const Vector3 CameraAngles(8, 0, 0);

DisplaySettings LookWithEffect(int effect) {
  DisplaySettings look;
  look.showFog = true;
  look.effect = effect;
  return look;
}

// Brings the city up on the manual clock, again if another benchmark of this
// program has taken it away, in a window of the given size.
void ShowCity(int width, int height) {
  if (FogDistance() == 0) AppStartGraphics();
  if (FirstTextureEntry() == nullptr) CreateTextureBank();
  HeadlessSetWindowSize(width, height);
  SetDisplaySettings(LookWithEffect(0));
  if (!(CityState() == Idle && TextureBankReady() && EntitiesReady() && LightCount() > 0)) {
    if (FirstCar() == nullptr) {
      CityInit();
    } else {
      RequestRebuild();
    }
    for (int i = 0; i < 2000 && !(CityState() == Idle && EntitiesReady()); ++i) {
      HeadlessAdvanceTicks(50);
      AppTick();
    }
  }
  SetCameraPose(CameraPosition, CameraAngles);
  UpdateVisibility();
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// What a tick draws: the capture when the look's effect refreshes Bloom
// (the bank does that in its tick), then the frame, finished by the driver.
double TimedTick(const DisplaySettings& look) {
  SetDisplaySettings(look);
  Clock::time_point start = Clock::now();
  RefreshBloom();
  RenderFrame(CityFade());
  glFinish();
  return Seconds(Clock::now() - start);
}

DrawMethod MethodArgument(int64_t value) { return value == 0 ? DrawMethod::Direct : DrawMethod::Shortcuts; }

void BM_EffectTick(benchmark::State& state) {
  const int effect = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const int width = height * 16 / 9;
  ShowCity(width, height);
  SetDrawMethod(MethodArgument(state.range(2)));
  const DisplaySettings plain = LookWithEffect(0), look = LookWithEffect(effect);
  // The first ticks size canvases and captures; none of that is timed.
  TimedTick(plain);
  TimedTick(look);
  double plainSeconds = 0, effectSeconds = 0;
  for (auto _ : state) {
    plainSeconds += TimedTick(plain);
    double seconds = TimedTick(look);
    effectSeconds += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["x_effect0"] = effectSeconds / plainSeconds;
  state.counters["effect0_ms"] = 1000 * plainSeconds / static_cast<double>(state.iterations());
  state.counters["screens"] = EffectScreenArea();
  state.counters["canvas_screens"] = EffectCanvasArea();
  SetDrawMethod(DrawMethod::Shortcuts);
  HeadlessSetWindowSize(1280, 720);
}
BENCHMARK(BM_EffectTick)
    ->ArgNames({"effect", "height", "shortcuts"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {720, 1080}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(1.0);

// Every entity of the visible blocks, textured and flat geometry alike, in one
// display list: one texture, no binds, no blending or culling switches, no
// fog, no sky, lights or cars.
unsigned RecordVisibleCity() {
  unsigned list = glGenLists(1);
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

// The bound, with the camera matrices that the last frame left in place.
double TimedBound(unsigned list) {
  Clock::time_point start = Clock::now();
  glViewport(0, 0, GetWindowWidth(), GetWindowHeight());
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
  return Seconds(Clock::now() - start);
}

// The plain frame (effect 0, fog on), timed against the one-list bound.
void BM_PlainFrameVsBound(benchmark::State& state) {
  const int height = static_cast<int>(state.range(0));
  ShowCity(height * 16 / 9, height);
  SetDrawMethod(MethodArgument(state.range(1)));
  const DisplaySettings plain = LookWithEffect(0);
  TimedTick(plain);
  unsigned list = RecordVisibleCity();
  double boundSeconds = 0, frameSeconds = 0;
  for (auto _ : state) {
    double seconds = TimedTick(plain);
    frameSeconds += seconds;
    boundSeconds += TimedBound(list);
    state.SetIterationTime(seconds);
  }
  glDeleteLists(list, 1);
  state.counters["x_bound"] = frameSeconds / boundSeconds;
  state.counters["bound_ms"] = 1000 * boundSeconds / static_cast<double>(state.iterations());
  SetDrawMethod(DrawMethod::Shortcuts);
  HeadlessSetWindowSize(1280, 720);
}
BENCHMARK(BM_PlainFrameVsBound)
    ->ArgNames({"height", "shortcuts"})
    ->ArgsProduct({{720, 1080}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(1.0);

}  // namespace
