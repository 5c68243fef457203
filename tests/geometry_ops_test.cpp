/*
 * Pins down the vertices, texture coordinates and polygon counts that buildings get from the wall
 * and box builders, then what the Building constructor sets and what drawing puts on screen. Walls
 * and textured boxes go to a building's texturedMesh, flat boxes to its flatMesh. Tests that
 * measure a mesh row by row clear the entities and create a new building for each row, so that
 * vertex numbers start from zero again. The entity list and the random sequence are shared state,
 * so a test resets what it depends on before it measures.
 */
#include "buildings/geometry_ops.h"
#include "buildings/palette.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "buildings/building.h"
#include "city/lots.h"
#include "foundations/random.h"
#include "support/generation_helpers.h"
#include "support/test_support.h"
#include "textures/texture_bank.h"

namespace {

constexpr auto NoStyle = static_cast<BuildingKind>(-1);  // a kind that builds no geometry

// Gives each test a building with no geometry of its own, so whatever a mesh holds was put there
// by the test. Tests that call EntityClear again work on a building they create afterwards and
// leave this pointer alone.
class BuildingGeometry : public testing::Test {
 protected:
  void SetUp() override {
    EntityClear();
    building = &CreateEntity<Building>(NoStyle, 0, 0, 30, 10, 10, 7u, ColorRgba(1.0f, 0.5f, 0.0f));
  }
  void TearDown() override { EntityClear(); }

  Building* building = nullptr;
};

// One wall and the outline expected of it. The lists columns and u run in parallel and must have
// the same length, because the test walks both by the size of columns.
struct WallCase {
  int length;
  int period;
  bool blankEnds;
  int uStart;                // in windows (1/64)
  std::vector<int> columns;  // positions along the wall where vertices are emitted
  std::vector<int> u;        // u of each column, in windows
  int returned;              // in windows
};

// Blank cells keep u unchanged, windowed cells advance it by one window each. With length 8,
// period 3 and blank ends, cell 0 is blank (u stays 0), cells 1 and 2 take u to 2, cells 3 and 4
// are the blank middle, cells 5 and 6 take u to 4, and cell 7 is blank. The call returns 4, the u
// where a following wall can carry on.
TEST_F(BuildingGeometry, WindowWallColumnsAndTextureRun) {
  const WallCase cases[] = {
      {6, 3, false, 0, {0, 6}, {0, 6}, 6},
      {8, 3, false, 0, {0, 3, 5, 8}, {0, 3, 3, 6}, 6},
      {8, 3, true, 0, {0, 1, 3, 5, 7, 8}, {0, 0, 2, 2, 4, 4}, 4},
      {0, 3, false, 5, {0}, {5}, 5},
      {8, 2, false, 0, {0, 8}, {0, 8}, 8},                  // period 2 never blanks
      {10, 5, false, 2, {0, 4, 6, 10}, {2, 6, 6, 10}, 10},  // period 5 blanks two cells
      {7, 4, false, 0, {0, 3, 4, 7}, {0, 3, 3, 6}, 6},      // odd length: one middle pillar
  };
  for (const WallCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "length " << c.length << " period " << c.period
                                    << (c.blankEnds ? " blank ends" : ""));
    EntityClear();
    Building* wall = &CreateEntity<Building>(NoStyle, 0, 0, 30, 10, 10, 7u, ColorRgba(1, 1, 1));
    // The wall starts at x 10, y 3, z 20 and is 5 high. Direction 1 runs towards larger x, so a
    // column at position p lies at x 10 + p while z stays 20.
    float returned = AddWindowWall(*wall, 10, 3, 20, 1, c.length, 5, c.period, c.uStart * OneWindow,
                                   c.blankEnds);
    EXPECT_FLOAT_EQ(returned, c.returned * OneWindow);
    const Mesh& mesh = *wall->texturedMesh;
    ASSERT_EQ(mesh.vertices.size(), 2 * c.columns.size());
    ASSERT_EQ(mesh.quadStrips.size(), 1u);
    ASSERT_EQ(mesh.quadStrips[0].size(), 2 * c.columns.size());
    // Neighbouring columns share a quad, so n columns make n - 1. The wall of length 0 still emits
    // one column and counts 0 polygons.
    EXPECT_EQ(PolygonCount(mesh), static_cast<int>(c.columns.size()) - 1);
    for (size_t i = 0; i < c.columns.size(); ++i) {
      const MeshVertex& bottom = mesh.vertices[2 * i];
      const MeshVertex& top = mesh.vertices[2 * i + 1];
      EXPECT_EQ(mesh.quadStrips[0][2 * i], static_cast<int>(2 * i));
      EXPECT_EQ(mesh.quadStrips[0][2 * i + 1], static_cast<int>(2 * i + 1));
      EXPECT_FLOAT_EQ(bottom.position.x, 10.0f + c.columns[i]) << "column " << i;
      EXPECT_FLOAT_EQ(top.position.x, 10.0f + c.columns[i]) << "column " << i;
      EXPECT_FLOAT_EQ(bottom.position.z, 20.0f);
      EXPECT_FLOAT_EQ(bottom.position.y, 3.0f);
      EXPECT_FLOAT_EQ(top.position.y, 8.0f);
      EXPECT_FLOAT_EQ(bottom.uv.x, c.u[i] * OneWindow) << "column " << i;
      EXPECT_FLOAT_EQ(top.uv.x, c.u[i] * OneWindow) << "column " << i;
      EXPECT_FLOAT_EQ(bottom.uv.y, 3.0f / 64.0f);  // window rows continue between stacked walls
      EXPECT_FLOAT_EQ(top.uv.y, 8.0f / 64.0f);
    }
  }
}

// From (10, 20) a wall of length 6 goes to +z, +x, -z or -x for directions 0 to 3. Length 6 with
// period 3 has no blank middle, so there are just two columns and v[2] is the bottom vertex of the
// far end.
TEST_F(BuildingGeometry, WindowWallDirections) {
  struct Case {
    int direction;
    float endX, endZ;
  };
  const Case cases[] = {{0, 10, 26}, {1, 16, 20}, {2, 10, 14}, {3, 4, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << c.direction);
    EntityClear();
    Building* wall = &CreateEntity<Building>(NoStyle, 0, 0, 30, 10, 10, 7u, ColorRgba(1, 1, 1));
    AddWindowWall(*wall, 10, 0, 20, c.direction, 6, 4, 3, 0.0f, false);
    const std::vector<MeshVertex>& v = wall->texturedMesh->vertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].position.x, 10.0f);
    EXPECT_FLOAT_EQ(v[0].position.z, 20.0f);
    EXPECT_FLOAT_EQ(v[2].position.x, c.endX);
    EXPECT_FLOAT_EQ(v[2].position.z, c.endZ);
  }
}

// A box is five bottom and top pairs around its footprint; the fifth pair repeats the first corner
// to close the ring. Reversed corners are not sorted, so the same expectations hold for them with
// the given values.
TEST_F(BuildingGeometry, BoxesAreTenVertexRingsHandedToTheMeshAsCubes) {
  struct Case {
    bool textured;
    float x1, x2, z1, z2, y1, y2;
  };
  const Case cases[] = {
      {false, 1.5f, 4.0f, 2.0f, 6.5f, 3.0f, 7.0f},
      {true, 1, 4, 2, 6, 3, 7},
      {false, 4.0f, 1.0f, 6.0f, 2.0f, 7.0f, 3.0f},  // reversed corners stay as given
      {true, 4, 1, 6, 2, 7, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.textured ? "textured" : "flat") << " x1 " << c.x1);
    EntityClear();
    Building* box = &CreateEntity<Building>(NoStyle, 0, 0, 30, 10, 10, 7u, ColorRgba(1, 1, 1));
    // A second box shows that the indices are numbered from the mesh's vertex count.
    for (int repeat = 0; repeat < 2; ++repeat) {
      // The textured builder is given whole numbers. The textured rows hold no fractions, so these
      // casts lose nothing.
      if (c.textured)
        AddTexturedBox(*box, int(c.x1), int(c.x2), int(c.z1), int(c.z2), int(c.y1), int(c.y2));
      else
        AddFlatBox(*box, c.x1, c.x2, c.z1, c.z2, c.y1, c.y2);
    }
    const Mesh& mesh = c.textured ? *box->texturedMesh : *box->flatMesh;
    // The mesh that was not asked for must stay empty, which shows that each builder writes to its
    // own mesh.
    const Mesh& other = c.textured ? *box->flatMesh : *box->texturedMesh;
    EXPECT_EQ(VertexCount(other), 0);
    ASSERT_EQ(VertexCount(mesh), 20);
    ASSERT_EQ(mesh.cubes.size(), 2u);
    EXPECT_TRUE(mesh.quadStrips.empty());
    EXPECT_EQ(PolygonCount(mesh), 10);
    const float ringX[5] = {c.x1, c.x2, c.x2, c.x1, c.x1};
    const float ringZ[5] = {c.z1, c.z1, c.z2, c.z2, c.z1};
    for (int cube = 0; cube < 2; ++cube) {
      ASSERT_EQ(mesh.cubes[cube].size(), 10u);
      for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(mesh.cubes[cube][i], cube * 10 + i);
        const MeshVertex& v = mesh.vertices[cube * 10 + i];
        // Even vertices lie at y1 and odd ones at y2, while i / 2 picks the corner of the ring.
        const float y = i % 2 == 0 ? c.y1 : c.y2;
        EXPECT_FLOAT_EQ(v.position.x, ringX[i / 2]);
        EXPECT_FLOAT_EQ(v.position.z, ringZ[i / 2]);
        EXPECT_FLOAT_EQ(v.position.y, y);
        // In the first row, corner 0 is at x 1.5 and z 2, so u is 3.5 / 64. Both kinds of box get
        // this u; v follows the height on textured boxes and is 0 on flat ones.
        EXPECT_FLOAT_EQ(v.uv.x, (ringX[i / 2] + ringZ[i / 2]) / 64.0f);
        EXPECT_FLOAT_EQ(v.uv.y, c.textured ? y / 64.0f : 0.0f);
      }
    }
  }
}

// Half the width and depth are added with the fraction dropped: x 100 with width 7 gives 100 + 3 =
// 103, and z 200 with depth 10 gives 205. A footprint of one cell stays at its own corner.
TEST_F(BuildingGeometry, PositionIsTheFootprintCentreInWholeCells) {
  struct Case {
    int x, z, width, depth;
    Vector3 expected;
  };
  const Case cases[] = {
      {100, 200, 7, 10, Vector3(103, 0, 205)},
      {0, 0, 1, 1, Vector3(0, 0, 0)},
      {5, 9, 8, 3, Vector3(9, 0, 10)},
  };
  for (const Case& c : cases) {
    EntityClear();
    Building* placed =
        &CreateEntity<Building>(NoStyle, c.x, c.z, 20, c.width, c.depth, 1u, ColorRgba());
    EXPECT_EQ(placed->position.x, c.expected.x);
    EXPECT_EQ(placed->position.y, c.expected.y);
    EXPECT_EQ(placed->position.z, c.expected.z);
    EXPECT_EQ(placed->footprintX, c.x);
    EXPECT_EQ(placed->footprintZ, c.z);
    EXPECT_EQ(placed->footprintWidth, c.width);
    EXPECT_EQ(placed->footprintDepth, c.depth);
  }
}

// The constructor takes a number from the shared random sequence, so the seeding has to come right
// before the creation for the exact seed below to hold.
TEST_F(BuildingGeometry, ConstructorDrawsTheTextureSeedAndRegisters) {
  EntityClear();
  RandomSeed(6);
  const uint64_t before = RandomDrawCount();
  Building* made =
      &CreateEntity<Building>(NoStyle, 3, 4, 22, 9, 9, 31u, ColorRgba(0.2f, 0.4f, 0.6f));
  EXPECT_EQ(RandomDrawCount() - before, 1u);  // no style: the texture seed is the only draw
  EXPECT_EQ(made->textureSeed, 690772559u);   // the first value after seeding with 6
  EXPECT_EQ(made->kind, NoStyle);
  EXPECT_EQ(made->height, 22);
  EXPECT_EQ(made->styleSeed, 31u);
  EXPECT_EQ(made->roofTier, 0);
  EXPECT_FALSE(made->hasLights);
  EXPECT_FALSE(made->hasSign);
  // The trim colour comes from the style seed through the palette, not from the colour passed to
  // the constructor.
  const ColorRgba trim = PaletteColor(31u);
  EXPECT_EQ(made->trimColor.red, trim.red);
  EXPECT_EQ(made->trimColor.green, trim.green);
  EXPECT_EQ(made->trimColor.blue, trim.blue);
  EXPECT_EQ(VertexCount(*made->texturedMesh), 0);
  EXPECT_EQ(VertexCount(*made->flatMesh), 0);
  ASSERT_EQ(EntityCount(), 1);
  EXPECT_EQ(EntityAt(0), made);
  EXPECT_FALSE(made->UsesAlpha());
}

// A seed and its negative must pick the same texture. Stored unsigned, -9 is 4294967287, and a
// choice made from that number need not agree with the one for 9.
TEST_F(BuildingGeometry, TextureIdReadsTheSeedAsSigned) {
  if (!FirstTextureEntry()) CreateTextureBank();
  // If the lookups returned 0, the comparisons below could pass without any texture behind them.
  ASSERT_NE(TextureLookup(TextureKind::WindowsPlain), 0u);
  struct Case {
    int32_t seed;
    TextureKind kind;
  };
  const Case cases[] = {{9, TextureKind::WindowsPlain},    {-9, TextureKind::WindowsPlain},
                        {0, TextureKind::WindowsPlain},    {10, TextureKind::WindowsNarrow},
                        {-10, TextureKind::WindowsNarrow}, {17, TextureKind::WindowsLow}};
  for (const Case& c : cases) {
    building->textureSeed = static_cast<uint32_t>(c.seed);
    EXPECT_EQ(building->TextureId(), TextureLookup(c.kind)) << "seed " << c.seed;
  }
}

TEST_F(BuildingGeometry, PolygonCountSumsBothMeshes) {
  AddFlatBox(*building, 0, 1, 0, 1, 0, 1);                     // 5, caps included
  AddWindowWall(*building, 0, 0, 0, 1, 8, 4, 3, 0.0f, false);  // 4 columns: 3 quads
  EXPECT_EQ(building->PolygonCount(), 8);
}

// A front view of a wall and a flat box side by side: the wall in the
// building's colour, the flat box in the building's colour only when asked.
TEST_F(BuildingGeometry, DrawColorsWallsAndFlatPartsAsAsked) {
  AddWindowWall(*building, 10, 3, 20, 1, 8, 5, 3, 0.0f, false);  // x 10..18, y 3..8
  AddFlatBox(*building, 20, 24, 18, 22, 0, 6);                   // x 20..24, y 0..6
  // The view spans x 8 to 26 and y -1 to 10, which leaves room around both shapes. The samples are
  // taken at their centres, (14, 5.5) and (22, 3), well away from edge pixels.
  const OrthoView view{View::Front, 8, 26, -1, 10};
  const int wallColumn = view.Column(14), wallRow = view.Row(5.5f);
  const int boxColumn = view.Column(22), boxRow = view.Row(3);

  for (bool setColor : {true, false}) {
    SCOPED_TRACE(setColor ? "DrawFlat(true)" : "DrawFlat(false)");
    view.Begin();
    building->Draw();
    // Blue stands for a colour chosen by the caller. It is set after Draw, so that the wall's
    // colour cannot be what DrawFlat(false) picks up.
    glColor3f(0.0f, 0.0f, 1.0f);
    building->DrawFlat(setColor);
    Image image = ReadFramebuffer(0, 0, 1280, 720);
    SaveImage(image, setColor ? "building_draw_flat_coloured" : "building_draw_flat_caller");
    const uint8_t* wall = image.At(wallColumn, wallRow);
    EXPECT_EQ(wall[0], 255);
    EXPECT_NEAR(wall[1], 128, 1);
    EXPECT_EQ(wall[2], 0);
    const uint8_t* box = image.At(boxColumn, boxRow);
    if (setColor) {
      EXPECT_EQ(box[0], 255);
      EXPECT_NEAR(box[1], 128, 1);
      EXPECT_EQ(box[2], 0);
    } else {
      EXPECT_EQ(box[0], 0);
      EXPECT_EQ(box[1], 0);
      EXPECT_EQ(box[2], 255);
    }
    // Between the two and below the wall nothing is drawn.
    for (const uint8_t* empty :
         {image.At(view.Column(19), wallRow), image.At(wallColumn, view.Row(1.5f))})
      EXPECT_EQ(empty[0] + empty[1] + empty[2], 0);
  }
}

}  // namespace
