// Frames on a rasteriser without a GPU wait for the driver's threads every
// few block lists, which bounds the binned scenes that the driver keeps
// (hundreds of megabytes on a loaded machine otherwise); GPU drivers are
// never made to wait. This program stands in for glCallList and glFinish to
// see the order in which a frame issues them, and passes both on.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "camera/camera_testing.h"
#include "camera/visibility.h"
#include "display/display_settings.h"
#include "display/rasterizer.h"
#include "geometry/entity.h"
#include "hosts/headless/headless.h"
#include "platform/gl.h"
#include "render/frame.h"
#include "shell/app.h"
#include "shell/city_cycle.h"

namespace {

// Lists played and waits since recording began: a list is +1, a wait 0.
bool recording = false;
std::vector<int> calls;

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" void glCallList(GLuint list) {
  static auto real = Real<void (*)(GLuint)>("glCallList");
  if (recording) calls.push_back(1);
  real(list);
}

extern "C" void glFinish() {
  static auto real = Real<void (*)()>("glFinish");
  if (recording) calls.push_back(0);
  real();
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

// The longest run of lists played without a wait in between.
int LongestRunWithoutWait() {
  int longest = 0, run = 0;
  for (int call : calls) {
    run = call == 1 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

TEST(Rasterizer, AFrameOnLlvmpipeWaitsForItsThreadsEverySixteenBlockLists) {
  ASSERT_TRUE(SoftwareRasterizer()) << "the tests render with Mesa's llvmpipe";
  HeadlessSetCalendarTime(1700000040 + 35);  // the far orbit: the whole city in view
  HeadlessSetTickCount(10000000);
  AppStartUp();
  HeadlessSetWindowSize(640, 360);
  for (int i = 0; i < 2000 && !(CityState() == Idle && EntitiesReady()); ++i) {
    HeadlessAdvanceTicks(50);
    AppTick();
  }
  ASSERT_TRUE(EntitiesReady());
  SetCameraPose(Vector3(512, 70, 1000), Vector3(8, 0, 0));
  UpdateVisibility();

  recording = true;
  RenderFrame(0);
  recording = false;
  const long lists = std::count(calls.begin(), calls.end(), 1);
  const long waits = std::count(calls.begin(), calls.end(), 0);
  EXPECT_GT(lists, 200) << "a view across the city plays hundreds of block lists";
  EXPECT_GE(waits, lists / 20);
  // The sky band's list and the like may join a run of block lists.
  EXPECT_LE(LongestRunWithoutWait(), 16 + 2);
}

}  // namespace
