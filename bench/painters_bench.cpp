// Painting the sign, sprite, pattern and sky textures through the bank's
// pipeline (copy and mipmaps included), and drawing the sky band.
#include <benchmark/benchmark.h>

#include <string>

#include "camera/camera.h"
#include "display/gl_context.h"
#include "foundations/random.h"
#include "platform/gl.h"
#include "render/sky.h"
#include "shell/app.h"
#include "textures/texture_bank.h"

namespace {

void EnsureGraphics() {
  if (FontListBase(0) == 0) AppStartGraphics();
  if (FirstTextureEntry() == nullptr) CreateTextureBank();
}

const char* KindName(int kind) {
  switch (kind) {
    case LightSprite: return "LightSprite";
    case SoftCircle: return "SoftCircle";
    case SkyBackdrop: return "SkyBackdrop";
    case Clouds: return "Clouds";
    case Signs: return "Signs";
    case LightStrips: return "LightStrips";
    case Headlights: return "Headlights";
    case Lattice: return "Lattice";
    default: return "?";
  }
}

void BM_PaintTexture(benchmark::State& state) {
  EnsureGraphics();
  int kind = static_cast<int>(state.range(0));
  // Clouds are painted with the soft circle.
  if (kind == Clouds) BuildTexture(*FindTextureEntry(SoftCircle));
  TextureEntry& entry = *FindTextureEntry(kind);
  RandomSeed(6);
  for (auto _ : state) {
    BuildTexture(entry);
    glFinish();
  }
  state.SetLabel(std::string(KindName(kind)) + " " + std::to_string(entry.builtSize));
}
BENCHMARK(BM_PaintTexture)
    ->Arg(LightSprite)
    ->Arg(SoftCircle)
    ->Arg(Headlights)
    ->Arg(LightStrips)
    ->Arg(Lattice)
    ->Arg(Signs)
    ->Arg(Clouds)
    ->Arg(SkyBackdrop)
    ->Unit(benchmark::kMicrosecond);

// Clearing the window and drawing both passes of the band over it, as the
// frame does, with the whole bank painted.
void BM_DrawSky(benchmark::State& state) {
  EnsureGraphics();
  static bool skyBuilt = false;
  if (!skyBuilt) BuildSky();
  skyBuilt = true;
  while (!TextureBankReady()) TextureBankTick();
  SetCameraPose(Vector3(512, 60, -288), Vector3(0, 0, 0));
  ResizeView();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawSky();
    glFinish();
  }
}
BENCHMARK(BM_DrawSky)->Unit(benchmark::kMicrosecond);

}  // namespace
