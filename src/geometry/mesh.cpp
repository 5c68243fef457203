// PLACEHOLDER: to be replaced by its owner.
#include "geometry/mesh.h"
Mesh::Mesh() {}
Mesh::~Mesh() {}
void AddVertex(Mesh&, const MeshVertex&) {}
int VertexCount(const Mesh&) { return 0; }
void AddCube(Mesh&, const IndexList&) {}
void AddQuadStrip(Mesh&, const IndexList&) {}
void AddFan(Mesh&, const IndexList&) {}
int PolygonCount(const Mesh&) { return 0; }
void Render(const Mesh&) {}
void Compile(Mesh&) {}
