/*
 * Checks the palette and how free ground in the city grid is turned into lots and buildings. A
 * test prepares the grid, calls FindLot, SubdivideLot or SweepFillLots, and reads the outcome from
 * the returned rectangle, the claimed cells or the Building objects in the entity list. The grid,
 * the entity list, the placement balance and the random generator are shared state that the
 * fixture resets, and tests that loop over cases reset again what they depend on. Several tests
 * seed the generator twice, first to predict the draws and then to run the code on the same
 * values, so they depend on the order in which it draws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "buildings/building.h"
#include "buildings/palette.h"
#include "city/city_grid.h"
#include "city/lots.h"
#include "foundations/random.h"
#include "geometry/entity.h"

namespace {

// The far sides are exclusive: a rectangle at x = 100 with width 30 holds 100 … 129 but not 130.
bool Contains(const LotRect& r, int x, int z) {
  return x >= r.x && x < r.x + r.width && z >= r.z && z < r.z + r.depth;
}

// Marks every cell of the grid as road except the given free rectangles.
void FillAllExcept(const std::vector<LotRect>& free) {
  ClearCityGrid();
  for (int x = 0; x < GridSize; ++x) {
    int runStart = -1;
    // Runs one step past the last cell, where occupied is false by definition, so that a run
    // reaching the grid edge is still written out. With {100, 200, 30, 20} free, column 100 gets
    // two runs: 200 cells from 0 and 804 cells from 220.
    for (int z = 0; z <= GridSize; ++z) {
      bool occupied = z < GridSize && std::none_of(free.begin(), free.end(), [&](const LotRect& r) {
                        return Contains(r, x, z);
                      });
      if (occupied && runStart < 0) runStart = z;
      if (!occupied && runStart >= 0) {
        MarkCells(x, runStart, 1, z - runStart, CellRoad);
        runStart = -1;
      }
    }
  }
}

// The cells carrying CellClaimed, as their bounding rectangle, and how many there are.
struct Claimed {
  // Stays all zero when no cell is claimed.
  LotRect bounds{0, 0, 0, 0};
  int cells = 0;
};

// The bounds alone would hide gaps; a claim is a full rectangle only if the cell count also equals
// width times depth, so callers compare both.
Claimed ClaimedCells() {
  Claimed c;
  // The starting values lie outside the grid on the opposite sides, so the first claimed cell sets
  // all four limits.
  int minX = GridSize, minZ = GridSize, maxX = -1, maxZ = -1;
  for (int x = 0; x < GridSize; ++x)
    for (int z = 0; z < GridSize; ++z)
      if (CityGridCells()[x * GridSize + z] & CellClaimed) {
        ++c.cells;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minZ = std::min(minZ, z);
        maxZ = std::max(maxZ, z);
      }
  // The limits are inclusive, hence the + 1: columns 300 … 319 make a width of 20. Without a
  // claimed cell the starting values would give a negative size, so that case is skipped.
  if (c.cells > 0) c.bounds = LotRect{minX, minZ, maxX - minX + 1, maxZ - minZ + 1};
  return c;
}

// Passes over entities of other types and keeps the list's order, which callers use: built[0] is
// the first lot built and back() the newest. The pointers are borrowed from the entity list, so
// they are fetched again after each EntityClear.
std::vector<Building*> Buildings() {
  std::vector<Building*> buildings;
  for (int i = 0; i < EntityCount(); ++i)
    if (auto* b = dynamic_cast<Building*>(EntityAt(i))) buildings.push_back(b);
  return buildings;
}

bool SameRect(const LotRect& a, const LotRect& b) {
  return a.x == b.x && a.z == b.z && a.width == b.width && a.depth == b.depth;
}

std::string Describe(const LotRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.z) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.depth);
}

// Compares the floats exactly, since both colours should come from the same calculation on the
// same inputs.
void ExpectSameColor(ColorRgba a, ColorRgba b) {
  EXPECT_EQ(a.red, b.red);
  EXPECT_EQ(a.green, b.green);
  EXPECT_EQ(a.blue, b.blue);
  EXPECT_EQ(a.alpha, b.alpha);
}

class LotsTest : public testing::Test {
 protected:
  // Tests that don't set a seed themselves run on seed 6, so their sweeps and lot choices repeat
  // from run to run.
  void SetUp() override {
    ClearCityGrid();
    EntityClear();
    ResetPlacement();
    RandomSeed(6);
  }
};

}  // namespace

// The index is unsigned and is reduced modulo 15: 4294967295 is a multiple of 15 and lands on
// entry 0, the value below it on entry 14, and 23 on entry 8.
TEST(Palette, ColorIndexWrapsModuloFifteen) {
  ExpectSameColor(PaletteColor(15), PaletteColor(0));
  ExpectSameColor(PaletteColor(4294967295u), ColorFromHsl(0.04f, 0.9f, 0.93f));
  ExpectSameColor(PaletteColor(4294967294u), ColorFromHsl(0.65f, 0.0f, 0.6f));  // entry 14
  ExpectSameColor(PaletteColor(8), PaletteColor(9));  // the doubled entry
  ExpectSameColor(PaletteColor(23), PaletteColor(8));
  ExpectSameColor(PaletteColor(7), ColorFromHsl(0.17f, 1.0f, 0.85f));
  EXPECT_NE(PaletteColor(0).red, PaletteColor(10).red);
}

TEST_F(LotsTest, FindLotGrowsAlongTheRowAndColumnOfTheStartCell) {
  // A 30 × 20 block, an L-shaped block whose arm is only seen from its own
  // row, and free strips against the grid edges.
  FillAllExcept({{100, 200, 30, 20},
                 {300, 300, 10, 40}, {310, 300, 25, 10},
                 {1000, 10, 24, 9}, {0, 600, 12, 30}, {500, 1010, 15, 14}});
  struct Case {
    int x, z;
    LotRect expected;
  };
  // Only the row and the column through the start cell are followed, so the rectangle may cover
  // occupied cells: from (305, 305) it spans the L's whole corner, including the road at (320,
  // 320). Each side is the last free cell minus the first, so columns 100 … 129 give 29. At the
  // upper grid edge the last cell counts as 1024, so 1000 … 1023 give the full 24, while 0 … 11 at
  // the lower edge give 11.
  const Case cases[] = {
      {110, 205, {100, 200, 29, 19}},  // one less than the free cells along each axis
      {100, 200, {100, 200, 29, 19}},
      {129, 219, {100, 200, 29, 19}},
      {305, 305, {300, 300, 34, 39}},  // the row reaches along the arm
      {305, 320, {300, 300, 9, 39}},   // this row misses it
      {320, 305, {300, 300, 34, 9}},
      {1010, 15, {1000, 10, 24, 8}},   // the clamped edge cell counts as free: maxX = 1024
      {5, 610, {0, 600, 11, 29}},
      {505, 1015, {500, 1010, 14, 14}},
  };
  for (const Case& c : cases) {
    LotRect lot = FindLot(c.x, c.z);
    EXPECT_TRUE(SameRect(lot, c.expected))
        << "from " << c.x << "," << c.z << ": " << Describe(lot) << " instead of "
        << Describe(c.expected);
  }
}

TEST_F(LotsTest, NarrowLotDrawsTwoValuesAndBuildsNothing) {
  // A side below 10 is enough to reject a lot, whatever its area.
  const LotRect narrow[] = {{300, 300, 9, 40}, {300, 300, 40, 9}, {300, 300, 0, 0},
                            {300, 300, 9, 9}};
  for (const LotRect& lot : narrow) {
    // The two values are drawn before the lot is rejected, so a rejected lot still shifts the
    // random sequence for the lots after it.
    uint64_t before = RandomDrawCount();
    SubdivideLot(lot);
    EXPECT_EQ(RandomDrawCount() - before, 2u) << Describe(lot);
  }
  EXPECT_EQ(EntityCount(), 0);
  EXPECT_EQ(ClaimedCells().cells, 0);
}

TEST_F(LotsTest, LargeLotIsHalvedOnceAndOnlyOneHalfBuilt) {
  const LotRect lot = {300, 400, 40, 30};
  // The lot has 1200 cells, above the 800 that are built whole. Either halving leaves 600, so
  // there is no second one.
  const LotRect halves[2][2] = {
      {{300, 400, 20, 30}, {320, 400, 20, 30}},  // width halved: near, far
      {{300, 400, 40, 15}, {300, 415, 40, 15}},  // depth halved: near, far
  };
  // Notes which halves the seeds led to; the check after the loop fails unless all four occurred,
  // so no branch goes untested unnoticed.
  bool seen[2][2] = {};
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ClearCityGrid();
    EntityClear();
    // The halving choices are the third and fourth values after the colour and seed.
    RandomSeed(seed);
    RandomNext();
    RandomNext();
    uint32_t halveDepth = RandomBelow(2);
    uint32_t farHalf = RandomBelow(2);
    const LotRect& expected = halves[halveDepth][farHalf];
    seen[halveDepth][farHalf] = true;

    // Starting again from the same seed makes SubdivideLot draw the values just used for the
    // prediction.
    RandomSeed(seed);
    SubdivideLot(lot);
    Claimed claimed = ClaimedCells();
    EXPECT_TRUE(SameRect(claimed.bounds, expected)) << Describe(claimed.bounds);
    // Both shapes, 20 × 30 and 40 × 15, have 600 cells, so together with the bounds this shows
    // that the half is claimed without gaps.
    EXPECT_EQ(claimed.cells, 600);
    std::vector<Building*> built = Buildings();
    ASSERT_EQ(built.size(), 1u);
    LotRect footprint{built[0]->footprintX, built[0]->footprintZ, built[0]->footprintWidth,
                      built[0]->footprintDepth};
    EXPECT_TRUE(SameRect(footprint, expected)) << Describe(footprint);
  }
  EXPECT_TRUE(seen[0][0] && seen[0][1] && seen[1][0] && seen[1][1]);
}

TEST_F(LotsTest, LotsUpToEightHundredCellsAreBuiltWhole) {
  struct Case {
    int width, depth;
    bool whole;
  };
  // The product decides, not the sides: 40 × 20 is exactly 800 and stays whole, 28 × 28 is 784,
  // while 27 × 30 is 810 and is halved.
  const Case cases[] = {{40, 20, true}, {20, 40, true}, {10, 80, true}, {28, 28, true},
                        {27, 30, false}, {20, 41, false}, {41, 20, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.depth));
    ClearCityGrid();
    EntityClear();
    SubdivideLot({300, 300, c.width, c.depth});
    std::vector<Building*> built = Buildings();
    ASSERT_EQ(built.size(), 1u);
    int area = built[0]->footprintWidth * built[0]->footprintDepth;
    EXPECT_EQ(ClaimedCells().cells, area);
    if (c.whole) {
      EXPECT_EQ(built[0]->footprintWidth, c.width);
      EXPECT_EQ(built[0]->footprintDepth, c.depth);
    } else {
      // The generator runs on from case to case, so which half gets built is not predicted here;
      // the test only asks for a smaller building.
      EXPECT_LT(area, c.width * c.depth);
    }
  }
}

TEST_F(LotsTest, RoughlySquareLargeLotsBecomeRoundTowers) {
  struct Case {
    int width, depth;
    bool roundTower;
  };
  // Both sides have to exceed 20 and differ by less than 10: 30 × 21 differs by 9 and becomes a
  // round tower, 31 × 21 differs by 10 and doesn't.
  const Case cases[] = {
      {25, 24, true}, {21, 21, true}, {30, 21, true}, {21, 30, true},
      {20, 20, false},  // not wider than 20
      {25, 12, false}, {31, 21, false},  // sides 10 apart
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.depth));
    // The grid is not cleared here, although the cases reuse the same cells. SubdivideLot still
    // builds both lots, so it doesn't refuse ground that is already claimed. The balance does need
    // its reset, or the first lot would not take kind 2.
    EntityClear();
    ResetPlacement();
    // A first non-square lot takes kind 2, so the balance would give kind 1 next.
    SubdivideLot({100, 100, 25, 12});
    SubdivideLot({300, 300, c.width, c.depth});
    std::vector<Building*> built = Buildings();
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built[0]->kind, BuildingKind::RoundTower);
    EXPECT_EQ(built[1]->kind, c.roundTower ? BuildingKind::RoundTower : BuildingKind::BlockCluster);
    EXPECT_GE(built[1]->height, 45);
    EXPECT_LE(built[1]->height, 54);
    EXPECT_EQ(built[1]->footprintX, 300);
    EXPECT_EQ(built[1]->footprintWidth, c.width);
    EXPECT_EQ(built[1]->footprintDepth, c.depth);
  }
}

TEST_F(LotsTest, TallKindsStayBalanced) {
  const LotRect square = {0, 0, 25, 24};
  const LotRect oblong = {0, 0, 25, 12};
  struct Case {
    std::string name;
    std::vector<LotRect> lots;
    std::vector<int> kinds;
  };
  // The rows agree with taking the least used kind, with ties going to 2, then 1, then 3. Square
  // lots take kind 2 regardless but still count: in the last row kind 2 has been used twice after
  // two lots, so the oblong ones get 1, 3 and then 1 again.
  const Case cases[] = {
      {"oblong only", {oblong, oblong, oblong, oblong, oblong, oblong}, {2, 1, 3, 2, 1, 3}},
      {"square first", {square, oblong, oblong, oblong}, {2, 1, 3, 2}},
      {"square second", {oblong, square, oblong, oblong, oblong}, {2, 2, 1, 3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityClear();
    ResetPlacement();
    std::vector<int> kinds;
    int row = 0;
    for (LotRect lot : c.lots) {
      // Moves each lot 40 columns on from the one before, so the lots, 25 wide, don't overlap.
      lot.x = 100 + 40 * row++;
      SubdivideLot(lot);
      kinds.push_back(static_cast<int>(Buildings().back()->kind));
    }
    EXPECT_EQ(kinds, c.kinds);
  }
}

TEST_F(LotsTest, SweepCornerOnTheDowntownBoxBoundaryCountsAsInside) {
  BoundingBox box = BoxIncludePoint(BoxIncludePoint(BoxClear(), Vector3(300, 0, 300)),
                                    Vector3(400, 0, 400));
  // The box spans 300 … 400 on both axes with its limits included: a corner at 400 is downtown and
  // one at 401 is not.
  struct Case {
    int x, z;
    bool inside;
  };
  const Case cases[] = {
      {400, 400, true}, {300, 300, true}, {300, 400, true}, {400, 300, true}, {350, 350, true},
      {401, 400, false}, {400, 401, false}, {299, 350, false}, {350, 299, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.z));
    // Room for any first lot, so the first attempt succeeds at the corner.
    FillAllExcept({{c.x, c.z, 40, 40}});
    SetDowntownBox(box);
    EntityClear();
    // The sweep reads both the free cells and the downtown box, so both have to be set before it
    // runs.
    SweepFillLots();
    std::vector<Building*> built = Buildings();
    ASSERT_FALSE(built.empty());
    const Building& first = *built[0];
    // A building stands one cell inside its lot, so the lot's corner is the footprint's corner
    // minus one.
    EXPECT_EQ(first.footprintX, c.x + 1);
    EXPECT_EQ(first.footprintZ, c.z + 1);
    if (c.inside) {
      EXPECT_TRUE(first.kind == BuildingKind::SetbackTower ||
                  first.kind == BuildingKind::BlockCluster)
          << static_cast<int>(first.kind);
      EXPECT_GE(first.height, 15);
      EXPECT_LE(first.height, 29);
    } else {
      EXPECT_EQ(first.kind, BuildingKind::PlainBlock);
    }
  }
}

TEST_F(LotsTest, SweepLotMayReachPastTheGridEdge) {
  // Columns 999 … 1023 free: a lot at column 999 is tested and claimed on the
  // clamped edge cells, so it is never shrunk and may extend past cell 1023.
  bool pastEdge = false;
  for (uint32_t seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    FillAllExcept({{999, 400, 25, 40}});
    SetDowntownBox(BoxClear());
    EntityClear();
    RandomSeed(seed);
    // Predicts the first lot, whose width and depth are the first two draws, each 12 … 31. The
    // footprint loses one cell on every side, so a width of 31 gives 29.
    int width = 12 + static_cast<int>(RandomBelow(20));
    int depth = 12 + static_cast<int>(RandomBelow(20));
    RandomSeed(seed);
    SweepFillLots();
    std::vector<Building*> built = Buildings();
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(built[0]->footprintX, 1000);
    EXPECT_EQ(built[0]->footprintZ, 401);
    EXPECT_EQ(built[0]->footprintWidth, width - 2);
    EXPECT_EQ(built[0]->footprintDepth, depth - 2);
    EXPECT_EQ(built[0]->kind, BuildingKind::PlainBlock);
    // From column 999 a width of 25 ends on cell 1023 and a width of 24 on 1022. Only 26 or more
    // goes past the edge, which at least one of the seeds has to produce for the test to pass.
    bool reachesEdge = 999 + width >= GridSize;
    EXPECT_EQ((CellFlags(1023, 400) & CellClaimed) != 0, reachesEdge);
    pastEdge = pastEdge || 999 + width > GridSize;
  }
  EXPECT_TRUE(pastEdge);
}

TEST_F(LotsTest, SweepScalesHeightsByRegion) {
  // An empty grid: the sweep alone fills it.
  SetDowntownBox(BoxIncludePoint(BoxIncludePoint(BoxClear(), Vector3(300, 0, 300)),
                                 Vector3(700, 0, 700)));
  SweepFillLots();
  struct Region {
    // The minimum starts above and the maximum below the heights expected, so the first building
    // sets both.
    int count = 0, minHeight = 1000, maxHeight = 0;
    int kinds[4] = {0, 0, 0, 0};
    void Add(const Building& b) {
      ++count;
      minHeight = std::min(minHeight, b.height);
      maxHeight = std::max(maxHeight, b.height);
      ++kinds[static_cast<int>(b.kind)];
    }
  };
  Region edgeWest, edge, west, downtown, rest;
  std::vector<Building*> built = Buildings();
  for (const Building* b : built) {
    int x = b->footprintX - 1, z = b->footprintZ - 1;  // the lot's corner cell
    EXPECT_GE(b->footprintWidth, 7);
    // The widest lot, 31, less one cell on each side. The lower limit of 7 stands for a lot of 9,
    // smaller than any first draw, because a lot may be shrunk to fit.
    EXPECT_LE(b->footprintWidth, 29);
    EXPECT_GE(b->footprintDepth, 7);
    EXPECT_LE(b->footprintDepth, 29);
    // The edge test comes first because it overlaps the western strip; keeping the overlap apart
    // shows which of the two height rules wins there.
    bool nearEdge = x < 30 || z < 30 || x > 994 || z > 994;
    if (nearEdge && x < 256) {
      edgeWest.Add(*b);
    } else if (nearEdge) {
      edge.Add(*b);
    } else if (x < 256) {
      west.Add(*b);
    } else if (x >= 300 && x <= 700 && z >= 300 && z <= 700) {
      downtown.Add(*b);
    } else {
      rest.Add(*b);
    }
  }
  // Regions with only a few buildings would make the height limits below say little.
  for (const Region* r : {&edgeWest, &edge, &west, &downtown, &rest}) ASSERT_GT(r->count, 10);

  // Near the edge h is 20 … 34 and not halved, also west of 256: heights up to 5 + 2 × 33.
  EXPECT_EQ(edgeWest.kinds[static_cast<int>(BuildingKind::PlainBlock)], edgeWest.count);
  // A halved h of at most 15 could reach only 5 + 2 × 14 = 33, so a height above 37 shows that the
  // edge rule applied.
  EXPECT_GT(edgeWest.maxHeight, 5 + 2 * 16);
  EXPECT_LE(edgeWest.maxHeight, 5 + 2 * 33);
  EXPECT_GE(edgeWest.minHeight, 5);
  EXPECT_LE(edge.maxHeight, 5 + 2 * 33);
  // West of 256 the smaller lot side is halved: h ≤ 15.
  EXPECT_EQ(west.kinds[static_cast<int>(BuildingKind::PlainBlock)], west.count);
  EXPECT_LE(west.maxHeight, 5 + 2 * 14);
  EXPECT_GE(west.minHeight, 5);
  // Elsewhere h is the smaller lot side, up to 31.
  EXPECT_EQ(rest.kinds[static_cast<int>(BuildingKind::PlainBlock)], rest.count);
  // More than 33 is out of reach for a halved side, so this shows that the halving stops at column
  // 256. The upper limit comes from a side of 31: 5 + 2 × 30 = 65.
  EXPECT_GT(rest.maxHeight, 5 + 2 * 14);
  EXPECT_LE(rest.maxHeight, 5 + 2 * 30);
  // Downtown: 15 … 29, clusters and setback towers.
  EXPECT_EQ(downtown.kinds[static_cast<int>(BuildingKind::BlockCluster)] +
                downtown.kinds[static_cast<int>(BuildingKind::SetbackTower)],
            downtown.count);
  EXPECT_GT(downtown.kinds[static_cast<int>(BuildingKind::BlockCluster)], 0);
  EXPECT_GT(downtown.kinds[static_cast<int>(BuildingKind::SetbackTower)], 0);
  EXPECT_GE(downtown.minHeight, 15);
  EXPECT_LE(downtown.maxHeight, 29);
}

TEST_F(LotsTest, SweepThinsOutOutsideTheRoadNetwork) {
  SetDowntownBox(BoxClear());
  SweepFillLots();
  std::vector<Building*> built = Buildings();
  ASSERT_FALSE(built.empty());
  // Neighbours in the building list are compared, which works because the sweep finishes a column
  // before it goes on to the next.
  const Building* previous = nullptr;
  for (const Building* b : built) {
    int x = b->footprintX - 1, z = b->footprintZ - 1;
    // Only columns 0, 29, … 174 and 854, 883, … 999 are visited out there.
    if (x < 200) {
      EXPECT_EQ(x % 29, 0) << x;
    }
    if (x > 825) {
      EXPECT_EQ((x - 825) % 29, 0) << x;
    }
    // An attempt in the outer rows skips the next 32 cells of its column.
    if (previous != nullptr && previous->footprintX == b->footprintX) {
      int previousZ = previous->footprintZ - 1;
      if (previousZ < 200 || previousZ > 824) {
        // The 32 skipped cells plus the normal step of one put the next attempt at least 33
        // further on: after a lot at z = 10 the next can't start before 43.
        EXPECT_GE(z - previousZ, 33) << x << ", " << z;
      }
    }
    previous = b;
  }
}
