// Hooks into the traffic for tests: a car put on the road by hand, and the
// grid of cells that cars hold.
#pragma once

#include <cstdint>

#include "street/cars.h"

// Puts an inactive car on the road in cell (cellX, cellZ), heading the way the
// lane drives, with a fresh cruising speed; the spawn of UpdateCar once it has
// found a free visible lane cell.
void PlaceCar(Car& car, int cellX, int cellZ);
// Cars registered in cell (x, z).
uint8_t CarGridAt(int x, int z);
