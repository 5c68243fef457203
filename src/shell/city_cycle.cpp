#include "shell/city_cycle.h"

#include "city/city_grid.h"
#include "city/city_layout.h"
#include "city/lots.h"
#include "decorations/decoration.h"
#include "decorations/lights.h"
#include "foundations/random.h"
#include "geometry/entity.h"
#include "platform/platform.h"
#include "street/cars.h"
#include "textures/texture_bank.h"

namespace {

constexpr uint32_t CitySeed = 6;
constexpr uint32_t FadeMilliseconds = 1500;
constexpr float FadePerMillisecond = 0.00066666666f;  // a multiplication, as the float nearest 1/1500
constexpr int RebuildAfterMilliseconds = 120000;

// Where the cycle stands, its fade, and the build it waits for.
struct Cycle {
  CityStateValue state = Idle;
  uint32_t fadeStart = 0;
  float fade = 0.0f;
  bool buildPending = false;
  // When the last fade-in ended. Kept apart from the tick value, which may
  // itself be 0 when the tick count has just wrapped.
  uint32_t buildDoneTick = 0;
  bool buildShown = false;
};
Cycle cycle;

}  // namespace

void CityInit() {
  for (int i = 0; i < CarPoolSize; ++i) CreateCar();
  RequestRebuild();
  // A fade-out that began at tick 0 is long over by the first tick, which
  // therefore moves straight on to the build.
  cycle.state = FadingOut;
  cycle.fadeStart = 0;
}

void RequestRebuild() {
  if (cycle.state == FadingOut) CityBuild();
  cycle.state = FadingOut;
  cycle.fadeStart = PlatformTickCount();
}

void CityTick() {
  uint32_t now = PlatformTickCount();
  if (cycle.buildPending) CityBuild();
  if (cycle.state != Idle) {
    if (cycle.state == Loading && TextureBankReady() && EntitiesReady()) {
      cycle.fadeStart = now;
      cycle.state = FadingIn;
      PlatformReleaseFreeMemory();
    }
    uint32_t elapsed = now - cycle.fadeStart;  // unsigned: a wrapped tick count is harmless
    if (elapsed <= FadeMilliseconds || cycle.state == Loading) {
      cycle.fade = static_cast<float>(elapsed) * FadePerMillisecond;
      if (cycle.state == FadingIn) cycle.fade = 1.0f - cycle.fade;
      if (cycle.state == Loading) cycle.fade = 1.0f;
    } else if (cycle.state == FadingOut) {
      cycle.buildPending = true;
      cycle.state = Loading;
      cycle.fade = 1.0f;
    } else {
      cycle.state = Idle;
      cycle.fade = 0.0f;
      cycle.buildDoneTick = PlatformTickCount();
      cycle.buildShown = true;
    }
    // The city stays hidden while its textures are being painted.
    if (!TextureBankReady()) cycle.fade = 1.0f;
    if (cycle.state != Idle) return;
  }
  if (TextureBankReady() && TimeSinceBuild() > RebuildAfterMilliseconds) RequestRebuild();
}

void CityBuild() {
  RandomSeed(CitySeed);
  cycle.buildPending = false;
  ResetPlacement();
  ResetDecorationIds();
  cycle.buildDoneTick = 0;
  cycle.buildShown = false;
  SetDowntownBox(BoxClear());
  EntityClear();
  ClearLights();
  ResetCars();
  ResetTextureBank();
  GenerateCity();
}

int TimeSinceBuild() {
  if (!EntitiesReady() || !cycle.buildShown) return 1;
  int32_t since = static_cast<int32_t>(PlatformTickCount() - cycle.buildDoneTick);
  return since > 1 ? since : 1;
}

float CityFade() { return cycle.fade; }

CityStateValue CityState() { return cycle.state; }

bool BuildPending() { return cycle.buildPending; }
