// Point lights drawn as camera-facing glows, some blinking.
#pragma once

#include "foundations/vector_math.h"

struct Light {
  Vector3 position;
  ColorRgba colour;
  int size;
  float halfSize;
  bool blinking;
  int blinkPeriod;
  int blockX, blockZ;  // the ground block it is drawn with
  Light* next;
};

// Creates a light and puts it at the head of the light list, which owns it.
Light* CreateLight(Vector3 position, ColorRgba colour, int size);
void SetBlinking(Light* light);
void ClearLights();
int LightCount();
// The newest light; follow next for the rest.
const Light* FirstLight();
void DrawLights();
// Whole degrees of the wrapped camera yaw, 0 … 359 (a wrapped 360 is 0): the
// row of the offset table that faces the lights toward the camera.
int YawIndex(float yaw);
