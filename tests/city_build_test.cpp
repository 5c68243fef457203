/*
 * Builds the whole city through the real entry point and checks the result against rules restated
 * here. A single build, made when the suite starts, is shared: the tests read the cell grid, the
 * entity list, the downtown box and the horizon colour that it leaves behind. One test replays the
 * random draws to predict the roads, others walk cells, light strips and footprints, and another
 * splits the building list into its two passes. The last test builds twice more and compares
 * complete records of both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "buildings/building.h"
#include "buildings/palette.h"
#include "city/city_grid.h"
#include "city/lots.h"
#include "decorations/decoration.h"
#include "decorations/lights.h"
#include "foundations/random.h"
#include "geometry/entity.h"
#include "shell/city_cycle.h"
#include "support/test_support.h"
#include "textures/sky_textures.h"
#include "textures/texture_bank.h"

namespace {

// A road as it appears in the grid: its first cell and its width.
struct Road {
  int start, width;
  bool operator==(const Road& o) const { return start == o.start && width == o.width; }
};

// Column 100 and row 100 lie outside the road network (200 … 835), so the
// road flags found there belong to the roads of the other axis alone.
uint8_t RowPattern(int z) { return CellFlags(100, z) & ~CellClaimed; }
uint8_t ColumnPattern(int x) { return CellFlags(x, 100) & ~CellClaimed; }

// The roads along x (alongX) or along z, read from the grid.
std::vector<Road> RoadsOf(bool alongX) {
  // Neighbouring road cells are merged into one entry: cells 200 to 206 become {200, 7}. Two roads
  // that touched would be read as one, but starts lie at least 25 cells apart and an ordinary road
  // is at most 11 wide.
  std::vector<Road> roads;
  for (int i = 0; i < GridSize; ++i) {
    bool road = ((alongX ? RowPattern(i) : ColumnPattern(i)) & CellRoad) != 0;
    if (!road) continue;
    if (!roads.empty() && roads.back().start + roads.back().width == i) {
      ++roads.back().width;
    } else {
      roads.push_back(Road{i, 1});
    }
  }
  return roads;
}

// Everything a build produces, to compare two builds.
struct BuildRecord {
  std::vector<uint8_t> grid;
  float box[4];
  float horizon[3];
  std::vector<double> entities;  // per entity: its fields, position, polygons, mesh checksum
  std::vector<double> lights;
  uint64_t draws;
  uint32_t nextRandom;
};

// Each vertex is weighted by its place in the list, so reordered vertices change the sum as well
// as moved ones. A null mesh counts as 0, which lets callers add up the meshes of an entity
// without checking which it has.
double MeshChecksum(const Mesh* mesh) {
  if (mesh == nullptr) return 0;
  double sum = 0;
  int i = 0;
  for (const MeshVertex& v : mesh->vertices) {
    ++i;
    sum += i * (v.position.x + 3 * v.position.y + 7 * v.position.z + 11 * v.uv.x + 13 * v.uv.y);
  }
  return sum + mesh->polygonCount;
}

BuildRecord Build() {
  BuildRecord r;
  uint64_t before = RandomDrawCount();
  CityBuild();
  r.draws = RandomDrawCount() - before;
  // Drawn after the difference is taken, so it does not count towards draws. It shows whether two
  // builds leave the generator at the same point.
  r.nextRandom = RandomNext();
  // The cells are copied, so the record keeps its contents when the next build refills the grid.
  r.grid.assign(CityGridCells(), CityGridCells() + GridSize * GridSize);
  BoundingBox box = DowntownBox();
  float boxValues[4] = {box.min.x, box.min.z, box.max.x, box.max.z};
  std::copy(boxValues, boxValues + 4, r.box);
  ColorRgba h = HorizonColor();
  r.horizon[0] = h.red;
  r.horizon[1] = h.green;
  r.horizon[2] = h.blue;
  for (int i = 0; i < EntityCount(); ++i) {
    Entity* e = EntityAt(i);
    if (auto* b = dynamic_cast<Building*>(e)) {
      r.entities.insert(r.entities.end(),
                        {static_cast<double>(b->kind), static_cast<double>(b->height),
                         static_cast<double>(b->styleSeed), static_cast<double>(b->textureSeed),
                         MeshChecksum(b->texturedMesh) + MeshChecksum(b->flatMesh)});
    } else if (auto* d = dynamic_cast<Decoration*>(e)) {
      // The negative tag keeps decorations apart from building kinds, which start at 0: type 0 is
      // stored as -1, type 3 as -4.
      r.entities.insert(r.entities.end(), {-1.0 - d->type, MeshChecksum(d->mesh),
                                           static_cast<double>(d->texture)});
    }
    // Runs for every entity, including one that is neither a building nor a decoration, so its
    // place in the list still counts.
    r.entities.insert(r.entities.end(), {e->position.x, e->position.y, e->position.z,
                                         static_cast<double>(e->PolygonCount())});
  }
  // A steady light stores 0 in place of its period, so a value that has no effect cannot make two
  // builds differ.
  for (const Light* l = FirstLight(); l != nullptr; l = l->next)
    r.lights.insert(r.lights.end(), {l->position.x, l->position.y, l->position.z,
                                     static_cast<double>(l->size), l->blinking ? 1.0 : 0.0,
                                     l->blinking ? static_cast<double>(l->blinkPeriod) : 0.0});
  return r;
}

// Keeps the order of the entity list, which the test of the two building passes depends on.
std::vector<Building*> Buildings() {
  std::vector<Building*> buildings;
  for (int i = 0; i < EntityCount(); ++i)
    if (auto* b = dynamic_cast<Building*>(EntityAt(i))) buildings.push_back(b);
  return buildings;
}

// A top view of the grid for a person to look at: roads grey, lanes coloured
// by axis, claimed lots dark blue, buildings by kind.
void SaveLayoutMap(const std::vector<Building*>& buildings) {
  // Filled with 255 so that the alpha bytes are already opaque; paint writes the three colour
  // bytes alone.
  Image map{GridSize, GridSize, std::vector<uint8_t>(GridSize * GridSize * 4, 255)};
  auto paint = [&map](int x, int z, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = &map.rgba[(static_cast<size_t>(z) * GridSize + x) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
  };
  for (int x = 0; x < GridSize; ++x)
    for (int z = 0; z < GridSize; ++z) {
      uint8_t f = CellFlags(x, z);
      // Lanes are tested before roads because a lane cell carries the road flag too and would
      // otherwise come out grey. A cell with lanes of both axes gets 200 in red and green.
      if (f & CellLane) {
        paint(x, z, (f & (CellDrivePosX | CellDriveNegX)) ? 200 : 60,
              (f & (CellDrivePosZ | CellDriveNegZ)) ? 200 : 60, 60);
      } else if (f & CellRoad) {
        paint(x, z, 128, 128, 128);
      } else if (f & CellClaimed) {
        paint(x, z, 20, 20, 90);
      } else {
        paint(x, z, 0, 0, 0);
      }
    }
  // The numeric value of a building's kind picks the row, so a new kind needs a row here.
  const uint8_t kindColors[4][3] = {{90, 160, 255}, {255, 170, 40}, {255, 60, 200}, {80, 240, 120}};
  for (const Building* b : buildings)
    for (int x = b->footprintX; x < b->footprintX + b->footprintWidth && x < GridSize; ++x)
      for (int z = b->footprintZ; z < b->footprintZ + b->footprintDepth && z < GridSize; ++z)
        paint(x, z, kindColors[static_cast<int>(b->kind)][0],
              kindColors[static_cast<int>(b->kind)][1], kindColors[static_cast<int>(b->kind)][2]);
  SaveImage(map, "city_layout");
}

class CityBuildTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    CreateTextureBank();
    CityBuild();
  }
};

}  // namespace

TEST_F(CityBuildTest, RoadsFollowTheDrawsAfterSeedSix) {
  std::vector<Road> rows = RoadsOf(true);
  std::vector<Road> columns = RoadsOf(false);

  // Replays the layout's draws: two for the horizon colour, then per road a
  // width (ordinary roads only) and the distance to the next start.
  RandomSeed(6);
  uint32_t saturationStep = RandomBelow(10);
  uint32_t hueEntry = RandomBelow(15);
  float centres[2][2] = {};  // [along x, along z][low, high]
  for (int axis = 0; axis < 2; ++axis) {
    const std::vector<Road>& found = axis == 0 ? rows : columns;
    std::vector<Road> expected;
    // One avenue per axis, 19 cells wide, takes the first start beyond 492. It draws no width; an
    // extra draw there would shift every later road.
    bool avenue = false;
    int start = 200;
    do {
      if (!avenue && start > 492) {
        expected.push_back(Road{start, 19});
        start += 20;
        avenue = true;
      } else {
        // With a width draw of 3 and a distance draw of 10, the road at 200 is 9 wide, has its
        // centre at 204, and the next one starts at 235. The distance counts from the start of the
        // road, not from its far side.
        int width = 6 + static_cast<int>(RandomBelow(6));
        expected.push_back(Road{start, width});
        float centre = static_cast<float>(start + width / 2);
        // Later roads overwrite earlier ones, so the last ordinary road up to each limit sets the
        // box edge. The limits differ by axis: a road starting at exactly 256 counts along z but
        // not along x. The avenue never sets an edge.
        if (axis == 0 ? start < 256 : start <= 256) centres[axis][0] = centre;
        if (axis == 0 ? start < 768 : start <= 768) centres[axis][1] = centre;
      }
      start += 25 + static_cast<int>(RandomBelow(25));
    } while (start < 824);
    EXPECT_TRUE(found == expected) << "axis " << axis << ": " << found.size() << " roads found, "
                                   << expected.size() << " expected";
    EXPECT_EQ(std::count_if(found.begin(), found.end(), [](Road r) { return r.width == 19; }), 1);
  }

  ColorRgba expectedHorizon = ColorFromHsl(BuildingPalette(static_cast<int>(hueEntry)).x,
                                           0.5f + 0.05f * saturationStep, 0.75f);
  EXPECT_FLOAT_EQ(HorizonColor().red, expectedHorizon.red);
  EXPECT_FLOAT_EQ(HorizonColor().green, expectedHorizon.green);
  EXPECT_FLOAT_EQ(HorizonColor().blue, expectedHorizon.blue);

  BoundingBox box = DowntownBox();
  // Roads along z have their centre in x and roads along x have theirs in z, hence the crossed
  // indices.
  EXPECT_EQ(box.min.x, centres[1][0]);
  EXPECT_EQ(box.min.z, centres[0][0]);
  EXPECT_EQ(box.max.x, centres[1][1]);
  EXPECT_EQ(box.max.z, centres[0][1]);
  EXPECT_EQ(box.min.y, 0.0f);
  EXPECT_EQ(box.max.y, 0.0f);
  // Follows from the draws: a low centre is at most 256 + 5 = 261, while the last ordinary start
  // before the upper limit is at least 719, which puts its centre at 722 or more.
  EXPECT_GT(box.max.x - box.min.x, 400);
  EXPECT_GT(box.max.z - box.min.z, 400);
}

TEST_F(CityBuildTest, EveryRoadCellCarriesExactlyTheFlagsOfItsRoads) {
  int laneCells = 0, crossings = 0;
  for (int x = 0; x < GridSize; ++x)
    for (int z = 0; z < GridSize; ++z) {
      uint8_t flags = CellFlags(x, z);
      // The expected flags of a cell are those of its row joined with those of its column, so a
      // crossing must carry both sets and nothing else.
      uint8_t roads = RowPattern(z) | ColumnPattern(x);
      if ((roads & CellRoad) == 0) {
        ASSERT_EQ(flags & ~CellClaimed, 0) << x << ", " << z;
        continue;
      }
      ASSERT_EQ(flags, roads) << "cell " << x << ", " << z;  // never claimed
      if (flags & CellLane) {
        ++laneCells;
        ASSERT_TRUE(flags & CellRoad);
        // A lane cell has one driving direction per axis that has a lane there. Two directions on
        // the same axis would give 2 and fail.
        int alongX = ((flags & CellDrivePosX) != 0) + ((flags & CellDriveNegX) != 0);
        int alongZ = ((flags & CellDrivePosZ) != 0) + ((flags & CellDriveNegZ) != 0);
        ASSERT_EQ(alongX, (RowPattern(z) & CellLane) ? 1 : 0) << x << ", " << z;
        ASSERT_EQ(alongZ, (ColumnPattern(x) & CellLane) ? 1 : 0) << x << ", " << z;
        crossings += alongX + alongZ == 2;
      }
      // Roads run on past the network along their own axis, so one coordinate may lie outside, as
      // in cell (100, 300). With both outside, no road can reach the cell.
      bool outsideX = x < 200 || x > 835;
      bool outsideZ = z < 200 || z > 835;
      ASSERT_FALSE(outsideX && outsideZ) << x << ", " << z;
    }
  EXPECT_GT(laneCells, 0);
  EXPECT_GT(crossings, 0);
}

TEST_F(CityBuildTest, StripsRunAlongSidewalksUpToTheNextLanes) {
  int strips = 0;
  for (int i = 0; i < EntityCount(); ++i) {
    auto* d = dynamic_cast<Decoration*>(EntityAt(i));
    if (d == nullptr || d->type != DecorationStreetLightStrip) continue;
    ++strips;
    const std::vector<MeshVertex>& v = d->mesh->vertices;
    ASSERT_EQ(v.size(), 4u);
    // Vertices 0 and 2 are opposite corners, so their difference gives both sides. The side of 3.5
    // is the width, and the strip runs along the other axis.
    float x0 = v[0].position.x, z0 = v[0].position.z;
    float sizeX = v[2].position.x - x0, sizeZ = v[2].position.z - z0;
    bool walksZ = sizeX == 3.5f;
    ASSERT_TRUE(walksZ || sizeZ == 3.5f) << x0 << ", " << z0;
    // The sidewalk cell the walk started from, and the step toward the lane.
    float across = walksZ ? x0 : z0;
    // A strip widened away from its walk in the negative direction starts 2.5 before the sidewalk
    // cell, which leaves a fraction. For cell 212, a start of 209.5 means the lane is at 211; a
    // start of 212 means it is at 213.
    bool widenedBack = across != std::floor(across);
    int x = static_cast<int>(walksZ && widenedBack ? x0 + 2.5f : x0);
    int z = static_cast<int>(!walksZ && widenedBack ? z0 + 2.5f : z0);
    int toLane = widenedBack ? -1 : 1;
    int run = static_cast<int>(walksZ ? sizeZ : sizeX);
    ASSERT_GE(run, 10);
    for (int k = 0; k < run; ++k) {
      int cx = walksZ ? x : x + k, cz = walksZ ? z + k : z;
      ASSERT_EQ(CellFlags(cx, cz) & (CellRoad | CellLane), CellRoad) << cx << ", " << cz;
    }
    // The first cell past the strip must be a lane, since a lane is what ends the walk. A strip
    // that reaches the edge of the grid has no such cell to check.
    int endX = walksZ ? x : x + run, endZ = walksZ ? z + run : z;
    if (endX < GridSize && endZ < GridSize) {
      EXPECT_TRUE(CellFlags(endX, endZ) & CellLane) << endX << ", " << endZ;
    }
    uint8_t laneSide = walksZ ? CellFlags(x + toLane, z) : CellFlags(x, z + toLane);
    uint8_t otherSide = walksZ ? CellFlags(x - toLane, z) : CellFlags(x, z - toLane);
    EXPECT_TRUE(laneSide & CellLane) << x << ", " << z;
    EXPECT_FALSE(otherSide & CellLane) << x << ", " << z;
  }
  EXPECT_GT(strips, 100);
}

TEST_F(CityBuildTest, BuildingsStandOnTheirOwnClaimedCells) {
  std::vector<uint8_t> covered(GridSize * GridSize, 0);
  std::vector<Building*> buildings = Buildings();
  ASSERT_GT(buildings.size(), 500u);
  for (const Building* b : buildings) {
    for (int x = b->footprintX; x < b->footprintX + b->footprintWidth && x < GridSize; ++x)
      for (int z = b->footprintZ; z < b->footprintZ + b->footprintDepth && z < GridSize; ++z) {
        // Equality, not a bit test: the cell must be claimed and carry no road or lane flag.
        // Footprints are clipped at the far edge of the grid, as the loop bounds show.
        ASSERT_EQ(CellFlags(x, z), CellClaimed) << x << ", " << z;
        // The old value is compared before the increment takes effect, so the first building on a
        // cell sees 0 and a second one sees 1.
        ASSERT_EQ(covered[x * GridSize + z]++, 0) << "two buildings on " << x << ", " << z;
      }
  }
  // Reached only when the assertions above hold, because a failed ASSERT leaves the test.
  SaveLayoutMap(buildings);
}

TEST_F(CityBuildTest, DowntownPassBalancesTallStylesThenTheSweepFollowsTheBox) {
  std::vector<Building*> buildings = Buildings();
  // The downtown pass comes first and makes no plain blocks; the sweep starts
  // at column 0, outside the box, with a plain block.
  size_t sweepStart = 0;
  while (sweepStart < buildings.size() && buildings[sweepStart]->kind != BuildingKind::PlainBlock)
    ++sweepStart;
  ASSERT_GT(sweepStart, 3u);
  EXPECT_LE(sweepStart, 25u);  // each raises the tally twice; the pass stops at 50

  int counts[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < sweepStart; ++i) {
    const Building& b = *buildings[i];
    // A 30 by 25 lot counts as square and gets a round tower whatever the tallies say; a 20 by 20
    // lot does not, since the width must exceed 20.
    bool square = std::abs(b.footprintWidth - b.footprintDepth) < 10 && b.footprintWidth > 20;
    BuildingKind expected = BuildingKind::RoundTower;
    if (!square) {
      // Traced with tallies 1, 2 and 3: 0, 0, 0 gives a round tower, 0, 1, 0 a block cluster and
      // 1, 1, 0 a setback tower. The comparisons are strict, so ties fall through to the round
      // tower.
      if (counts[3] < counts[2] && counts[3] < counts[1]) {
        expected = BuildingKind::SetbackTower;
      } else if (counts[1] < counts[2]) {
        expected = BuildingKind::BlockCluster;
      }
    }
    EXPECT_EQ(b.kind, expected) << "downtown building " << i;
    // Tallies the kind that was built, not the expected one, so one mismatch is not carried into
    // the predictions that follow.
    ++counts[static_cast<int>(b.kind)];
    EXPECT_GE(b.height, 45);
    EXPECT_LE(b.height, 54);
    EXPECT_LE(b.footprintWidth * b.footprintDepth, 800);
  }

  BoundingBox box = DowntownBox();
  for (size_t i = sweepStart; i < buildings.size(); ++i) {
    const Building& b = *buildings[i];
    // The sweep decides by the cell one before the footprint on both axes: a footprint starting at
    // 301 is judged at 300. The edges of the box count as inside.
    float x = static_cast<float>(b.footprintX - 1), z = static_cast<float>(b.footprintZ - 1);
    bool inside = box.min.x <= x && x <= box.max.x && box.min.z <= z && z <= box.max.z;
    if (inside) {
      EXPECT_TRUE(b.kind == BuildingKind::BlockCluster || b.kind == BuildingKind::SetbackTower)
          << i;
      EXPECT_GE(b.height, 15);
      EXPECT_LE(b.height, 29);
    } else {
      EXPECT_EQ(b.kind, BuildingKind::PlainBlock) << i;
    }
  }
}

TEST_F(CityBuildTest, TwoBuildsInARowAreIdentical) {
  // Build draws one number after its build, so the second build does not begin where the first one
  // left the generator. Equal records therefore show that the result does not hang on the state
  // left behind.
  BuildRecord first = Build();
  BuildRecord second = Build();
  EXPECT_TRUE(first.grid == second.grid);
  // Compares bytes, without any tolerance: the floats must match to the last bit.
  EXPECT_EQ(std::memcmp(first.box, second.box, sizeof first.box), 0);
  EXPECT_EQ(std::memcmp(first.horizon, second.horizon, sizeof first.horizon), 0);
  // Compared separately because the check of the full lists reports only true or false, while this
  // one prints both sizes.
  EXPECT_EQ(first.entities.size(), second.entities.size());
  EXPECT_TRUE(first.entities == second.entities);
  // Two empty lists would also be equal, so this makes sure that there is something to compare.
  EXPECT_GT(first.lights.size(), 0u);
  EXPECT_TRUE(first.lights == second.lights);
  EXPECT_GT(first.draws, 10000u);
  EXPECT_EQ(first.draws, second.draws);
  EXPECT_EQ(first.nextRandom, second.nextRandom);
}
