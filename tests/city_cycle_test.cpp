#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "city/city_grid.h"
#include "geometry/entity.h"
#include "hosts/headless/headless.h"
#include "platform/platform.h"
#include "shell/app.h"
#include "shell/city_cycle.h"
#include "textures/texture_bank.h"

namespace {

constexpr uint32_t TickStep = 7;
constexpr float FadeStep = 0.00066666666f;

// The part of the application tick that steps the city, in the tick's order.
void Tick() {
  EntityTick();
  CityTick();
  TextureBankTick();
}

void TickAt(uint32_t now) {
  HeadlessSetTickCount(now);
  Tick();
}

// Ticks 7 ms apart until the city reaches the state; false if it never does.
bool TickUntil(CityStateValue state, int maxTicks = 300) {
  for (int i = 0; i < maxTicks && CityState() != state; ++i) {
    HeadlessAdvanceTicks(TickStep);
    Tick();
  }
  return CityState() == state;
}

// The grid is emptied before an action so that a build shows up as roads:
// the first road along z always starts at column 200.
void ForgetCity() { ClearCityGrid(); }
bool CityWasBuilt() { return (CellFlags(200, 0) & CellRoad) != 0; }

class CityCycleTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    AppStartGraphics();
    CreateTextureBank();
  }

  void SetUp() override {
    // A build left pending by an earlier test would run at the first tick.
    if (BuildPending()) CityBuild();
    HeadlessSetTickCount(5000000);
    CityInit();
  }

  // From start-up to a shown city: build, textures, blocks, fade-in.
  void ReachIdle() {
    ASSERT_TRUE(TickUntil(FadingIn));
    HeadlessAdvanceTicks(1501);
    Tick();
    ASSERT_EQ(CityState(), Idle);
    ASSERT_TRUE(TextureBankReady());
  }
};

}  // namespace

TEST_F(CityCycleTest, FirstTicksBuildAndTheCityStaysHiddenUntilTheFadeIn) {
  ForgetCity();
  EXPECT_EQ(CityState(), FadingOut);

  TickAt(5000000);
  EXPECT_EQ(CityState(), Loading);
  EXPECT_TRUE(BuildPending());
  EXPECT_EQ(CityFade(), 1.0f);
  EXPECT_FALSE(CityWasBuilt());

  TickAt(5000007);
  EXPECT_TRUE(CityWasBuilt());
  EXPECT_FALSE(BuildPending());
  EXPECT_EQ(CityState(), Loading);
  EXPECT_EQ(CityFade(), 1.0f);
  EXPECT_FALSE(TextureBankReady());

  int ticks = 0;
  while (CityState() == Loading && ticks++ < 300) {
    EXPECT_EQ(CityFade(), 1.0f) << "tick " << ticks;
    HeadlessAdvanceTicks(TickStep);
    Tick();
  }
  ASSERT_EQ(CityState(), FadingIn);
  EXPECT_TRUE(TextureBankReady());
  EXPECT_TRUE(EntitiesReady());
  EXPECT_EQ(CityFade(), 1.0f);  // the fade-in starts at this tick

  HeadlessAdvanceTicks(750);
  Tick();
  EXPECT_FLOAT_EQ(CityFade(), 1.0f - 750 * FadeStep);
  HeadlessAdvanceTicks(750);
  Tick();
  EXPECT_EQ(CityState(), FadingIn);  // 1500 ms is still part of the fade
  EXPECT_NEAR(CityFade(), 0.0f, 1e-6f);
  HeadlessAdvanceTicks(1);
  Tick();
  EXPECT_EQ(CityState(), Idle);
  EXPECT_EQ(CityFade(), 0.0f);
}

TEST_F(CityCycleTest, StartUpWithASmallTickCountFadesOutFirst) {
  // A fade-out that began at tick 0 runs to tick 1500.
  TickAt(1000);
  EXPECT_EQ(CityState(), FadingOut);
  EXPECT_FALSE(BuildPending());
  TickAt(1500);
  EXPECT_EQ(CityState(), FadingOut);
  TickAt(1501);
  EXPECT_EQ(CityState(), Loading);
  EXPECT_TRUE(BuildPending());
}

TEST_F(CityCycleTest, RebuildRequestFadesOutThenBuilds) {
  ReachIdle();
  const uint32_t start = PlatformTickCount() + 10000;
  HeadlessSetTickCount(start);
  ForgetCity();
  RequestRebuild();
  EXPECT_EQ(CityState(), FadingOut);
  EXPECT_FALSE(CityWasBuilt());

  struct Step {
    uint32_t elapsed;
    CityStateValue state;
  };
  const Step fade[] = {{0, FadingOut}, {300, FadingOut}, {750, FadingOut}, {1499, FadingOut},
                       {1500, FadingOut}};
  for (const Step& s : fade) {
    TickAt(start + s.elapsed);
    EXPECT_EQ(CityState(), s.state) << s.elapsed;
    EXPECT_FLOAT_EQ(CityFade(), s.elapsed * FadeStep) << s.elapsed;
  }
  EXPECT_FALSE(CityWasBuilt());
  TickAt(start + 1501);
  EXPECT_EQ(CityState(), Loading);
  EXPECT_EQ(CityFade(), 1.0f);
  EXPECT_FALSE(CityWasBuilt());
  TickAt(start + 1508);
  EXPECT_TRUE(CityWasBuilt());
  EXPECT_EQ(CityFade(), 1.0f);
}

// The old city's memory is handed back once per build, when the new one is
// complete: not while its blocks are still being recorded, not again while
// it is shown.
TEST_F(CityCycleTest, EachFinishedBuildHandsTheFreeHeapBackOnce) {
  const int before = HeadlessRecorded().freeMemoryReleases;
  ReachIdle();
  EXPECT_EQ(HeadlessRecorded().freeMemoryReleases, before + 1);
  RequestRebuild();
  ASSERT_TRUE(TickUntil(Loading));
  EXPECT_EQ(HeadlessRecorded().freeMemoryReleases, before + 1);
  ASSERT_TRUE(TickUntil(FadingIn, 3000));
  EXPECT_TRUE(EntitiesReady());
  EXPECT_EQ(HeadlessRecorded().freeMemoryReleases, before + 2);
  HeadlessAdvanceTicks(1501);
  Tick();
  ASSERT_EQ(CityState(), Idle);
  for (int i = 0; i < 100; ++i) TickAt(PlatformTickCount() + 1000);  // shown for 100 s
  EXPECT_EQ(HeadlessRecorded().freeMemoryReleases, before + 2);
}

TEST_F(CityCycleTest, RequestDuringFadeOutBuildsAtOnceAndRestartsTheFade) {
  ReachIdle();
  const uint32_t first = PlatformTickCount() + 10000;
  TickAt(first);
  RequestRebuild();
  TickAt(first + 1000);
  EXPECT_FLOAT_EQ(CityFade(), 1000 * FadeStep);

  ForgetCity();
  const uint32_t second = first + 1000;
  RequestRebuild();
  EXPECT_TRUE(CityWasBuilt());
  EXPECT_EQ(CityState(), FadingOut);

  // The textures of the new city are repainted during the restarted fade;
  // until then the view stays black.
  TickAt(second + TickStep);
  EXPECT_EQ(CityFade(), 1.0f);
  for (uint32_t t = second + 2 * TickStep; t < second + 700; t += TickStep) TickAt(t);
  ASSERT_TRUE(TextureBankReady());
  TickAt(second + 750);
  EXPECT_EQ(CityState(), FadingOut);
  EXPECT_FLOAT_EQ(CityFade(), 750 * FadeStep);
  // The first fade would have ended at first + 1500.
  TickAt(second + 1500);
  EXPECT_EQ(CityState(), FadingOut);

  ForgetCity();
  TickAt(second + 1501);
  EXPECT_EQ(CityState(), Loading);
  TickAt(second + 1508);
  EXPECT_TRUE(CityWasBuilt());  // built a second time
}

TEST_F(CityCycleTest, RequestDuringLoadingOrFadeInRestartsFromZero) {
  ASSERT_TRUE(TickUntil(FadingIn));
  HeadlessAdvanceTicks(500);
  Tick();
  EXPECT_FLOAT_EQ(CityFade(), 1.0f - 500 * FadeStep);
  ForgetCity();
  RequestRebuild();
  EXPECT_FALSE(CityWasBuilt());
  Tick();
  EXPECT_EQ(CityState(), FadingOut);
  EXPECT_EQ(CityFade(), 0.0f);

  // Again from Loading: textures ready, blocks not yet recorded.
  HeadlessAdvanceTicks(1501);
  Tick();
  HeadlessAdvanceTicks(TickStep);
  Tick();
  ASSERT_EQ(CityState(), Loading);
  while (!TextureBankReady()) TextureBankTick();
  ASSERT_FALSE(EntitiesReady());
  RequestRebuild();
  CityTick();
  EXPECT_EQ(CityState(), FadingOut);
  EXPECT_EQ(CityFade(), 0.0f);
}

TEST_F(CityCycleTest, LoadingStaysExactlyOneHoweverLongItLasts) {
  TickAt(5000000);
  TickAt(5000007);
  ASSERT_EQ(CityState(), Loading);
  // Textures ready, blocks never recorded: the city keeps loading.
  while (!TextureBankReady()) TextureBankTick();
  for (uint32_t wait : {1u, 1000u, 60000u, 3000000u, 2000000000u, 4000000000u}) {
    HeadlessSetTickCount(5000007 + wait);
    CityTick();
    EXPECT_EQ(CityState(), Loading) << wait;
    EXPECT_EQ(CityFade(), 1.0f) << wait;
  }
}

TEST_F(CityCycleTest, RebuildTimerCountsFromTheEndOfTheFadeIn) {
  // Two cycles: the first from start-up, the second started by the timer.
  for (int cycle = 0; cycle < 2; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    int ticks = 0;
    while (CityState() != Idle && ticks++ < 600) {
      HeadlessAdvanceTicks(TickStep);
      Tick();
      // From the build on (the fade-out before it still counts).
      if ((CityState() == Loading && !BuildPending()) || CityState() == FadingIn) {
        EXPECT_EQ(TimeSinceBuild(), 1) << "state " << CityState();
      }
    }
    ASSERT_EQ(CityState(), Idle);
    const uint32_t shown = PlatformTickCount();
    EXPECT_EQ(TimeSinceBuild(), 1);
    HeadlessSetTickCount(shown + 5000);
    EXPECT_EQ(TimeSinceBuild(), 5000);

    TickAt(shown + 120000);
    EXPECT_EQ(CityState(), Idle);
    TickAt(shown + 120001);
    EXPECT_EQ(CityState(), FadingOut);
    EXPECT_EQ(CityFade(), 0.0f);
  }
}

TEST_F(CityCycleTest, WrappingTickCountDuringFades) {
  ReachIdle();
  struct Step {
    uint32_t elapsed;
    CityStateValue state;
    float fade;
  };
  // A fade-out that wraps 401 ms after it began.
  const uint32_t fadeOutStart = 0xFFFFFFFFu - 400;
  HeadlessSetTickCount(fadeOutStart);
  RequestRebuild();
  for (const Step& s : {Step{300, FadingOut, 300 * FadeStep}, Step{1000, FadingOut, 1000 * FadeStep},
                        Step{1500, FadingOut, 1500 * FadeStep}, Step{1501, Loading, 1.0f}}) {
    TickAt(fadeOutStart + s.elapsed);
    EXPECT_EQ(CityState(), s.state) << s.elapsed;
    EXPECT_FLOAT_EQ(CityFade(), s.fade) << s.elapsed;
  }
  TickAt(fadeOutStart + 1508);
  ASSERT_TRUE(CityWasBuilt());

  // A fade-in that wraps 201 ms after it began.
  while (!TextureBankReady()) TextureBankTick();
  while (!EntitiesReady()) EntityTick();
  const uint32_t fadeInStart = 0xFFFFFFFFu - 200;
  TickAt(fadeInStart);
  ASSERT_EQ(CityState(), FadingIn);
  for (const Step& s : {Step{700, FadingIn, 1.0f - 700 * FadeStep},
                        Step{1500, FadingIn, 1.0f - 1500 * FadeStep}, Step{1501, Idle, 0.0f}}) {
    TickAt(fadeInStart + s.elapsed);
    EXPECT_EQ(CityState(), s.state) << s.elapsed;
    EXPECT_NEAR(CityFade(), s.fade, 1e-6f) << s.elapsed;
  }
}

TEST_F(CityCycleTest, FadeInEndingAtTickZeroStillStartsTheRebuildTimer) {
  TickAt(5000000);
  TickAt(5000007);
  while (!TextureBankReady()) TextureBankTick();
  while (!EntitiesReady()) EntityTick();
  const uint32_t fadeInStart = 0u - 1501u;
  TickAt(fadeInStart);
  ASSERT_EQ(CityState(), FadingIn);
  TickAt(fadeInStart + 1000);  // still before the wrap
  EXPECT_FLOAT_EQ(CityFade(), 1.0f - 1000 * FadeStep);
  TickAt(0);  // 1501 ms after the fade-in began, just past the wrap
  ASSERT_EQ(CityState(), Idle);
  HeadlessSetTickCount(30000);
  EXPECT_EQ(TimeSinceBuild(), 30000);
  TickAt(120001);
  EXPECT_EQ(CityState(), FadingOut);
}
