#include "display/rasterizer.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "display/rasterizer_testing.h"
#include "platform/gl.h"
#include "platform/platform.h"

namespace {

constexpr GLenum SyncGpuCommandsComplete = 0x9117;  // GL_SYNC_GPU_COMMANDS_COMPLETE
constexpr GLbitfield SyncFlushCommandsBit = 0x1;    // GL_SYNC_FLUSH_COMMANDS_BIT
// Long enough for any part of a frame; a wait that runs out only lets the
// threads fall one part further behind.
constexpr uint64_t WaitBoundNanoseconds = 2000000000;

// A fence is a pointer to the driver's own record (GLsync).
using Fence = void*;
// The GL calling convention is the C one on Linux and on x86-64 Windows.
using FenceSyncFunction = Fence (*)(GLenum, GLbitfield);
using ClientWaitSyncFunction = GLenum (*)(Fence, GLbitfield, uint64_t);
using DeleteSyncFunction = void (*)(Fence);

struct FenceCalls {
  bool lookedUp = false;
  bool available = false;
  FenceSyncFunction place = nullptr;
  ClientWaitSyncFunction wait = nullptr;
  DeleteSyncFunction remove = nullptr;
};
FenceCalls calls;
bool fencesIgnored = false;
// The fence of the last hand-over: the work before it is what the next
// hand-over waits for.
Fence lastHandOver = nullptr;

// Once, for the context of the process.
void LookUpCalls() {
  calls.lookedUp = true;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!GlVersionAtLeast(version, 3, 2) && !GlExtensionListed(extensions, "GL_ARB_sync")) return;
  calls.place = reinterpret_cast<FenceSyncFunction>(PlatformGetProcAddress("glFenceSync"));
  calls.wait = reinterpret_cast<ClientWaitSyncFunction>(PlatformGetProcAddress("glClientWaitSync"));
  calls.remove = reinterpret_cast<DeleteSyncFunction>(PlatformGetProcAddress("glDeleteSync"));
  calls.available = calls.place != nullptr && calls.wait != nullptr && calls.remove != nullptr;
}

}  // namespace

bool IsSoftwareRenderer(const char* renderer) {
  if (renderer == nullptr) return false;
  for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "GDI Generic",
                           "Basic Render Driver"}) {
    if (std::strstr(renderer, name) != nullptr) return true;
  }
  return false;
}

bool SoftwareRasterizer() {
  // The first call needs a current context, since its answer is kept.
  static const bool software =
      IsSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return software;
}

bool RasterizerFences() {
  if (!calls.lookedUp) LookUpCalls();
  return calls.available && !fencesIgnored;
}

void HandOverToRasterizer() {
  if (!RasterizerFences()) {
    glFinish();
    return;
  }
  if (lastHandOver != nullptr) {
    calls.wait(lastHandOver, SyncFlushCommandsBit, WaitBoundNanoseconds);
    calls.remove(lastHandOver);
  }
  lastHandOver = calls.place(SyncGpuCommandsComplete, 0);
  // A fence alone need not start the work before it; the flush does, so the
  // threads begin on this part now.
  glFlush();
}

void IgnoreRasterizerFencesForTests(bool ignore) {
  fencesIgnored = ignore;
  // Waits without fences leave the last one unused; the GL may delete a
  // fence still pending.
  if (ignore && lastHandOver != nullptr) {
    calls.remove(lastHandOver);
    lastHandOver = nullptr;
  }
}
