#include "render/view_culling.h"

#include <cmath>

#include "platform/gl.h"

namespace {

// Relative slack for the float arithmetic of GL and of these tests.
constexpr double Slack = 1e-4;

Vector3 Corner(const BoundingBox& box, int i) {
  return Vector3((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                 (i & 4) ? box.max.z : box.min.z);
}

// Row r of the column-major matrix m applied to the point (x, y, z, 1).
double Row(const double* m, int r, Vector3 p) { return m[r] * p.x + m[4 + r] * p.y + m[8 + r] * p.z + m[12 + r]; }

}  // namespace

ViewMatrices CurrentViewMatrices() {
  ViewMatrices view;
  glGetFloatv(GL_MODELVIEW_MATRIX, view.modelview);
  glGetFloatv(GL_PROJECTION_MATRIX, view.projection);
  return view;
}

bool BoxOutsideView(const ViewMatrices& view, const BoundingBox& box) {
  // Clip coordinates: projection × modelview.
  double clip[16];
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += static_cast<double>(view.projection[k * 4 + r]) * view.modelview[c * 4 + k];
      clip[c * 4 + r] = sum;
    }
  // The six planes −w ≤ x, y, z ≤ w: a bit per plane that a corner lies
  // clearly outside of; a plane that every corner lies outside of hides all.
  int outsideAll = 0x3f;
  for (int i = 0; i < 8 && outsideAll != 0; ++i) {
    Vector3 p = Corner(box, i);
    double w = Row(clip, 3, p);
    int outside = 0;
    for (int axis = 0; axis < 3; ++axis) {
      double v = Row(clip, axis, p);
      double slack = Slack * (std::fabs(v) + std::fabs(w)) + 1e-6;
      if (v < -w - slack) outside |= 1 << (2 * axis);
      if (v > w + slack) outside |= 2 << (2 * axis);
    }
    outsideAll &= outside;
  }
  return outsideAll != 0;
}

bool BoxBeyondDepth(const ViewMatrices& view, const BoundingBox& box, float distance) {
  if (box.min.x > box.max.x) return false;  // an empty box
  double modelview[16];
  for (int i = 0; i < 16; ++i) modelview[i] = view.modelview[i];
  for (int i = 0; i < 8; ++i) {
    double depth = -Row(modelview, 2, Corner(box, i));  // the eye looks down −z
    if (depth < distance * (1 + Slack) + 1e-3) return false;
  }
  return true;
}
