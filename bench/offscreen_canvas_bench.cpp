// The texture bank in a window without an alpha channel, where it paints in
// a framebuffer of its own, next to the usual painting in the window: the
// whole bank and the transparent Clouds texture. Argument 0: a window with
// alpha; 1: a window without (an RGB framebuffer object bound in its place).
#include <benchmark/benchmark.h>

#include <optional>

#include "display/window_views.h"
#include "foundations/random.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "textures/texture_bank.h"

namespace {

// Binds an RGB framebuffer the size of the render area while it lives.
class WindowWithoutAlpha {
 public:
  WindowWithoutAlpha() {
    gen = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(PlatformGetProcAddress("glGenFramebuffers"));
    bind = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(PlatformGetProcAddress("glBindFramebuffer"));
    attach = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(
        PlatformGetProcAddress("glFramebufferTexture2D"));
    remove =
        reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(PlatformGetProcAddress("glDeleteFramebuffers"));
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, RenderWidth(), RenderHeight(), 0, GL_RGB,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gen(1, &framebuffer);
    bind(GL_FRAMEBUFFER, framebuffer);
    attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  }
  ~WindowWithoutAlpha() {
    bind(GL_FRAMEBUFFER, 0);
    remove(1, &framebuffer);
    glDeleteTextures(1, &color);
  }

 private:
  PFNGLGENFRAMEBUFFERSPROC gen;
  PFNGLBINDFRAMEBUFFERPROC bind;
  PFNGLFRAMEBUFFERTEXTURE2DPROC attach;
  PFNGLDELETEFRAMEBUFFERSPROC remove;
  GLuint framebuffer = 0;
  GLuint color = 0;
};

void PaintBank(benchmark::State& state, bool wholeBank) {
  if (FirstTextureEntry() == nullptr) CreateTextureBank();
  RandomSeed(6);
  ResetTextureBank();
  while (!TextureBankReady()) TextureBankTick();  // SoftCircle for the clouds
  bool withoutAlpha = state.range(0) == 1;
  std::optional<WindowWithoutAlpha> window;
  if (withoutAlpha) window.emplace();
  TextureEntry& clouds = *FindTextureEntry(TextureKind::Clouds);
  for (auto _ : state) {
    if (wholeBank) {
      ResetTextureBank();
      while (!TextureBankReady()) TextureBankTick();
    } else {
      BuildTexture(clouds);
    }
    glFinish();
  }
  window.reset();
  state.SetLabel(withoutAlpha ? "off-screen canvas" : "window canvas");
}

void BM_PaintWholeBankByCanvas(benchmark::State& state) { PaintBank(state, true); }
BENCHMARK(BM_PaintWholeBankByCanvas)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PaintCloudsByCanvas(benchmark::State& state) { PaintBank(state, false); }
BENCHMARK(BM_PaintCloudsByCanvas)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
