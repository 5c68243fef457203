// PLACEHOLDER: to be replaced by its owner.
#include "city/city_grid.h"
void MarkCells(int, int, int, int, uint8_t) {}
uint8_t CellFlags(int, int) { return 0; }
bool AreaOccupied(int, int, int, int) { return false; }
void LayRoad(int, int, int, int) {}
int PlaceStreetLightStrip(int, int, int) { return 0; }
void ClearCityGrid() {}
void GenerateCity() {}
int NextDecorationId() { return 0; }
void ResetDecorationIds() {}
BoundingBox DowntownBox() { return BoundingBox(); }
void SetDowntownBox(BoundingBox) {}
ColorRgba HorizonColor() { return ColorRgba(); }
const uint8_t* CityGridCells() { return nullptr; }
