// Stepped roof slabs with signs, light bands, corner lights, machinery and
// antennas.
#pragma once

#include "buildings/building.h"

void AddRoof(Building& building, float x1, float x2, float z1, float z2, float y);
