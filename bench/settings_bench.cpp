// The settings file at its worst: nearly as large as a file is read (16 MB),
// all in the [Settings] section, either lines without '=' (which a search for
// '=' that ran on past a line's end would turn quadratic) or ordinary
// key=value lines. Opening reads every display setting as start-up does; a
// key change rewrites the whole file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "hosts/posix/settings_file.h"
#include "shell/settings.h"

namespace {

namespace fs = std::filesystem;

// Room left for the keys that a change adds.
constexpr size_t FileBytes = SettingsFileSizeLimit - 1024;

enum FileKind { LinesWithoutEquals, KeyValueLines };

std::string BigSettingsText(FileKind kind) {
  std::string text = "[Settings]\nSetDefaults=1\nEffect=1\nShowFog=1\n";
  text.reserve(FileBytes + 64);
  for (int i = 0; text.size() < FileBytes; ++i) {
    if (kind == LinesWithoutEquals)
      text += "a note without a value\n";
    else
      text += "Key" + std::to_string(i) + "=" + std::to_string(i % 1000) + "\n";
  }
  text.resize(FileBytes - 1);
  return text + "\n";
}

// A fresh folder holding the big file; the store uses it, and memory again
// when the benchmark ends.
class BigSettingsFile {
 public:
  explicit BigSettingsFile(FileKind kind) {
    std::string pattern = (fs::temp_directory_path() / "lumenvale-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    path_ = (folder_ / "lumenvale.ini").string();
    std::ofstream(path_, std::ios::binary) << BigSettingsText(kind);
    UseSettingsFile(path_);
  }
  // Starts again as a new run does, which has not read the file yet.
  void Reopen() const { UseSettingsFile(path_); }
  ~BigSettingsFile() {
    UseSettingsInMemory("");
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  bool Ready() const { return !path_.empty(); }

 private:
  fs::path folder_;
  std::string path_;
};

void SetLabel(benchmark::State& state, FileKind kind) {
  state.SetLabel(kind == LinesWithoutEquals ? "16 MB of lines without '='"
                                            : "16 MB of key=value lines");
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(FileBytes) / (1 << 20),
                                              benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SettingsOpen(benchmark::State& state) {
  auto kind = static_cast<FileKind>(state.range(0));
  BigSettingsFile file(kind);
  if (!file.Ready()) return state.SkipWithError("no temporary folder");
  for (auto _ : state) {
    file.Reopen();
    LoadDisplaySettings();
  }
  SetLabel(state, kind);
}
BENCHMARK(BM_SettingsOpen)->Arg(LinesWithoutEquals)->Arg(KeyValueLines)->Unit(benchmark::kMillisecond);

void BM_SettingsKeyChange(benchmark::State& state) {
  auto kind = static_cast<FileKind>(state.range(0));
  BigSettingsFile file(kind);
  if (!file.Ready()) return state.SkipWithError("no temporary folder");
  LoadDisplaySettings();
  for (auto _ : state) FlipLetterbox();
  SetLabel(state, kind);
}
BENCHMARK(BM_SettingsKeyChange)
    ->Arg(LinesWithoutEquals)
    ->Arg(KeyValueLines)
    ->Unit(benchmark::kMillisecond);

}  // namespace
