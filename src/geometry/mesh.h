// Geometry of a building or decoration: textured vertices and cubes, quad
// strips and fans indexing them; drawn in immediate mode or played back from
// the mesh's own display list once compiled.
#pragma once

#include <vector>

#include "foundations/vector_math.h"

struct MeshVertex {
  Vector3 position;
  Vector2 uv;
};

using IndexList = std::vector<int>;

struct Mesh {
  unsigned list = 0;  // display list, generated at construction
  int polygonCount = 0;
  std::vector<MeshVertex> vertices;
  std::vector<IndexList> cubes;
  std::vector<IndexList> quadStrips;
  std::vector<IndexList> fans;
  bool compiled = false;

  Mesh();  // needs a current GL context
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
};

void AddVertex(Mesh& mesh, const MeshVertex& vertex);
int VertexCount(const Mesh& mesh);
void AddCube(Mesh& mesh, const IndexList& indices);       // counts 5 polygons
void AddQuadStrip(Mesh& mesh, const IndexList& indices);  // (n − 2) / 2 polygons
void AddFan(Mesh& mesh, const IndexList& indices);        // n − 2 polygons
int PolygonCount(const Mesh& mesh);
void Render(const Mesh& mesh);
void Compile(Mesh& mesh);

// How Render and Compile emit a mesh: each strip, fan and cube cap as the
// primitive it is, or all of them as one run of the triangles the GL cuts
// them into (with edge flags that keep the line view's outlines), which a
// display list holds as one draw instead of one per primitive. The pixels
// are the same on Mesa; a software rasteriser bins each draw with a copy of
// its whole state, so the run saves it most of its memory and time. Lists
// compiled from now on take the choice.
enum class MeshRecording { Primitives, Triangles };
void SetMeshRecording(MeshRecording recording);

// Between these calls every Render also widens a box around the rendered
// vertices: the entity registry takes each ground block's bounds this way
// while it records the block. The box is BoxClear() when nothing was rendered.
void BeginGatheringBounds();
BoundingBox EndGatheringBounds();
