#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "city/city_grid.h"
#include "city/city_layout.h"
#include "decorations/decoration.h"
#include "geometry/entity.h"

namespace {

uint8_t Raw(int x, int z) { return CityGridCells()[x * GridSize + z]; }

int CountMarkedCells() {
  int count = 0;
  for (int i = 0; i < GridSize * GridSize; ++i) count += CityGridCells()[i] != 0;
  return count;
}

// Every test starts from an empty grid and an empty entity registry.
class CityGridTest : public testing::Test {
 protected:
  void SetUp() override {
    ClearCityGrid();
    EntityClear();
  }
};

// One cross-section of a road, from its first cell: margin, lane A, median,
// lane B, margin.
struct CrossSection {
  int width;
  int margin;
  int lane;
  int median;
};

const CrossSection CrossSections[] = {
    {4, 1, 1, 0}, {5, 1, 1, 1}, {6, 1, 2, 0},  {7, 1, 2, 1},  {8, 1, 3, 0},
    {9, 1, 3, 1}, {10, 1, 4, 0}, {11, 1, 4, 1}, {19, 4, 5, 1},
};

// The flags expected at offset i across a road whose lanes carry laneA and laneB.
std::vector<uint8_t> ExpectedCrossSection(const CrossSection& c, uint8_t laneA, uint8_t laneB) {
  std::vector<uint8_t> cells;
  auto add = [&cells](int n, uint8_t flags) { cells.insert(cells.end(), n, flags); };
  add(c.margin, CellRoad);
  add(c.lane, CellRoad | CellLane | laneA);
  add(c.median, CellRoad);
  add(c.lane, CellRoad | CellLane | laneB);
  add(c.margin, CellRoad);
  return cells;
}

}  // namespace

TEST_F(CityGridTest, RoadCrossSectionsFollowTheWidthTable) {
  for (const CrossSection& c : CrossSections) {
    SCOPED_TRACE("road width " + std::to_string(c.width));
    ASSERT_EQ(2 * c.margin + 2 * c.lane + c.median, c.width);

    // Along x: the lane with the smaller z heads −x.
    ClearCityGrid();
    LayRoad(0, 100, GridSize, c.width);
    std::vector<uint8_t> expected = ExpectedCrossSection(c, CellDriveNegX, CellDrivePosX);
    for (int x : {0, 517, GridSize - 1}) {
      EXPECT_EQ(Raw(x, 99), 0);
      for (int i = 0; i < c.width; ++i) EXPECT_EQ(Raw(x, 100 + i), expected[i]) << "x " << x;
      EXPECT_EQ(Raw(x, 100 + c.width), 0);
    }
    EXPECT_EQ(CountMarkedCells(), GridSize * c.width);

    // Along z: the lane with the smaller x heads +z.
    ClearCityGrid();
    LayRoad(300, 0, c.width, GridSize);
    expected = ExpectedCrossSection(c, CellDrivePosZ, CellDriveNegZ);
    for (int z : {0, 411, GridSize - 1}) {
      EXPECT_EQ(Raw(299, z), 0);
      for (int i = 0; i < c.width; ++i) EXPECT_EQ(Raw(300 + i, z), expected[i]) << "z " << z;
      EXPECT_EQ(Raw(300 + c.width, z), 0);
    }
    EXPECT_EQ(CountMarkedCells(), GridSize * c.width);
  }
}

TEST_F(CityGridTest, SquareRoadRunsAlongZ) {
  LayRoad(300, 400, 8, 8);
  const CrossSection eight = {8, 1, 3, 0};
  std::vector<uint8_t> expected = ExpectedCrossSection(eight, CellDrivePosZ, CellDriveNegZ);
  for (int z = 400; z < 408; ++z)
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Raw(300 + i, z), expected[i]) << "z " << z;
  EXPECT_EQ(CountMarkedCells(), 64);
}

TEST_F(CityGridTest, NarrowRoadsMarkNothing) {
  const LotRect narrow[] = {{0, 10, GridSize, 3}, {10, 0, 3, GridSize}, {50, 50, 0, 100},
                            {50, 50, 100, -4}, {60, 60, 3, 3}};
  for (const LotRect& r : narrow) LayRoad(r.x, r.z, r.width, r.depth);
  EXPECT_EQ(CountMarkedCells(), 0);
}

TEST_F(CityGridTest, MarkCellsClampsOntoTheEdgeCells) {
  MarkCells(-5, 1020, 10, 10, CellClaimed);
  for (int x = 0; x < GridSize; ++x)
    for (int z = 0; z < GridSize; ++z) {
      bool inside = x <= 4 && z >= 1020;
      ASSERT_EQ(Raw(x, z), inside ? CellClaimed : 0) << "cell " << x << ", " << z;
    }

  // Flags are ORed in; an empty rectangle changes nothing.
  MarkCells(2, 1021, 1, 1, CellRoad);
  MarkCells(2, 1021, 0, 5, CellLane);
  MarkCells(2, 1021, 5, -1, CellLane);
  EXPECT_EQ(Raw(2, 1021), CellClaimed | CellRoad);
  EXPECT_EQ(CountMarkedCells(), 20);

  // A rectangle wholly outside the grid lands on the corner cell.
  MarkCells(3000, -3000, 7, 7, CellDriveNegX);
  EXPECT_EQ(Raw(GridSize - 1, 0), CellDriveNegX);
  EXPECT_EQ(CountMarkedCells(), 21);
}

TEST_F(CityGridTest, CellFlagsReadsTheClampedCell) {
  MarkCells(0, 1023, 1, 1, CellRoad);
  MarkCells(1023, 0, 1, 1, CellLane);
  MarkCells(1023, 1023, 1, 1, CellClaimed);
  MarkCells(0, 0, 1, 1, CellDrivePosX);
  MarkCells(17, 1023, 1, 1, CellDriveNegZ);
  struct Lookup {
    int x, z;
    uint8_t expected;
  };
  const Lookup lookups[] = {
      {-1, 2000, CellRoad},        {-100000, 1023, CellRoad}, {1024, -1, CellLane},
      {5000, 5000, CellClaimed},   {-1, -1, CellDrivePosX},   {17, 1024, CellDriveNegZ},
      {17, 1022, 0},               {1, 1, 0},
  };
  for (const Lookup& l : lookups) EXPECT_EQ(CellFlags(l.x, l.z), l.expected) << l.x << ", " << l.z;
}

TEST_F(CityGridTest, AreaOccupiedSeesAnyFlagInTheClampedRectangle) {
  MarkCells(500, 500, 1, 1, CellClaimed);
  MarkCells(1023, 300, 1, 1, CellRoad);
  struct Case {
    LotRect area;
    bool occupied;
  };
  const Case cases[] = {
      {{500, 500, 0, 10}, false},     // zero width, even on a marked cell
      {{500, 500, 10, 0}, false},     // zero depth
      {{495, 495, -3, 10}, false},    // negative width
      {{500, 500, 1, 1}, true},       // the marked cell itself
      {{490, 490, 11, 11}, true},     // marked cell in the far corner
      {{490, 490, 10, 10}, false},    // stops one short of it
      {{501, 480, 30, 30}, false},    // starts one past it
      {{1030, 300, 5, 1}, true},      // beyond the grid: reads the edge cell
      {{1030, 301, 5, 5}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AreaOccupied(c.area.x, c.area.z, c.area.width, c.area.depth), c.occupied)
        << c.area.x << ", " << c.area.z << ", " << c.area.width << " x " << c.area.depth;
}

namespace {

// The strips made since the registry was last cleared, in creation order.
std::vector<Decoration*> Strips() {
  std::vector<Decoration*> strips;
  for (int i = 0; i < EntityCount(); ++i)
    if (auto* d = dynamic_cast<Decoration*>(EntityAt(i)))
      if (d->type == DecorationStreetLightStrip) strips.push_back(d);
  return strips;
}

struct StripRect {
  float x0, z0, sizeX, sizeZ;
};

// The ground rectangle of a strip, from its mesh corners.
StripRect RectOf(const Decoration& strip) {
  const std::vector<MeshVertex>& v = strip.mesh->vertices;
  Vector3 low = v.at(0).position, high = v.at(2).position;
  return StripRect{low.x, low.z, high.x - low.x, high.z - low.z};
}

void ExpectStrip(Decoration& strip, StripRect expected) {
  StripRect r = RectOf(strip);
  EXPECT_FLOAT_EQ(r.x0, expected.x0);
  EXPECT_FLOAT_EQ(r.z0, expected.z0);
  EXPECT_FLOAT_EQ(r.sizeX, expected.sizeX);
  EXPECT_FLOAT_EQ(r.sizeZ, expected.sizeZ);
  EXPECT_FLOAT_EQ(strip.mesh->vertices.at(0).position.y, 2.0f);
  EXPECT_FLOAT_EQ(strip.position.x, expected.x0 + expected.sizeX / 2);
  EXPECT_FLOAT_EQ(strip.position.z, expected.z0 + expected.sizeZ / 2);
  EXPECT_TRUE(strip.UsesAlpha());
}

}  // namespace

TEST_F(CityGridTest, StripCoversTheWalkedRunWidenedTowardTheLane) {
  // A road along z (lanes at x 101 … 106) crossed by a road along x at z 400
  // (lanes at z 401 … 406).
  LayRoad(100, 0, 8, GridSize);
  LayRoad(0, 400, GridSize, 8);
  struct Case {
    int x, z, side;
    int walked;
    StripRect rect;
  };
  const Case cases[] = {
      {100, 50, 0, 351, {100, 50, 3.5f, 351}},    // lane at x + 1, walk to z 400
      {107, 50, 2, 351, {104.5f, 50, 3.5f, 351}},  // lane at x − 1
      {10, 407, 1, 91, {10, 404.5f, 91, 3.5f}},   // lane at z − 1, walk to x 101
      {10, 400, 3, 91, {10, 400, 91, 3.5f}},      // lane at z + 1
      {107, 407, 1, 917, {107, 404.5f, 917, 3.5f}},  // to the grid edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("side " + std::to_string(c.side) + " at " + std::to_string(c.x));
    EntityClear();
    EXPECT_EQ(PlaceStreetLightStrip(c.x, c.z, c.side), c.walked);
    std::vector<Decoration*> strips = Strips();
    ASSERT_EQ(strips.size(), 1u);
    ExpectStrip(*strips[0], c.rect);
    EXPECT_EQ(EntityCount(), 1);
  }
}

TEST_F(CityGridTest, ShortOrEmptyWalksAddNoStrip) {
  LayRoad(100, 0, 8, GridSize);
  LayRoad(0, 400, GridSize, 8);
  struct Case {
    int x, z, side;
    int walked;
  };
  const Case cases[] = {
      {100, 392, 0, 9},   // nine cells up to the crossing lanes
      {100, 393, 0, 8},
      {92, 407, 1, 9},    // nine cells up to the lanes of the road along z
      {100, 401, 0, 0},   // starts on a lane
      {0, 50, 0, 0},      // x = 0 is never walked
      {-4, 50, 3, 0},
      {100, 0, 0, 0},     // z = 0 ends the walk at once
      {1023, 50, 1, 1},   // one cell before the grid edge
      {100, 1020, 0, 4},  // to the grid edge
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceStreetLightStrip(c.x, c.z, c.side), c.walked) << c.x << ", " << c.z;
  }
  EXPECT_EQ(EntityCount(), 0);
}

TEST_F(CityGridTest, ScansPlaceOneStripPerLongSidewalkRun) {
  // One road along z and two along x close together: the sidewalks of the
  // road along z have a 9-cell run between the two crossings, which gets no
  // strip; every other run gets exactly one.
  LayRoad(100, 0, 8, GridSize);  // margins at x 100 and 107
  LayRoad(0, 300, GridSize, 8);  // margins at z 300 and 307
  LayRoad(0, 315, GridSize, 8);  // margins at z 315 and 322
  PlaceStreetLights();
  const StripRect expected[] = {
      // Beside the road along z, walking +z from z = 1 and from z = 322.
      {100, 1, 3.5f, 300},   {100, 322, 3.5f, 702},
      {104.5f, 1, 3.5f, 300}, {104.5f, 322, 3.5f, 702},
      // Beside the roads along x, walking +x from x = 1 and from x = 107.
      {1, 300, 100, 3.5f},   {107, 300, 917, 3.5f},
      {1, 304.5f, 100, 3.5f}, {107, 304.5f, 917, 3.5f},
      {1, 315, 100, 3.5f},   {107, 315, 917, 3.5f},
      {1, 319.5f, 100, 3.5f}, {107, 319.5f, 917, 3.5f},
  };
  std::vector<Decoration*> strips = Strips();
  ASSERT_EQ(strips.size(), std::size(expected));
  for (size_t i = 0; i < strips.size(); ++i) {
    SCOPED_TRACE("strip " + std::to_string(i));
    ExpectStrip(*strips[i], expected[i]);
  }
}

TEST_F(CityGridTest, DecorationIdsCountUpFromZeroAfterReset) {
  ResetDecorationIds();
  EXPECT_EQ(NextDecorationId(), 0);
  EXPECT_EQ(NextDecorationId(), 1);
  EXPECT_EQ(NextDecorationId(), 2);
  ResetDecorationIds();
  EXPECT_EQ(NextDecorationId(), 0);
}
