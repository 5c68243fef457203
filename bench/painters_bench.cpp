// Painting the sign, sprite, pattern and sky textures through the bank's
// pipeline (copy and mipmaps included), and drawing the sky band.
#include <benchmark/benchmark.h>

#include <string>

#include "camera/camera.h"
#include "camera/camera_testing.h"
#include "display/text.h"
#include "display/window_views.h"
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

const char* KindName(TextureKind kind) {
  switch (kind) {
    case TextureKind::LightSprite: return "LightSprite";
    case TextureKind::SoftCircle: return "SoftCircle";
    case TextureKind::SkyBackdrop: return "SkyBackdrop";
    case TextureKind::Clouds: return "Clouds";
    case TextureKind::Signs: return "Signs";
    case TextureKind::LightStrips: return "LightStrips";
    case TextureKind::Headlights: return "Headlights";
    case TextureKind::Lattice: return "Lattice";
    default: return "?";
  }
}

void BM_PaintTexture(benchmark::State& state) {
  EnsureGraphics();
  auto kind = static_cast<TextureKind>(state.range(0));
  // Clouds are painted with the soft circle.
  if (kind == TextureKind::Clouds) BuildTexture(*FindTextureEntry(TextureKind::SoftCircle));
  TextureEntry& entry = *FindTextureEntry(kind);
  RandomSeed(6);
  for (auto _ : state) {
    BuildTexture(entry);
    glFinish();
  }
  state.SetLabel(std::string(KindName(kind)) + " " + std::to_string(entry.builtSize));
}
BENCHMARK(BM_PaintTexture)
    ->Arg(static_cast<int64_t>(TextureKind::LightSprite))
    ->Arg(static_cast<int64_t>(TextureKind::SoftCircle))
    ->Arg(static_cast<int64_t>(TextureKind::Headlights))
    ->Arg(static_cast<int64_t>(TextureKind::LightStrips))
    ->Arg(static_cast<int64_t>(TextureKind::Lattice))
    ->Arg(static_cast<int64_t>(TextureKind::Signs))
    ->Arg(static_cast<int64_t>(TextureKind::Clouds))
    ->Arg(static_cast<int64_t>(TextureKind::SkyBackdrop))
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
    DrawSky(SkyPlace::First);
    glFinish();
  }
}
BENCHMARK(BM_DrawSky)->Unit(benchmark::kMicrosecond);

}  // namespace
