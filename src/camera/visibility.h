// Which of the 32 × 32 ground blocks are drawn this tick.
#pragma once

#include "foundations/vector_math.h"
#include "foundations/world.h"

void UpdateVisibility();
bool IsBlockVisible(int bx, int bz);
// The block of p (x and z); false for positions outside the world.
bool IsPointVisible(Vector3 p);
