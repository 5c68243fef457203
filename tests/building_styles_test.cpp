#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "buildings/building.h"
#include "buildings/geometry_ops.h"
#include "city/lots.h"
#include "support/generation_helpers.h"
#include "support/test_support.h"

namespace {

class BuildingStyles : public testing::Test {
 protected:
  void SetUp() override {
    EntityClear();
    ClearLights();
  }
  void TearDown() override {
    EntityClear();
    ClearLights();
  }
};

BoundingBox Extent(const Mesh& mesh, const IndexList& indices) {
  BoundingBox box = BoxClear();
  for (int index : indices) box = BoxIncludePoint(box, mesh.vertices[index].position);
  return box;
}

// The extent of the four window walls of one tier or box (strips 4i … 4i + 3).
BoundingBox WallRingExtent(const Mesh& mesh, int ring) {
  BoundingBox box = BoxClear();
  for (int s = 4 * ring; s < 4 * ring + 4; ++s) {
    BoundingBox wall = Extent(mesh, mesh.quadStrips.at(s));
    box = BoxIncludePoint(BoxIncludePoint(box, wall.min), wall.max);
  }
  return box;
}

// ---------------------------------------------------------------------------
// Plain block

TEST_F(BuildingStyles, PlainBlockWrapsOneWindowStripAroundItsFootprint) {
  struct Case {
    uint32_t cap, overhang, u, v;  // the four random draws, as drawn
  };
  const Case cases[] = {{0, 0, 0, 5}, {3, 9, 63, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "u draw " << c.u);
    EntityClear();
    RandomSeed(FindSeed([&] {
      RandomNext();  // the building's texture seed
      return RandomBelow(4) == c.cap && RandomBelow(10) == c.overhang && RandomBelow(64) == c.u &&
             RandomBelow(64) == c.v;
    }));
    const uint64_t before = RandomDrawCount();
    auto* block = &CreateEntity<Building>(BuildingKind::PlainBlock, 100, 200, 12, 20, 10, 3u,
                                          ColorRgba(1, 1, 1));
    EXPECT_EQ(RandomDrawCount() - before, 5u);

    const Mesh& walls = *block->texturedMesh;
    ASSERT_EQ(walls.vertices.size(), 10u);
    ASSERT_EQ(walls.quadStrips.size(), 1u);
    EXPECT_EQ(walls.quadStrips[0], (IndexList{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(walls.cubes.empty());
    // Around the corners (x1, z2), (x1, z1), (x2, z1), (x2, z2), (x1, z2), the
    // texture runs on one window per unit: depth 10, width 20, depth, width.
    const float cornerX[5] = {100, 100, 120, 120, 100};
    const float cornerZ[5] = {210, 200, 200, 210, 210};
    const int uWindows[5] = {0, 10, 30, 40, 60};
    const float vBottom = c.v / 64.0f;
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(testing::Message() << "corner " << i);
      const MeshVertex& bottom = walls.vertices[2 * i];
      const MeshVertex& top = walls.vertices[2 * i + 1];
      EXPECT_EQ(bottom.position.x, cornerX[i]);
      EXPECT_EQ(bottom.position.z, cornerZ[i]);
      EXPECT_EQ(bottom.position.y, 0.0f);
      EXPECT_EQ(top.position.y, 12.0f);
      EXPECT_FLOAT_EQ(bottom.uv.x, (c.u + uWindows[i]) / 64.0f);
      EXPECT_EQ(top.uv.x, bottom.uv.x);
      EXPECT_FLOAT_EQ(bottom.uv.y, vBottom);
      EXPECT_FLOAT_EQ(top.uv.y, vBottom + 12 / 64.0f);
    }

    // The cap overhangs by draw × 1/30 and is 1 + draw high.
    const Mesh& flat = *block->flatMesh;
    ASSERT_EQ(flat.cubes.size(), 1u);
    const BoundingBox cap = Extent(flat, flat.cubes[0]);
    const float overhang = c.overhang * 0.033333335f;
    EXPECT_FLOAT_EQ(cap.min.x, 100 - overhang);
    EXPECT_FLOAT_EQ(cap.max.x, 120 + overhang);
    EXPECT_FLOAT_EQ(cap.min.z, 200 - overhang);
    EXPECT_FLOAT_EQ(cap.max.z, 210 + overhang);
    EXPECT_EQ(cap.min.y, 12.0f);
    EXPECT_EQ(cap.max.y, 12.0f + 1 + c.cap);

    EXPECT_EQ(block->PolygonCount(), 4 + 5);
    EXPECT_TRUE(walls.compiled);
    EXPECT_FALSE(flat.compiled);  // the block lists record it directly
  }
}

// ---------------------------------------------------------------------------
// Block cluster

TEST_F(BuildingStyles, NarrowClusterRejectsEveryBoxAndKeepsOnlyItsBase) {
  struct Case {
    int width, depth;
  };
  const Case cases[] = {{2, 20}, {3, 20}, {20, 3}, {2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.depth);
    EntityClear();
    RandomSeed(11);
    const uint64_t before = RandomDrawCount();
    auto* cluster = &CreateEntity<Building>(BuildingKind::BlockCluster, 50, 60, 20, c.width,
                                            c.depth, 3u, ColorRgba());
    // Texture seed, four style values, then four values for each of the
    // 18 attempts from height 20 down to 3.
    EXPECT_EQ(RandomDrawCount() - before, 1u + 4u + 4u * 18u);
    const Mesh& walls = *cluster->texturedMesh;
    EXPECT_TRUE(walls.quadStrips.empty());
    ASSERT_EQ(walls.cubes.size(), 1u);
    const BoundingBox base = Extent(walls, walls.cubes[0]);
    const int halfW = c.width / 2, halfD = c.depth / 2;
    EXPECT_EQ(base.min.x, 50.0f);
    EXPECT_EQ(base.max.x, 50.0f + 2 * halfW);
    EXPECT_EQ(base.min.z, 60.0f);
    EXPECT_EQ(base.max.z, 60.0f + 2 * halfD);
    EXPECT_EQ(base.min.y, 0.0f);
    EXPECT_EQ(base.max.y, 2.0f);
    EXPECT_EQ(VertexCount(*cluster->flatMesh), 0);
    EXPECT_EQ(cluster->roofTier, 0);
    EXPECT_EQ(EntityCount(), 1);
  }
}

TEST_F(BuildingStyles, ClusterRoofSitsOnTheFirstAcceptedBox) {
  // The first attempt is rejected (one side reaches 1), the second accepted.
  int reach[4] = {};
  float uStart = 0;
  RandomSeed(FindSeed([&] {
    RandomNext();  // texture seed
    RandomBelow(2);
    uStart = RandomBelow(64) / 64.0f;
    RandomBelow(4);
    RandomBelow(3);
    bool rejected = false;
    for (int side = 0; side < 4; ++side) rejected |= RandomNext() % 10 == 0;
    bool accepted = true;
    for (int& r : reach) {
      r = static_cast<int>(RandomNext() % 10) + 1;
      accepted &= r != 1;
    }
    return rejected && accepted;
  }));
  auto* cluster =
      &CreateEntity<Building>(BuildingKind::BlockCluster, 100, 200, 15, 20, 20, 3u, ColorRgba());
  const int west = reach[0], east = reach[1], north = reach[2], south = reach[3];
  const Mesh& walls = *cluster->texturedMesh;
  ASSERT_GE(walls.quadStrips.size(), 4u);
  const BoundingBox first = WallRingExtent(walls, 0);
  EXPECT_EQ(first.min.x, 110.0f - west);
  EXPECT_EQ(first.max.x, 110.0f + east);
  EXPECT_EQ(first.min.z, 210.0f - north);
  EXPECT_EQ(first.max.z, 210.0f + south);
  EXPECT_EQ(first.max.y, 14.0f);  // one lower for the rejected attempt
  // The first wall starts at the (xMin, zMax) corner with the drawn u.
  const MeshVertex& start = walls.vertices[walls.quadStrips[0][0]];
  EXPECT_EQ(start.position.x, 110.0f - west);
  EXPECT_EQ(start.position.z, 210.0f + south);
  EXPECT_FLOAT_EQ(start.uv.x, uStart);
  // Each next wall starts one window before the previous one ended.
  for (int wall = 1; wall < 4; ++wall) {
    const IndexList& before = walls.quadStrips[wall - 1];
    const float ended = walls.vertices[before.back()].uv.x;
    EXPECT_FLOAT_EQ(walls.vertices[walls.quadStrips[wall][0]].uv.x, ended - OneWindow);
  }
  // The roof's first slab covers the box at its top.
  EXPECT_GE(cluster->roofTier, 1);
  const Mesh& flat = *cluster->flatMesh;
  const BoundingBox slab = Extent(flat, flat.cubes.at(0));
  EXPECT_EQ(slab.min.x, first.min.x);
  EXPECT_EQ(slab.max.z, first.max.z);
  EXPECT_EQ(slab.min.y, 14.0f);
  EXPECT_EQ(slab.max.y, 18.0f);
}

TEST_F(BuildingStyles, ClusterBoxesGrowOutwardAsTheyGetLower) {
  struct Case {
    int height;
    size_t boxLimit;
  };
  const Case cases[] = {{15, 2}, {25, 5}};
  for (const Case& c : cases) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE(testing::Message() << "height " << c.height << " seed " << seed);
      EntityClear();
      ClearLights();
      RandomSeed(seed);
      auto* cluster = &CreateEntity<Building>(BuildingKind::BlockCluster, 100, 200, c.height, 20,
                                              16, 3u, ColorRgba());
      const Mesh& walls = *cluster->texturedMesh;
      ASSERT_EQ(walls.quadStrips.size() % 4, 0u);
      const size_t boxes = walls.quadStrips.size() / 4;
      EXPECT_LE(boxes, c.boxLimit);
      // Reach of the boxes so far on the west, east, north and south sides.
      int reachMax[4] = {1, 1, 1, 1};
      float previousHeight = static_cast<float>(c.height) + 2;
      for (size_t b = 0; b < boxes; ++b) {
        SCOPED_TRACE(testing::Message() << "box " << b);
        const BoundingBox box = WallRingExtent(walls, static_cast<int>(b));
        EXPECT_LE(box.max.y, previousHeight - 2);
        previousHeight = box.max.y;
        // Around the centre (110, 208), within the footprint.
        const int reach[4] = {static_cast<int>(110 - box.min.x), static_cast<int>(box.max.x - 110),
                              static_cast<int>(208 - box.min.z), static_cast<int>(box.max.z - 208)};
        const int half[4] = {10, 10, 8, 8};
        bool passes = false;
        for (int side = 0; side < 4; ++side) {
          EXPECT_GE(reach[side], 1) << "side " << side;
          EXPECT_LE(reach[side], half[side]) << "side " << side;
          // Never the reach so far, and beyond it on at least one side.
          EXPECT_NE(reach[side], reachMax[side]) << "side " << side;
          passes |= reach[side] > reachMax[side];
          if (reach[side] > reachMax[side]) reachMax[side] = reach[side];
        }
        EXPECT_TRUE(passes);
      }
      // The base covers the whole footprint; both meshes are compiled.
      const BoundingBox base = Extent(walls, walls.cubes.at(0));
      EXPECT_EQ(base.min.x, 100.0f);
      EXPECT_EQ(base.max.z, 216.0f);
      EXPECT_EQ(base.max.y, 2.0f);
      EXPECT_TRUE(walls.compiled);
      EXPECT_TRUE(cluster->flatMesh->compiled);
    }
  }
}

// ---------------------------------------------------------------------------
// Setback tower

// Chooses the setback tower's seven values; a negative entry takes any value.
bool SetbackDraws(int ledge, int tierGap, int divisor, int stepEvery, int baseHeight) {
  RandomNext();  // texture seed
  const int drawn[7] = {static_cast<int>(RandomBelow(3)),     static_cast<int>(1 + RandomBelow(4)),
                        static_cast<int>(2 + RandomBelow(3)), static_cast<int>(RandomBelow(4)),
                        static_cast<int>(2 + RandomBelow(4)), static_cast<int>(1 + RandomBelow(10)),
                        static_cast<int>(2 + RandomBelow(3))};
  const int wanted[7] = {ledge, tierGap, -1, -1, divisor, stepEvery, baseHeight};
  for (int i = 0; i < 7; ++i)
    if (wanted[i] >= 0 && drawn[i] != wanted[i]) return false;
  return true;
}

TEST_F(BuildingStyles, SetbackTiersTakeAShareOfTheHeightStillToGo) {
  RandomSeed(FindSeed([] { return SetbackDraws(2, 2, 3, 10, 3); }));
  auto* tower =
      &CreateEntity<Building>(BuildingKind::SetbackTower, 100, 200, 50, 20, 20, 3u, ColorRgba());
  const Mesh& walls = *tower->texturedMesh;
  const std::pair<float, float> tiers[5] = {{3, 18}, {20, 30}, {32, 38}, {40, 43}, {45, 50}};
  ASSERT_EQ(walls.quadStrips.size(), 4u * 5u);
  for (int t = 0; t < 5; ++t) {
    const BoundingBox ring = WallRingExtent(walls, t);
    EXPECT_EQ(ring.min.y, tiers[t].first) << "tier " << t;
    EXPECT_EQ(ring.max.y, tiers[t].second) << "tier " << t;
    EXPECT_EQ(ring.min.x, 100.0f);  // stepping in only every 10 tiers
    EXPECT_EQ(ring.max.z, 220.0f);
  }
  // Base, then the ledges between the tiers overhanging by 0.5, then the roof at 50.
  const Mesh& flat = *tower->flatMesh;
  const std::pair<float, float> ledges[5] = {{0, 3}, {18, 20}, {30, 32}, {38, 40}, {43, 45}};
  ASSERT_GT(flat.cubes.size(), 5u);
  for (int l = 0; l < 5; ++l) {
    const BoundingBox ledge = Extent(flat, flat.cubes[l]);
    EXPECT_EQ(ledge.min.y, ledges[l].first) << "ledge " << l;
    EXPECT_EQ(ledge.max.y, ledges[l].second) << "ledge " << l;
    EXPECT_EQ(ledge.min.x, 99.5f);
    EXPECT_EQ(ledge.max.z, 220.5f);
  }
  const BoundingBox roof = Extent(flat, flat.cubes[5]);
  EXPECT_EQ(roof.min.y, 50.0f);
  EXPECT_EQ(roof.min.x, 100.0f);
  EXPECT_GE(tower->roofTier, 1);
  EXPECT_TRUE(walls.compiled);
  EXPECT_TRUE(flat.compiled);
}

TEST_F(BuildingStyles, SetbackFootprintOfEightStepsInToSixAndStays) {
  RandomSeed(FindSeed([] { return SetbackDraws(0, 1, 3, 1, 2); }));
  auto* tower =
      &CreateEntity<Building>(BuildingKind::SetbackTower, 100, 200, 40, 8, 8, 3u, ColorRgba());
  const Mesh& walls = *tower->texturedMesh;
  const int tiers = static_cast<int>(walls.quadStrips.size() / 4);
  ASSERT_GE(tiers, 3);
  for (int t = 0; t < tiers; ++t) {
    const BoundingBox ring = WallRingExtent(walls, t);
    const float inset = t == 0 ? 0.0f : 1.0f;
    EXPECT_EQ(ring.min.x, 100 + inset) << "tier " << t;
    EXPECT_EQ(ring.max.x, 108 - inset) << "tier " << t;
    EXPECT_EQ(ring.min.z, 200 + inset) << "tier " << t;
    EXPECT_EQ(ring.max.z, 208 - inset) << "tier " << t;
  }
  EXPECT_EQ(WallRingExtent(walls, tiers - 1).max.y, 40.0f);
}

TEST_F(BuildingStyles, SetbackWithNothingLeftAboveItsBaseBuildsAFlatTierAndItsRoof) {
  RandomSeed(FindSeed([] { return SetbackDraws(1, 2, 3, 10, 3); }));
  auto* tower =
      &CreateEntity<Building>(BuildingKind::SetbackTower, 100, 200, 3, 10, 10, 3u, ColorRgba());
  const Mesh& walls = *tower->texturedMesh;
  ASSERT_EQ(walls.quadStrips.size(), 4u);
  const BoundingBox ring = WallRingExtent(walls, 0);
  EXPECT_EQ(ring.min.y, 3.0f);
  EXPECT_EQ(ring.max.y, 3.0f);
  const Mesh& flat = *tower->flatMesh;
  ASSERT_GE(flat.cubes.size(), 2u);
  EXPECT_EQ(Extent(flat, flat.cubes[1]).min.y, 3.0f);  // the roof right on the base
  EXPECT_EQ(tower->roofTier, 1);
}

// ---------------------------------------------------------------------------
// Round tower

// Chooses the round tower's values: crown height, run length, facade step and,
// above height 48, whether it wants a band.
bool RoundDraws(int crownHeight, int runLength, int facadeStep, int height, bool wantsBand) {
  RandomNext();  // texture seed
  if (1 + static_cast<int>(RandomBelow(5)) != crownHeight) return false;
  if (1 + static_cast<int>(RandomBelow(8)) != runLength) return false;
  if (30 * (1 + static_cast<int>(RandomBelow(2))) != facadeStep) return false;
  return height <= 48 || (RandomBelow(3) == 0) == wantsBand;
}

TEST_F(BuildingStyles, RoundTowerOutlineAlternatesArcsAndFacades) {
  struct Case {
    int runLength, facadeStep;
    std::vector<int> angles;
    std::vector<int> u;  // texture column of each point, in windows
    bool sign;
  };
  const Case cases[] = {
      {1, 60, {0, 70, 140, 210, 280, 350, 360}, {1, 12, 23, 34, 45, 56, 56}, true},
      {8,
       30,
       {0,   10,  20,  30,  40,  50,  60,  70,  110, 120, 130, 140, 150, 160,
        170, 180, 220, 230, 240, 250, 260, 270, 280, 290, 330, 340, 350, 360},
       {1,  1,  2,  3,  4,  5,  6,  7,  13, 13, 14, 15, 16, 17,
        18, 19, 25, 25, 26, 27, 28, 29, 30, 31, 37, 37, 38, 39},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "run " << c.runLength << " facade " << c.facadeStep);
    EntityClear();
    const int crownHeight = 4;
    RandomSeed(
        FindSeed([&] { return RoundDraws(crownHeight, c.runLength, c.facadeStep, 40, false); }));
    auto* tower =
        &CreateEntity<Building>(BuildingKind::RoundTower, 100, 200, 40, 20, 20, 3u, ColorRgba());
    const Mesh& wall = *tower->texturedMesh;
    const size_t n = c.angles.size();
    ASSERT_EQ(wall.vertices.size(), 2 * n);
    for (size_t i = 0; i < n; ++i) {
      SCOPED_TRACE(testing::Message() << "point at " << c.angles[i] << "°");
      const float theta = c.angles[i] * DegreesToRadians;
      const MeshVertex& bottom = wall.vertices[2 * i];
      const MeshVertex& top = wall.vertices[2 * i + 1];
      EXPECT_NEAR(bottom.position.x, 110 - std::sin(theta) * 10, 1e-4);
      EXPECT_NEAR(bottom.position.z, 210 + std::cos(theta) * 10, 1e-4);
      EXPECT_EQ(bottom.position.y, 0.0f);
      EXPECT_EQ(top.position.y, 40.0f);
      EXPECT_FLOAT_EQ(bottom.uv.x, c.u[i] / 64.0f);
      EXPECT_FLOAT_EQ(top.uv.y, 40 / 64.0f);
    }
    IndexList all;
    for (int i = 0; i < static_cast<int>(2 * n); ++i) all.push_back(i);
    ASSERT_EQ(wall.quadStrips.size(), 1u);
    EXPECT_EQ(wall.quadStrips[0], all);

    // The crown band repeats the outline from the wall top up by the crown
    // height; the roof fan runs from the centre over its top in reverse.
    const Mesh& crown = *tower->flatMesh;
    ASSERT_EQ(crown.vertices.size(), 2 * n + 1);
    for (size_t i = 0; i < n; ++i) {
      EXPECT_EQ(crown.vertices[2 * i].position.x, wall.vertices[2 * i].position.x);
      EXPECT_EQ(crown.vertices[2 * i].position.y, 40.0f);
      EXPECT_EQ(crown.vertices[2 * i + 1].position.y, 40.0f + crownHeight);
    }
    EXPECT_EQ(crown.vertices[2 * n].position.x, tower->position.x);
    EXPECT_EQ(crown.vertices[2 * n].position.y, 40.0f + crownHeight);
    EXPECT_EQ(crown.vertices[2 * n].position.z, tower->position.z);
    ASSERT_EQ(crown.quadStrips.size(), 1u);
    EXPECT_EQ(crown.quadStrips[0], all);
    ASSERT_EQ(crown.fans.size(), 1u);
    IndexList fan{static_cast<int>(2 * n)};
    for (int i = static_cast<int>(2 * n) - 1; i >= 1; i -= 2) fan.push_back(i);
    EXPECT_EQ(crown.fans[0], fan);
    EXPECT_EQ(tower->PolygonCount(), static_cast<int>((n - 1) + (n - 1) + (n - 1)));
    EXPECT_TRUE(wall.compiled);
    EXPECT_TRUE(crown.compiled);

    // Facades of 60° on a radius of 10 are 11.5 long: the first carries a sign.
    std::vector<Decoration*> signs = DecorationsOfType(DecorationSign);
    ASSERT_EQ(signs.size(), c.sign ? 1u : 0u);
    if (c.sign) {
      const Mesh& sign = *signs[0]->mesh;
      const float facade = VectorLength(wall.vertices[2].position - wall.vertices[0].position);
      EXPECT_NEAR(sign.vertices[0].position.x, wall.vertices[2].position.x, 0.21f);  // from 70°
      EXPECT_NEAR(sign.vertices[1].position.x, wall.vertices[0].position.x, 0.21f);  // to 0°
      EXPECT_EQ(sign.vertices[0].position.y, 40.0f);
      EXPECT_FLOAT_EQ(sign.vertices[2].position.y, 40 + facade * 0.1875f);
      // A light, fully saturated colour: channels between 0.5 and 1, one at 1.
      const ColorRgba color = signs[0]->color;
      const float high = std::max({color.red, color.green, color.blue});
      const float low = std::min({color.red, color.green, color.blue});
      EXPECT_FLOAT_EQ(high, 1.0f);
      EXPECT_FLOAT_EQ(low, 0.5f);
    }
  }
}

TEST_F(BuildingStyles, RoundTowerBandChoiceOnlyAbove48) {
  struct Case {
    int height;
    bool wantsBand;
    unsigned draws;
    bool band;
  };
  const Case cases[] = {
      {48, false, 4, false},
      {49, true, 6, true},  // the band takes a colour draw of its own
      {49, false, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "height " << c.height << (c.wantsBand ? " band" : ""));
    EntityClear();
    // 30° facades on a radius of 10 are too short for a sign.
    RandomSeed(FindSeed([&] { return RoundDraws(2, 3, 30, c.height, c.wantsBand); }));
    const uint64_t before = RandomDrawCount();
    auto* tower = &CreateEntity<Building>(BuildingKind::RoundTower, 100, 200, c.height, 20, 20, 6u,
                                          ColorRgba());
    EXPECT_EQ(RandomDrawCount() - before, c.draws);
    EXPECT_TRUE(DecorationsOfType(DecorationSign).empty());
    std::vector<Decoration*> bands = DecorationsOfType(DecorationLightBand);
    ASSERT_EQ(bands.size(), c.band ? 1u : 0u);
    if (!c.band) continue;
    // Around the crown, leaving out the last two outline points, at the
    // wall top (crown height 2: no lift), one unit high.
    const int points = VertexCount(*tower->texturedMesh) / 2;
    const Mesh& band = *bands[0]->mesh;
    EXPECT_EQ(VertexCount(band), 2 * (points - 2 + 1));
    EXPECT_EQ(bands[0]->PolygonCount(), points - 2);
    EXPECT_EQ(band.vertices[0].position.y, static_cast<float>(c.height));
    EXPECT_EQ(band.vertices[1].position.y, c.height + 1.0f);
    EXPECT_FLOAT_EQ(band.vertices[1].uv.y, 0.5f);  // style seed 6: band row 2
  }
}

// ---------------------------------------------------------------------------
// Pictures

// One building of each style seen from the front with textures off: walls in
// the building's colour up to their height, flat parts in the caller's colour
// above them, nothing beside the footprint.
TEST_F(BuildingStyles, EachStyleStandsOnItsFootprintUpToItsHeight) {
  struct Case {
    BuildingKind kind;
    const char* name;
    int height;
    bool wallsReachHeight;  // a cluster's walls lose height to rejected boxes
  };
  const Case cases[] = {{BuildingKind::PlainBlock, "plain_block", 20, true},
                        {BuildingKind::BlockCluster, "block_cluster", 40, false},
                        {BuildingKind::RoundTower, "round_tower", 50, true},
                        {BuildingKind::SetbackTower, "setback_tower", 50, true}};
  const OrthoView front{View::Front, 90, 134, -2, 70};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityClear();
    ClearLights();
    RandomSeed(6);
    auto* building =
        &CreateEntity<Building>(c.kind, 100, 200, c.height, 24, 24, 3u, ColorRgba(1, 1, 0));
    front.Begin();
    building->Draw();
    glColor3f(0, 0, 1);
    building->DrawFlat(false);
    Image image = ReadFramebuffer(0, 0, 1280, 720);
    SaveImage(image, std::string("style_front_") + c.name);

    auto isWall = [&](int column, int row) {
      const uint8_t* p = image.At(column, row);
      return p[0] == 255 && p[1] == 255 && p[2] == 0;
    };
    auto isEmpty = [&](int column, int row) {
      const uint8_t* p = image.At(column, row);
      return p[0] + p[1] + p[2] == 0;
    };
    // The highest wall pixel above the footprint's middle.
    const int middle = front.Column(112);
    int wallTopRow = -1;
    for (int row = 0; row < 720 && wallTopRow < 0; ++row)
      if (isWall(middle, row)) wallTopRow = row;
    ASSERT_GE(wallTopRow, 0);
    if (c.wallsReachHeight)
      EXPECT_NEAR(wallTopRow, front.Row(static_cast<float>(c.height)), 1);
    else
      EXPECT_GE(wallTopRow, front.Row(static_cast<float>(c.height)) - 1);
    // Caps, crowns and roofs sit on top: something directly above the walls,
    // nothing beyond the tallest roof (4 + 3 + 2 + 1 slabs and a 2.9 box).
    EXPECT_FALSE(isEmpty(middle, wallTopRow - 3));
    for (int row = 0; row < front.Row(c.height + 13.0f); ++row)
      ASSERT_TRUE(isEmpty(middle, row)) << "row " << row;
    // Ledges and caps overhang by at most half a unit.
    for (int row = front.Row(c.height + 13.0f); row < 720; row += 2) {
      ASSERT_TRUE(isEmpty(front.Column(99.4f), row)) << "row " << row;
      ASSERT_TRUE(isEmpty(front.Column(124.6f), row)) << "row " << row;
    }
  }
}

}  // namespace
