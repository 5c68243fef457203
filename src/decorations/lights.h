// Point lights on the buildings and decorations, drawn as camera-facing
// glows; some blink.
#pragma once

#include "foundations/vector_math.h"

constexpr int LightMaxSize = 4;  // sizes are 0 … LightMaxSize

struct Light {
  Vector3 position;
  ColorRgba color;
  int size;
  float halfSize;
  bool blinking;
  int blinkPeriod;
  int blockX, blockZ;  // the ground block it is drawn with
  Light* next;
};

// Creates a light and puts it at the head of the light list, which owns it.
Light* CreateLight(Vector3 position, ColorRgba color, int size);
void SetBlinking(Light* light);
void ClearLights();
int LightCount();
// The newest light; follow next for the rest.
const Light* FirstLight();
