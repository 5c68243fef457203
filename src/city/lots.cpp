#include "city/lots.h"

#include <algorithm>
#include <cstdlib>

#include "buildings/building.h"
#include "buildings/palette.h"
#include "foundations/random.h"

namespace {


constexpr int DowntownTallyLimit = 50;
constexpr int DowntownAttempts = 350;
constexpr int SmallestLotSide = 10;
constexpr int LargestLotArea = 800;

// Tall buildings made by SubdivideLot, per kind (index 1 … 3), and the tally
// that ends the downtown pass.
int tallKindCount[4] = {0, 0, 0, 0};

int& TallCount(BuildingKind kind) { return tallKindCount[static_cast<int>(kind)]; }
int downtownTally = 0;

int RandomInt(uint32_t n) { return static_cast<int>(RandomBelow(n)); }

bool CellFree(int x, int z) { return CellFlags(x, z) == 0; }

// The tall style that keeps the three styles balanced: 2, 1, 3, 2, 1, 3 …
BuildingKind BalancedTallKind() {
  if (TallCount(BuildingKind::SetbackTower) < TallCount(BuildingKind::RoundTower) &&
      TallCount(BuildingKind::SetbackTower) < TallCount(BuildingKind::BlockCluster))
    return BuildingKind::SetbackTower;
  if (TallCount(BuildingKind::BlockCluster) < TallCount(BuildingKind::RoundTower))
    return BuildingKind::BlockCluster;
  return BuildingKind::RoundTower;
}

bool InsideDowntown(const BoundingBox& box, int x, int z) {
  float fx = static_cast<float>(x);
  float fz = static_cast<float>(z);
  return box.min.x <= fx && fx <= box.max.x && box.min.z <= fz && fz <= box.max.z;
}

// One sweep attempt at the free cell (x, z): a random lot shrunk until it is
// free, claimed with a one-cell border around its building.
void SweepLotAt(int x, int z) {
  int sizeX = 12 + RandomInt(20);
  int sizeZ = 12 + RandomInt(20);
  int heightScale = std::min(sizeX, sizeZ);
  if (x < 30 || z < 30 || x > 994 || z > 994) {
    heightScale = 20 + RandomInt(15);  // taller buildings along the horizon
  } else if (x < 256) {
    heightScale /= 2;
  }
  while (sizeX > 8 && sizeZ > 8 && AreaOccupied(x, z, sizeX, sizeZ)) {
    --sizeX;
    --sizeZ;
  }
  if (sizeX <= 8 || sizeZ <= 8) return;

  MarkCells(x, z, sizeX, sizeZ, CellClaimed);
  ColorRgba color = PaletteColor(RandomNext());
  int height;
  BuildingKind kind;
  if (InsideDowntown(DowntownBox(), x, z)) {
    height = 15 + RandomInt(15);
    kind = RandomBelow(2) == 0 ? BuildingKind::SetbackTower : BuildingKind::BlockCluster;
  } else {
    height = 5 + RandomInt(heightScale);
    height += RandomInt(heightScale);
    kind = BuildingKind::PlainBlock;
  }
  uint32_t seed = RandomNext();
  CreateEntity<Building>(kind, x + 1, z + 1, height, sizeX - 2, sizeZ - 2, seed, color);
}

}  // namespace


// Grows along the row and the column through (x, z). The sizes are the
// distances between the outermost free cells, so the last free column and
// row of the block stay free.
LotRect FindLot(int x, int z) {
  int minX = x;
  while (minX > 0 && CellFree(minX - 1, z)) --minX;
  int maxX = x;
  while (maxX < GridSize && CellFree(maxX + 1, z)) ++maxX;
  int minZ = z;
  while (minZ > 0 && CellFree(x, minZ - 1)) --minZ;
  int maxZ = z;
  while (maxZ < GridSize && CellFree(x, maxZ + 1)) ++maxZ;
  return LotRect{minX, minZ, maxX - minX, maxZ - minZ};
}

// Halves a large lot (keeping one random half) until it is at most 800 cells,
// then claims it for one tall building.
void SubdivideLot(LotRect lot) {
  ColorRgba color = PaletteColor(RandomNext());
  uint32_t seed = RandomNext();
  if (lot.width < SmallestLotSide || lot.depth < SmallestLotSide) return;

  if (lot.width * lot.depth > LargestLotArea) {
    bool halveDepth = RandomBelow(2) != 0;
    bool keepFarHalf = RandomBelow(2) != 0;
    LotRect half = lot;
    if (halveDepth) {
      half.depth = lot.depth / 2;
      if (keepFarHalf) half.z += half.depth;
    } else {
      half.width = lot.width / 2;
      if (keepFarHalf) half.x += half.width;
    }
    SubdivideLot(half);
    return;
  }

  MarkCells(lot.x, lot.z, lot.width, lot.depth, CellClaimed);
  bool square = std::abs(lot.width - lot.depth) < 10 && lot.width > 20;
  BuildingKind kind = square ? BuildingKind::RoundTower : BalancedTallKind();
  ++TallCount(kind);
  int height = 45 + RandomInt(10);
  CreateEntity<Building>(kind, lot.x, lot.z, height, lot.width, lot.depth, seed, color);
  ++downtownTally;
}

void PlaceDowntownLots() {
  for (int attempts = 0; downtownTally < DowntownTallyLimit && attempts < DowntownAttempts;
       ++attempts) {
    int x = static_cast<int>(RandomNext() & 511) + 256;
    int z = static_cast<int>(RandomNext() & 511) + 256;
    if (!CellFree(x, z)) continue;
    SubdivideLot(FindLot(x, z));
    ++downtownTally;
  }
}

// Every free cell of every visited column gets an attempt. Outside the road
// network (200 … 824) only every 29th column is visited and each attempt
// skips 32 cells, which scatters small buildings thinly around the city.
void SweepFillLots() {
  for (int x = 0; x < GridSize; ++x) {
    for (int z = 0; z < GridSize; ++z) {
      if (!CellFree(x, z)) continue;
      SweepLotAt(x, z);
      if (z < 200 || z > 824) z += 32;
    }
    if (x < 200 || x > 824) x += 28;
  }
}

void ResetPlacement() {
  std::fill(std::begin(tallKindCount), std::end(tallKindCount), 0);
  downtownTally = 0;
}
