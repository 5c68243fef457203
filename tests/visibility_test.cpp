#include "camera/visibility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "camera/camera.h"
#include "camera/camera_testing.h"

namespace {

struct Block {
  int x, z;
};

void LookFrom(float x, float z, float yaw) {
  SetCameraPose(Vector3(x, 60, z), Vector3(0, yaw, 0));
  UpdateVisibility();
}

std::vector<Block> VisibleBlocks() {
  std::vector<Block> blocks;
  for (int x = 0; x < BlockCount; ++x)
    for (int z = 0; z < BlockCount; ++z)
      if (IsBlockVisible(x, z)) blocks.push_back({x, z});
  return blocks;
}

TEST(Visibility, CentreLookingTowardMinusZ) {
  LookFrom(512, 512, 0);
  // The near box: three blocks to either side and ahead, none behind.
  for (int x = 13; x <= 19; ++x)
    for (int z = 13; z <= 16; ++z) EXPECT_TRUE(IsBlockVisible(x, z)) << x << "," << z;
  // Far ahead inside the wedge: nearest corner (544, 192), 5.71 degrees off.
  EXPECT_TRUE(IsBlockVisible(16, 5));
  // Behind the camera nothing is drawn, beyond the near box or not.
  for (int x = 0; x < BlockCount; ++x)
    for (int z = 17; z < BlockCount; ++z) EXPECT_FALSE(IsBlockVisible(x, z)) << x << "," << z;
  // Ahead but outside the wedge: nearest corner (992, 448), 82 degrees off.
  EXPECT_FALSE(IsBlockVisible(31, 13));
}

TEST(Visibility, WedgeEdgeIsExclusive) {
  LookFrom(512, 512, 0);
  // Nearest corner (992, 32): exactly 45 degrees off the view direction.
  EXPECT_FALSE(IsBlockVisible(31, 0));
  EXPECT_FALSE(IsBlockVisible(0, 0));  // its mirror image, corner (32, 32)
  // Nearest corner (960, 32): 43 degrees off.
  EXPECT_TRUE(IsBlockVisible(30, 0));
  EXPECT_TRUE(IsBlockVisible(1, 0));
}

TEST(Visibility, NearBoxDropsOnlyTheSideBehind) {
  // Camera block (16, 16); which sides of the near box survive at each yaw.
  struct Case {
    float yaw;
    int minX, maxX, minZ, maxZ;
  } cases[] = {
      {0, 13, 19, 13, 16},     {44.99f, 13, 19, 13, 16}, {45, 13, 19, 13, 19},
      {90, 16, 19, 13, 19},    {135, 13, 19, 13, 19},    {180, 13, 19, 16, 19},
      {225, 13, 19, 13, 19},   {270, 13, 16, 13, 19},    {315, 13, 19, 13, 19},
      {315.01f, 13, 19, 13, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaw);
    LookFrom(528, 528, c.yaw);
    for (int x = c.minX; x <= c.maxX; ++x)
      for (int z = c.minZ; z <= c.maxZ; ++z) EXPECT_TRUE(IsBlockVisible(x, z)) << x << "," << z;
    // The row or column just behind the camera's block is outside the box and
    // behind the view, so it must be dark wherever the box lost a side.
    if (c.maxZ == 16) {
      EXPECT_FALSE(IsBlockVisible(16, 17));
    }
    if (c.minZ == 16) {
      EXPECT_FALSE(IsBlockVisible(16, 15));
    }
    if (c.minX == 16) {
      EXPECT_FALSE(IsBlockVisible(15, 16));
    }
    if (c.maxX == 16) {
      EXPECT_FALSE(IsBlockVisible(17, 16));
    }
  }
}

TEST(Visibility, OwnBlockIsAlwaysVisible) {
  struct Case {
    float x, z;
  } places[] = {{512, 512}, {0, 0}, {1023.9f, 1023.9f}, {31.99f, 992}, {700, 3}};
  for (const Case& p : places) {
    for (float yaw : {0.0f, 45.0f, 90.0f, 135.0f, 180.0f, 225.0f, 270.0f, 359.9f}) {
      SCOPED_TRACE(testing::Message() << p.x << "," << p.z << " yaw " << yaw);
      LookFrom(p.x, p.z, yaw);
      EXPECT_TRUE(IsBlockVisible(static_cast<int>(p.x / 32), static_cast<int>(p.z / 32)));
    }
  }
}

TEST(Visibility, NearBoxIsClippedAtTheGridEdge) {
  // Block (0, 15) looking toward −x: the box would reach x = −3; only column
  // 0 exists, and everything else lies behind.
  LookFrom(5, 500, 270);
  std::vector<Block> blocks = VisibleBlocks();
  ASSERT_EQ(blocks.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(blocks[i].x, 0);
    EXPECT_EQ(blocks[i].z, 12 + i);
  }

  // Block (15, 0) looking toward +x: the box would reach z = −3. Writes there
  // would land in the far end of the previous column, which is behind the view.
  LookFrom(500, 5, 90);
  for (int x = 15; x <= 18; ++x)
    for (int z = 0; z <= 3; ++z) EXPECT_TRUE(IsBlockVisible(x, z)) << x << "," << z;
  for (int x = 12; x <= 18; ++x)
    for (int z = 29; z < BlockCount; ++z) EXPECT_FALSE(IsBlockVisible(x, z)) << x << "," << z;
}

TEST(Visibility, BlockQueriesOutsideTheGridAreFalse) {
  LookFrom(5, 500, 270);
  for (Block b : {Block{-1, 15}, Block{32, 15}, Block{0, -1}, Block{0, 32}})
    EXPECT_FALSE(IsBlockVisible(b.x, b.z)) << b.x << "," << b.z;
}

TEST(Visibility, PointsUseTheirTruncatedBlock) {
  LookFrom(5, 500, 270);  // only blocks (0, 12 … 18) are visible
  struct Case {
    float x, z;
    bool visible;
  } cases[] = {
      {31.99f, 500, true},
      {32.0f, 500, false},
      {0.0f, 384.0f, true},
      {10, 383.99f, false},
      {10, 607.99f, true},
      {10, 608.0f, false},
      {-0.01f, 500, false},  // outside the world, though it truncates to block 0
      {-31.0f, 500, false},
      {1024.0f, 500, false},
      {10, -5, false},
      {10, 1024.0f, false},
      {std::numeric_limits<float>::quiet_NaN(), 500, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsPointVisible(Vector3(c.x, 7, c.z)), c.visible) << c.x << "," << c.z;
}

TEST(Visibility, EveryTickStartsFromScratch) {
  LookFrom(512, 512, 0);
  ASSERT_TRUE(IsBlockVisible(16, 5));
  LookFrom(512, 512, 180);
  EXPECT_FALSE(IsBlockVisible(16, 5));
  EXPECT_TRUE(IsBlockVisible(16, 27));
}

}  // namespace
