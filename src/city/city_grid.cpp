#include "city/city_grid.h"

#include <algorithm>
#include <cstring>

namespace {

uint8_t grid[GridSize * GridSize];
BoundingBox downtownBox;  // all zeros until the first layout: the flyby then stays above (0, 0)

// Wide enough for the last cell of any int rectangle.
int ClampToGrid(long long v) {
  return static_cast<int>(std::min<long long>(std::max<long long>(v, 0), GridSize - 1));
}

uint8_t& Cell(int x, int z) { return grid[x * GridSize + z]; }

// A rectangle reduced to the clamped cell range it touches: the cells outside
// the grid land on the edge cells, so ORing or testing the clamped range has
// the same effect as visiting every cell of the rectangle.
struct CellRange {
  int x0, x1, z0, z1;
};

CellRange ClampedRange(int x, int z, int width, int depth) {
  return CellRange{ClampToGrid(x), ClampToGrid(static_cast<long long>(x) + width - 1),
                   ClampToGrid(z), ClampToGrid(static_cast<long long>(z) + depth - 1)};
}

}  // namespace

void MarkCells(int x, int z, int width, int depth, uint8_t flags) {
  if (width <= 0 || depth <= 0) return;
  CellRange r = ClampedRange(x, z, width, depth);
  for (int cx = r.x0; cx <= r.x1; ++cx)
    for (int cz = r.z0; cz <= r.z1; ++cz) Cell(cx, cz) |= flags;
}

uint8_t CellFlags(int x, int z) { return Cell(ClampToGrid(x), ClampToGrid(z)); }

bool AreaOccupied(int x, int z, int width, int depth) {
  if (width <= 0 || depth <= 0) return false;
  CellRange r = ClampedRange(x, z, width, depth);
  for (int cx = r.x0; cx <= r.x1; ++cx)
    for (int cz = r.z0; cz <= r.z1; ++cz)
      if (Cell(cx, cz) != 0) return true;
  return false;
}

void ClearCityGrid() { std::memset(grid, 0, sizeof grid); }

BoundingBox DowntownBox() { return downtownBox; }

void SetDowntownBox(BoundingBox box) { downtownBox = box; }

const uint8_t* CityGridCells() { return grid; }
