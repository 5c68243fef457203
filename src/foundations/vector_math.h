// Value types for positions, texture coordinates, colours and boxes, and the
// scalar helpers. The arithmetic is exact as generated content depends on it:
// every stored result is a 32-bit float. Angles are degrees.
#pragma once

struct Vector3 {
  float x = 0, y = 0, z = 0;
  Vector3() = default;
  Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

Vector3 operator+(Vector3 a, Vector3 b);
Vector3 operator-(Vector3 a, Vector3 b);
Vector3 operator*(Vector3 v, float s);
Vector3 operator/(Vector3 v, float s);
Vector3& operator+=(Vector3& a, Vector3 b);
Vector3& operator*=(Vector3& v, float s);
Vector3& operator/=(Vector3& v, float s);

struct Vector2 {
  float x = 0, y = 0;
  Vector2() = default;
  Vector2(float x_, float y_) : x(x_), y(y_) {}
};

Vector2 operator+(Vector2 a, Vector2 b);
Vector2 operator-(Vector2 a, Vector2 b);
Vector2 operator/(Vector2 v, float s);
Vector2& operator/=(Vector2& v, float s);

// Four contiguous floats, so a colour can be handed to glColor*fv.
struct ColorRgba {
  float red = 0, green = 0, blue = 0, alpha = 0;
  ColorRgba() = default;
  ColorRgba(float r, float g, float b) : red(r), green(g), blue(b), alpha(1.0f) {}
  ColorRgba(float r, float g, float b, float a) : red(r), green(g), blue(b), alpha(a) {}
  const float* data() const { return &red; }
};

// Red, green and blue summed; alpha is the left operand's.
ColorRgba operator+(ColorRgba a, ColorRgba b);
// Red, green and blue scaled; alpha unchanged.
ColorRgba operator*(ColorRgba c, float s);
ColorRgba operator/(ColorRgba c, float s);

ColorRgba ColorGrey(float v);
ColorRgba ColorFromBytes(int r, int g, int b);
ColorRgba ColorFromHsl(float hue, float saturation, float lightness);

struct BoundingBox {
  Vector3 min, max;
};

BoundingBox BoxClear();
BoundingBox BoxIncludePoint(BoundingBox box, Vector3 point);

float VectorLength(Vector3 v);
float VectorLength(Vector2 v);
Vector3 VectorNormalize(Vector3 v);
Vector3 VectorCross(Vector3 a, Vector3 b);
Vector3 VectorInterpolate(Vector3 a, Vector3 b, float t);

// Heading of the vector from point 2 to point 1 in [0, 360): 0 along +y,
// 90 along +x.
float MathAngle(float x1, float y1, float x2, float y2);
float MathDistance(float x1, float y1, float x2, float y2);
// a − b wrapped into [−180, 180].
float MathAngleDifference(float a, float b);
float MathInterpolate(float a, float b, float t);
float MathEaseInOut(float t);
// An angle brought into [0, 360]; a negative multiple of 360 gives 360.
float WrapDegrees(float a);

// Degrees to radians, the float nearest π/180.
constexpr float DegreesToRadians = 0.017453292f;
