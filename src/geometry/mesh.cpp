#include "geometry/mesh.h"

#include "geometry/mesh_testing.h"
#include "platform/gl.h"

namespace {

int liveMeshes = 0;

bool gathering = false;
BoundingBox gathered;

// The mode of the primitive emitted last, wherever it went.
GLenum lastMode = GL_POINTS;

// Strips and fans cannot be joined into one draw. When a display list
// records several in a row, all of one such mode, the GL driver of Mesa
// 22 keeps a table of their draws that it never frees when the list is
// deleted (about 25 KB for every city built, some 17 MB a day). Any command
// between two of them closes the driver's batch, so each batch has a single
// draw; glPassThrough is one that nothing but feedback mode ever sees.
void SeparateFromPrevious(GLenum mode) {
  if (mode == lastMode && (mode == GL_QUAD_STRIP || mode == GL_TRIANGLE_FAN)) glPassThrough(0);
  lastMode = mode;
}

void EmitVertex(const Mesh& mesh, int index) {
  const MeshVertex& vertex = mesh.vertices[index];
  glTexCoord2fv(&vertex.uv.x);
  glVertex3fv(&vertex.position.x);
}

void EmitPrimitive(const Mesh& mesh, GLenum mode, const IndexList& indices) {
  SeparateFromPrevious(mode);
  glBegin(mode);
  for (int index : indices) EmitVertex(mesh, index);
  glEnd();
}

// One cap of a cube: a single texture coordinate for all four corners.
void EmitCap(const Mesh& mesh, const IndexList& cube, int uvEntry, const int (&corners)[4]) {
  SeparateFromPrevious(GL_QUADS);
  glBegin(GL_QUADS);
  glTexCoord2fv(&mesh.vertices[cube[uvEntry]].uv.x);
  for (int corner : corners) glVertex3fv(&mesh.vertices[cube[corner]].position.x);
  glEnd();
}

// Walks the stored primitives in immediate mode.
void EmitGeometry(const Mesh& mesh) {
  for (const IndexList& strip : mesh.quadStrips) EmitPrimitive(mesh, GL_QUAD_STRIP, strip);
  // Cube entries come in bottom/top pairs around the outline; walking the top
  // vertices backwards and the bottom ones forwards turns both caps outward.
  static const int topCorners[4] = {7, 5, 3, 1};
  static const int bottomCorners[4] = {0, 2, 4, 6};
  for (const IndexList& cube : mesh.cubes) {
    EmitPrimitive(mesh, GL_QUAD_STRIP, cube);
    EmitCap(mesh, cube, 7, topCorners);
    EmitCap(mesh, cube, 6, bottomCorners);
  }
  for (const IndexList& fan : mesh.fans) EmitPrimitive(mesh, GL_TRIANGLE_FAN, fan);
}

}  // namespace

Mesh::Mesh() : list(glGenLists(1)) { ++liveMeshes; }

Mesh::~Mesh() {
  glDeleteLists(list, 1);
  --liveMeshes;
}

int LiveMeshCount() { return liveMeshes; }

void AddVertex(Mesh& mesh, const MeshVertex& vertex) { mesh.vertices.push_back(vertex); }

int VertexCount(const Mesh& mesh) { return static_cast<int>(mesh.vertices.size()); }

void AddCube(Mesh& mesh, const IndexList& indices) {
  mesh.cubes.push_back(indices);
  mesh.polygonCount += 5;
}

void AddQuadStrip(Mesh& mesh, const IndexList& indices) {
  mesh.quadStrips.push_back(indices);
  mesh.polygonCount += (static_cast<int>(indices.size()) - 2) / 2;
}

void AddFan(Mesh& mesh, const IndexList& indices) {
  mesh.fans.push_back(indices);
  mesh.polygonCount += static_cast<int>(indices.size()) - 2;
}

int PolygonCount(const Mesh& mesh) { return mesh.polygonCount; }

void Render(const Mesh& mesh) {
  if (gathering)
    for (const MeshVertex& vertex : mesh.vertices) gathered = BoxIncludePoint(gathered, vertex.position);
  if (mesh.compiled)
    glCallList(mesh.list);
  else
    EmitGeometry(mesh);
}

// Records the geometry itself (never a call of the list being defined), so a
// second Compile simply re-records.
void Compile(Mesh& mesh) {
  glNewList(mesh.list, GL_COMPILE);
  lastMode = GL_POINTS;  // a new list starts a new batch
  EmitGeometry(mesh);
  glEndList();
  mesh.compiled = true;
}

void BeginGatheringBounds() {
  gathering = true;
  gathered = BoxClear();
}

BoundingBox EndGatheringBounds() {
  gathering = false;
  return gathered;
}
