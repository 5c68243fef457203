// How the renderer reaches its pictures: the direct way, every pass drawn as
// the look is defined, or with shortcuts that leave out work whose result
// cannot show (geometry outside the view or beyond the fog end, the scene
// capture that no quad samples), record meshes as runs of triangles (for the
// meshes compiled after the choice: a city built since) and sum the glow
// copies in a small canvas before laying them over the frame once. The
// direct way stays reachable so that tests compare the two in the same run
// and benchmarks measure the shortcuts against it.
#pragma once

enum class DrawMethod { Direct, Shortcuts };

void SetDrawMethod(DrawMethod method);
DrawMethod CurrentDrawMethod();
inline bool DrawingDirect() { return CurrentDrawMethod() == DrawMethod::Direct; }
