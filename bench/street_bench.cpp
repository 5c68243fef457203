// Street life: one batch of car updates with the pool on the road, and what
// the lights and cars add to a frame of the built city.
#include <benchmark/benchmark.h>

#include "camera/camera.h"
#include "camera/visibility.h"
#include "decorations/lights.h"
#include "display/fog.h"
#include "display/window_views.h"
#include "geometry/entity.h"
#include "hosts/headless/headless.h"
#include "platform/gl.h"
#include "render/frame.h"
#include "render/sky.h"
#include "render/street_drawing.h"
#include "shell/city_cycle.h"
#include "shell/settings.h"
#include "street/cars.h"
#include "textures/texture_bank.h"

namespace {

uint32_t now = 5000000;

void AdvanceCars(int updates) {
  for (int i = 0; i < updates; ++i) {
    now += 50;
    HeadlessSetTickCount(now);
    UpdateCars();
  }
}

// The city as the saver shows it (fog on, no effect), seen from a flyby over
// downtown, with traffic that has had 20 seconds to fill the view. Rebuilt
// whenever another benchmark (or the frame without lights) has taken it away.
void PrepareStreetCity() {
  static bool once = false;
  if (!once) {
    if (FirstTextureEntry() == nullptr) CreateTextureBank();
    if (FirstCar() == nullptr)
      for (int i = 0; i < CarPoolSize; ++i) CreateCar();
    DisplaySettings look;
    look.showFog = true;
    SetDisplaySettings(look);
    SetFogDistance(512);
    ResizeView();
    BuildSky();
    once = true;
  }
  if (LightCount() > 0 && EntitiesReady() && TextureBankReady()) return;
  HeadlessSetTickCount(now);
  CityBuild();
  while (!TextureBankReady()) TextureBankTick();
  while (!EntitiesReady()) EntityTick();
  HeadlessSetCalendarTime(0);  // a flyby segment
  CameraUpdate();
  UpdateVisibility();
  ResetCars();
  AdvanceCars(400);
}

void BM_UpdateCars(benchmark::State& state) {
  PrepareStreetCity();
  int64_t onRoad = 0;
  for (auto _ : state) {
    AdvanceCars(1);
    onRoad += CarCount();
  }
  state.counters["cars"] = benchmark::Counter(static_cast<double>(onRoad), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UpdateCars);

// Just the two drawing calls, as the frame makes them.
void BM_DrawLightsAndCars(benchmark::State& state) {
  PrepareStreetCity();
  RenderFrame(CityFade());  // leaves the camera's matrices and the scene state
  for (auto _ : state) {
    DrawLights();
    DrawCars();
    glFinish();
  }
  state.counters["cars"] = CarCount();
  state.counters["lights"] = LightCount();
}
BENCHMARK(BM_DrawLightsAndCars)->Unit(benchmark::kMicrosecond);

// A whole frame of the city: with lights and cars (1), and the same frame
// after both are gone (0).
void BM_StreetFrame(benchmark::State& state) {
  PrepareStreetCity();
  if (state.range(0) == 0) {
    ResetCars();
    ClearLights();
  }
  for (auto _ : state) {
    RenderFrame(CityFade());
    glFinish();
  }
  state.counters["cars"] = CarCount();
  state.counters["lights"] = LightCount();
}
BENCHMARK(BM_StreetFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
