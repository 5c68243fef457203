#include "camera/visibility.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "camera/camera.h"

namespace {

// Blocks around the camera that are always drawn, except on the side behind it.
constexpr int NearMargin = 3;
// Half the horizontal angle of the wedge of blocks ahead of the camera.
constexpr float HalfViewAngle = 45.0f;
constexpr float WorldSize = static_cast<float>(GridSize);

uint8_t visibleGrid[BlockCount][BlockCount];

// Written so that NaN counts as outside as well.
bool InsideWorld(Vector3 p) { return p.x >= 0.0f && p.x < WorldSize && p.z >= 0.0f && p.z < WorldSize; }

// The edge of block index i nearest to the camera's block index c.
float NearestEdge(int i, int c) { return static_cast<float>(BlockSize * (i > c ? i : i + 1)); }

}  // namespace

void UpdateVisibility() {
  std::memset(visibleGrid, 0, sizeof visibleGrid);
  float yaw = GetCameraAngles().y;
  Vector3 c = GetCameraPosition();
  // A camera outside the world (or at NaN) has an index outside the grid,
  // held near it, so the near-box arithmetic stays within int.
  int cx = BlockIndexOf(c.x);
  int cz = BlockIndexOf(c.z);

  // No near blocks on the side behind the camera (yaw 0 looks toward -z).
  int towardPosZ = (yaw < 45.0f || yaw > 315.0f) ? 0 : NearMargin;
  int towardNegZ = (yaw > 135.0f && yaw < 225.0f) ? 0 : NearMargin;
  int towardNegX = (yaw > 45.0f && yaw < 135.0f) ? 0 : NearMargin;
  int towardPosX = (yaw > 225.0f && yaw < 315.0f) ? 0 : NearMargin;
  for (int x = cx - towardNegX; x <= cx + towardPosX; ++x)
    for (int z = cz - towardNegZ; z <= cz + towardPosZ; ++z)
      if (BlockInGrid(x, z)) visibleGrid[x][z] = 1;

  if (InsideWorld(c)) visibleGrid[cx][cz] = 1;

  for (int i = 0; i < BlockCount; ++i) {
    for (int j = 0; j < BlockCount; ++j) {
      if (visibleGrid[i][j] != 0) continue;
      float heading = MathAngle(NearestEdge(i, cx), NearestEdge(j, cz), c.x, c.z);
      if (std::fabs(MathAngleDifference(yaw, 180.0f - heading)) < HalfViewAngle) visibleGrid[i][j] = 1;
    }
  }
}

bool IsBlockVisible(int bx, int bz) { return BlockInGrid(bx, bz) && visibleGrid[bx][bz] != 0; }

bool IsPointVisible(Vector3 p) {
  return InsideWorld(p) && visibleGrid[BlockIndexOf(p.x)][BlockIndexOf(p.z)] != 0;
}
