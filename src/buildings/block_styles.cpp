/*
 * Two routines turn a building's footprint and height into geometry in the meshes it already
 * holds. One wraps a single textured strip around the footprint and caps it with a flat slab; the
 * other piles up overlapping window-walled boxes that get lower as they spread, then adds a low
 * base. Random draws pick the proportions, and their order decides which value each choice
 * receives. The compile calls come last, once the geometry is complete.
 */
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

// Lowers a candidate height n from the full height and tries a random box at each stop. Both
// footprint sides must be at least 2, because their halves serve as divisors below.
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
  int westMax = 1, northMax = 1, eastMax = 1, southMax = 1;
  const int height = building.height;
  // The comparisons are strict: height 40 allows 10 boxes, 41 allows 15.
  const int boxLimit = height > 40 ? 15 : height > 30 ? 10 : height > 20 ? 5 : height > 10 ? 2 : 1;
  int n = height;
  int boxes = 0;
  bool roofed = false;
  // Each pass lowers n, so the loop ends even if no box fits; stopping below 3 keeps each box
  // taller than the base.
  while (n >= 3 && boxes < boxLimit) {
    // Reaches run from 1 to the half size, which keeps the box within the footprint.
    const int west = static_cast<int>(RandomNext() % static_cast<uint32_t>(halfW)) + 1;
    const int east = static_cast<int>(RandomNext() % static_cast<uint32_t>(halfW)) + 1;
    const int north = static_cast<int>(RandomNext() % static_cast<uint32_t>(halfD)) + 1;
    const int south = static_cast<int>(RandomNext() % static_cast<uint32_t>(halfD)) + 1;
    // A new box must differ from the reach so far on every side and pass it on one,
    // so the cluster spreads outward as it gets lower.
    const bool touchesReach =
        west == westMax || east == eastMax || north == northMax || south == southMax;
    const bool inside =
        west <= westMax && east <= eastMax && north <= northMax && south <= southMax;
    // Equal reach would put a wall in the plane of the outermost one. After reaches of 4 on all
    // sides, 6, 2, 3, 3 passes but 6, 4, 3, 3 does not.
    if (touchesReach || inside) {
      n -= 1;
      continue;
    }
    if (west > westMax) westMax = west;
    if (east > eastMax) eastMax = east;
    if (north > northMax) northMax = north;
    if (south > southMax) southMax = south;

    const int xMin = cx - west, xMax = cx + east;
    const int zMin = cz - north, zMax = cz + south;
    // u carries on from box to box.
    u = AddWindowWallRing(building, xMin, xMax, zMin, zMax, 0, n, period, u, blankEnds) -
        OneWindow;

    const float top = static_cast<float>(n);
    // Since n only falls, the first accepted box is the tallest and takes the full roof.
    if (!roofed) {
      AddRoof(building, static_cast<float>(xMin), static_cast<float>(xMax),
              static_cast<float>(zMin), static_cast<float>(zMax), top);
      roofed = true;
    } else {
      AddFlatBox(building, static_cast<float>(xMin), static_cast<float>(xMax),
                 static_cast<float>(zMin), static_cast<float>(zMax), top,
                 static_cast<float>(n + slabExtra));
    }
    // With the extra unit below, the next try starts 2 to 11 lower.
    n -= static_cast<int>(RandomNext() % 10) + 1;
    boxes += 1;
    n -= 1;
  }

  AddTexturedBox(building, cx - halfW, cx + halfW, cz - halfD, cz + halfD, 0, 2);
  Compile(*building.texturedMesh);
  Compile(*building.flatMesh);
}
