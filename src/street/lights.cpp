// PLACEHOLDER: to be replaced by its owner.
#include "street/lights.h"
Light* CreateLight(Vector3, ColorRgba, int) { return nullptr; }
void SetBlinking(Light*) {}
void ClearLights() {}
int LightCount() { return 0; }
const Light* FirstLight() { return nullptr; }
void DrawLights() {}
float WrapDegrees(float a) { return a; }
