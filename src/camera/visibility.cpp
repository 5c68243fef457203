#include "camera/visibility.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "camera/camera.h"

namespace {

// Blocks around the camera that are always drawn, except on the side behind it.
constexpr int NearMargin = 3;
// Half the horizontal angle of the wedge of blocks ahead of the camera.
constexpr float HalfViewAngle = 45.0f;
constexpr float WorldSize = static_cast<float>(GridSize);

uint8_t visibleGrid[BlockCount][BlockCount];
float firstDirection = 0.0f;
float lastDirection = 0.0f;

// Written so that NaN counts as outside as well.
bool InsideWorld(Vector3 p) { return p.x >= 0.0f && p.x < WorldSize && p.z >= 0.0f && p.z < WorldSize; }

// The edge of block index i nearest to the camera's block index c.
float NearestEdge(int i, int c) { return static_cast<float>(BlockSize * (i > c ? i : i + 1)); }

// The sides on which a view with this yaw has no near blocks: the one
// behind it (yaw 0 looks toward -z).
struct BehindSides {
  bool posZ, negZ, negX, posX;
};
BehindSides BehindOf(float yaw) {
  return BehindSides{yaw < 45.0f || yaw > 315.0f, yaw > 135.0f && yaw < 225.0f, yaw > 45.0f && yaw < 135.0f,
                     yaw > 225.0f && yaw < 315.0f};
}

// Whether the heading, offset degrees to the right of the camera's, lies
// strictly inside the wedge of blocks drawn.
bool InsideWedge(float offset) {
  const float from = firstDirection - HalfViewAngle, to = lastDirection + HalfViewAngle;
  for (float turn : {0.0f, 360.0f, -360.0f})
    if (offset + turn > from && offset + turn < to) return true;
  return false;
}

}  // namespace

void UpdateVisibility() {
  std::memset(visibleGrid, 0, sizeof visibleGrid);
  float yaw = GetCameraAngles().y;
  Vector3 c = GetCameraPosition();
  // A camera outside the world (or at NaN) has an index outside the grid,
  // held near it, so the near-box arithmetic stays within int.
  int cx = BlockIndexOf(c.x);
  int cz = BlockIndexOf(c.z);

  // No near blocks on a side behind every view: behind the first and the
  // last, and so behind those between, while they span less than a right
  // angle.
  BehindSides behind = BehindOf(yaw);
  if (firstDirection != 0.0f || lastDirection != 0.0f) {
    const BehindSides first = BehindOf(WrapDegrees(yaw + firstDirection));
    const BehindSides last = BehindOf(WrapDegrees(yaw + lastDirection));
    const bool narrow = lastDirection - firstDirection < 90.0f;
    behind = BehindSides{narrow && first.posZ && last.posZ, narrow && first.negZ && last.negZ,
                         narrow && first.negX && last.negX, narrow && first.posX && last.posX};
  }
  int towardPosZ = behind.posZ ? 0 : NearMargin;
  int towardNegZ = behind.negZ ? 0 : NearMargin;
  int towardNegX = behind.negX ? 0 : NearMargin;
  int towardPosX = behind.posX ? 0 : NearMargin;
  for (int x = cx - towardNegX; x <= cx + towardPosX; ++x)
    for (int z = cz - towardNegZ; z <= cz + towardPosZ; ++z)
      if (BlockInGrid(x, z)) visibleGrid[x][z] = 1;

  if (InsideWorld(c)) visibleGrid[cx][cz] = 1;

  for (int i = 0; i < BlockCount; ++i) {
    for (int j = 0; j < BlockCount; ++j) {
      if (visibleGrid[i][j] != 0) continue;
      float heading = MathAngle(NearestEdge(i, cx), NearestEdge(j, cz), c.x, c.z);
      if (InsideWedge(-MathAngleDifference(yaw, 180.0f - heading))) visibleGrid[i][j] = 1;
    }
  }
}

void SetViewDirections(float first, float last) {
  firstDirection = first;
  lastDirection = last;
}

bool IsBlockVisible(int bx, int bz) { return BlockInGrid(bx, bz) && visibleGrid[bx][bz] != 0; }

bool IsPointVisible(Vector3 p) {
  return InsideWorld(p) && visibleGrid[BlockIndexOf(p.x)][BlockIndexOf(p.z)] != 0;
}
