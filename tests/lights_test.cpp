#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "foundations/random.h"
#include "foundations/vector_math.h"
#include "street/lights.h"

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
  EXPECT_FLOAT_EQ(light->colour.red, 0.25f);
  EXPECT_FLOAT_EQ(light->colour.green, 0.5f);
  EXPECT_FLOAT_EQ(light->colour.blue, 0.75f);
  EXPECT_FLOAT_EQ(light->colour.alpha, 0.5f);
  EXPECT_FALSE(light->blinking);
  EXPECT_EQ(light->cellX, 0);
  EXPECT_EQ(light->cellZ, 31);

  const Light* next = CreateLight(Vector3(32, 0, 500), ColorRgba(1, 1, 1), 0);
  EXPECT_EQ(next->cellX, 1);
  EXPECT_EQ(next->cellZ, 15);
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

TEST(WrapDegrees, Cases) {
  struct Case {
    float in, out;
  } cases[] = {{0, 0},     {90, 90},   {359.5f, 359.5f}, {360, 0},   {450, 90},
               {-90, 270}, {-360, 360}, {-720, 360},      {-450, 270}, {-0.5f, 359.5f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(WrapDegrees(c.in), c.out) << "angle " << c.in;
}

TEST(WrapDegrees, YawIndexIsAWholeDegreeBelow360) {
  struct Case {
    float yaw;
    int index;
  } cases[] = {{-90, 270}, {450, 90}, {-360, 0}, {360, 0}, {0, 0}, {359.9f, 359}, {-0.4f, 359}, {725.5f, 5}};
  for (const Case& c : cases) EXPECT_EQ(YawIndex(c.yaw), c.index) << "yaw " << c.yaw;
}
