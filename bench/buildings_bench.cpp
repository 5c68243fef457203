// Cost of generating one building of each style, display-list compilation
// included, with the decorations and lights it creates.
#include <benchmark/benchmark.h>

#include "buildings/building.h"
#include "city/lots.h"
#include "decorations/lights.h"
#include "foundations/random.h"
#include "geometry/entity.h"

namespace {

struct StyleCase {
  BuildingKind kind;
  int height, width, depth;
};

// Footprints and heights as placement gives them to each style.
const StyleCase StyleCases[] = {
    {BuildingKind::PlainBlock, 20, 15, 12},
    {BuildingKind::BlockCluster, 54, 20, 30},
    {BuildingKind::RoundTower, 54, 24, 24},
    {BuildingKind::SetbackTower, 54, 20, 30},
};

void BM_BuildingStyle(benchmark::State& state) {
  const StyleCase& style = StyleCases[state.range(0)];
  uint32_t seed = 1;
  int polygons = 0;
  for (auto _ : state) {
    state.PauseTiming();
    EntityClear();
    ClearLights();
    RandomSeed(seed++);
    state.ResumeTiming();
    Building* building = &CreateEntity<Building>(style.kind, 100, 200, style.height, style.width,
                                                 style.depth, 7u, ColorRgba(1, 1, 1));
    polygons += building->PolygonCount();
  }
  EntityClear();
  ClearLights();
  state.counters["polygons"] = benchmark::Counter(polygons, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BuildingStyle)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
