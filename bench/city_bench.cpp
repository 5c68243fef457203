// The city build: the layout and construction alone, and the whole wait that
// follows it (textures painted, every block's display lists recorded).
#include <benchmark/benchmark.h>

#include "decorations/lights.h"
#include "geometry/entity.h"
#include "shell/app.h"
#include "shell/city_cycle.h"
#include "textures/texture_bank.h"

namespace {

void PrepareGraphicsOnce() {
  static bool prepared = false;
  if (prepared) return;
  AppStartGraphics();
  CreateTextureBank();
  prepared = true;
}

void ReportCity(benchmark::State& state) {
  state.counters["entities"] = EntityCount();
  state.counters["lights"] = LightCount();
}

void BM_CityBuild(benchmark::State& state) {
  PrepareGraphicsOnce();
  for (auto _ : state) CityBuild();
  ReportCity(state);
}
BENCHMARK(BM_CityBuild)->Unit(benchmark::kMillisecond);

// The manual clock stands still, so the recording budget never runs out and
// each EntityTick records every remaining block.
void BM_CityBuildUntilReady(benchmark::State& state) {
  PrepareGraphicsOnce();
  for (auto _ : state) {
    CityBuild();
    while (!TextureBankReady()) TextureBankTick();
    while (!EntitiesReady()) EntityTick();
  }
  ReportCity(state);
  state.counters["polygons"] = EntityPolygonCount();
}
BENCHMARK(BM_CityBuildUntilReady)->Unit(benchmark::kMillisecond);

}  // namespace
