#include "buildings/geometry_ops.h"

namespace {

// Ten vertices around the rectangle (bottom, then top at each corner, the first
// corner repeated) handed to the mesh as one cube. u follows x + z so that the
// windows keep their width on every side; v is the height when textured.
void AddBoxRing(Mesh& mesh, float x1, float x2, float z1, float z2, float y1, float y2,
                bool windowRows) {
  const float cornersX[5] = {x1, x2, x2, x1, x1};
  const float cornersZ[5] = {z1, z1, z2, z2, z1};
  IndexList ring;
  for (int corner = 0; corner < 5; ++corner) {
    float u = (cornersX[corner] + cornersZ[corner]) * OneWindow;
    for (float y : {y1, y2}) {
      ring.push_back(VertexCount(mesh));
      AddVertex(mesh, MeshVertex{Vector3(cornersX[corner], y, cornersZ[corner]),
                                 Vector2(u, windowRows ? y * OneWindow : 0.0f)});
    }
  }
  AddCube(mesh, ring);
}

}  // namespace

void AddFlatBox(Building& building, float x1, float x2, float z1, float z2, float y1, float y2) {
  AddBoxRing(*building.flatMesh, x1, x2, z1, z2, y1, y2, false);
}

void AddTexturedBox(Building& building, int x1, int x2, int z1, int z2, int y1, int y2) {
  AddBoxRing(*building.texturedMesh, static_cast<float>(x1), static_cast<float>(x2),
             static_cast<float>(z1), static_cast<float>(z2), static_cast<float>(y1),
             static_cast<float>(y2), true);
}

float AddWindowWall(Building& building, int x, int y, int z, int direction, int length,
                    int height, int period, float uStart, bool blankEnds) {
  static const int stepX[4] = {0, 1, 0, -1};
  static const int stepZ[4] = {1, 0, -1, 0};
  Mesh& mesh = *building.texturedMesh;
  // The pattern is folded about the middle so that both halves mirror each other.
  const int mid = length % 2 == 1 ? length / 2 : length / 2 - 1;
  const int shift = length % 2 == 1 ? 0 : 1;
  const float vBottom = static_cast<float>(y) * OneWindow;
  const float vTop = static_cast<float>(y + height) * OneWindow;
  float u = uStart;
  bool previous = false;
  int cx = x, cz = z;
  IndexList strip;
  for (int i = 0; i <= length; ++i) {
    int k = i <= mid ? i - shift : 2 * mid - i;
    bool blank = k % period > period / 2;
    if (blankEnds && (i == 0 || i == length - 1)) blank = true;
    // A column of vertices only where the wall changes between windows and pillar.
    if (blank != previous || i == 0 || i == length) {
      strip.push_back(VertexCount(mesh));
      AddVertex(mesh, MeshVertex{Vector3(static_cast<float>(cx), static_cast<float>(y),
                                         static_cast<float>(cz)),
                                 Vector2(u, vBottom)});
      strip.push_back(VertexCount(mesh));
      AddVertex(mesh, MeshVertex{Vector3(static_cast<float>(cx), static_cast<float>(y + height),
                                         static_cast<float>(cz)),
                                 Vector2(u, vTop)});
    }
    if (!blank && i != length) u += OneWindow;
    cx += stepX[direction];
    cz += stepZ[direction];
    previous = blank;
  }
  AddQuadStrip(mesh, strip);
  return u;
}

float AddWindowWallRing(Building& building, int x1, int x2, int z1, int z2, int y, int height,
                        int period, float uStart, bool blankEnds) {
  const int spanX = x2 - x1, spanZ = z2 - z1;
  float u = AddWindowWall(building, x1, y, z2, 2, spanZ, height, period, uStart, blankEnds);
  u = AddWindowWall(building, x1, y, z1, 1, spanX, height, period, u - OneWindow, blankEnds);
  u = AddWindowWall(building, x2, y, z1, 0, spanZ, height, period, u - OneWindow, blankEnds);
  return AddWindowWall(building, x2, y, z2, 3, spanX, height, period, u - OneWindow, blankEnds);
}
