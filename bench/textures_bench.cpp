// Painting the bank's textures: one window texture (the work of one tick)
// and the whole bank.
#include <benchmark/benchmark.h>

#include "foundations/random.h"
#include "platform/gl.h"
#include "textures/texture_bank.h"

namespace {

// The bank is shared by the whole program, so it is created only if no earlier benchmark has done
// so.
void EnsureBank() {
  if (FirstTextureEntry() == nullptr) CreateTextureBank();
}

void BM_PaintWindowTexture(benchmark::State& state) {
  EnsureBank();
  TextureEntry& entry = *FindTextureEntry(static_cast<TextureKind>(state.range(0)));
  // Seeded once before the loop: a run starts from the same sequence, while later iterations carry
  // on from it.
  RandomSeed(6);
  for (auto _ : state) {
    BuildTexture(entry);
    glFinish();
  }
  state.SetLabel(std::to_string(entry.builtSize) + " texels");
}
BENCHMARK(BM_PaintWindowTexture)
    ->DenseRange(static_cast<int64_t>(TextureKind::WindowsPlain),
                 static_cast<int64_t>(TextureKind::WindowsLow))
    ->Unit(benchmark::kMillisecond);

void BM_PaintWholeBank(benchmark::State& state) {
  EnsureBank();
  RandomSeed(6);
  for (auto _ : state) {
    // The reset makes the bank unready again, so the ticks below repaint it in every iteration.
    ResetTextureBank();
    while (!TextureBankReady()) TextureBankTick();
    glFinish();
  }
}
BENCHMARK(BM_PaintWholeBank)->Unit(benchmark::kMillisecond);

}  // namespace
