// One 1280 × 720 frame of the finished city from a fixed camera, in the main
// looks, and as a lower bound the same geometry played from one display list
// with no state changes between the pieces.
#include <benchmark/benchmark.h>

#include "bench_city.h"
#include "camera/camera.h"
#include "camera/camera_testing.h"
#include "camera/visibility.h"
#include "geometry/entity.h"
#include "hosts/headless/headless.h"
#include "platform/gl.h"
#include "render/frame.h"
#include "shell/app.h"
#include "shell/city_cycle.h"
#include "shell/settings.h"
#include "street/cars.h"
#include "textures/texture_bank.h"

namespace {

// On the far orbit, looking across the centre toward −z.
const Vector3 CameraPosition(512, 60, 762);
const Vector3 CameraAngles(366.84f, 0, 0);

void PlaceCamera() {
  SetCameraPose(CameraPosition, CameraAngles);
  UpdateVisibility();
}

int VisibleBlocks() {
  int count = 0;
  for (int x = 0; x < BlockCount; ++x)
    for (int z = 0; z < BlockCount; ++z) count += IsBlockVisible(x, z) ? 1 : 0;
  return count;
}

void BM_Frame(benchmark::State& state, DisplaySettings look) {
  ShowCity(1280, 720);
  SetDisplaySettings(look);
  PlaceCamera();
  for (auto _ : state) {
    RenderFrame(CityFade());
    glFinish();
  }
  state.counters["blocks"] = VisibleBlocks();
  state.counters["polygons"] = EntityPolygonCount();
}

DisplaySettings WithFog(bool fog) {
  DisplaySettings look;
  look.showFog = fog;
  return look;
}

DisplaySettings Wireframe() {
  DisplaySettings look = WithFog(true);
  look.wireframe = true;
  return look;
}

DisplaySettings Untextured() {
  DisplaySettings look = WithFog(true);
  look.flat = true;
  return look;
}

BENCHMARK_CAPTURE(BM_Frame, full_view, WithFog(false))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Frame, fog_on, WithFog(true))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Frame, wireframe, Wireframe())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Frame, untextured, Untextured())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Every entity of the visible blocks, textured and flat geometry alike, in one
// display list: one texture, no binds, no blending or culling switches.
void BM_CityOneDisplayList(benchmark::State& state) {
  ShowCity(1280, 720);
  SetDisplaySettings(WithFog(false));
  PlaceCamera();
  RenderFrame(CityFade());  // leaves the camera's modelview and projection in place

  unsigned list = RecordVisibleCity();
  for (auto _ : state) DrawVisibleCity(list);
  glDeleteLists(list, 1);
  state.counters["blocks"] = VisibleBlocks();
}
BENCHMARK(BM_CityOneDisplayList)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
