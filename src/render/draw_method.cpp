/*
 * Keeps the draw method in one file-local variable; setting it also switches mesh recording, to
 * primitives for Direct, else triangles.
 */
#include "render/draw_method.h"

#include "geometry/mesh.h"

namespace {

DrawMethod method = DrawMethod::Shortcuts;

}  // namespace

void SetDrawMethod(DrawMethod newMethod) {
  method = newMethod;
  SetMeshRecording(method == DrawMethod::Direct ? MeshRecording::Primitives : MeshRecording::Triangles);
}
DrawMethod CurrentDrawMethod() { return method; }
