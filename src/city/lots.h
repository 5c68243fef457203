// Lots and building placement: the palette, the downtown pass and the sweep
// that fills the remaining free cells.
#pragma once

#include <cstdint>

#include "city/city_grid.h"
#include "foundations/vector_math.h"

LotRect FindLot(int x, int z);
void SubdivideLot(LotRect lot);
void PlaceDowntownLots();
void SweepFillLots();
// Zeroes the kind counts and the downtown tally before a layout.
void ResetPlacement();
