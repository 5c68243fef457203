// The world's layout: a square grid of cells, one world unit each, divided
// into square ground blocks that the drawing, the visibility grid, the lights
// and the cars all share; the roads lie within a band of the grid.
#pragma once

constexpr int GridSize = 1024;  // cells per axis
constexpr int BlockSize = 32;   // world units per ground block
constexpr int BlockCount = GridSize / BlockSize;  // ground blocks per axis
constexpr float PerBlock = 1.0f / BlockSize;      // 0.03125, exact in a float

// Roads start at cell RoadNetworkStart and none starts at or after
// RoadNetworkEnd; cars live on the lanes between the two.
constexpr int RoadNetworkStart = 200;
constexpr int RoadNetworkEnd = 824;

// The ground block of a world coordinate (x or z), truncated toward zero.
// Coordinates outside the world give indices outside 0 … BlockCount − 1, held
// within a grid's width of it (NaN too), so any float is safe to pass.
inline int BlockIndexOf(float coordinate) {
  float block = coordinate * PerBlock;
  if (!(block > -static_cast<float>(BlockCount))) return -BlockCount;
  if (block > static_cast<float>(2 * BlockCount)) return 2 * BlockCount;
  return static_cast<int>(block);
}

// Whether a block index lies inside the grid.
inline bool BlockInGrid(int bx, int bz) {
  return bx >= 0 && bx < BlockCount && bz >= 0 && bz < BlockCount;
}
