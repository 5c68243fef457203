// PLACEHOLDER: to be replaced by the build-and-fade cycle work.
#include "city/city_cycle.h"

void CityInit() {}
void CityTick() {}
void RequestRebuild() {}
float CityFade() { return 1; }
void CityBuild() {}
int TimeSinceBuild() { return 1; }
int CityState() { return 0; }
bool BuildPending() { return false; }
