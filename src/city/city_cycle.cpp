// PLACEHOLDER: to be replaced by the build-and-fade cycle work.
#include "city/city_cycle.h"

void CityInit() {}
void CityTick() {}
void RequestRebuild() {}
float CityFade() { return 1; }
