// A tick's drawing over several 1280 × 720 monitors side by side, two (one
// flat picture) or three (the sides turned), timed in alternation with the
// same tick on one such monitor, so that the ratio between them holds on a
// busy machine: the Bloom capture (per monitor when there are several) and
// the frame, with no effect and with the glow.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench_city.h"
#include "camera/camera_testing.h"
#include "camera/visibility.h"
#include "display/window_views.h"
#include "hosts/headless/headless.h"
#include "platform/gl.h"
#include "render/bloom.h"
#include "render/frame.h"
#include "shell/city_cycle.h"
#include "shell/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Width = 1280;
constexpr int Height = 720;

// count monitors in a row, the middle (or first of two) primary; 1: the
// window alone.
void UseMonitors(int count) {
  std::vector<PlatformRect> monitors;
  for (int i = 0; count > 1 && i < count; ++i) monitors.push_back(PlatformRect{i * Width, 0, (i + 1) * Width, Height});
  HeadlessSetMonitors(monitors, (count - 1) / 2);
  HeadlessSetWindowRect(PlatformRect{0, 0, count * Width, Height});
  HeadlessSetWindowSize(count * Width, Height);
  // Above the southern edge, looking north across the city and slightly down.
  SetCameraPose(Vector3(512, 70, 1000), Vector3(8, 0, 0));
  UpdateVisibility();
}

// A tick's drawing: a single view's capture is made in the tick, several
// monitors' in the frame.
double TimedTick(int monitors) {
  UseMonitors(monitors);
  Clock::time_point start = Clock::now();
  if (ViewCount() == 1) RefreshBloom();
  RenderFrame(CityFade());
  glFinish();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_MonitorsTick(benchmark::State& state) {
  ShowCity(Width, Height);
  const int monitors = static_cast<int>(state.range(1));
  SetDisplaySettings(LookWithEffect(static_cast<int>(state.range(0))));
  // The first ticks size the canvases; none of that is timed.
  TimedTick(1);
  TimedTick(monitors);
  double oneSeconds = 0, severalSeconds = 0;
  for (auto _ : state) {
    oneSeconds += TimedTick(1);
    const double seconds = TimedTick(monitors);
    severalSeconds += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["x_one_monitor"] = severalSeconds / oneSeconds;
  state.counters["one_monitor_ms"] = 1000 * oneSeconds / static_cast<double>(state.iterations());
  UseMonitors(1);
}
BENCHMARK(BM_MonitorsTick)
    ->ArgNames({"effect", "monitors"})
    ->ArgsProduct({{0, 1}, {2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(3.0);

}  // namespace
