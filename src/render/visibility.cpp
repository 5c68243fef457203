#include "render/visibility.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "camera/camera.h"

namespace {

// Blocks around the camera that are always drawn, except on the side behind it.
constexpr int NearMargin = 3;
// Half the horizontal angle of the wedge of blocks ahead of the camera.
constexpr float HalfViewAngle = 45.0f;
constexpr float PerBlock = 0.03125f;  // 1 / BlockSize
constexpr float WorldSize = static_cast<float>(BlockCount * BlockSize);

uint8_t visibleGrid[BlockCount][BlockCount];

bool InsideGrid(int bx, int bz) { return bx >= 0 && bx < BlockCount && bz >= 0 && bz < BlockCount; }

// Written so that NaN counts as outside as well.
bool InsideWorld(Vector3 p) { return p.x >= 0.0f && p.x < WorldSize && p.z >= 0.0f && p.z < WorldSize; }

// Truncated toward zero. A camera far outside the world (before the first
// build the flyby path runs around an empty downtown box, 1e15 units out) or
// at NaN is held a whole grid away from it: every comparison with a grid
// index comes out the same, and the conversion and the near-box arithmetic
// stay within int.
int BlockIndex(float coordinate) {
  float block = coordinate * PerBlock;
  if (!(block > -static_cast<float>(BlockCount))) return -BlockCount;
  if (block > static_cast<float>(2 * BlockCount)) return 2 * BlockCount;
  return static_cast<int>(block);
}

// The edge of block index i nearest to the camera's block index c.
float NearestEdge(int i, int c) { return static_cast<float>(BlockSize * (i > c ? i : i + 1)); }

}  // namespace

void UpdateVisibility() {
  std::memset(visibleGrid, 0, sizeof visibleGrid);
  float yaw = GetCameraAngles().y;
  Vector3 c = GetCameraPosition();
  int cx = BlockIndex(c.x);
  int cz = BlockIndex(c.z);

  // No near blocks on the side behind the camera (yaw 0 looks toward -z).
  int towardPosZ = (yaw < 45.0f || yaw > 315.0f) ? 0 : NearMargin;
  int towardNegZ = (yaw > 135.0f && yaw < 225.0f) ? 0 : NearMargin;
  int towardNegX = (yaw > 45.0f && yaw < 135.0f) ? 0 : NearMargin;
  int towardPosX = (yaw > 225.0f && yaw < 315.0f) ? 0 : NearMargin;
  for (int x = cx - towardNegX; x <= cx + towardPosX; ++x)
    for (int z = cz - towardNegZ; z <= cz + towardPosZ; ++z)
      if (InsideGrid(x, z)) visibleGrid[x][z] = 1;

  if (InsideWorld(c)) visibleGrid[cx][cz] = 1;

  for (int i = 0; i < BlockCount; ++i) {
    for (int j = 0; j < BlockCount; ++j) {
      if (visibleGrid[i][j] != 0) continue;
      float heading = MathAngle(NearestEdge(i, cx), NearestEdge(j, cz), c.x, c.z);
      if (std::fabs(MathAngleDifference(yaw, 180.0f - heading)) < HalfViewAngle) visibleGrid[i][j] = 1;
    }
  }
}

bool IsBlockVisible(int bx, int bz) { return InsideGrid(bx, bz) && visibleGrid[bx][bz] != 0; }

bool IsPointVisible(Vector3 p) {
  return InsideWorld(p) && visibleGrid[BlockIndex(p.x)][BlockIndex(p.z)] != 0;
}
