/*
 * Checks the random generator and the colour, box, vector and angle helpers against fixed values.
 * The generator keeps global state, so each random test seeds it first, and its expected values
 * depend on the exact number of draws made since then. The other tests share no state and
 * concentrate on the inputs where a formula changes branch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "foundations/random.h"
#include "foundations/vector_math.h"

namespace {

void ExpectColor(ColorRgba c, float r, float g, float b, float a) {
  EXPECT_FLOAT_EQ(c.red, r);
  EXPECT_FLOAT_EQ(c.green, g);
  EXPECT_FLOAT_EQ(c.blue, b);
  EXPECT_FLOAT_EQ(c.alpha, a);
}

// Copies the raw bits, for checks where even the few units of rounding that EXPECT_FLOAT_EQ
// accepts would be too many.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

}  // namespace

TEST(Random, PublishedSequenceAfterSeedSix) {
  RandomSeed(6);
  EXPECT_EQ(RandomNext(), 690772559u);
  EXPECT_EQ(RandomNext(), 1128382590u);
  EXPECT_EQ(RandomNext(), 4133691552u);
  // Discards 620 values after the three checked above, so the next draw is the 624th.
  for (int i = 4; i < 624; ++i) RandomNext();
  EXPECT_EQ(RandomNext(), 2838859681u);  // the first value after a twist
}

TEST(Random, BelowTenAfterSeedSix) {
  RandomSeed(6);
  // These are the remainders of the raw values: 690772559 % 10 = 9, 1128382590 % 10 = 0 and
  // 4133691552 % 10 = 2.
  const uint32_t expected[] = {9, 0, 2, 6, 8};
  for (uint32_t e : expected) EXPECT_EQ(RandomBelow(10), e);
}

TEST(Random, BelowZeroDrawsNothingAndBelowOneDrawsOne) {
  RandomSeed(6);
  uint64_t before = RandomDrawCount();
  EXPECT_EQ(RandomBelow(0), 0u);
  // A limit of 0 leaves the sequence untouched, so the next draw is still the first value.
  EXPECT_EQ(RandomDrawCount(), before);
  EXPECT_EQ(RandomNext(), 690772559u);
  EXPECT_EQ(RandomBelow(1), 0u);
  EXPECT_EQ(RandomNext(), 4133691552u);  // RandomBelow(1) consumed the second value
}

TEST(Random, ReseedingRepeatsTheSequence) {
  RandomSeed(12345);
  // 700 draws run past the twist, so the repeat covers refilled state as well.
  uint32_t first[700];
  for (uint32_t& v : first) v = RandomNext();
  RandomSeed(12345);
  for (uint32_t v : first) ASSERT_EQ(RandomNext(), v);
}

TEST(Color, FromHslCases) {
  ExpectColor(ColorFromHsl(0, 1, 0.5f), 1, 0, 0, 1);
  // Hue counts in whole turns: 0.25 * 6 = 1.5, halfway through the sextant from yellow to green.
  ExpectColor(ColorFromHsl(0.25f, 1, 0.5f), 0.5f, 1, 0, 1);
  ExpectColor(ColorFromHsl(0.5f, 1, 0.5f), 0, 1, 1, 1);
  ExpectColor(ColorFromHsl(0.3f, 0, 0.4f), 0.4f, 0.4f, 0.4f, 1);  // no saturation: grey
  ExpectColor(ColorFromHsl(0.3f, 1, 0), 0, 0, 0, 1);             // q = 0
  ExpectColor(ColorFromHsl(1.0f, 1, 0.7f), 0.7f, 0.7f, 0.7f, 1);  // sextant 6: grey
  // Hues outside the circle do not wrap round; they give the grey of the lightness.
  ExpectColor(ColorFromHsl(-0.5f, 1, 0.7f), 0.7f, 0.7f, 0.7f, 1);
}

TEST(Color, BytesArithmeticAndGrey) {
  ExpectColor(ColorFromBytes(255, 255, 255), 1, 1, 1, 1);
  // The float nearest to 1 / 255, bit for bit.
  EXPECT_EQ(Bits(ColorFromBytes(1, 0, 0).red), 0x3B808081u);
  // The sum keeps the left operand's alpha, and scaling leaves alpha alone.
  ExpectColor(ColorRgba(0.1f, 0.2f, 0.3f, 0.5f) + ColorRgba(0.1f, 0.1f, 0.1f, 1.0f), 0.2f, 0.3f,
              0.4f, 0.5f);
  ExpectColor(ColorRgba(0.2f, 0.4f, 0.6f, 0.5f) * 0.5f, 0.1f, 0.2f, 0.3f, 0.5f);
  ExpectColor(ColorGrey(0.25f), 0.25f, 0.25f, 0.25f, 1);
  ExpectColor(ColorRgba(1, 2, 3), 1, 2, 3, 1);
}

TEST(Box, ClearAndInclude) {
  // An empty box has its minimum far above its maximum, so the first point sets both.
  BoundingBox box = BoxClear();
  EXPECT_EQ(box.min.x, 999999986991104.0f);
  EXPECT_EQ(box.max.y, -999999986991104.0f);
  box = BoxIncludePoint(box, Vector3(3, -2, 7));
  EXPECT_EQ(box.min.x, 3);
  EXPECT_EQ(box.max.x, 3);
  EXPECT_EQ(box.min.y, -2);
  EXPECT_EQ(box.max.z, 7);
  box = BoxIncludePoint(box, Vector3(1, 5, 7));
  EXPECT_EQ(box.min.x, 1);
  EXPECT_EQ(box.max.x, 3);
  EXPECT_EQ(box.max.y, 5);
}

TEST(Vector, NormalizeCrossLength) {
  Vector3 tiny(1e-7f, 0, 0);
  // Vectors this short come back unchanged, which avoids dividing by almost zero.
  EXPECT_EQ(VectorNormalize(tiny).x, 1e-7f);
  EXPECT_EQ(VectorNormalize(Vector3()).x, 0);
  Vector3 n = VectorNormalize(Vector3(3, 0, 4));
  EXPECT_FLOAT_EQ(n.x, 0.6f);
  EXPECT_FLOAT_EQ(n.z, 0.8f);
  Vector3 c = VectorCross(Vector3(0, 1, 0), Vector3(1, 0, 0));
  EXPECT_FLOAT_EQ(c.z, -1);
  EXPECT_FLOAT_EQ(VectorLength(Vector2(3, 4)), 5);
  Vector3 mid = VectorInterpolate(Vector3(0, 10, 20), Vector3(10, 20, 40), 0.5f);
  EXPECT_FLOAT_EQ(mid.y, 15);
  EXPECT_FLOAT_EQ(mid.z, 30);
}

TEST(Scalar, AngleCases) {
  struct Case { float x1, y1, x2, y2, expected; };
  // Degrees clockwise from +y, seen from the second point. Coinciding points give 180.
  const Case cases[] = {
      {1, 0, 0, 0, 90}, {0, 1, 0, 0, 0},   {-1, 0, 0, 0, 270},
      {0, -1, 0, 0, 180}, {0, 0, 0, 0, 180}, {1, 1, 0, 0, 45},
      {-1, -1, 0, 0, 225}, {2, -1, 0, 0, 116.56505f}, {-1, 3, 0, 0, 341.56505f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(MathAngle(c.x1, c.y1, c.x2, c.y2), c.expected, 1e-3f)
        << c.x1 << "," << c.y1 << " from " << c.x2 << "," << c.y2;
    // Skips equal x, because atan2(0, 0) is 0 while coinciding points are expected to give 180.
    if (c.x1 - c.x2 != 0) {
      float reference = std::atan2(c.x1 - c.x2, c.y1 - c.y2) * 57.29578f;
      if (reference < 0) reference += 360;
      EXPECT_NEAR(MathAngle(c.x1, c.y1, c.x2, c.y2), reference, 1e-3f);
    }
  }
}

TEST(Scalar, AngleDifferenceEaseAndDistance) {
  // First minus second, brought into the range above -180 up to 180: 340 becomes -20, and 180
  // stays positive.
  EXPECT_FLOAT_EQ(MathAngleDifference(350, 10), -20);
  EXPECT_FLOAT_EQ(MathAngleDifference(10, 350), 20);
  EXPECT_FLOAT_EQ(MathAngleDifference(190, 10), 180);
  EXPECT_FLOAT_EQ(MathAngleDifference(720, 0), 0);
  EXPECT_FLOAT_EQ(MathAngleDifference(-190, 0), 170);
  // Follows 2t² up to one half and 1 - 2(1 - t)² beyond: 0.25 gives 0.125, 0.75 gives 0.875.
  const float ease[][2] = {{0, 0}, {0.25f, 0.125f}, {0.5f, 0.5f}, {0.75f, 0.875f}, {1, 1}};
  for (const auto& e : ease) EXPECT_FLOAT_EQ(MathEaseInOut(e[0]), e[1]);
  EXPECT_FLOAT_EQ(MathDistance(1, 1, 4, 5), 5);
  EXPECT_FLOAT_EQ(MathInterpolate(2, 4, 0.25f), 2.5f);
}
