/*
 * Exercises the light list, the angle wrapping used for drawing, and the quads that DrawLights
 * emits. Lights live in one list shared by the whole program, so both fixtures clear it before and
 * after each test. The drawing tests place a camera, refresh visibility, capture the quads and
 * compare corners, colours and counts with hand-computed values. Whether a light appears depends
 * on block readiness, block visibility, its distance from the camera and, if it blinks, the tick
 * count, so these tests set that state themselves.
 */
#include "decorations/lights.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "camera/camera.h"
#include "camera/camera_testing.h"
#include "camera/visibility.h"
#include "display/fog.h"
#include "foundations/random.h"
#include "foundations/vector_math.h"
#include "geometry/entity.h"
#include "hosts/headless/headless.h"
#include "render/frame.h"
#include "render/street_drawing.h"
#include "street_test_support.h"

namespace {

class LightRecords : public testing::Test {
 protected:
  void SetUp() override { ClearLights(); }
  void TearDown() override { ClearLights(); }
};

}  // namespace

TEST_F(LightRecords, SizeIsClampedAndHalfSizeFollows) {
  struct Case {
    int requested, size;
    // Half size is the clamped size plus 0.5, so a request of 9 becomes size 4 with half size 4.5,
    // and -3 becomes size 0, which still has an extent of 0.5.
    float halfSize;
  } cases[] = {{-3, 0, 0.5f}, {0, 0, 0.5f}, {2, 2, 2.5f}, {4, 4, 4.5f}, {9, 4, 4.5f}};
  for (const Case& c : cases) {
    const Light* light = CreateLight(Vector3(1, 2, 3), ColorRgba(1, 0, 0), c.requested);
    EXPECT_EQ(light->size, c.size) << "requested " << c.requested;
    EXPECT_FLOAT_EQ(light->halfSize, c.halfSize) << "requested " << c.requested;
  }
}

TEST_F(LightRecords, ConstructorCopiesTheValuesAndFindsTheBlock) {
  const Light* light = CreateLight(Vector3(31.99f, 80, 1023.5f), ColorRgba(0.25f, 0.5f, 0.75f, 0.5f), 1);
  EXPECT_FLOAT_EQ(light->position.x, 31.99f);
  EXPECT_FLOAT_EQ(light->position.y, 80);
  EXPECT_FLOAT_EQ(light->position.z, 1023.5f);
  EXPECT_FLOAT_EQ(light->color.red, 0.25f);
  EXPECT_FLOAT_EQ(light->color.green, 0.5f);
  EXPECT_FLOAT_EQ(light->color.blue, 0.75f);
  EXPECT_FLOAT_EQ(light->color.alpha, 0.5f);
  EXPECT_FALSE(light->blinking);
  // Blocks are 32 units wide and the coordinate is rounded down: 31.99 is still in block 0, and
  // 1023.5 / 32 = 31.98 gives block 31.
  EXPECT_EQ(light->blockX, 0);
  EXPECT_EQ(light->blockZ, 31);

  // The edge belongs to the next block: x = 32 gives 1, while z = 500 / 32 = 15.6 gives 15.
  const Light* next = CreateLight(Vector3(32, 0, 500), ColorRgba(1, 1, 1), 0);
  EXPECT_EQ(next->blockX, 1);
  EXPECT_EQ(next->blockZ, 15);
}

TEST_F(LightRecords, ListIsNewestFirstAndCountedUntilCleared) {
  EXPECT_EQ(LightCount(), 0);
  EXPECT_EQ(FirstLight(), nullptr);
  std::vector<const Light*> created;
  for (int i = 0; i < 5; ++i) {
    created.push_back(CreateLight(Vector3(10.0f * i, 0, 0), ColorRgba(1, 1, 1), i));
    EXPECT_EQ(LightCount(), i + 1);
  }
  const Light* light = FirstLight();
  for (int i = 4; i >= 0; --i) {
    ASSERT_EQ(light, created[i]);
    light = light->next;
  }
  EXPECT_EQ(light, nullptr);

  ClearLights();
  EXPECT_EQ(LightCount(), 0);
  EXPECT_EQ(FirstLight(), nullptr);
  CreateLight(Vector3(), ColorRgba(1, 1, 1), 0);
  EXPECT_EQ(LightCount(), 1);
}

TEST_F(LightRecords, BlinkingDrawsOnePeriodFromTheGenerator) {
  // The same seed is played twice. The first number fixes the expected period and the second is
  // what the generator must return after SetBlinking, so a missing or extra draw in CreateLight or
  // SetBlinking shifts the sequence and fails the last check.
  RandomSeed(6);
  uint32_t expected = 1500 + RandomNext() % 500;
  uint32_t afterwards = RandomNext();

  RandomSeed(6);
  Light* light = CreateLight(Vector3(), ColorRgba(1, 1, 1), 0);  // draws nothing
  SetBlinking(light);
  EXPECT_TRUE(light->blinking);
  EXPECT_EQ(light->blinkPeriod, static_cast<int>(expected));
  EXPECT_EQ(RandomNext(), afterwards);

  std::set<int> periods;
  for (int i = 0; i < 2000; ++i) {
    SetBlinking(light);
    ASSERT_GE(light->blinkPeriod, 1500);
    ASSERT_LE(light->blinkPeriod, 1999);
    periods.insert(light->blinkPeriod);
  }
  EXPECT_GT(periods.size(), 400u);  // the whole range is used, not a few values
}

// Negative multiples of a full turn give 360 while 360 itself gives 0, so the result range
// includes both ends and cannot index a 360-entry table directly.
TEST(WrapDegrees, Cases) {
  struct Case {
    float in, out;
  } cases[] = {{0, 0},     {90, 90},   {359.5f, 359.5f}, {360, 0},   {450, 90},
               {-90, 270}, {-360, 360}, {-720, 360},      {-450, 270}, {-0.5f, 359.5f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(WrapDegrees(c.in), c.out) << "angle " << c.in;
}

// The index drops the fraction after wrapping and folds 360 back to 0: 725.5 wraps to 5.5 and
// gives 5, -0.4 wraps to 359.6 and gives 359.
TEST(WrapDegrees, YawIndexIsAWholeDegreeBelow360) {
  struct Case {
    float yaw;
    int index;
  } cases[] = {{-90, 270}, {450, 90}, {-360, 0}, {360, 0}, {0, 0}, {359.9f, 359}, {-0.4f, 359}, {725.5f, 5}};
  for (const Case& c : cases) EXPECT_EQ(YawIndex(c.yaw), c.index) << "yaw " << c.yaw;
}

namespace {

// Lights drawn from a camera placed by hand, with the blocks of an empty city
// recorded so that DrawLights is allowed to draw.
class LightDrawing : public testing::Test {
 protected:
  void SetUp() override {
    ClearLights();
    EntityClear();
    // Must follow EntityClear, which ends readiness; without it DrawLights emits nothing.
    MakeBlocksReady();
    SetFogDistance(512);
    HeadlessSetTickCount(0);
    PlaceCamera(Vector3(200, 50, 200), 90);
  }
  void TearDown() override { ClearLights(); }

  static void PlaceCamera(Vector3 position, float yaw) {
    SetCameraPose(position, Vector3(0, yaw, 0));
    // Visibility depends on the pose, so it is recomputed after every camera move.
    UpdateVisibility();
  }

  static std::vector<CapturedQuad> Drawn() { return CaptureQuads([] { DrawLights(); }); }
};

}  // namespace

TEST_F(LightDrawing, QuadFacesTheCameraWithTheLightsColorAndSize) {
  struct Case {
    // The half-edge is 2.5 * (cos yaw, sin yaw) in x and z, taken at the whole degree. For 45.7
    // the angle used is 45, giving 1.768 on both axes; the unrounded angle would give about 1.746
    // in x, outside the 2e-3 tolerance.
    float yaw, dx, dz;  // expected horizontal half-edge for a size 2 light
  } cases[] = {{90, 0, 2.5f},
               {0, 2.5f, 0},
               {180, -2.5f, 0},
               {-90, 0, -2.5f},  // wraps to 270
               {450, 0, 2.5f},   // wraps to 90
               {-360, 2.5f, 0},  // wraps to 360, drawn as 0
               {45.7f, 2.5f * 0.70710678f, 2.5f * 0.70710678f}};
  const Vector3 p(210, 30, 215);  // the camera's own block is always visible
  CreateLight(p, ColorRgba(0.2f, 0.4f, 0.6f, 0.8f), 2);
  for (const Case& c : cases) {
    PlaceCamera(Vector3(200, 50, 200), c.yaw);
    std::vector<CapturedQuad> quads = Drawn();
    ASSERT_EQ(quads.size(), 1u) << "yaw " << c.yaw;
    struct Corner {
      // Here s selects the height and t the side: s = 0 is the bottom edge, t = 0 the positive end
      // of the half-edge. At yaw 90, corner (0, 0) is at y = 27.5, z = 217.5.
      float s, t, sign, dy;
    } corners[] = {{0, 0, 1, -2.5f}, {0, 1, -1, -2.5f}, {1, 1, -1, 2.5f}, {1, 0, 1, 2.5f}};
    for (const Corner& k : corners) {
      const CapturedVertex* v = quads[0].Corner(k.s, k.t);
      ASSERT_NE(v, nullptr) << "yaw " << c.yaw << " texture (" << k.s << ", " << k.t << ")";
      EXPECT_NEAR(v->position.x, p.x + k.sign * c.dx, 2e-3) << "yaw " << c.yaw;
      EXPECT_NEAR(v->position.y, p.y + k.dy, 2e-3) << "yaw " << c.yaw;
      EXPECT_NEAR(v->position.z, p.z + k.sign * c.dz, 2e-3) << "yaw " << c.yaw;
      EXPECT_NEAR(v->color.red, 0.2f, 1e-3);
      EXPECT_NEAR(v->color.green, 0.4f, 1e-3);
      EXPECT_NEAR(v->color.blue, 0.6f, 1e-3);
      EXPECT_NEAR(v->color.alpha, 0.8f, 1e-3);
    }
  }
}

TEST_F(LightDrawing, EveryLightIsOneQuadOfItsOwnSize) {
  for (int size = 0; size <= 4; ++size) CreateLight(Vector3(205.0f + 5 * size, 40, 210), ColorRgba(1, 1, 1), size);
  std::vector<CapturedQuad> quads = Drawn();
  ASSERT_EQ(quads.size(), 5u);
  // Newest first: size 4 down to size 0; the camera looks along +x, so the
  // edge spans z and the height is the same as the width.
  for (int i = 0; i < 5; ++i) {
    // Quad i belongs to size 4 - i, so i = 0 has half size 4.5 and edges 9 units long.
    float half = (4 - i) + 0.5f;
    const CapturedVertex* low = quads[i].Corner(0, 0);
    const CapturedVertex* high = quads[i].Corner(1, 1);
    ASSERT_TRUE(low && high);
    EXPECT_NEAR(low->position.z - high->position.z, 2 * half, 2e-3) << "light " << i;
    EXPECT_NEAR(high->position.y - low->position.y, 2 * half, 2e-3) << "light " << i;
  }
}

TEST_F(LightDrawing, SquareAroundTheCameraAndVisibleBlocksOnly) {
  // The camera stands at (200, 50, 200); each light is tried alone.
  struct Case {
    float x, z, yaw;
    // Block visibility is asserted separately from drawing, so a light missing because of distance
    // is told apart from one in a hidden block.
    bool blockVisible, drawn;
  } cases[] = {
      {800, 200, 90, true, false},   // 600 along x
      {700, 200, 90, true, true},    // 500 along x
      {712, 200, 90, true, true},    // exactly the fog distance
      {713, 200, 90, true, false},   // just beyond
      {700, 700, 135, true, true},   // 500 along both: a square, not a circle
      {200, 800, 180, true, false},  // 600 along z
      {300, 200, 270, false, false}, // close, but behind the camera
  };
  for (const Case& c : cases) {
    ClearLights();
    const Light* light = CreateLight(Vector3(c.x, 20, c.z), ColorRgba(1, 1, 1), 1);
    PlaceCamera(Vector3(200, 50, 200), c.yaw);
    ASSERT_EQ(IsBlockVisible(light->blockX, light->blockZ), c.blockVisible) << c.x << ", " << c.z;
    EXPECT_EQ(Drawn().size(), c.drawn ? 1u : 0u) << "light at " << c.x << ", " << c.z << " yaw " << c.yaw;
  }
}

TEST_F(LightDrawing, BlinkingLightShowsForTheFirst201MillisecondsOfItsPeriod) {
  Light* blinking = CreateLight(Vector3(205, 40, 210), ColorRgba(1, 0, 0), 1);
  SetBlinking(blinking);
  // Replaces the random period so the ticks below have known phases: the light shows while tick %
  // 1500 is at most 200. 3200 leaves 200 and shows, 3201 leaves 201 and does not. The tick must be
  // treated as unsigned: 4294967295 leaves 795 and is hidden, whereas read as -1 it would pass the
  // limit.
  blinking->blinkPeriod = 1500;
  CreateLight(Vector3(215, 40, 210), ColorRgba(1, 1, 1), 1);  // steady
  struct Case {
    uint32_t tick;
    bool blinkingShown;
  } cases[] = {{0, true},     {200, true},   {201, false},  {1499, false},       {1500, true},
               {3200, true},  {3201, false}, {750, false},  {4294967295u, false}, {4294966500u, true}};
  for (const Case& c : cases) {
    HeadlessSetTickCount(c.tick);
    std::vector<CapturedQuad> quads = Drawn();
    size_t reds = 0;
    // The blinking light has green 0 and the steady one green 1, so this counts only the blinking
    // quad; the remainder must always be the one steady light.
    for (const CapturedQuad& q : quads) reds += q.corners[0].color.green < 0.5f;
    EXPECT_EQ(reds, c.blinkingShown ? 1u : 0u) << "tick " << c.tick;
    EXPECT_EQ(quads.size() - reds, 1u) << "tick " << c.tick;
  }
}

TEST_F(LightDrawing, NothingWhileTheBlocksAreBeingRecorded) {
  CreateLight(Vector3(205, 40, 210), ColorRgba(1, 1, 1), 1);
  // Shows that the light is drawable from here, so the empty result after EntityClear comes from
  // the blocks no longer being ready.
  ASSERT_EQ(Drawn().size(), 1u);
  EntityClear();
  ASSERT_FALSE(EntitiesReady());
  EXPECT_EQ(Drawn().size(), 0u);
}
