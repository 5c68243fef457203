// Hooks into the camera's state for tests and benchmarks.
#pragma once

#include "foundations/vector_math.h"

// Back to the state before the first update: position, angles and sweep at
// zero, no previous update.
void ResetCamera();
// The accumulated sweep angle in degrees, kept in [0, 3960).
float CameraSweepAngle();
void SetCameraSweepAngle(float degrees);
// Places the camera directly until the next update.
void SetCameraPose(Vector3 position, Vector3 angles);
