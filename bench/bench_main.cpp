// Entry point of the benchmark suite: one headless GL context, settings in
// memory, a 1280 × 720 window.
#include <benchmark/benchmark.h>

#include "hosts/headless/headless.h"
#include "hosts/posix/settings_file.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  UseSettingsInMemory("");
  if (!HeadlessInit(1280, 720)) return 1;
  HeadlessSetWindowSize(1280, 720);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
