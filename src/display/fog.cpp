#include "display/fog.h"

namespace {

float fogDistance = 0.0f;  // stays 0 when the graphics cannot start

}  // namespace

float FogDistance() { return fogDistance; }
void SetFogDistance(float distance) { fogDistance = distance; }
