// The street's lights and cars, drawn in immediate mode as camera-facing
// glows and head- or tail-light pairs, in the blocks visible this tick.
#pragma once

void DrawLights();
void DrawCars();
// Whole degrees of the wrapped camera yaw, 0 … 359 (a wrapped 360 is 0): the
// row of the offset table that faces the lights toward the camera.
int YawIndex(float yaw);
