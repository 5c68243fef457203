// PLACEHOLDER: to be replaced by its owner.
#include "city/lots.h"
Vector3 BuildingPalette(int) { return Vector3(); }
ColorRgba PaletteColor(uint32_t) { return ColorRgba(); }
LotRect FindLot(int, int) { return LotRect{0, 0, 0, 0}; }
void SubdivideLot(LotRect) {}
void PlaceDowntownLots() {}
void SweepFillLots() {}
void ResetPlacement() {}
