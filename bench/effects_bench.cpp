// One 1280 × 720 frame of the finished city from a fixed camera with each
// full-scene effect, and the Bloom capture that effects 1, 2, 3 and 7 add to
// every tick. Timed in real time: the GL work runs on the driver's threads
// and glFinish waits for it.
#include <benchmark/benchmark.h>

#include "camera/camera.h"
#include "camera/camera_testing.h"
#include "camera/visibility.h"
#include "decorations/lights.h"
#include "display/gl_context.h"
#include "geometry/entity.h"
#include "hosts/headless/headless.h"
#include "platform/gl.h"
#include "render/bloom.h"
#include "render/frame.h"
#include "shell/app.h"
#include "shell/city_cycle.h"
#include "shell/settings.h"
#include "street/cars.h"
#include "textures/texture_bank.h"

namespace {

DisplaySettings LookWithEffect(int effect) {
  DisplaySettings look;
  look.showFog = true;
  look.effect = static_cast<Effect>(effect);
  return look;
}

// Brings the city up on the manual clock, again if another benchmark of this
// program has taken it away.
void ShowCity() {
  if (FogDistance() == 0) AppStartGraphics();
  if (FirstTextureEntry() == nullptr) CreateTextureBank();
  if (CityState() == Idle && TextureBankReady() && EntitiesReady() && LightCount() > 0) return;
  if (FirstCar() == nullptr) {
    CityInit();
  } else {
    RequestRebuild();
  }
  SetDisplaySettings(LookWithEffect(0));
  for (int i = 0; i < 2000 && !(CityState() == Idle && EntitiesReady()); ++i) {
    HeadlessAdvanceTicks(50);
    AppTick();
  }
}

// Above the southern edge, looking north across the city and slightly down;
// the frame is drawn once so that the capture finds this camera's matrices,
// and the Bloom image is captured from it.
void PlaceCamera(int effect) {
  ShowCity();
  SetDisplaySettings(LookWithEffect(effect));
  SetCameraPose(Vector3(512, 70, 1000), Vector3(8, 0, 0));
  UpdateVisibility();
  RenderFrame(CityFade());
  CaptureBloom(*FindTextureEntry(TextureKind::Bloom));
  // The driver queues the work; none of it may spill into the timed loop.
  glFinish();
}

void BM_EffectFrame(benchmark::State& state) {
  PlaceCamera(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    RenderFrame(CityFade());
    glFinish();
  }
}
BENCHMARK(BM_EffectFrame)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BloomCapture(benchmark::State& state) {
  PlaceCamera(1);
  TextureEntry& bloom = *FindTextureEntry(TextureKind::Bloom);
  for (auto _ : state) {
    CaptureBloom(bloom);
    glFinish();
  }
  state.counters["size"] = bloom.builtSize;
}
BENCHMARK(BM_BloomCapture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
