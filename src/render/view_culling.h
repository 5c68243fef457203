// Tests of a box against the view that the GL draws with: whether anything in
// it can reach the screen, and whether all of it lies beyond a distance from
// the eye, where fog has turned every fragment into the fog colour.
#pragma once

#include "foundations/vector_math.h"

// The modelview and projection matrices, column by column as GL keeps them.
struct ViewMatrices {
  float modelview[16];
  float projection[16];
};
ViewMatrices CurrentViewMatrices();

// True when every corner of the box lies outside one and the same plane of
// the view volume, with a margin that keeps a box just touching the volume
// inside: then no fragment of anything within it is drawn.
bool BoxOutsideView(const ViewMatrices& view, const BoundingBox& box);
// True when every corner of the box lies in front of the eye at a depth of at
// least distance (and a little more, for rounding). GL's fog distance is
// either that depth or the distance to the eye, which is never less, so fog
// ending at distance covers all of the box.
bool BoxBeyondDepth(const ViewMatrices& view, const BoundingBox& box, float distance);
