// The build-and-fade cycle: fade out, build, wait for textures and blocks,
// fade in, and rebuild two minutes later or on request.
#pragma once

enum CityStateValue {
  Idle = 0,
  FadingOut = 1,
  Loading = 2,
  FadingIn = 3,
};

void CityInit();
void CityTick();
void RequestRebuild();
void CityBuild();
int TimeSinceBuild();
float CityFade();
CityStateValue CityState();
bool BuildPending();
