// Everything one tick draws for each full-scene effect, at 1280 × 720 and
// 1920 × 1080, drawn the direct way and with the shortcuts: the Bloom capture
// when the effect refreshes it, then the frame. Each tick is timed in
// alternation with the effect-0 tick of the same size and method, so that the
// ratio between them holds on a busy machine. Beside them the plain frame
// against its lower bound (the visible city in one display list) and the
// capture alone. Timed in real time: the GL work runs on the driver's threads
// and glFinish waits for it.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_city.h"
#include "camera/camera_testing.h"
#include "camera/visibility.h"
#include "hosts/headless/headless.h"
#include "platform/gl.h"
#include "render/bloom.h"
#include "render/draw_method.h"
#include "render/effects.h"
#include "render/frame.h"
#include "shell/city_cycle.h"
#include "shell/settings.h"
#include "textures/texture_bank.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Above the southern edge, looking north across the city and slightly down.
void PlaceCamera(int height, int64_t shortcuts) {
  ShowCity(height * 16 / 9, height);
  SetDrawMethod(shortcuts != 0 ? DrawMethod::Shortcuts : DrawMethod::Direct);
  SetCameraPose(Vector3(512, 70, 1000), Vector3(8, 0, 0));
  UpdateVisibility();
}

void RestoreDefaults() {
  SetDrawMethod(DrawMethod::Shortcuts);
  HeadlessSetWindowSize(1280, 720);
}

// What a tick draws: the capture when the look's effect refreshes Bloom (the
// bank does that in its tick), then the frame, finished by the driver.
double TimedTick(const DisplaySettings& look) {
  SetDisplaySettings(look);
  Clock::time_point start = Clock::now();
  RefreshBloom();
  RenderFrame(CityFade());
  glFinish();
  return SecondsSince(start);
}

void BM_EffectTick(benchmark::State& state) {
  PlaceCamera(static_cast<int>(state.range(1)), state.range(2));
  const DisplaySettings plain = LookWithEffect(0), look = LookWithEffect(static_cast<int>(state.range(0)));
  // The first ticks size canvases and take the camera; none of that is timed.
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
  // Full-screen passes: on the frame, and in canvases at up to screen size.
  state.counters["screens"] = EffectScreenArea();
  state.counters["canvas_screens"] = EffectCanvasArea();
  RestoreDefaults();
}
BENCHMARK(BM_EffectTick)
    ->ArgNames({"effect", "height", "shortcuts"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {720, 1080}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(1.0);

// The plain frame (effect 0, fog on) timed in alternation with the one-list
// bound.
void BM_PlainFrameVsBound(benchmark::State& state) {
  PlaceCamera(static_cast<int>(state.range(0)), state.range(1));
  const DisplaySettings plain = LookWithEffect(0);
  TimedTick(plain);  // leaves the camera's modelview and projection in place
  unsigned list = RecordVisibleCity();
  double boundSeconds = 0, frameSeconds = 0;
  for (auto _ : state) {
    double seconds = TimedTick(plain);
    frameSeconds += seconds;
    Clock::time_point start = Clock::now();
    DrawVisibleCity(list);
    boundSeconds += SecondsSince(start);
    state.SetIterationTime(seconds);
  }
  glDeleteLists(list, 1);
  state.counters["x_bound"] = frameSeconds / boundSeconds;
  state.counters["bound_ms"] = 1000 * boundSeconds / static_cast<double>(state.iterations());
  RestoreDefaults();
}
BENCHMARK(BM_PlainFrameVsBound)
    ->ArgNames({"height", "shortcuts"})
    ->ArgsProduct({{720, 1080}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(1.0);

// The capture alone, from the camera of a frame drawn just before.
void BM_BloomCapture(benchmark::State& state) {
  PlaceCamera(720, state.range(0));
  TimedTick(LookWithEffect(1));
  TextureEntry& bloom = *FindTextureEntry(TextureKind::Bloom);
  for (auto _ : state) {
    CaptureBloom(bloom);
    glFinish();
  }
  RestoreDefaults();
}
BENCHMARK(BM_BloomCapture)->ArgName("shortcuts")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
