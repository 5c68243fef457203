#include "buildings/block_styles.h"

#include "buildings/geometry_ops.h"
#include "buildings/rooftops.h"
#include "foundations/random.h"

namespace {

// Bottom vertex first, then top: the strip takes indices in sequence, so each column must keep
// this order or its quads would twist.
void AddWallColumn(Mesh& mesh, float x, float z, float height, float u, float vBottom,
                   float vTop) {
  AddVertex(mesh, MeshVertex{Vector3(x, 0.0f, z), Vector2(u, vBottom)});
  AddVertex(mesh, MeshVertex{Vector3(x, height, z), Vector2(u, vTop)});
}

// How far a cluster's box, or all its boxes so far, reach from the centre on
// each side.
struct Reach {
  int west, east, north, south;
};

// A box of random reach within the half footprint.
Reach RandomReach(int halfW, int halfD) {
  Reach box;
  box.west = static_cast<int>(RandomNext() % static_cast<uint32_t>(halfW)) + 1;
  box.east = static_cast<int>(RandomNext() % static_cast<uint32_t>(halfW)) + 1;
  box.north = static_cast<int>(RandomNext() % static_cast<uint32_t>(halfD)) + 1;
  box.south = static_cast<int>(RandomNext() % static_cast<uint32_t>(halfD)) + 1;
  return box;
}

// A new box must differ from the reach so far on every side and pass it on
// one, so the cluster spreads outward as it gets lower.
bool SpreadsOutward(const Reach& box, const Reach& reach) {
  const bool touchesReach = box.west == reach.west || box.east == reach.east ||
                            box.north == reach.north || box.south == reach.south;
  const bool inside = box.west <= reach.west && box.east <= reach.east &&
                      box.north <= reach.north && box.south <= reach.south;
  return !touchesReach && !inside;
}

void Widen(Reach& reach, const Reach& box) {
  if (box.west > reach.west) reach.west = box.west;
  if (box.east > reach.east) reach.east = box.east;
  if (box.north > reach.north) reach.north = box.north;
  if (box.south > reach.south) reach.south = box.south;
}

// The most boxes a cluster of this height may have.
int ClusterBoxLimit(int height) {
  return height > 40 ? 15 : height > 30 ? 10 : height > 20 ? 5 : height > 10 ? 2 : 1;
}

}  // namespace

void PlainBlock(Building& building) {
  const int capHeight = 1 + static_cast<int>(RandomBelow(4));
  const float overhang = static_cast<float>(RandomBelow(10)) * 0.033333335f;
  float u = static_cast<float>(RandomBelow(64)) / 64.0f;
  const float vBottom = static_cast<float>(RandomBelow(64)) / 64.0f;
  // Adding the random start keeps one window per unit of height: height 48 from 0.25 ends at 1.0,
  // a span of 48/64.
  const float vTop = static_cast<float>(building.height) / 64.0f + vBottom;
  const float x1 = static_cast<float>(building.footprintX);
  const float x2 = static_cast<float>(building.footprintX + building.footprintWidth);
  const float z1 = static_cast<float>(building.footprintZ);
  const float z2 = static_cast<float>(building.footprintZ + building.footprintDepth);
  const float height = static_cast<float>(building.height);
  const float depthU = static_cast<float>(building.footprintDepth) / 64.0f;
  const float widthU = static_cast<float>(building.footprintWidth) / 64.0f;

  // One strip around the footprint; u runs on around the corners, one window per unit.
  Mesh& mesh = *building.texturedMesh;
  const int first = VertexCount(mesh);
  AddWallColumn(mesh, x1, z2, height, u, vBottom, vTop);
  u += depthU;
  AddWallColumn(mesh, x1, z1, height, u, vBottom, vTop);
  u += widthU;
  AddWallColumn(mesh, x2, z1, height, u, vBottom, vTop);
  u += depthU;
  AddWallColumn(mesh, x2, z2, height, u, vBottom, vTop);
  u += widthU;
  // The first corner again, with its own u one full perimeter on; reusing the first column would
  // run the texture backwards across the last wall. A 20 by 12 footprint ends 64/64 = 1.0 past the
  // start.
  AddWallColumn(mesh, x1, z2, height, u, vBottom, vTop);
  IndexList strip;
  for (int i = 0; i < 10; ++i) strip.push_back(first + i);
  AddQuadStrip(mesh, strip);

  AddFlatBox(building, x1 - overhang, x2 + overhang, z1 - overhang, z2 + overhang, height,
             height + static_cast<float>(capHeight));
  // The flat mesh stays uncompiled: the block lists record it directly.
  Compile(mesh);
}

void BlockCluster(Building& building) {
  const bool blankEnds = RandomBelow(2) == 0;
  float u = static_cast<float>(RandomBelow(64)) / 64.0f;
  const int period = 2 + static_cast<int>(RandomBelow(4));
  const int slabExtra = 1 + static_cast<int>(RandomBelow(3));
  const int halfW = building.footprintWidth / 2;
  const int halfD = building.footprintDepth / 2;
  const int cx = building.footprintX + halfW;
  const int cz = building.footprintZ + halfD;

  // How far the boxes so far reach from the centre on each side.
  Reach reach{1, 1, 1, 1};
  const int boxLimit = ClusterBoxLimit(building.height);
  int n = building.height;
  int boxes = 0;
  bool roofed = false;
  while (n >= 3 && boxes < boxLimit) {
    const Reach box = RandomReach(halfW, halfD);
    if (!SpreadsOutward(box, reach)) {
      n -= 1;
      continue;
    }
    Widen(reach, box);

    const int xMin = cx - box.west, xMax = cx + box.east;
    const int zMin = cz - box.north, zMax = cz + box.south;
    // u carries on from box to box.
    u = AddWindowWallRing(building, xMin, xMax, zMin, zMax, 0, n, period, u, blankEnds) -
        OneWindow;

    const float top = static_cast<float>(n);
    if (!roofed) {
      AddRoof(building, static_cast<float>(xMin), static_cast<float>(xMax),
              static_cast<float>(zMin), static_cast<float>(zMax), top);
      roofed = true;
    } else {
      AddFlatBox(building, static_cast<float>(xMin), static_cast<float>(xMax),
                 static_cast<float>(zMin), static_cast<float>(zMax), top,
                 static_cast<float>(n + slabExtra));
    }
    n -= static_cast<int>(RandomNext() % 10) + 1;
    boxes += 1;
    n -= 1;
  }

  AddTexturedBox(building, cx - halfW, cx + halfW, cz - halfD, cz + halfD, 0, 2);
  Compile(*building.texturedMesh);
  Compile(*building.flatMesh);
}
