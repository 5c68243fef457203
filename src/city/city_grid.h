// The city grid: 1024 × 1024 cells of flags, and the downtown box. It only
// stores; city_layout lays the roads and lots into it.
#pragma once

#include <cstdint>

#include "foundations/vector_math.h"
#include "foundations/world.h"

enum CellFlag : uint8_t {
  CellLane = 0x01,
  CellRoad = 0x02,
  CellClaimed = 0x04,
  CellDriveNegZ = 0x08,
  CellDrivePosZ = 0x10,
  CellDrivePosX = 0x20,
  CellDriveNegX = 0x40,
};

struct LotRect {
  int x, z, width, depth;
};

// Coordinates are clamped into 0 … 1023 on each axis before a cell is touched.
void MarkCells(int x, int z, int width, int depth, uint8_t flags);
uint8_t CellFlags(int x, int z);
bool AreaOccupied(int x, int z, int width, int depth);
void ClearCityGrid();

BoundingBox DowntownBox();
void SetDowntownBox(BoundingBox box);

// The raw grid, cell (x, z) at x × 1024 + z.
const uint8_t* CityGridCells();
