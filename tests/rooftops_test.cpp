/*
 * Builds roofs on otherwise empty buildings and compares the meshes, decorations and lights with
 * values worked out by hand. A case clears the shared entities and lights, creates a building,
 * seeds the shared random generator and then calls AddRoof. Where a test needs a certain choice,
 * it hands FindSeed a predicate that makes the same draws in the same order as the roof, so these
 * predicates must change together with the order of draws in AddRoof. In the flat mesh the tier
 * cubes come first and the rooftop boxes after them, and the tests index the cubes by that order.
 */
#include "buildings/rooftops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "buildings/building.h"
#include "buildings/geometry_ops.h"
#include "city/city_grid.h"
#include "support/generation_helpers.h"

namespace {

constexpr auto NoStyle = static_cast<BuildingKind>(-1);  // a kind that builds no geometry

// Entities and lights outlive a single test. They are cleared before it, because the tests count
// them, and after it, so that no building or light stays behind for another suite.
class Rooftops : public testing::Test {
 protected:
  void SetUp() override {
    EntityClear();
    ClearLights();
  }
  void TearDown() override {
    EntityClear();
    ClearLights();
  }
  // An empty building of the given height whose roof the test builds.
  static Building& Roofless(int height, uint32_t styleSeed = 6u) {
    // The roof's rectangle and foot go to AddRoof separately, so the position and size given here
    // need not match them. The height matters: it limits the tiers and sets the number of boxes
    // and whether an antenna stands on top.
    return CreateEntity<Building>(NoStyle, 0, 0, height, 20, 20, styleSeed, ColorRgba(1, 1, 1));
  }
};

struct Rect {
  float x1, x2, z1, z2;
};

// Lowest and highest corner of one flat-mesh cube.
struct Extent {
  Vector3 min, max;
};
// Grows an empty box over the positions that the cube's indices name, so the order of the vertices
// does not matter. A cube number that does not exist throws from at() instead of reading past the
// end.
Extent CubeExtent(const Mesh& mesh, int cube) {
  BoundingBox box = BoxClear();
  for (int index : mesh.cubes.at(cube)) box = BoxIncludePoint(box, mesh.vertices[index].position);
  return Extent{box.min, box.max};
}

// Each tier is inset by 1 on every side, so the span shrinks by 2 per tier: 8 leaves 6, which is
// too small for another one. The box counts fit the height divided by 15 and truncated: 25 gives
// 1, 46 gives 3, 99 gives 6 and 9 gives none. The antenna appears at 46 but not yet at 45.
TEST_F(Rooftops, TiersStepInUntilTheSpanOrTheHeightRunsOut) {
  struct Case {
    int height;
    Rect rect;
    int tiers;
    int boxes;
    bool antenna;
  };
  const Case cases[] = {
      {25, {100, 120, 200, 220}, 2, 1, false},  // height ÷ 10 limits the tiers
      {46, {100, 120, 200, 220}, 4, 3, true},    {45, {100, 120, 200, 220}, 4, 3, false},
      {99, {100, 108, 200, 208}, 2, 6, true},     // span 8 goes on, then 6 stops
      {99, {100, 107, 200, 220}, 1, 6, true},     // span 7 stops at once
      {99, {100, 120, 200, 207.5f}, 1, 6, true},  // spans are truncated
      {9, {100, 120, 200, 220}, 1, 0, false},     // the first tier is always built
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "height " << c.height << " rect " << c.rect.x2 - c.rect.x1
                                    << " x " << c.rect.z2 - c.rect.z1);
    EntityClear();
    ClearLights();
    Building& building = Roofless(c.height);
    RandomSeed(1);
    const uint64_t before = RandomDrawCount();
    AddRoof(building, c.rect.x1, c.rect.x2, c.rect.z1, c.rect.z2, 10);

    // Below 35 no tier draws a feature: four draws per rooftop box, one for the
    // antenna light's blinking.
    EXPECT_EQ(RandomDrawCount() - before, 4u * c.boxes + (c.antenna ? 1u : 0u));
    EXPECT_EQ(building.roofTier, c.tiers);
    const Mesh& flat = *building.flatMesh;
    // The cubes are read by number below, so a wrong count has to end the test here.
    ASSERT_EQ(static_cast<int>(flat.cubes.size()), c.tiers + c.boxes);
    EXPECT_EQ(VertexCount(*building.texturedMesh), 0);
    // Follows the foot of the next tier. From 10, four tiers fill 10 to 14, 14 to 17, 17 to 19 and
    // 19 to 20, which leaves y at the roof's top for the boxes and the antenna.
    float y = 10;
    for (int t = 0; t < c.tiers; ++t) {
      const Extent tier = CubeExtent(flat, t);
      EXPECT_EQ(tier.min.x, c.rect.x1 + t) << "tier " << t;
      EXPECT_EQ(tier.max.x, c.rect.x2 - t) << "tier " << t;
      EXPECT_EQ(tier.min.z, c.rect.z1 + t) << "tier " << t;
      EXPECT_EQ(tier.max.z, c.rect.z2 - t) << "tier " << t;
      EXPECT_EQ(tier.min.y, y) << "tier " << t;
      EXPECT_EQ(tier.max.y, y + 4 - t) << "tier " << t;  // 4, 3, 2, 1 thick
      y += 4 - t;
    }
    for (int b = c.tiers; b < c.tiers + c.boxes; ++b) EXPECT_EQ(CubeExtent(flat, b).min.y, y);

    std::vector<Decoration*> antennas = DecorationsOfType(DecorationAntenna);
    ASSERT_EQ(antennas.size(), c.antenna ? 1u : 0u);
    if (c.antenna) {
      EXPECT_FLOAT_EQ(antennas[0]->position.x, (c.rect.x1 + c.rect.x2) * 0.5f);
      EXPECT_FLOAT_EQ(antennas[0]->position.z, (c.rect.z1 + c.rect.z2) * 0.5f);
      EXPECT_EQ(antennas[0]->position.y, y);  // on the top face of the last tier
      EXPECT_FLOAT_EQ(antennas[0]->mesh->vertices[0].position.y, y + 15);
    }
  }
}

TEST_F(Rooftops, OnlyTiersAbove35DrawAFeature) {
  // Height 25, span 20: two tiers, 4 then 3 thick, and one rooftop box.
  struct Case {
    float y;
    unsigned draws;
  };
  // What counts is whether a tier's foot lies above 35. At 31 the feet are 31 and 35, so only the
  // box's four draws happen; at 32 the second foot is 36 and adds one; at 36 both tiers draw.
  const Case cases[] = {{30, 4}, {31, 4}, {32, 5}, {33, 5}, {36, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "roof at " << c.y);
    EntityClear();
    ClearLights();
    Building& building = Roofless(25);
    // Feature "nothing" on every tier that draws one, so only the draws are counted.
    RandomSeed(FindSeed([] { return RandomBelow(4) == 0 && RandomBelow(4) == 0; }));
    const uint64_t before = RandomDrawCount();
    AddRoof(building, 0, 20, 0, 20, c.y);
    EXPECT_EQ(RandomDrawCount() - before, c.draws);
    EXPECT_EQ(EntityCount(), 1);  // the building alone
    EXPECT_EQ(LightCount(), 0);
  }
}

// Runs the random draws of two tiers of a roof and tells whether the tiers
// chose the wanted features; the side of a sign and the height of a band are
// drawn between the tiers as the roof does.
bool TiersChoose(int first, int second) {
  bool hasSign = false;
  for (int wanted : {first, second}) {
    int feature = static_cast<int>(RandomBelow(4));
    if (feature != wanted) return false;
    // A building gets one sign, so a second choice of 1 makes no side draw. The wanted pair 1, 1
    // therefore takes three draws, while 2, 2 takes four because every band draws its height.
    // Skipping or adding a draw here would shift the second tier's choice.
    if (feature == 1 && !hasSign) {
      RandomBelow(2);
      hasSign = true;
    }
    if (feature == 2) RandomBelow(2);
  }
  return true;
}

TEST_F(Rooftops, EachTierFeatureAtMostOncePerBuildingExceptBands) {
  struct Case {
    int first, second;
    size_t signs, bands, lights;
    float lightY;
  };
  // Feature 0 is nothing, 1 a sign, 2 a band and 3 corner lights. For 3, 3 only the first tier
  // gets lights, at 40 + 2 = 42; for 0, 3 the second tier gets them, at 44 + 2 = 46.
  const Case cases[] = {
      {1, 1, 1, 0, 0, 0},  {2, 2, 0, 2, 0, 0}, {3, 3, 0, 0, 4, 42},
      {0, 3, 0, 0, 4, 46}, {1, 2, 1, 1, 0, 0}, {0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "features " << c.first << ", " << c.second);
    EntityClear();
    ClearLights();
    Building& building = Roofless(25);
    RandomSeed(FindSeed([&] { return TiersChoose(c.first, c.second); }));
    AddRoof(building, 100, 120, 200, 210, 40);  // tiers 40..44 and 44..47
    EXPECT_EQ(building.roofTier, 2);
    EXPECT_EQ(DecorationsOfType(DecorationSign).size(), c.signs);
    EXPECT_EQ(DecorationsOfType(DecorationLightBand).size(), c.bands);
    EXPECT_EQ(building.hasSign, c.signs > 0);
    EXPECT_EQ(building.hasLights, c.lights > 0);
    std::vector<const Light*> lights = AllLights();
    ASSERT_EQ(lights.size(), c.lights);
    if (c.lights == 0) continue;
    // On the corners of the tier that drew them, 2 above its foot; newest first.
    const float inset = c.lightY == 42 ? 0.0f : 1.0f;
    const float x1 = 100 + inset, x2 = 120 - inset, z1 = 200 + inset, z2 = 210 - inset;
    // The list runs from the newest light to the oldest, so this order is the reverse of the one
    // in which the roof adds them: (x1, z1), (x2, z1), (x2, z2), (x1, z2).
    const Vector3 corners[4] = {Vector3(x1, c.lightY, z2), Vector3(x2, c.lightY, z2),
                                Vector3(x2, c.lightY, z1), Vector3(x1, c.lightY, z1)};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(lights[i]->position.x, corners[i].x) << "light " << i;
      EXPECT_EQ(lights[i]->position.y, corners[i].y) << "light " << i;
      EXPECT_EQ(lights[i]->position.z, corners[i].z) << "light " << i;
      EXPECT_EQ(lights[i]->size, 2);
      EXPECT_EQ(lights[i]->color.red, building.trimColor.red);
      EXPECT_EQ(lights[i]->color.green, building.trimColor.green);
      EXPECT_FALSE(lights[i]->blinking);
    }
  }
}

TEST_F(Rooftops, SignGoesOnALongerEdgeJustOutsideIt) {
  struct Case {
    Rect rect;
    bool sideDraw;  // whether the side draw is nonzero
    Vector2 start, end;
    Vector2 offset;
  };
  // One side is 7 long in every case, so the roof stops after one tier and draws a single feature.
  // Start and end already lie 0.2 outside the edge and the offset adds another 0.2: on the edge z
  // = 200 the sign ends up at 199.6. The y of these Vector2 values holds a z coordinate.
  const Case cases[] = {
      {{100, 120, 200, 207}, true, {120, 199.8f}, {100, 199.8f}, {0, -0.2f}},
      {{100, 120, 200, 207}, false, {100, 207.2f}, {120, 207.2f}, {0, 0.2f}},
      {{100, 107, 200, 220}, true, {99.8f, 200}, {99.8f, 220}, {-0.2f, 0}},
      {{100, 107, 200, 220}, false, {107.2f, 220}, {107.2f, 200}, {0.2f, 0}},
      {{100, 107, 200, 207}, true, {99.8f, 200}, {99.8f, 207}, {-0.2f, 0}},  // square: x sides
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rect " << c.rect.x2 - c.rect.x1 << " x "
                                    << c.rect.z2 - c.rect.z1 << " side draw " << c.sideDraw);
    EntityClear();
    ClearLights();
    Building& building = Roofless(25);
    RandomSeed(
        FindSeed([&] { return RandomBelow(4) == 1 && (RandomBelow(2) != 0) == c.sideDraw; }));
    // Asking for the next id uses one up, so the sign gets the id after the returned one. That id,
    // modulo 16, selects the sign's texture row, and the last check of this loop expects the id
    // after it.
    const int row = NextDecorationId() + 1;
    AddRoof(building, c.rect.x1, c.rect.x2, c.rect.z1, c.rect.z2, 40);
    std::vector<Decoration*> signs = DecorationsOfType(DecorationSign);
    ASSERT_EQ(signs.size(), 1u);
    const Mesh& mesh = *signs[0]->mesh;
    ASSERT_EQ(mesh.vertices.size(), 4u);
    const float width = VectorLength(c.start - c.end);
    const Vector3 bottomStart = mesh.vertices[0].position, bottomEnd = mesh.vertices[1].position;
    EXPECT_FLOAT_EQ(bottomStart.x, c.start.x + c.offset.x);
    EXPECT_FLOAT_EQ(bottomStart.z, c.start.y + c.offset.y);
    EXPECT_FLOAT_EQ(bottomEnd.x, c.end.x + c.offset.x);
    EXPECT_FLOAT_EQ(bottomEnd.z, c.end.y + c.offset.y);
    EXPECT_EQ(bottomStart.y, 40.0f);
    // The height follows the width at 3 to 16: a sign 20 wide is 3.75 high, the square's sign of
    // width 7 is 1.3125 high.
    EXPECT_FLOAT_EQ(mesh.vertices[2].position.y, 40 + width * 0.1875f);
    EXPECT_FLOAT_EQ(mesh.vertices[0].uv.y, (row % 16) * 0.0625f);
    EXPECT_EQ(signs[0]->color.red, building.trimColor.red);
    EXPECT_EQ(signs[0]->color.blue, building.trimColor.blue);
    EXPECT_EQ(NextDecorationId(), row + 1);  // the sign took exactly one id
  }
}

TEST_F(Rooftops, LightBandRingsTheTierAtItsFoot) {
  for (bool tall : {false, true}) {
    SCOPED_TRACE(tall ? "band height 2" : "band height 1");
    EntityClear();
    ClearLights();
    Building& building = Roofless(15, 6u);  // one tier; style seed 6 picks band row 2
    RandomSeed(FindSeed([&] { return RandomBelow(4) == 2 && (RandomBelow(2) == 1) == tall; }));
    AddRoof(building, 100, 120, 200, 210, 40);
    std::vector<Decoration*> bands = DecorationsOfType(DecorationLightBand);
    ASSERT_EQ(bands.size(), 1u);
    const Mesh& mesh = *bands[0]->mesh;
    // Five pairs of a bottom and a top vertex for four corners: the last pair repeats the first
    // corner to close the ring.
    ASSERT_EQ(mesh.vertices.size(), 10u);
    // Corners from (x1, z2) around through (x1, z1), (x2, z1), (x2, z2), each pushed outward.
    const float cornerX[5] = {100, 100, 120, 120, 100};
    const float cornerZ[5] = {210, 200, 200, 210, 210};
    for (int i = 0; i < 5; ++i) {
      const Vector3 bottom = mesh.vertices[2 * i].position;
      EXPECT_NEAR(bottom.x, cornerX[i], 0.2f) << "corner " << i;
      EXPECT_NEAR(bottom.z, cornerZ[i], 0.2f) << "corner " << i;
      // Together with the two checks above, this puts each corner outside the tier but no more
      // than 0.2 away from its corner on either axis. The tier's centre is (110, 205), with half
      // sizes 10 and 5.
      EXPECT_GT(std::abs(bottom.x - 110), 10.0f) << "corner " << i;
      EXPECT_GT(std::abs(bottom.z - 205), 5.0f) << "corner " << i;
      EXPECT_EQ(bottom.y, 40.0f);
      EXPECT_EQ(mesh.vertices[2 * i + 1].position.y, tall ? 42.0f : 41.0f);
    }
    EXPECT_FLOAT_EQ(mesh.vertices[1].uv.y, 0.5f);
    EXPECT_FLOAT_EQ(bands[0]->position.x, 110);
    EXPECT_FLOAT_EQ(bands[0]->position.z, 205);
    EXPECT_EQ(bands[0]->color.green, building.trimColor.green);
  }
}

TEST_F(Rooftops, RooftopBoxDrawsSizeHeightThenPlace) {
  Building& building = Roofless(15);  // one tier, one box
  RandomSeed(FindSeed([] {
    // Size is 1 + 29 / 10 = 3.9 and height 1 + 0 / 10 = 1, then x = 5 and z = 12 as offsets from
    // the tier's corner. The roof's foot at 0 keeps the tier from drawing a feature first, which
    // would shift these four draws.
    return RandomBelow(30) == 29 && RandomBelow(20) == 0 && RandomBelow(20) == 5 &&
           RandomBelow(20) == 12;
  }));
  AddRoof(building, 0, 20, 0, 20, 0);
  ASSERT_EQ(building.flatMesh->cubes.size(), 2u);
  const Extent box = CubeExtent(*building.flatMesh, 1);
  EXPECT_EQ(box.min.x, 5.0f);
  EXPECT_FLOAT_EQ(box.max.x, 8.9f);
  EXPECT_EQ(box.min.z, 12.0f);
  EXPECT_FLOAT_EQ(box.max.z, 15.9f);
  EXPECT_EQ(box.min.y, 4.0f);
  EXPECT_EQ(box.max.y, 5.0f);
}

TEST_F(Rooftops, RooftopBoxesArePulledBackInsideTheFarEdges) {
  struct Case {
    Rect rect;
  };
  const Case cases[] = {{{10, 11, 20, 21}}, {{10, 12, 20, 30}}, {{0, 20, 0, 20}}};
  for (const Case& c : cases) {
    // No draw is forced here; the limits below must hold for whatever sizes and places the seeds
    // give.
    for (uint32_t seed = 1; seed <= 25; ++seed) {
      SCOPED_TRACE(testing::Message()
                   << "rect width " << c.rect.x2 - c.rect.x1 << " seed " << seed);
      EntityClear();
      ClearLights();
      Building& building = Roofless(30);  // two boxes
      RandomSeed(seed);
      AddRoof(building, c.rect.x1, c.rect.x2, c.rect.z1, c.rect.z2, 0);
      const Mesh& flat = *building.flatMesh;
      const int tiers = building.roofTier;
      ASSERT_EQ(static_cast<int>(flat.cubes.size()), tiers + 2);
      const Extent top = CubeExtent(flat, tiers - 1);
      for (int b = tiers; b < tiers + 2; ++b) {
        const Extent box = CubeExtent(flat, b);
        const float size = box.max.x - box.min.x;
        EXPECT_NEAR(box.max.z - box.min.z, size, 1e-5f);
        EXPECT_GE(size, 1.0f - 1e-5f);
        EXPECT_LE(size, 3.9f + 1e-5f);
        EXPECT_GE(box.max.y - box.min.y, 1.0f - 1e-5f);
        EXPECT_LE(box.max.y - box.min.y, 2.9f + 1e-5f);
        EXPECT_EQ(box.min.y, top.max.y);
        EXPECT_LE(box.max.x, top.max.x);
        EXPECT_LE(box.max.z, top.max.z);
        // A box wider than the room left is pulled back to end at the far edge
        // and may then start before the near one.
        if (box.min.x < top.min.x) {
          // On the roof from 10 to 11 a box of size 3.9 ends at 11 and starts at 7.1.
          EXPECT_EQ(box.max.x, top.max.x);
        }
        if (box.min.z < top.min.z) {
          EXPECT_EQ(box.max.z, top.max.z);
        }
      }
    }
  }
}

}  // namespace
