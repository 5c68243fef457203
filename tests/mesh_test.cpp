#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/window_views.h"
#include "geometry/mesh.h"
#include "platform/gl.h"
#include "support/test_support.h"

namespace {

constexpr int Canvas = 64;  // pixels of the test viewport, 16 per world unit

// Texel colours of the 2 × 2 test texture, picked by texture coordinates.
const Vector2 RedUv(0.25f, 0.25f);
const Vector2 GreenUv(0.25f, 0.75f);
const Vector2 BlueUv(0.75f, 0.75f);
const Vector2 WhiteUv(0.75f, 0.25f);

enum class View { Front, FromAbove, FromBelow };

class MeshTest : public testing::Test {
 protected:
  void SetUp() override {
    const uint8_t texels[] = {255, 0, 0, 255, 255, 255, 255, 255,   // t = 0: red, white
                              0, 255, 0, 255, 0, 0, 255, 255};      // t = 1: green, blue
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  void TearDown() override {
    glDeleteTextures(1, &texture_);
    ResizeView();
  }

  // World units −1 … 3 on both screen axes; the view turns the world so that
  // the chosen side faces the viewer.
  void SetUpView(View view) {
    glViewport(0, 0, Canvas, Canvas);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 3, -1, 3, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (view == View::FromAbove) {
      glTranslatef(0, 2, 0);
      glRotatef(90, 1, 0, 0);  // +y toward the viewer, +z down the screen
    } else if (view == View::FromBelow) {
      glRotatef(-90, 1, 0, 0);  // −y toward the viewer, +z up the screen
    }
  }

  Image DrawAndRead(View view, bool cullBackFaces, const std::function<void()>& draw) {
    SetUpView(view);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    if (cullBackFaces) {
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
    } else {
      glDisable(GL_CULL_FACE);
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glColor3f(1, 1, 1);
    draw();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glLoadIdentity();
    return ReadFramebuffer(0, 0, Canvas, Canvas);
  }

  // Number of feedback values the drawing produces (0: nothing reached GL);
  // the values are left in feedback_.
  int FeedbackValues(const std::function<void()>& draw) {
    SetUpView(View::Front);
    glFeedbackBuffer(FeedbackSize, GL_2D, feedback_);
    glRenderMode(GL_FEEDBACK);
    draw();
    int values = glRenderMode(GL_RENDER);
    glLoadIdentity();
    return values;
  }

  static constexpr int FeedbackSize = 4096;
  GLfloat feedback_[FeedbackSize] = {};
  GLuint texture_ = 0;
};

// Pixel of world point (x, y) in the front view, rows counted from the top.
const uint8_t* PixelAt(const Image& image, float x, float y) {
  int column = static_cast<int>((x + 1) * 16);
  int row = Canvas - 1 - static_cast<int>((y + 1) * 16);
  return image.At(column, row);
}

void ExpectRgb(const uint8_t* pixel, int r, int g, int b) {
  EXPECT_EQ(pixel[0], r);
  EXPECT_EQ(pixel[1], g);
  EXPECT_EQ(pixel[2], b);
}

bool IsBlack(const uint8_t* pixel) { return pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0; }

void AddVertices(Mesh& mesh, std::initializer_list<MeshVertex> vertices) {
  for (const MeshVertex& vertex : vertices) AddVertex(mesh, vertex);
}

// The unit box x, y, z ∈ [0, 1] as a building cube: the outline runs
// (0,0) → (1,0) → (1,1) → (0,1) → back to (0,0) in x/z, bottom vertex first in
// each pair. Entry 7 (top of the fourth corner) carries blue, entry 6 (its
// bottom) green, every other vertex red.
void AddUnitCube(Mesh& mesh) {
  const float corners[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  IndexList cube;
  for (int i = 0; i < 5; ++i) {
    Vector2 bottomUv = i == 3 ? GreenUv : RedUv;
    Vector2 topUv = i == 3 ? BlueUv : RedUv;
    cube.push_back(VertexCount(mesh));
    AddVertex(mesh, {Vector3(corners[i][0], 0, corners[i][1]), bottomUv});
    cube.push_back(VertexCount(mesh));
    AddVertex(mesh, {Vector3(corners[i][0], 1, corners[i][1]), topUv});
  }
  AddCube(mesh, cube);
}

// Every pixel inside the square [left, left + 1] × [bottom, bottom + 1] of the
// front view (one texel in from its edges) has the colour.
void ExpectSquareColor(const Image& image, float left, float bottom, int r, int g, int b) {
  for (float y = bottom + 0.1f; y < bottom + 0.95f; y += 0.1f)
    for (float x = left + 0.1f; x < left + 0.95f; x += 0.1f) ExpectRgb(PixelAt(image, x, y), r, g, b);
}

}  // namespace

TEST_F(MeshTest, NewMeshIsEmptyAndOwnsAListName) {
  Mesh mesh;
  EXPECT_NE(mesh.list, 0u);
  EXPECT_EQ(VertexCount(mesh), 0);
  EXPECT_EQ(PolygonCount(mesh), 0);
  EXPECT_FALSE(mesh.compiled);
  EXPECT_EQ(FeedbackValues([&] { Render(mesh); }), 0);
}

TEST_F(MeshTest, PolygonCountsFollowThePrimitiveKind) {
  enum Kind { Strip, Fan, Cube };
  struct Case {
    Kind kind;
    int indices;
    int polygons;
  };
  const Case cases[] = {
      {Strip, 2, 0}, {Strip, 4, 1}, {Strip, 5, 1}, {Strip, 10, 4},
      {Fan, 3, 1},   {Fan, 6, 4},   {Cube, 8, 5},  {Cube, 10, 5}, {Cube, 16, 5},
  };
  for (const Case& c : cases) {
    Mesh mesh;
    IndexList list(c.indices, 0);
    if (c.kind == Strip) AddQuadStrip(mesh, list);
    if (c.kind == Fan) AddFan(mesh, list);
    if (c.kind == Cube) AddCube(mesh, list);
    EXPECT_EQ(PolygonCount(mesh), c.polygons) << "kind " << c.kind << ", " << c.indices << " indices";
  }
}

TEST_F(MeshTest, PolygonCountsAccumulateAcrossPrimitives) {
  Mesh mesh;
  AddCube(mesh, IndexList(10, 0));
  AddCube(mesh, IndexList(8, 0));
  EXPECT_EQ(PolygonCount(mesh), 10);
  AddQuadStrip(mesh, IndexList(10, 0));
  AddFan(mesh, IndexList(6, 0));
  EXPECT_EQ(PolygonCount(mesh), 18);
}

TEST_F(MeshTest, VerticesAndIndexListsAreCopied) {
  Mesh mesh;
  MeshVertex vertex{Vector3(1, 2, 3), Vector2(0.5f, 0.25f)};
  AddVertex(mesh, vertex);
  vertex.position.x = 99;
  AddVertex(mesh, vertex);
  EXPECT_EQ(VertexCount(mesh), 2);
  EXPECT_EQ(mesh.vertices[0].position.x, 1);
  EXPECT_EQ(mesh.vertices[1].position.x, 99);

  IndexList strip = {0, 1, 0, 1};
  AddQuadStrip(mesh, strip);
  strip.push_back(1);
  strip[0] = 1;
  ASSERT_EQ(mesh.quadStrips.size(), 1u);
  EXPECT_EQ(mesh.quadStrips[0], (IndexList{0, 1, 0, 1}));
}

TEST_F(MeshTest, CubeCapsFaceOutwardWithTheirOwnTextureCoordinate) {
  Mesh mesh;
  AddUnitCube(mesh);
  // Seen from above only the top cap survives culling: the cube's square is
  // uniformly the texel of entry 7. From below only the bottom cap: entry 6.
  Image above = DrawAndRead(View::FromAbove, true, [&] { Render(mesh); });
  Image below = DrawAndRead(View::FromBelow, true, [&] { Render(mesh); });
  SaveImage(above, "mesh_cube_from_above");
  // From above, world z runs down the screen: the cube covers screen y 1 … 2.
  ExpectSquareColor(above, 0, 1, 0, 0, 255);
  // From below, world z runs up the screen: screen y 0 … 1.
  ExpectSquareColor(below, 0, 0, 0, 255, 0);
  EXPECT_TRUE(IsBlack(PixelAt(above, 1.5f, 1.5f)));
  EXPECT_TRUE(IsBlack(PixelAt(below, 0.5f, 1.5f)));
}

TEST_F(MeshTest, CubeSidesFaceOutward) {
  Mesh mesh;
  AddUnitCube(mesh);
  // From the front the caps are edge-on; only the near side (z = 1) may
  // survive culling, and it covers the unit square.
  Image culled = DrawAndRead(View::Front, true, [&] { Render(mesh); });
  int covered = 0;
  for (float y = 0.05f; y < 1; y += 0.1f)
    for (float x = 0.05f; x < 1; x += 0.1f) covered += IsBlack(PixelAt(culled, x, y)) ? 0 : 1;
  EXPECT_EQ(covered, 100);
  // The near side holds the green and blue vertices of the fourth corner at
  // x = 0; its left edge therefore shows them, the far side's would be red.
  const uint8_t* leftEdge = PixelAt(culled, 0.05f, 0.5f);
  EXPECT_EQ(leftEdge[0], 0);
  EXPECT_TRUE(leftEdge[1] == 255 || leftEdge[2] == 255);
}

TEST_F(MeshTest, StripsAndFansCoverTheirOutline) {
  Mesh mesh;
  // A strip of two quads over [0, 2] × [0, 1], red on the left, blue on the right.
  AddVertices(mesh, {{Vector3(0, 0, 0), RedUv}, {Vector3(0, 1, 0), RedUv},
                     {Vector3(1, 0, 0), RedUv}, {Vector3(1, 1, 0), RedUv},
                     {Vector3(2, 0, 0), BlueUv}, {Vector3(2, 1, 0), BlueUv}});
  AddQuadStrip(mesh, {0, 1, 2, 3, 4, 5});
  // A fan of two triangles over [0, 1] × [1.5, 2.5], all white.
  int first = VertexCount(mesh);
  AddVertices(mesh, {{Vector3(0, 1.5f, 0), WhiteUv}, {Vector3(1, 1.5f, 0), WhiteUv},
                     {Vector3(1, 2.5f, 0), WhiteUv}, {Vector3(0, 2.5f, 0), WhiteUv}});
  AddFan(mesh, {first, first + 1, first + 2, first + 3});

  Image image = DrawAndRead(View::Front, false, [&] { Render(mesh); });
  SaveImage(image, "mesh_strip_and_fan");
  ExpectSquareColor(image, 0, 0, 255, 0, 0);
  ExpectSquareColor(image, 0, 1.5f, 255, 255, 255);
  ExpectRgb(PixelAt(image, 1.95f, 0.5f), 0, 0, 255);
  EXPECT_FALSE(IsBlack(PixelAt(image, 1.5f, 0.5f)));
  EXPECT_TRUE(IsBlack(PixelAt(image, 2.5f, 0.5f)));
  EXPECT_TRUE(IsBlack(PixelAt(image, 1.5f, 2)));
  EXPECT_TRUE(IsBlack(PixelAt(image, 0.5f, 1.25f)));
}

// Strips or fans one after another in a list are kept apart by a command
// that only feedback mode sees (as a pass-through token); different kinds in
// a row need nothing, and neither does the first primitive of a list.
TEST_F(MeshTest, ListKeepsStripsAndFansOfOneKindApart) {
  struct Case {
    int strips, fans;
    int separators;
  };
  const Case cases[] = {
      {1, 1, 0},  // strip, fan
      {2, 0, 1},  // strip, strip
      {0, 3, 2},  // fan, fan, fan
      {2, 2, 2},  // strip, strip, fan, fan
  };
  // Cubes (a strip of sides, then caps) take the same path; they are left
  // out here because the driver's feedback mode crashes on their lists.
  SetMeshRecording(MeshRecording::Primitives);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.strips << " strips, " << c.fans << " fans");
    Mesh mesh;
    AddVertices(mesh, {{Vector3(0, 0, 0), RedUv}, {Vector3(0, 1, 0), RedUv},
                       {Vector3(1, 0, 0), RedUv}, {Vector3(1, 1, 0), RedUv}});
    for (int i = 0; i < c.strips; ++i) AddQuadStrip(mesh, {1, 0, 3, 2});
    for (int i = 0; i < c.fans; ++i) AddFan(mesh, {0, 2, 3, 1});
    Compile(mesh);
    const int values = FeedbackValues([&] { glCallList(mesh.list); });
    int separators = 0;
    for (int i = 0; i < values;) {
      const GLenum token = static_cast<GLenum>(feedback_[i]);
      separators += token == GL_PASS_THROUGH_TOKEN;
      i += token == GL_POLYGON_TOKEN ? 2 + 2 * static_cast<int>(feedback_[i + 1]) : 2;
    }
    EXPECT_EQ(separators, c.separators);
  }
  SetMeshRecording(MeshRecording::Triangles);
}

// Recorded as one run of triangles, every kind of primitive covers the same
// pixels with the same texels as when recorded as itself, from the front and
// from above and below, culled or not, filled and as lines (the diagonals of
// quads left out, the outlines drawn in the same order, which decides the
// colour where two meet), immediate and compiled. Each case draws after the
// last, so an edge flag left behind would show in the next.
TEST_F(MeshTest, TrianglesDrawWhatThePrimitivesDraw) {
  auto cube = [](Mesh& mesh) { AddUnitCube(mesh); };
  auto stripAndFan = [](Mesh& mesh) {
    AddVertices(mesh, {{Vector3(0, 0, 0), RedUv}, {Vector3(0, 1, 0), GreenUv}, {Vector3(1, 0, 0), BlueUv},
                       {Vector3(1, 1, 0), WhiteUv}, {Vector3(2, 0, 0), RedUv}, {Vector3(2, 1, 0), GreenUv}});
    AddQuadStrip(mesh, {1, 0, 3, 2, 5, 4});
    AddVertices(mesh, {{Vector3(0.5f, 1.5f, 0.5f), WhiteUv}, {Vector3(-0.5f, 1.2f, 0), RedUv},
                       {Vector3(0.2f, 2.5f, 0), GreenUv}, {Vector3(1.4f, 2.2f, 0), BlueUv},
                       {Vector3(1.6f, 1.1f, 0), RedUv}});
    AddFan(mesh, {6, 10, 9, 8, 7});
  };
  const struct {
    const char* name;
    std::function<void(Mesh&)> build;
    std::vector<View> views;  // those that see it
  } meshes[] = {{"cube", cube, {View::Front, View::FromAbove, View::FromBelow}},
                {"strip and fan", stripAndFan, {View::Front}}};
  for (const auto& m : meshes) {
    for (View view : m.views) {
      for (bool cull : {false, true}) {
        for (GLenum mode : {GL_FILL, GL_LINE}) {
          for (bool compiled : {false, true}) {
            SCOPED_TRACE(testing::Message() << m.name << ", view " << static_cast<int>(view) << (cull ? ", culled" : "")
                                            << (mode == GL_LINE ? ", lines" : ", filled")
                                            << (compiled ? ", compiled" : ", immediate"));
            Image images[2];
            for (MeshRecording recording : {MeshRecording::Primitives, MeshRecording::Triangles}) {
              SetMeshRecording(recording);
              Mesh mesh;
              m.build(mesh);
              if (compiled) Compile(mesh);
              images[recording == MeshRecording::Triangles] = DrawAndRead(view, cull, [&] {
                glPolygonMode(GL_FRONT_AND_BACK, mode);
                Render(mesh);
                glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
              });
            }
            SetMeshRecording(MeshRecording::Triangles);
            int lit = 0;
            for (size_t i = 0; i < images[1].rgba.size(); i += 4) lit += !IsBlack(&images[1].rgba[i]);
            EXPECT_GT(lit, mode == GL_LINE ? 8 : 64);
            EXPECT_EQ(images[0].rgba, images[1].rgba);
          }
        }
      }
    }
  }
}

TEST_F(MeshTest, CompiledMeshDrawsTheSameAndIgnoresLaterPrimitives) {
  Mesh mesh;
  AddUnitCube(mesh);
  Image immediate = DrawAndRead(View::FromAbove, true, [&] { Render(mesh); });
  Compile(mesh);
  EXPECT_TRUE(mesh.compiled);
  Image compiled = DrawAndRead(View::FromAbove, true, [&] { Render(mesh); });
  EXPECT_EQ(compiled.rgba, immediate.rgba);

  // A fan facing up over the whole view, added after compiling: not drawn.
  // The same fan in an uncompiled mesh is drawn over the cube.
  auto addFan = [](Mesh& target) {
    int first = VertexCount(target);
    AddVertices(target, {{Vector3(-1, 0, -1), WhiteUv}, {Vector3(3, 0, 3), WhiteUv},
                         {Vector3(3, 0, -1), WhiteUv}});
    AddFan(target, {first, first + 1, first + 2});
  };
  addFan(mesh);
  Image later = DrawAndRead(View::FromAbove, true, [&] { Render(mesh); });
  EXPECT_EQ(later.rgba, immediate.rgba);

  Mesh uncompiled;
  AddUnitCube(uncompiled);
  addFan(uncompiled);
  Image withFan = DrawAndRead(View::FromAbove, true, [&] { Render(uncompiled); });
  ExpectRgb(PixelAt(withFan, 2.5f, 2.5f), 255, 255, 255);
  EXPECT_NE(withFan.rgba, immediate.rgba);
}

TEST_F(MeshTest, CompiledRenderCallsTheMeshListInsteadOfItsGeometry) {
  Mesh mesh;
  AddUnitCube(mesh);
  Compile(mesh);
  // Record Render into a list of our own, then empty the mesh's list: if
  // Render had emitted geometry, our list would still draw it.
  GLuint outer = glGenLists(1);
  glNewList(outer, GL_COMPILE);
  Render(mesh);
  glEndList();
  EXPECT_GT(FeedbackValues([&] { glCallList(outer); }), 0);
  glNewList(mesh.list, GL_COMPILE);
  glEndList();
  EXPECT_EQ(FeedbackValues([&] { glCallList(outer); }), 0);
  glDeleteLists(outer, 1);
}

TEST_F(MeshTest, DestroyingAMeshDeletesItsList) {
  auto mesh = std::make_unique<Mesh>();
  AddUnitCube(*mesh);
  Compile(*mesh);
  GLuint list = mesh->list;
  EXPECT_TRUE(glIsList(list));
  mesh.reset();
  EXPECT_FALSE(glIsList(list));
}
