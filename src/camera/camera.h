// The automatic flight: a two-minute programme of orbits, a look-out and
// flybys around the downtown area, driven by the wall clock and the
// millisecond clock.
#pragma once

#include <cstdint>

#include "foundations/vector_math.h"

void CameraUpdate();
// Takes the orbits' sweep angle from the millisecond clock instead of adding
// up the time between ticks (capped at 50 ms each), so that processes that
// each draw some monitors of one view fly the same camera however fast each
// ticks. Off by default.
void SetCameraSweepFromClock(bool fromClock);
Vector3 GetCameraPosition();
// (pitch, yaw, roll) in degrees; roll is always 0.
Vector3 GetCameraAngles();
// Point of the downtown loop at time t (milliseconds).
Vector3 FlightPathPoint(uint32_t t);
