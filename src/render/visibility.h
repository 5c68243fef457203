// Which of the 32 × 32 ground blocks are drawn this tick.
#pragma once

#include "foundations/vector_math.h"

constexpr int BlockCount = 32;  // blocks per axis
constexpr int BlockSize = 32;   // world units per block

void UpdateVisibility();
bool IsBlockVisible(int bx, int bz);
// The block of p (x and z); false for positions outside the world.
bool IsPointVisible(Vector3 p);
