// Which of the 32 × 32 ground blocks are drawn this tick.
#pragma once

#include "foundations/vector_math.h"
#include "foundations/world.h"

void UpdateVisibility();
// The horizontal directions the views look into, in degrees to the right of
// the camera's heading: (0, 0) for a single view (the default). The wedge of
// blocks drawn reaches 45 degrees beyond them on either side.
void SetViewDirections(float first, float last);
bool IsBlockVisible(int bx, int bz);
// The block of p (x and z); false for positions outside the world.
bool IsPointVisible(Vector3 p);
