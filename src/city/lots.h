// Lots and building placement: the palette, the downtown pass and the sweep
// that fills the remaining free cells.
#pragma once

#include <cstdint>

#include "city/city_grid.h"
#include "foundations/vector_math.h"

enum BuildingKind {
  KindPlainBlock = 0,
  KindBlockCluster = 1,
  KindRoundTower = 2,
  KindSetbackTower = 3,
};

constexpr int PaletteSize = 15;
// (hue, saturation, lightness) of palette entry i.
Vector3 BuildingPalette(int index);
ColorRgba PaletteColor(uint32_t n);

LotRect FindLot(int x, int z);
void SubdivideLot(LotRect lot);
void PlaceDowntownLots();
void SweepFillLots();
// Zeroes the kind counts and the downtown tally before a layout.
void ResetPlacement();
