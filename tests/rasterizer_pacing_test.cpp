// Frames on a rasteriser without a GPU hand the driver's threads a part of
// the frame every so many block lists and wait for the part before it, which
// bounds the binned scenes that the driver keeps (hundreds of megabytes on a
// loaded machine otherwise) while its threads and the frame's keep working
// side by side; without fences they wait for everything, more often. GPU
// drivers are never made to wait. This program stands in for glCallList,
// glFinish and the fence calls (handed out through eglGetProcAddress) to see
// the order in which a frame issues them, and passes each on.
#include <EGL/egl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "camera/camera_testing.h"
#include "camera/visibility.h"
#include "display/display_settings.h"
#include "display/rasterizer.h"
#include "display/rasterizer_testing.h"
#include "geometry/entity.h"
#include "hosts/headless/headless.h"
#include "platform/gl.h"
#include "render/frame.h"
#include "shell/app.h"
#include "shell/city_cycle.h"

namespace {

enum class Call { List, Finish, Fence, Wait };
struct Recorded {
  Call call;
  void* fence = nullptr;  // placed or waited for
};
bool recording = false;
std::vector<Recorded> calls;

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using FenceSync = void* (*)(GLenum, GLbitfield);
using ClientWaitSync = GLenum (*)(void*, GLbitfield, uint64_t);
FenceSync realFenceSync = nullptr;
ClientWaitSync realClientWaitSync = nullptr;

void* RecordedFenceSync(GLenum condition, GLbitfield flags) {
  void* fence = realFenceSync(condition, flags);
  if (recording) calls.push_back({Call::Fence, fence});
  return fence;
}

GLenum RecordedClientWaitSync(void* fence, GLbitfield flags, uint64_t timeout) {
  if (recording) calls.push_back({Call::Wait, fence});
  return realClientWaitSync(fence, flags, timeout);
}

}  // namespace

extern "C" void glCallList(GLuint list) {
  static auto real = Real<void (*)(GLuint)>("glCallList");
  if (recording) calls.push_back({Call::List});
  real(list);
}

extern "C" void glFinish() {
  static auto real = Real<void (*)()>("glFinish");
  if (recording) calls.push_back({Call::Finish});
  real();
}

extern "C" __eglMustCastToProperFunctionPointerType eglGetProcAddress(const char* name) {
  static auto real = Real<__eglMustCastToProperFunctionPointerType (*)(const char*)>("eglGetProcAddress");
  __eglMustCastToProperFunctionPointerType function = real(name);
  if (function == nullptr) return nullptr;
  if (std::strcmp(name, "glFenceSync") == 0) {
    realFenceSync = reinterpret_cast<FenceSync>(function);
    return reinterpret_cast<__eglMustCastToProperFunctionPointerType>(&RecordedFenceSync);
  }
  if (std::strcmp(name, "glClientWaitSync") == 0) {
    realClientWaitSync = reinterpret_cast<ClientWaitSync>(function);
    return reinterpret_cast<__eglMustCastToProperFunctionPointerType>(&RecordedClientWaitSync);
  }
  return function;
}

namespace {

TEST(Rasterizer, TellsTheCpuRasterisersFromGpus) {
  struct Case {
    const char* renderer;
    bool software;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa X11 Software Rasterizer", true},
      {"GDI Generic", true},
      {"D3D12 (Microsoft Basic Render Driver)", true},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"SVGA3D; build: RELEASE; LLVM;", false},
      {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsSoftwareRenderer(c.renderer), c.software) << (c.renderer ? c.renderer : "null");
}

// The longest run of lists played without a hand-over of the given kind.
int LongestRunWithout(Call handOver) {
  int longest = 0, run = 0;
  for (const Recorded& r : calls) {
    if (r.call == Call::List) ++run;
    if (r.call == handOver) run = 0;
    longest = std::max(longest, run);
  }
  return longest;
}

long Count(Call call) {
  return std::count_if(calls.begin(), calls.end(), [call](const Recorded& r) { return r.call == call; });
}

class RasterizerPacing : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    HeadlessSetCalendarTime(1700000040 + 35);  // the far orbit: the whole city in view
    HeadlessSetTickCount(10000000);
    AppStartUp();
    HeadlessSetWindowSize(640, 360);
    for (int i = 0; i < 2000 && !(CityState() == Idle && EntitiesReady()); ++i) {
      HeadlessAdvanceTicks(50);
      AppTick();
    }
  }
  void TearDown() override { IgnoreRasterizerFencesForTests(false); }

  // The calls of one frame looking across the city, after a frame before it.
  void RecordFrame() {
    ASSERT_TRUE(SoftwareRasterizer()) << "the tests render with Mesa's llvmpipe";
    ASSERT_TRUE(EntitiesReady());
    SetCameraPose(Vector3(512, 70, 1000), Vector3(8, 0, 0));
    UpdateVisibility();
    RenderFrame(0);
    calls.clear();
    recording = true;
    RenderFrame(0);
    recording = false;
    ASSERT_GT(Count(Call::List), 200) << "a view across the city plays hundreds of block lists";
  }
};

TEST_F(RasterizerPacing, WithFencesAFrameWaitsOnlyForThePartHandedOverBefore) {
  ASSERT_TRUE(RasterizerFences()) << "Mesa's llvmpipe has GL 3.2 fences";
  RecordFrame();
  EXPECT_EQ(Count(Call::Finish), 0) << "no wait for everything";
  const long lists = Count(Call::List);
  EXPECT_GE(Count(Call::Fence), lists / 140);
  // The sky band's list and the like may join a run of block lists.
  EXPECT_LE(LongestRunWithout(Call::Fence), 128 + 2);
  // Each hand-over waits for the fence placed by the one before it (the
  // frame's first, for the last one of the frame before), and for nothing
  // that was handed over since: the part just handed over keeps drawing.
  void* placed = nullptr;
  int waits = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].call == Call::Fence) {
      ASSERT_GT(i, 0u);
      if (placed != nullptr) {
        EXPECT_EQ(calls[i - 1].call, Call::Wait) << "call " << i;
        EXPECT_EQ(calls[i - 1].fence, placed) << "call " << i;
      }
      placed = calls[i].fence;
    }
    waits += calls[i].call == Call::Wait;
  }
  EXPECT_EQ(waits, Count(Call::Fence)) << "one wait per hand-over, the frame's first for the frame before";
}

TEST_F(RasterizerPacing, WithoutFencesAFrameWaitsForEverythingEverySixteenBlockLists) {
  IgnoreRasterizerFencesForTests(true);
  EXPECT_FALSE(RasterizerFences());
  RecordFrame();
  EXPECT_EQ(Count(Call::Fence), 0);
  EXPECT_GE(Count(Call::Finish), Count(Call::List) / 20);
  EXPECT_LE(LongestRunWithout(Call::Finish), 16 + 2);
}

}  // namespace
