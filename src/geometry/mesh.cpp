#include "geometry/mesh.h"

#include "geometry/mesh_testing.h"
#include "platform/gl.h"

namespace {

int liveMeshes = 0;

bool gathering = false;
BoundingBox gathered;

// The mode of the primitive emitted last, wherever it went.
GLenum lastMode = GL_POINTS;
MeshRecording recording = MeshRecording::Triangles;

// A cube's caps: corners of its entries and the entry whose texture
// coordinate the whole cap takes.
constexpr int CubeTopUv = 7, CubeBottomUv = 6;
constexpr int CubeTopCorners[4] = {7, 5, 3, 1};
constexpr int CubeBottomCorners[4] = {0, 2, 4, 6};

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

// Walks the stored primitives in immediate mode, each as it is defined.
void EmitPrimitives(const Mesh& mesh) {
  for (const IndexList& strip : mesh.quadStrips) EmitPrimitive(mesh, GL_QUAD_STRIP, strip);
  // Cube entries come in bottom/top pairs around the outline; walking the top
  // vertices backwards and the bottom ones forwards turns both caps outward.
  for (const IndexList& cube : mesh.cubes) {
    EmitPrimitive(mesh, GL_QUAD_STRIP, cube);
    EmitCap(mesh, cube, CubeTopUv, CubeTopCorners);
    EmitCap(mesh, cube, CubeBottomUv, CubeBottomCorners);
  }
  for (const IndexList& fan : mesh.fans) EmitPrimitive(mesh, GL_TRIANGLE_FAN, fan);
}

// The triangles that the GL cuts a quad into, as corners 0 to 3 of the quad
// in drawing order, each with the edge flag of the edge that starts at it:
// the diagonal is no edge of the quad, so the line view leaves it out. Quad
// k of a strip has the strip's vertices 2k, 2k + 1, 2k + 3, 2k + 2 as its
// corners and is cut along the diagonal from corner 0, a quad of GL_QUADS
// along the one from corner 1: these are the triangles, in their order,
// that Mesa's draw module makes of either, so its pixels stay the same.
struct TriangleCorner {
  int corner;
  bool edge;
};
constexpr TriangleCorner StripQuadTriangles[6] = {{3, true}, {0, false}, {2, true},
                                                  {0, true}, {1, true},  {2, false}};
constexpr TriangleCorner QuadTriangles[6] = {{0, true}, {1, false}, {3, true},
                                             {1, true}, {2, true},  {3, false}};

void EmitTriangleVertex(const Mesh& mesh, int index, bool edge) {
  glEdgeFlag(edge ? GL_TRUE : GL_FALSE);
  EmitVertex(mesh, index);
}

void EmitStripTriangles(const Mesh& mesh, const IndexList& strip) {
  static const int stripCorner[4] = {0, 1, 3, 2};
  for (size_t first = 0; first + 3 < strip.size(); first += 2)
    for (const TriangleCorner& c : StripQuadTriangles)
      EmitTriangleVertex(mesh, strip[first + stripCorner[c.corner]], c.edge);
}

void EmitCapTriangles(const Mesh& mesh, const IndexList& cube, int uvEntry, const int (&corners)[4]) {
  glTexCoord2fv(&mesh.vertices[cube[uvEntry]].uv.x);
  for (const TriangleCorner& c : QuadTriangles) {
    glEdgeFlag(c.edge ? GL_TRUE : GL_FALSE);
    glVertex3fv(&mesh.vertices[cube[corners[c.corner]]].position.x);
  }
}

// The same primitives as independent triangles, in the same order, in one
// run: a display list then holds a single draw where it held one per
// primitive. A fan's triangles keep all their edges, as a fan's do in the
// line view.
void EmitTriangles(const Mesh& mesh) {
  glBegin(GL_TRIANGLES);
  for (const IndexList& strip : mesh.quadStrips) EmitStripTriangles(mesh, strip);
  for (const IndexList& cube : mesh.cubes) {
    EmitStripTriangles(mesh, cube);
    EmitCapTriangles(mesh, cube, CubeTopUv, CubeTopCorners);
    EmitCapTriangles(mesh, cube, CubeBottomUv, CubeBottomCorners);
  }
  for (const IndexList& fan : mesh.fans) {
    for (size_t last = 2; last < fan.size(); ++last) {
      EmitTriangleVertex(mesh, fan[0], true);
      EmitTriangleVertex(mesh, fan[last - 1], true);
      EmitTriangleVertex(mesh, fan[last], true);
    }
  }
  glEnd();
  // Set after the run: a list does not keep a flag given after its last
  // vertex, and a stale false one would hide the outlines of whatever
  // polygons are drawn next without flags of their own.
  glEdgeFlag(GL_TRUE);
  lastMode = GL_TRIANGLES;
}

void EmitGeometry(const Mesh& mesh) {
  if (recording == MeshRecording::Triangles)
    EmitTriangles(mesh);
  else
    EmitPrimitives(mesh);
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

void SetMeshRecording(MeshRecording newRecording) { recording = newRecording; }

void BeginGatheringBounds() {
  gathering = true;
  gathered = BoxClear();
}

BoundingBox EndGatheringBounds() {
  gathering = false;
  return gathered;
}
