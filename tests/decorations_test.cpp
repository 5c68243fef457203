/*
 * Builds each kind of decoration (antenna, sign, street-light strip, light band) and reads back
 * its mesh, position, type, texture and alpha flag, comparing them with coordinates worked out by
 * hand. The tests share global state: the entity registry and the light list, emptied around each
 * test, and the texture bank, which is kept once made. Each test creates an entity first and then
 * hands it to a builder that fills it in. The last test draws a sign and samples the framebuffer,
 * so it needs a working GL context.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "decorations/decoration.h"
#include "support/generation_helpers.h"
#include "support/test_support.h"
#include "textures/texture_bank.h"

namespace {

class Decorations : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A bank that already exists in this process is kept; the texture checks below need non-zero
    // names from it.
    if (!FirstTextureEntry()) CreateTextureBank();
  }
  void SetUp() override {
    // Cleared before the test as well as after it, because the checks on light and entity counts
    // would also count leftovers from another suite.
    EntityClear();
    ClearLights();
  }
  void TearDown() override {
    EntityClear();
    ClearLights();
  }
};

// EXPECT_FLOAT_EQ allows 4 units in the last place, so it suits coordinates that come out almost
// exactly; the light band's cornered offsets use EXPECT_NEAR instead.
void ExpectPosition(const Vector3& p, float x, float y, float z) {
  EXPECT_FLOAT_EQ(p.x, x);
  EXPECT_FLOAT_EQ(p.y, y);
  EXPECT_FLOAT_EQ(p.z, z);
}

TEST_F(Decorations, AntennaIsAPyramidWithABlinkingLightAboveTheTip) {
  auto* antenna = &CreateEntity<Decoration>();
  BuildAntenna(*antenna, Vector3(100, 50, 200), 15);
  const Mesh& mesh = *antenna->mesh;
  ASSERT_EQ(mesh.vertices.size(), 6u);
  // Vertex 0 is the tip: base y 50 plus height 15 gives 65.
  ExpectPosition(mesh.vertices[0].position, 100, 65, 200);
  // The foot: a square of side 2 around the base, its first corner repeated.
  const float footX[5] = {99, 101, 101, 99, 99};
  const float footZ[5] = {199, 199, 201, 201, 199};
  for (int i = 1; i < 6; ++i)
    ExpectPosition(mesh.vertices[i].position, footX[i - 1], 50, footZ[i - 1]);
  EXPECT_EQ(mesh.vertices[0].uv.y, 1.0f);
  ASSERT_EQ(mesh.fans.size(), 1u);
  // A fan of n indices makes n − 2 triangles, so these six give the four sides and no floor.
  // Without the repeated first corner the fourth side would be left open.
  EXPECT_EQ(mesh.fans[0], (IndexList{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(antenna->PolygonCount(), 4);
  EXPECT_FALSE(mesh.compiled);
  ExpectPosition(antenna->position, 100, 50, 200);
  EXPECT_EQ(antenna->type, DecorationAntenna);
  EXPECT_EQ(antenna->TextureId(), TextureLookup(TextureKind::Lattice));
  // The comparison above would also hold if both names were 0, so the lookup itself must be shown
  // to find a texture.
  EXPECT_NE(TextureLookup(TextureKind::Lattice), 0u);

  std::vector<const Light*> lights = AllLights();
  ASSERT_EQ(lights.size(), 1u);
  // One unit above the tip: 50 + 15 + 1 = 66.
  ExpectPosition(lights[0]->position, 100, 66, 200);
  EXPECT_TRUE(lights[0]->blinking);
  EXPECT_EQ(lights[0]->size, 1);
  const ColorRgba warm = ColorFromBytes(255, 192, 160);
  EXPECT_EQ(lights[0]->color.red, warm.red);
  EXPECT_EQ(lights[0]->color.green, warm.green);
  EXPECT_EQ(lights[0]->color.blue, warm.blue);
}

TEST_F(Decorations, AntennaHalfWidthScalesWithItsHeight) {
  auto* antenna = &CreateEntity<Decoration>();
  BuildAntenna(*antenna, Vector3(0, 0, 0), 30);
  ExpectPosition(antenna->mesh->vertices[0].position, 0, 30, 0);
  // Half the width is a fifteenth of the height: 30 / 15 = 2 here, against 1 for the antenna of
  // 15. Vertex 3 is the foot corner toward +x and +z.
  ExpectPosition(antenna->mesh->vertices[3].position, 2, 0, 2);
}

TEST_F(Decorations, SignQuadStandsOffItsEdgeAndTakesANameRow) {
  struct Case {
    int row;
    float vLow;
  };
  // The texture holds 16 rows, each 1/16 = 0.0625 high, and the row is taken as a remainder: 17
  // gives row 1. A C++ remainder keeps its sign, so −1 gives −0.0625 and not the last row.
  const Case cases[] = {{17, 0.0625f}, {0, 0.0f}, {15, 0.9375f}, {-1, -0.0625f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row);
    EntityClear();
    auto* sign = &CreateEntity<Decoration>();
    const ColorRgba color(0.3f, 0.6f, 0.9f);
    BuildSign(*sign, Vector2(0, 0), Vector2(16, 0), 5, c.row, color);
    const Mesh& mesh = *sign->mesh;
    ASSERT_EQ(mesh.vertices.size(), 4u);
    // 16 wide and 3 high, pushed 0.2 off the edge.
    ExpectPosition(mesh.vertices[0].position, 0, 5, 0.2f);
    ExpectPosition(mesh.vertices[1].position, 16, 5, 0.2f);
    ExpectPosition(mesh.vertices[2].position, 16, 8, 0.2f);
    ExpectPosition(mesh.vertices[3].position, 0, 8, 0.2f);
    const float u[4] = {0, 0.5f, 0.5f, 0};
    const float v[4] = {c.vLow, c.vLow, c.vLow + 0.0625f, c.vLow + 0.0625f};
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(mesh.vertices[i].uv.x, u[i]);
      EXPECT_FLOAT_EQ(mesh.vertices[i].uv.y, v[i]);
    }
    ASSERT_EQ(mesh.quadStrips.size(), 1u);
    // A quad strip takes its vertices in pairs, so the upper two are swapped against their order
    // around the outline; 0, 1, 2, 3 would make a quad that crosses itself.
    EXPECT_EQ(mesh.quadStrips[0], (IndexList{0, 1, 3, 2}));
    EXPECT_EQ(sign->PolygonCount(), 1);
    EXPECT_FALSE(mesh.compiled);
    // The entity sits at the middle of the edge it was given, at the sign's foot and without the
    // 0.2 offset.
    ExpectPosition(sign->position, 8, 5, 0);
    EXPECT_EQ(sign->color.blue, 0.9f);
    EXPECT_EQ(sign->type, DecorationSign);
    EXPECT_EQ(sign->TextureId(), TextureLookup(TextureKind::Signs));
    EXPECT_NE(TextureLookup(TextureKind::Signs), 0u);
  }
}

TEST_F(Decorations, SignOffsetIsItsDirectionTurnedAQuarter) {
  // From start to end along +x the sign stands off toward +z (above); along −x
  // toward −z, along +z toward −x: the roofs pass their edges so that this is outward.
  auto* along = &CreateEntity<Decoration>();
  // A direction (dx, dz) turns into the offset (−dz, dx) × 0.2. Here (−1, 0) becomes (0, −0.2),
  // and 4 − 0.2 = 3.8.
  BuildSign(*along, Vector2(16, 4), Vector2(0, 4), 0, 0, ColorRgba());
  EXPECT_FLOAT_EQ(along->mesh->vertices[0].position.z, 3.8f);
  auto* across = &CreateEntity<Decoration>();
  BuildSign(*across, Vector2(2, 0), Vector2(2, 8), 0, 0, ColorRgba());
  EXPECT_FLOAT_EQ(across->mesh->vertices[0].position.x, 1.8f);
  EXPECT_FLOAT_EQ(across->mesh->vertices[2].position.y, 1.5f);  // 8 long: 1.5 high
}

TEST_F(Decorations, StreetLightStripRepeatsTheSpriteAlongItsLongSide) {
  struct Case {
    float sizeX, sizeZ;
    float uRepeat, vRepeat;
  };
  // The long side repeats the sprite by the ratio of the sides brought to a whole number, the
  // short side once: 30 / 7 = 4.29 gives 4, and 6.5 / 2 = 3.25 gives 3.
  const Case cases[] = {{30, 7, 4, 1}, {7, 30, 1, 4}, {5, 5, 1, 1}, {6.5f, 2, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sizeX << " x " << c.sizeZ);
    EntityClear();
    auto* strip = &CreateEntity<Decoration>();
    BuildStreetLightStrip(*strip, 40, 60, c.sizeX, c.sizeZ, 2, ColorRgba(1, 1, 0));
    const Mesh& mesh = *strip->mesh;
    ASSERT_EQ(mesh.vertices.size(), 4u);
    ExpectPosition(mesh.vertices[0].position, 40, 2, 60);
    ExpectPosition(mesh.vertices[1].position, 40, 2, 60 + c.sizeZ);
    ExpectPosition(mesh.vertices[2].position, 40 + c.sizeX, 2, 60 + c.sizeZ);
    ExpectPosition(mesh.vertices[3].position, 40 + c.sizeX, 2, 60);
    EXPECT_EQ(mesh.vertices[2].uv.x, c.uRepeat);
    EXPECT_EQ(mesh.vertices[2].uv.y, c.vRepeat);
    EXPECT_EQ(mesh.vertices[1].uv.y, c.vRepeat);
    EXPECT_EQ(mesh.vertices[3].uv.x, c.uRepeat);
    EXPECT_EQ(mesh.quadStrips.at(0), (IndexList{0, 1, 3, 2}));
    EXPECT_EQ(strip->PolygonCount(), 1);
    EXPECT_TRUE(mesh.compiled);
    ExpectPosition(strip->position, 40 + c.sizeX * 0.5f, 2, 60 + c.sizeZ * 0.5f);
    EXPECT_EQ(strip->type, DecorationStreetLightStrip);
    EXPECT_EQ(strip->TextureId(), TextureLookup(TextureKind::LightSprite));
    EXPECT_NE(TextureLookup(TextureKind::LightSprite), 0u);
  }
}

// The rooftop outline of a 10 × 6 slab, corners in the order the roofs pass them.
const Vector3 Slab[4] = {Vector3(0, 20, 6), Vector3(0, 20, 0), Vector3(10, 20, 0),
                         Vector3(10, 20, 6)};

TEST_F(Decorations, LightBandRingsTheOutlineJustOutsideIt) {
  auto* band = &CreateEntity<Decoration>();
  BuildLightBand(*band, Slab, 4, 2, 6, ColorRgba(0, 1, 0));
  const Mesh& mesh = *band->mesh;
  // Four corners plus the first one again make five steps of a bottom and a top vertex; the ten
  // indices then form four quads, closing the ring.
  ASSERT_EQ(mesh.vertices.size(), 10u);
  ASSERT_EQ(mesh.quadStrips.size(), 1u);
  EXPECT_EQ(mesh.quadStrips[0], (IndexList{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(band->PolygonCount(), 4);
  EXPECT_TRUE(mesh.compiled);
  EXPECT_FALSE(band->UsesAlpha());
  EXPECT_EQ(band->TextureId(), TextureLookup(TextureKind::LightStrips));
  EXPECT_NE(TextureLookup(TextureKind::LightStrips), 0u);
  ExpectPosition(band->position, 5, 20, 3);

  // Each corner moves 0.2 outward, square to the line from the corner before
  // it to the one after it (a diagonal of the 10 × 6 slab, 6 : 10).
  const float a = 0.2f * 6 / std::sqrt(136.0f), b = 0.2f * 10 / std::sqrt(136.0f);
  // For corner 0 the neighbours are (10, 6) and (0, 0), so the line between them runs (−10, −6).
  // Its outward normal is (−6, 10) / √136, which times 0.2 gives about (−0.103, 0.171), that is
  // (−a, b).
  const Vector3 expected[5] = {Vector3(-a, 20, 6 + b), Vector3(-a, 20, -b), Vector3(10 + a, 20, -b),
                               Vector3(10 + a, 20, 6 + b), Vector3(-a, 20, 6 + b)};
  float u = 0;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(testing::Message() << "step " << i);
    const MeshVertex& bottom = mesh.vertices[2 * i];
    const MeshVertex& top = mesh.vertices[2 * i + 1];
    EXPECT_NEAR(bottom.position.x, expected[i].x, 1e-5);
    EXPECT_NEAR(bottom.position.z, expected[i].z, 1e-5);
    EXPECT_FLOAT_EQ(bottom.position.y, 20);
    EXPECT_FLOAT_EQ(top.position.y, 22);
    EXPECT_FLOAT_EQ(top.position.x, bottom.position.x);
    // Row 6 is band 2: the top takes the lower v.
    EXPECT_FLOAT_EQ(bottom.uv.y, 0.75f);
    EXPECT_FLOAT_EQ(top.uv.y, 0.5f);
    if (i > 0) {
      // u runs on by a tenth of the slanted distance from the previous top vertex.
      const Vector3 from = mesh.vertices[2 * i - 1].position;
      // The distance runs from the displaced top vertex to the corner before displacement, so it
      // includes the band's height. Step 1 goes from (−0.103, 22, 6.171) to (0, 20, 0): length
      // about 6.49, u about 0.649.
      u += 0.1f * VectorLength(Slab[i % 4] - from);
    }
    EXPECT_NEAR(bottom.uv.x, u, 1e-5);
    EXPECT_EQ(top.uv.x, bottom.uv.x);
  }
  EXPECT_GT(mesh.vertices[8].uv.x, 3.2f);  // at least the perimeter of 32, tenfold smaller
}

TEST_F(Decorations, LightBandRowKeepsItsSign) {
  struct Case {
    int row;
    float vLow, vHigh;
  };
  // Four bands share the texture, each 0.25 high, and the row is a signed remainder by 4: 6 gives
  // 2 and so 0.5 to 0.75, 4 wraps to 0, and −1 gives −0.25 to 0.
  const Case cases[] = {{6, 0.5f, 0.75f}, {-1, -0.25f, 0.0f}, {3, 0.75f, 1.0f}, {4, 0.0f, 0.25f}};
  for (const Case& c : cases) {
    EntityClear();
    auto* band = &CreateEntity<Decoration>();
    BuildLightBand(*band, Slab, 4, 1, c.row, ColorRgba());
    EXPECT_FLOAT_EQ(band->mesh->vertices[1].uv.y, c.vLow) << "row " << c.row;
    EXPECT_FLOAT_EQ(band->mesh->vertices[0].uv.y, c.vHigh) << "row " << c.row;
  }
}

TEST_F(Decorations, OnlyTheLightBandIsOpaque) {
  auto* fresh = &CreateEntity<Decoration>();
  EXPECT_FALSE(fresh->UsesAlpha());
  EXPECT_EQ(fresh->type, DecorationEmpty);
  EXPECT_EQ(fresh->PolygonCount(), 0);

  auto* antenna = &CreateEntity<Decoration>();
  BuildAntenna(*antenna, Vector3(5, 0, 5), 15);
  auto* sign = &CreateEntity<Decoration>();
  BuildSign(*sign, Vector2(0, 0), Vector2(4, 0), 0, 1, ColorRgba());
  auto* strip = &CreateEntity<Decoration>();
  BuildStreetLightStrip(*strip, 0, 0, 8, 1, 2, ColorRgba());
  auto* band = &CreateEntity<Decoration>();
  BuildLightBand(*band, Slab, 4, 1, 0, ColorRgba());
  EXPECT_TRUE(antenna->UsesAlpha());
  EXPECT_TRUE(sign->UsesAlpha());
  EXPECT_TRUE(strip->UsesAlpha());
  EXPECT_FALSE(band->UsesAlpha());
  // The untouched decoration and the four built ones; the antenna's light is not counted as an
  // entity.
  EXPECT_EQ(EntityCount(), 5);
}

// Drawn without texturing, a sign is a rectangle in its colour: 16 × 3 on
// screen, standing on its bottom edge.
TEST_F(Decorations, SignDrawsAsARectangleInItsColor) {
  auto* sign = &CreateEntity<Decoration>();
  BuildSign(*sign, Vector2(2, 0), Vector2(18, 0), 4, 0, ColorRgba(1, 0, 1));
  // 20 units across 1280 pixels and 11.25 across 720 both give 64 pixels to a unit, so the sign
  // covers about 1024 × 192 pixels.
  const OrthoView view{View::Front, 0, 20, 0, 11.25f};
  view.Begin();
  // A current colour unlike the sign's shows that Draw sets its own: a sign left green would fail
  // the magenta test.
  glColor3f(0, 1, 0);
  sign->Draw();
  Image image = ReadFramebuffer(0, 0, 1280, 720);
  SaveImage(image, "decoration_sign_front");
  int covered = 0, outside = 0;
  for (int y = 0; y < 720; y += 4) {
    for (int x = 0; x < 1280; x += 4) {
      const uint8_t* p = image.At(x, y);
      const bool magenta = p[0] == 255 && p[1] == 0 && p[2] == 255;
      const bool inside = x > view.Column(2) + 1 && x < view.Column(18) - 1 &&
                          y > view.Row(7) + 1 && y < view.Row(4) - 1;
      // Despite its name this is the whole rectangle grown by a pixel, not only its border. Pixels
      // between the shrunk and the grown rectangle count toward neither total, so rounding at the
      // border cannot decide the result.
      const bool edge = x >= view.Column(2) - 1 && x <= view.Column(18) + 1 &&
                        y >= view.Row(7) - 1 && y <= view.Row(4) + 1;
      if (inside) covered += magenta;
      // The sum is compared with 0 before it is added, so this counts pixels that are not black,
      // whatever their brightness.
      if (!edge) outside += p[0] + p[1] + p[2] != 0;
    }
  }
  // One sample per 4 × 4 pixels, about 256 × 48 = 12288; the 95 % bound leaves room for the
  // samples lost at the shrunk border.
  const int insideSamples =
      ((view.Column(18) - view.Column(2)) / 4) * ((view.Row(4) - view.Row(7)) / 4);
  EXPECT_GE(covered, insideSamples * 95 / 100);
  EXPECT_EQ(outside, 0);
}

}  // namespace
