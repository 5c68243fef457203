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

int cityState = Idle;
uint32_t fadeStart = 0;
float cityFade = 0.0f;
bool buildPending = false;
// When the last fade-in ended. Kept apart from the tick value, which may
// itself be 0 when the tick count has just wrapped.
uint32_t buildDoneTick = 0;
bool buildShown = false;

}  // namespace

void CityInit() {
  for (int i = 0; i < CarPoolSize; ++i) CreateCar();
  RequestRebuild();
  // A fade-out that began at tick 0 is long over by the first tick, which
  // therefore moves straight on to the build.
  cityState = FadingOut;
  fadeStart = 0;
}

void RequestRebuild() {
  if (cityState == FadingOut) CityBuild();
  cityState = FadingOut;
  fadeStart = PlatformTickCount();
}

void CityTick() {
  uint32_t now = PlatformTickCount();
  if (buildPending) CityBuild();
  if (cityState != Idle) {
    if (cityState == Loading && TextureBankReady() && EntitiesReady()) {
      fadeStart = now;
      cityState = FadingIn;
      PlatformReleaseFreeMemory();
    }
    uint32_t elapsed = now - fadeStart;  // unsigned: a wrapped tick count is harmless
    if (elapsed <= FadeMilliseconds || cityState == Loading) {
      cityFade = static_cast<float>(elapsed) * FadePerMillisecond;
      if (cityState == FadingIn) cityFade = 1.0f - cityFade;
      if (cityState == Loading) cityFade = 1.0f;
    } else if (cityState == FadingOut) {
      buildPending = true;
      cityState = Loading;
      cityFade = 1.0f;
    } else {
      cityState = Idle;
      cityFade = 0.0f;
      buildDoneTick = PlatformTickCount();
      buildShown = true;
    }
    // The city stays hidden while its textures are being painted.
    if (!TextureBankReady()) cityFade = 1.0f;
    if (cityState != Idle) return;
  }
  if (TextureBankReady() && TimeSinceBuild() > RebuildAfterMilliseconds) RequestRebuild();
}

void CityBuild() {
  RandomSeed(CitySeed);
  buildPending = false;
  ResetPlacement();
  ResetDecorationIds();
  buildDoneTick = 0;
  buildShown = false;
  SetDowntownBox(BoxClear());
  EntityClear();
  ClearLights();
  ResetCars();
  ResetTextureBank();
  GenerateCity();
}

int TimeSinceBuild() {
  if (!EntitiesReady() || !buildShown) return 1;
  int32_t since = static_cast<int32_t>(PlatformTickCount() - buildDoneTick);
  return since > 1 ? since : 1;
}

float CityFade() { return cityFade; }

int CityState() { return cityState; }

bool BuildPending() { return buildPending; }
