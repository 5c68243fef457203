// The automatic flight: a two-minute programme of orbits, a look-out and
// flybys around the downtown area, driven by the wall clock and the
// millisecond clock.
#pragma once

#include <cstdint>

#include "foundations/vector_math.h"

void CameraUpdate();
Vector3 GetCameraPosition();
// (pitch, yaw, roll) in degrees; roll is always 0.
Vector3 GetCameraAngles();
// Point of the downtown loop at time t (milliseconds).
Vector3 FlightPathPoint(uint32_t t);
