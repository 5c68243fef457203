/*
 * Plain value arithmetic for vectors, colours and boxes, with helpers for angles and easing. The
 * functions keep no state, and the compound operators are built on the binary ones, so a change to
 * one of those carries over. Angles are in degrees. Colour channels are floats with 1 as full
 * strength and are not clamped, so sums may exceed 1.
 */
#include "foundations/vector_math.h"

#include <cmath>

Vector3 operator+(Vector3 a, Vector3 b) { return Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
Vector3 operator-(Vector3 a, Vector3 b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
Vector3 operator*(Vector3 v, float s) { return Vector3(v.x * s, v.y * s, v.z * s); }
Vector3 operator/(Vector3 v, float s) { return Vector3(v.x / s, v.y / s, v.z / s); }
Vector3& operator+=(Vector3& a, Vector3 b) { return a = a + b; }
Vector3& operator*=(Vector3& v, float s) { return v = v * s; }
Vector3& operator/=(Vector3& v, float s) { return v = v / s; }

Vector2 operator+(Vector2 a, Vector2 b) { return Vector2(a.x + b.x, a.y + b.y); }
Vector2 operator-(Vector2 a, Vector2 b) { return Vector2(a.x - b.x, a.y - b.y); }
Vector2 operator/(Vector2 v, float s) { return Vector2(v.x / s, v.y / s); }
Vector2& operator/=(Vector2& v, float s) { return v = v / s; }

ColorRgba operator+(ColorRgba a, ColorRgba b) {
  // Alpha is the left operand's, so swapping the operands can change the result.
  return ColorRgba(a.red + b.red, a.green + b.green, a.blue + b.blue, a.alpha);
}
ColorRgba operator*(ColorRgba c, float s) {
  return ColorRgba(c.red * s, c.green * s, c.blue * s, c.alpha);
}
ColorRgba operator/(ColorRgba c, float s) {
  return ColorRgba(c.red / s, c.green / s, c.blue / s, c.alpha);
}

ColorRgba ColorGrey(float v) { return ColorRgba(v, v, v, 1.0f); }

ColorRgba ColorFromBytes(int r, int g, int b) {
  const float scale = 0.003921568859f;  // nearest float to 1/255, used as a factor
  return ColorRgba(r * scale, g * scale, b * scale, 1.0f);
}

ColorRgba ColorFromHsl(float hue, float saturation, float lightness) {
  const float l = lightness, s = saturation;
  // q is the largest channel and p the smallest; the hue decides which channels get them and where
  // the third lies between. Hue 0.25, saturation 1, lightness 0.5 gives q = 1, p = 0, sextant 1
  // and frac 0.5, hence (0.5, 1, 0).
  float q = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
  // Black ends here, before the division by q.
  if (q <= 0.0f) return ColorRgba(l, l, l, 1.0f);
  float p = 2.0f * l - q;
  float sv = (q - p) / q;
  float h6 = hue * 6.0f;
  int sextant = static_cast<int>(h6);
  float frac = h6 - static_cast<float>(sextant);
  float vsf = q * sv * frac;
  float mid1 = p + vsf;
  float mid2 = q - vsf;
  switch (sextant) {
    case 0: return ColorRgba(q, mid1, p, 1.0f);
    case 1: return ColorRgba(mid2, q, p, 1.0f);
    case 2: return ColorRgba(p, q, mid1, 1.0f);
    case 3: return ColorRgba(p, mid2, q, 1.0f);
    case 4: return ColorRgba(mid1, p, q, 1.0f);
    case 5: return ColorRgba(q, p, mid2, 1.0f);
    // A hue of 1 is sextant 6 and comes out grey, so callers wrap hues to below 1 for a colour.
    default: return ColorRgba(l, l, l, 1.0f);
  }
}

BoundingBox BoxClear() {
  // The box starts inside out, so that the first point included becomes both its corners.
  const float big = 1e15f;
  return BoundingBox{Vector3(big, big, big), Vector3(-big, -big, -big)};
}

BoundingBox BoxIncludePoint(BoundingBox box, Vector3 point) {
  // Lower and upper bounds are tested independently, because the first point has to set both.
  if (box.min.x >= point.x) box.min.x = point.x;
  if (box.min.y >= point.y) box.min.y = point.y;
  if (box.min.z >= point.z) box.min.z = point.z;
  if (box.max.x <= point.x) box.max.x = point.x;
  if (box.max.y <= point.y) box.max.y = point.y;
  if (box.max.z <= point.z) box.max.z = point.z;
  return box;
}

float VectorLength(Vector3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float VectorLength(Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

Vector3 VectorNormalize(Vector3 v) {
  float length = VectorLength(v);
  // A vector this short comes back unchanged rather than at unit length, which avoids dividing by
  // zero.
  if (length < 1e-6f) return v;
  return v * (1.0f / length);
}

Vector3 VectorCross(Vector3 a, Vector3 b) {
  return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

Vector3 VectorInterpolate(Vector3 a, Vector3 b, float t) {
  return Vector3(MathInterpolate(a.x, b.x, t), MathInterpolate(a.y, b.y, t),
                 MathInterpolate(a.z, b.z, t));
}

// The direction from point 2 to point 1, clockwise from +y: a difference of (1, 1) gives 45, (1,
// -1) gives 135 and (-1, -1) gives 225. Equal points give 180.
float MathAngle(float x1, float y1, float x2, float y2) {
  const float radiansToDegrees = 57.29578f;
  float dx = x1 - x2;
  float dy = y1 - y2;
  if (dx == 0.0f) return dy > 0.0f ? 0.0f : 180.0f;
  float a;
  if (std::fabs(dy) > std::fabs(dx)) {
    a = 90.0f - std::atan(dy / dx) * radiansToDegrees;
    if (dx < 0.0f) a -= 180.0f;
  } else {
    // dy may be 0 here; the quotient is then infinite and its arctangent 90 degrees, so dx = 1
    // gives 90, and dx = -1 gives -90, which ends as 270.
    a = std::atan(dx / dy) * radiansToDegrees;
    if (dy < 0.0f) a += 180.0f;
  }
  if (a < 0.0f) a += 360.0f;
  return a;
}

float MathDistance(float x1, float y1, float x2, float y2) {
  float dx = x1 - x2, dy = y1 - y2;
  return std::sqrt(dx * dx + dy * dy);
}

float MathAngleDifference(float a, float b) {
  // The signed shorter way from b to a: 10 and 350 differ by -340, which becomes 20. The result
  // lies within -180 to 180, both ends included.
  float r = std::fmod(a - b, 360.0f);
  if (r > 180.0f) return r - 360.0f;
  if (r < -180.0f) return r + 360.0f;
  return r;
}

// This form gives exactly b at t = 1, which a + t * (b - a) may miss by rounding; t outside 0 to 1
// extrapolates.
float MathInterpolate(float a, float b, float t) { return (1.0f - t) * a + t * b; }

float WrapDegrees(float a) {
  if (a >= 0) return std::fmod(a, 360.0f);
  // -90 becomes 270. A negative whole turn gives 360 rather than 0, so the upper end can occur on
  // this branch.
  return 360.0f - std::fmod(std::fabs(a), 360.0f);
}

float MathEaseInOut(float t) {
  float a = 2.0f * t - 1.0f;
  float s = a < 0.0f ? -1.0f : 1.0f;
  // r is the distance from the nearer end, scaled to reach 1 in the middle; its square bends both
  // halves alike. t = 0.25 gives r = 0.5 and 0.125, and t = 0.75 gives 0.875. t must lie in 0 to
  // 1, as the curve turns back beyond: t = 2 gives -1.
  float r = 1.0f - std::fabs(a);
  return 0.5f * (1.0f + s * (1.0f - r * r));
}
