#include "city/city_layout.h"

#include <algorithm>
#include <cstdint>

#include "buildings/palette.h"
#include "city/city_grid.h"
#include "city/lots.h"
#include "decorations/decoration.h"
#include "foundations/random.h"
#include "foundations/vector_math.h"
#include "foundations/world.h"
#include "textures/sky_textures.h"

namespace {

constexpr int AvenueAfter = 492;
constexpr int AvenueWidth = 19;
constexpr int ShortestStrip = 10;
constexpr float StripHeight = 2.0f;
constexpr float StripWidth = 3.5f;
constexpr float StripReach = 2.5f;  // how far a strip reaches out toward the lane

// Centres of the last ordinary roads that start before the low and the high
// edge of the downtown zone; they become the corners of the DowntownBox.
struct DowntownEdges {
  float low = 0, high = 0;
};

void LayAxisRoad(bool alongX, int start, int width) {
  if (alongX) {
    LayRoad(0, start, GridSize, width);
  } else {
    LayRoad(start, 0, width, GridSize);
  }
}

// The roads of one axis: road starts 25 … 49 cells apart from 200 on, one
// 19-wide avenue as the first road to start beyond 492.
DowntownEdges LayAxisRoads(bool alongX) {
  DowntownEdges edges;
  bool avenuePlaced = false;
  int start = RoadNetworkStart;
  do {
    if (!avenuePlaced && start > AvenueAfter) {
      LayAxisRoad(alongX, start, AvenueWidth);
      start += AvenueWidth + 1;
      avenuePlaced = true;
    } else {
      int width = 6 + static_cast<int>(RandomBelow(6));
      float centre = static_cast<float>(start + width / 2);
      // Roads along x count toward the edges when they start strictly
      // before 256 and 768, roads along z also when they start exactly there.
      bool beforeLow = alongX ? start < 256 : start <= 256;
      bool beforeHigh = alongX ? start < 768 : start <= 768;
      if (beforeLow) edges.low = centre;
      if (beforeHigh) edges.high = centre;
      LayAxisRoad(alongX, start, width);
    }
    start += 25 + static_cast<int>(RandomBelow(25));
  } while (start < RoadNetworkEnd);
  return edges;
}

// The street-light scans visit a million cells, all inside the grid, so they
// read the cells straight from it rather than through the clamping CellFlags.
uint8_t CellAt(const uint8_t* cells, int x, int z) { return cells[x * GridSize + z]; }

bool HasLane(const uint8_t* cells, int x, int z) { return (CellAt(cells, x, z) & CellLane) != 0; }

// The strip side for a sidewalk cell with lanes on exactly one of its two
// neighbours along (dx, dz), or -1 when (x, z) is no such curb cell.
int CurbSide(const uint8_t* cells, int x, int z, int dx, int dz, int sideLaneBefore,
             int sideLaneAfter) {
  uint8_t flags = CellAt(cells, x, z);
  if ((flags & CellRoad) == 0 || (flags & CellLane) != 0) return -1;
  bool laneBefore = HasLane(cells, x - dx, z - dz);
  bool laneAfter = HasLane(cells, x + dx, z + dz);
  if (laneBefore == laneAfter) return -1;
  return laneBefore ? sideLaneBefore : sideLaneAfter;
}

}  // namespace

// Cross-section: margin, lane, a median of 0 or 1 cells, lane, margin.
void LayRoad(int x, int z, int width, int depth) {
  int crossSection = std::min(width, depth);
  if (crossSection < 4) return;
  int median = crossSection % 2;
  int even = crossSection - median;
  int margins = std::max(even - 10, 2);
  int lane = (even - margins) / 2;
  int margin = margins / 2;
  MarkCells(x, z, width, depth, CellRoad);
  if (width > depth) {
    MarkCells(x, z + margin, width, lane, CellLane | CellDriveNegX);
    MarkCells(x, z + margin + lane + median, width, lane, CellLane | CellDrivePosX);
  } else {
    MarkCells(x + margin, z, lane, depth, CellLane | CellDrivePosZ);
    MarkCells(x + margin + lane + median, z, lane, depth, CellLane | CellDriveNegZ);
  }
}

// Walks the sidewalk from (x, z) until the lanes of a crossing road or the
// grid edge; a run of 10 cells or more gets one glowing strip.
int PlaceStreetLightStrip(int x, int z, int side) {
  if (x <= 0) return 0;
  bool walkAlongZ = side == 0 || side == 2;
  const uint8_t* cells = CityGridCells();
  int count = 0;
  for (int cx = x, cz = z; cx < GridSize && cz > 0 && cz < GridSize && !HasLane(cells, cx, cz);) {
    ++count;
    if (walkAlongZ) {
      ++cz;
    } else {
      ++cx;
    }
  }
  if (count < ShortestStrip) return count;

  float cornerX = static_cast<float>(x);
  float cornerZ = static_cast<float>(z);
  float run = static_cast<float>(count);
  float sizeX = walkAlongZ ? StripWidth : run;
  float sizeZ = walkAlongZ ? run : StripWidth;
  if (side == 2) cornerX -= StripReach;
  if (side == 1) cornerZ -= StripReach;
  Decoration& strip = CreateEntity<Decoration>();
  BuildStreetLightStrip(strip, cornerX, cornerZ, sizeX, sizeZ, StripHeight,
                        ColorFromHsl(0.09f, 0.99f, 0.85f));
  return count;
}

void PlaceStreetLights() {
  const uint8_t* cells = CityGridCells();
  // Sidewalks beside roads along z: lanes at x − 1 or x + 1.
  for (int x = 1; x < GridSize - 1; ++x) {
    for (int z = 0; z < GridSize; ++z) {
      int side = CurbSide(cells, x, z, 1, 0, 2, 0);
      if (side >= 0) z += PlaceStreetLightStrip(x, z, side);
    }
  }
  // Sidewalks beside roads along x: lanes at z − 1 or z + 1.
  for (int z = 1; z < GridSize - 1; ++z) {
    for (int x = 1; x < GridSize - 1; ++x) {
      int side = CurbSide(cells, x, z, 0, 1, 1, 3);
      if (side >= 0) x += PlaceStreetLightStrip(x, z, side);
    }
  }
}

void GenerateCity() {
  int saturationStep = static_cast<int>(RandomBelow(10));
  int hueEntry = static_cast<int>(RandomBelow(PaletteSize));
  SetHorizonColor(ColorFromHsl(BuildingPalette(hueEntry).x,
                               0.5f + 0.05f * static_cast<float>(saturationStep), 0.75f));
  ClearCityGrid();
  DowntownEdges rows = LayAxisRoads(true);
  DowntownEdges columns = LayAxisRoads(false);
  SetDowntownBox(BoxIncludePoint(BoxIncludePoint(BoxClear(), Vector3(columns.low, 0, rows.low)),
                                 Vector3(columns.high, 0, rows.high)));
  PlaceStreetLights();
  PlaceDowntownLots();
  SweepFillLots();
}
