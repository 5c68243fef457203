/*
 * Tests the entity registry and its per-block display lists with entities that emit feedback
 * markers instead of geometry. A test registers entities, lets EntityTick sort them and record
 * their lists within a time budget, then replays the lists in feedback mode to read back which
 * entity drew what, and in what order. Registry, texture bank, clock, settings and GL state are
 * shared by the whole process: the fixture prepares the first three before each test, while tests
 * that change settings or GL state put them back themselves.
 */
#include "geometry/entity.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "camera/camera.h"
#include "camera/camera_testing.h"
#include "camera/visibility.h"
#include "hosts/headless/headless.h"
#include "platform/gl.h"
#include "render/entity_drawing.h"
#include "shell/settings.h"
#include "textures/texture_bank.h"

namespace {

// What the test entities emit: glPassThrough markers that end up in the
// display lists being recorded, so playing a list in feedback mode tells
// which entity drew what.
constexpr int DrawMark = 1;
constexpr int FlatMark = 2;
constexpr int FlatColorMark = 3;

// The last decimal digit holds the kind and the rest the tag: entity 2 drawn flat gives 22, and 22
// / 10 gives the tag back. Kinds must therefore stay below 10.
int Marker(int tag, int what) { return tag * 10 + what; }

// Raised by the TestEntity destructor, so a test can see that the registry really deletes what it
// holds.
int destroyedCount = 0;

class TestEntity : public Entity {
 public:
  TestEntity(int tag, float x, float z, unsigned texture = 1, bool alpha = false, int polygons = 0)
      : tag_(tag), texture_(texture), alpha_(alpha), polygons_(polygons) {
    position = Vector3(x, 0, z);
  }
  ~TestEntity() override { ++destroyedCount; }
  // Runs while a list is being recorded. The marker is compiled into the list, but the clock moves
  // at once and only then, so replaying the list costs no time.
  void Draw() override {
    glPassThrough(static_cast<GLfloat>(Marker(tag_, DrawMark)));
    HeadlessAdvanceTicks(drawCostMs_);
  }
  // Costs no time, so in the budget tests an entity uses up its draw cost through Draw alone. The
  // two markers tell the black flat list from the coloured one.
  void DrawFlat(bool setColor) override {
    glPassThrough(static_cast<GLfloat>(Marker(tag_, setColor ? FlatColorMark : FlatMark)));
  }
  unsigned TextureId() override { return texture_; }
  bool UsesAlpha() override { return alpha_; }
  int PolygonCount() override { return polygons_; }

  int tag() const { return tag_; }
  // Changes the count without the registry hearing of it, which is how the tests tell a cached sum
  // from a fresh one.
  void SetPolygons(int polygons) { polygons_ = polygons; }
  // Milliseconds the clock moves on while this entity is recorded.
  void SetDrawCost(uint32_t milliseconds) { drawCostMs_ = milliseconds; }

 private:
  int tag_;
  unsigned texture_;
  bool alpha_;
  int polygons_;
  uint32_t drawCostMs_ = 0;
};

// The pass-through markers that the drawing produces, in order.
template <typename Drawing>
std::vector<int> MarkersOf(Drawing draw) {
  // Static because 65536 floats take 256 KB, a lot for a stack. The buffer has to be set before
  // feedback mode is entered, or GL refuses the switch.
  static GLfloat buffer[1 << 16];
  glFeedbackBuffer(1 << 16, GL_2D, buffer);
  glRenderMode(GL_FEEDBACK);
  draw();
  // Leaving feedback mode returns the number of floats written, or a negative number if the buffer
  // overflowed; the loop then does not run and the result is empty.
  int values = glRenderMode(GL_RENDER);
  std::vector<int> markers;
  // A pass-through record is two floats, the token and the marker. Real geometry would bring other
  // tokens and record lengths, which the check on each token reports.
  for (int i = 0; i + 1 < values; i += 2) {
    EXPECT_EQ(buffer[i], static_cast<GLfloat>(GL_PASS_THROUGH_TOKEN));
    markers.push_back(static_cast<int>(buffer[i + 1]));
  }
  return markers;
}

std::vector<int> Markers(unsigned list) {
  return MarkersOf([list] { glCallList(list); });
}

// Works on a copy of the current settings so that only the flat flag changes. The setting outlives
// the test, so callers set it back to false.
void SetFlat(bool flat) {
  DisplaySettings settings = CurrentDisplaySettings();
  settings.flat = flat;
  SetDisplaySettings(settings);
}

// The limit on ticks turns a recording that never finishes into a failure instead of a hang. A
// failed ASSERT leaves only this helper; the calling test runs on.
void TickUntilReady() {
  for (int tick = 0; tick < 2000 && !EntitiesReady(); ++tick) EntityTick();
  ASSERT_TRUE(EntitiesReady());
}

// The bank outlives single tests, so it is created only when it has no entries yet. Entities are
// neither sorted nor recorded until it is ready.
void EnsureTextureBankReady() {
  if (FirstTextureEntry() == nullptr) CreateTextureBank();
  for (int tick = 0; tick < 40 && !TextureBankReady(); ++tick) TextureBankTick();
  ASSERT_TRUE(TextureBankReady());
}

class EntityTest : public testing::Test {
 protected:
  void SetUp() override {
    EnsureTextureBankReady();
    EntityClear();
    HeadlessSetTickCount(1000);
    // Reset after EntityClear, so that entities left over from before the test do not count.
    destroyedCount = 0;
  }
  void TearDown() override { EntityClear(); }
};

}  // namespace

TEST(CompareEntities, OpaqueFirstThenAscendingTexture) {
  struct Case {
    bool alphaA;
    unsigned textureA;
    bool alphaB;
    unsigned textureB;
    int expected;
  };
  // Blending decides before the texture: opaque 9 comes before blended 1. Read as signed,
  // 0x80000000 would be negative and come before 1, so that case expects 1.
  const Case cases[] = {
      {true, 1, false, 9, 1},   {false, 9, true, 1, -1},  {false, 3, false, 5, -1},
      {false, 5, false, 3, 1},  {true, 5, true, 3, 1},    {true, 4, true, 4, 0},
      {false, 0, false, 0, 0},  {false, 0x80000000u, false, 1, 1},  // unsigned comparison
  };
  for (const Case& c : cases) {
    // Entities register themselves; the registry deletes them at the next clear.
    auto* a = &CreateEntity<TestEntity>(1, 0, 0, c.textureA, c.alphaA);
    auto* b = &CreateEntity<TestEntity>(2, 0, 0, c.textureB, c.alphaB);
    EXPECT_EQ(CompareEntities(a, b), c.expected)
        << c.alphaA << "/" << c.textureA << " vs " << c.alphaB << "/" << c.textureB;
  }
  // This test runs without the fixture and has to empty the registry itself.
  EntityClear();
}

// Without a tick the entities stay in the order of registration. An index outside the range gives
// null, also when the registry is empty.
TEST_F(EntityTest, RegistrationCountsAndKeepsOrder) {
  EXPECT_EQ(EntityCount(), 0);
  EXPECT_EQ(EntityAt(0), nullptr);
  auto* first = &CreateEntity<TestEntity>(1, 0, 0);
  auto* second = &CreateEntity<TestEntity>(2, 0, 0);
  EXPECT_EQ(EntityCount(), 2);
  EXPECT_EQ(EntityAt(0), first);
  EXPECT_EQ(EntityAt(1), second);
  EXPECT_EQ(EntityAt(2), nullptr);
  EXPECT_EQ(EntityAt(-1), nullptr);
}

TEST_F(EntityTest, FirstTickSortsOpaqueBeforeBlendedByAscendingTexture) {
  struct Made {
    unsigned texture;
    bool alpha;
  };
  // Opaque texture 5 appears twice to show that equal keys both survive the sort. Only the keys
  // are compared below, so the order of the two is left open.
  const Made made[] = {{7, true}, {5, false}, {2, true}, {3, false}, {9, false}, {1, true}, {5, false}};
  for (int i = 0; i < 7; ++i) CreateEntity<TestEntity>(i, 0, 0, made[i].texture, made[i].alpha);
  EntityTick();
  ASSERT_EQ(EntityCount(), 7);
  std::vector<std::pair<bool, unsigned>> order;
  for (int i = 0; i < 7; ++i) order.push_back({EntityAt(i)->UsesAlpha(), EntityAt(i)->TextureId()});
  std::vector<std::pair<bool, unsigned>> expected = {{false, 3}, {false, 5}, {false, 5}, {false, 9},
                                                     {true, 1},  {true, 2},  {true, 7}};
  EXPECT_EQ(order, expected);
}

TEST_F(EntityTest, BlockFollowsTruncationOfPosition) {
  struct Case {
    float x, z;
    int blockX, blockZ;  // -1: never recorded
  };
  // The block is the position divided by 32 and cut toward zero: 700 / 32 = 21.9 gives 21, and −5
  // / 32 = −0.16 still gives 0. −32 gives −1 and 1024 gives 32, both outside the grid of 0 … 31.
  const Case cases[] = {
      {31.9f, 0, 0, 0},    {32.0f, 0, 1, 0},       {-5, 0, 0, 0},       {0, -5, 0, 0},
      {-32, 0, -1, -1},    {1024, 0, -1, -1},      {0, 1024, -1, -1},   {1023.9f, 1023.9f, 31, 31},
      {100, 700, 3, 21},   {64.0f, 95.99f, 2, 2},  {-0.5f, 31.99f, 0, 0},
  };
  int tag = 0;
  for (const Case& c : cases) CreateEntity<TestEntity>(++tag, c.x, c.z);
  TickUntilReady();

  // Indexed by tag; tags start at 1, so slot 0 stays empty. A set of blocks per entity also
  // exposes one that was recorded in several blocks.
  std::vector<std::set<std::pair<int, int>>> blocksOf(tag + 1);
  for (int bx = 0; bx < 32; ++bx)
    for (int bz = 0; bz < 32; ++bz)
      for (int marker : Markers(EntityBlockLists(bx, bz).textured)) blocksOf[marker / 10].insert({bx, bz});
  tag = 0;
  for (const Case& c : cases) {
    ++tag;
    std::set<std::pair<int, int>> expected;
    // For a position outside the grid the expected set stays empty: the entity is registered but
    // drawn by no block.
    if (c.blockX >= 0) expected.insert({c.blockX, c.blockZ});
    EXPECT_EQ(blocksOf[tag], expected) << "entity at x " << c.x << ", z " << c.z;
  }
}

TEST_F(EntityTest, BlockListsSeparateTexturedFlatAndBlended) {
  CreateEntity<TestEntity>(1, 40, 40, 5);
  CreateEntity<TestEntity>(2, 41, 41, 3);
  CreateEntity<TestEntity>(3, 42, 42, 4, true);
  CreateEntity<TestEntity>(4, 80, 40, 2);  // another block
  TickUntilReady();
  // Positions 40 … 42 divided by 32 give block (1, 1), while x 80 gives block (2, 1), so marker 4
  // must be absent from all four lists. The blended entity has no place in the flat lists either.
  BlockLists lists = EntityBlockLists(1, 1);

  // Opaque entities in ascending texture order: 3 before 5.
  EXPECT_EQ(Markers(lists.textured), (std::vector<int>{Marker(2, DrawMark), Marker(1, DrawMark)}));
  EXPECT_EQ(Markers(lists.flat), (std::vector<int>{Marker(2, FlatMark), Marker(1, FlatMark)}));
  EXPECT_EQ(Markers(lists.flatColor),
            (std::vector<int>{Marker(2, FlatColorMark), Marker(1, FlatColorMark)}));
  EXPECT_EQ(Markers(lists.blended), (std::vector<int>{Marker(3, DrawMark)}));
}

TEST_F(EntityTest, BlockListsCarryTheirStateChanges) {
  CreateEntity<TestEntity>(1, 40, 40, 5);
  CreateEntity<TestEntity>(2, 41, 41, 3);
  CreateEntity<TestEntity>(3, 42, 42, 4, true);
  TickUntilReady();
  BlockLists lists = EntityBlockLists(1, 1);

  // Each entity binds its own texture: after the list the last one is bound.
  glBindTexture(GL_TEXTURE_2D, 0);
  // State set inside a list stays in force after the call. Texture 3 is drawn before 5, so 5
  // remains bound.
  glCallList(lists.textured);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, 5);

  // Culling is switched off before each call, so finding it on afterwards can only be the list's
  // doing.
  glDisable(GL_CULL_FACE);
  glCallList(lists.flat);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  glDisable(GL_CULL_FACE);
  glCallList(lists.flatColor);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));

  // The blended list switches depth writes off for its entities and back on,
  // and leaves blending on and culling off.
  glDisable(GL_BLEND);
  // Blending and culling start opposite to what is expected afterwards. Depth writes start on, so
  // the check proves that the list does not leave them off.
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glCallList(lists.blended);
  GLboolean depthMask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(depthMask, GL_TRUE);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, 4);
  glDisable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(EntityTest, RecordingStopsOnceTheBudgetIsSpent) {
  // One entity in each of the first eight blocks, each taking 25 ms to record.
  for (int bx = 0; bx < 8; ++bx) CreateEntity<TestEntity>(bx, bx * 32.0f + 1, 1).SetDrawCost(25);
  // Blocks begin at 0, 25, 50 and 75 ms; at 100 ms the budget is spent.
  EntityTick();
  // Progress is the share of the 32 × 32 = 1024 blocks that are recorded. x runs fastest, so the
  // eight costly blocks come first and four of them use up 4 × 25 = 100 ms.
  EXPECT_FLOAT_EQ(EntityProgress(), 4.0f / 1024);
  EXPECT_EQ(Markers(EntityBlockLists(3, 0).textured), (std::vector<int>{Marker(3, DrawMark)}));
  EXPECT_TRUE(Markers(EntityBlockLists(4, 0).textured).empty());
  // Each tick has a fresh budget, which blocks 4 … 7 spend in the same way.
  EntityTick();
  EXPECT_FLOAT_EQ(EntityProgress(), 8.0f / 1024);
  EXPECT_FALSE(EntitiesReady());
  EntityTick();  // nothing costs time any more: the rest in one tick
  EXPECT_TRUE(EntitiesReady());
  EXPECT_FLOAT_EQ(EntityProgress(), 1.0f);
}

TEST_F(EntityTest, BudgetSurvivesTheClockWrapping) {
  // The clock passes zero 41 ms after the start, so the third block begins at clock value 9.
  // Unsigned subtraction still gives 50 ms elapsed, whereas a deadline of start + 100 would wrap
  // to 59 and look long past.
  HeadlessSetTickCount(0xFFFFFFFFu - 40);
  for (int bx = 0; bx < 8; ++bx) CreateEntity<TestEntity>(bx, bx * 32.0f + 1, 1).SetDrawCost(25);
  EntityTick();
  EXPECT_FLOAT_EQ(EntityProgress(), 4.0f / 1024);
}

TEST_F(EntityTest, ProgressIsHalfAfter512Blocks) {
  // The 512th block (x 31, z 15) begins in time and overruns the budget; it
  // is finished, and the tick ends there.
  CreateEntity<TestEntity>(1, 31 * 32 + 5, 15 * 32 + 5).SetDrawCost(150);
  EXPECT_EQ(EntityProgress(), 0.0f);
  EntityTick();
  // Block (31, 15) is number 15 × 32 + 31 = 511 counted from 0, so 512 of 1024 are done. One half
  // is exact in a float, which allows the exact comparison.
  EXPECT_EQ(EntityProgress(), 0.5f);
  EXPECT_FALSE(EntitiesReady());
  EXPECT_EQ(Markers(EntityBlockLists(31, 15).textured), (std::vector<int>{Marker(1, DrawMark)}));
  EntityTick();
  EXPECT_EQ(EntityProgress(), 1.0f);
  EXPECT_TRUE(EntitiesReady());
}

TEST_F(EntityTest, NoEntitiesStillRecordsEveryBlock) {
  EntityTick();
  EXPECT_TRUE(EntitiesReady());
  std::set<unsigned> names;
  for (int bx = 0; bx < 32; ++bx) {
    for (int bz = 0; bz < 32; ++bz) {
      BlockLists lists = EntityBlockLists(bx, bz);
      for (unsigned name : {lists.textured, lists.flat, lists.flatColor, lists.blended}) {
        // glIsList is true only for a name whose list has been defined, so blocks without entities
        // must have been recorded too.
        EXPECT_TRUE(glIsList(name));
        names.insert(name);
      }
    }
  }
  // 1024 blocks with four lists each; a name used twice would make the set smaller.
  EXPECT_EQ(names.size(), 4096u);
  // An empty blended list still carries its state changes.
  glDisable(GL_BLEND);
  glCallList(EntityBlockLists(31, 31).blended);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  glDisable(GL_BLEND);
}

TEST_F(EntityTest, ClearDeletesEntitiesEmptiesListsAndKeepsNames) {
  // Only the fifth entity is blended, which leaves four markers in the textured list of block (0,
  // 0).
  for (int i = 0; i < 5; ++i) CreateEntity<TestEntity>(i + 1, 10, 10, 2, i == 4);
  TickUntilReady();
  BlockLists before = EntityBlockLists(0, 0);
  ASSERT_EQ(Markers(before.textured).size(), 4u);

  EntityClear();
  EXPECT_EQ(destroyedCount, 5);
  EXPECT_EQ(EntityCount(), 0);
  EXPECT_FALSE(EntitiesReady());
  EXPECT_EQ(EntityProgress(), 0.0f);
  EXPECT_EQ(EntityPolygonCount(), 0);
  BlockLists after = EntityBlockLists(0, 0);
  // The names outlast a clear, so one fetched earlier still refers to a list, now an empty one.
  EXPECT_EQ(after.textured, before.textured);
  EXPECT_EQ(after.flat, before.flat);
  EXPECT_EQ(after.flatColor, before.flatColor);
  EXPECT_EQ(after.blended, before.blended);
  for (unsigned name : {after.textured, after.flat, after.flatColor, after.blended})
    EXPECT_TRUE(Markers(name).empty());
  // The blended list no longer switches blending on.
  glDisable(GL_BLEND);
  glCallList(after.blended);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));

  // Recording again reuses the same names.
  CreateEntity<TestEntity>(9, 10, 10);
  TickUntilReady();
  BlockLists again = EntityBlockLists(0, 0);
  EXPECT_EQ(again.textured, before.textured);
  EXPECT_EQ(again.blended, before.blended);
  EXPECT_EQ(Markers(again.textured), (std::vector<int>{Marker(9, DrawMark)}));
}

TEST_F(EntityTest, PolygonCountIsCachedUntilTheNextRegistration) {
  auto* a = &CreateEntity<TestEntity>(1, 0, 0, 1, false, 10);
  CreateEntity<TestEntity>(2, 0, 0, 1, true, 5);
  // Registering alone gives no sum: the count stays 0 until a tick has sorted the entities.
  EXPECT_EQ(EntityPolygonCount(), 0);  // not sorted yet
  EntityTick();
  EXPECT_EQ(EntityPolygonCount(), 15);
  a->SetPolygons(100);
  EXPECT_EQ(EntityPolygonCount(), 15);  // cached
  CreateEntity<TestEntity>(3, 0, 0, 1, false, 1);
  // Registering resets the cache; the array is still marked sorted.
  EXPECT_EQ(EntityPolygonCount(), 106);
}

TEST_F(EntityTest, ZeroPolygonSumIsRecomputedEveryCall) {
  auto* a = &CreateEntity<TestEntity>(1, 0, 0, 1, false, 0);
  EntityTick();
  EXPECT_EQ(EntityPolygonCount(), 0);
  // Unlike the cached 15 in the test above, a sum of 0 does not stick: the new count shows without
  // another registration.
  a->SetPolygons(7);
  EXPECT_EQ(EntityPolygonCount(), 7);
}

TEST_F(EntityTest, NothingIsRecordedWhileTexturesAreRepainted) {
  CreateEntity<TestEntity>(1, 0, 0, 1, false, 3);
  EntityTick();  // sorts and records everything
  ASSERT_TRUE(EntitiesReady());
  EntityClear();
  CreateEntity<TestEntity>(2, 0, 0, 1, false, 3);
  // The bank is reset only after the clear and the new registration, so the next tick finds work
  // to do but no finished textures.
  ResetTextureBank();
  EntityTick();
  EXPECT_EQ(EntityProgress(), 0.0f);
  EXPECT_EQ(EntityPolygonCount(), 0);  // not sorted while the bank is not ready
  EnsureTextureBankReady();
  EntityTick();
  EXPECT_TRUE(EntitiesReady());
  EXPECT_EQ(EntityPolygonCount(), 3);
}

TEST_F(EntityTest, DrawPlaysThreePassesOverTheVisibleBlocks) {
  // Camera in block (16, 16) looking toward −z: blocks (15, 16) and (16, 14)
  // are in the near box, block (16, 20) lies behind the camera.
  SetCameraPose(Vector3(512, 60, 512), Vector3(0, 0, 0));
  // Visibility has to be brought up to date after the camera moves, before the blocks are asked
  // about.
  UpdateVisibility();
  ASSERT_TRUE(IsBlockVisible(15, 16));
  ASSERT_TRUE(IsBlockVisible(16, 14));
  ASSERT_FALSE(IsBlockVisible(16, 20));
  CreateEntity<TestEntity>(1, 16 * 32 + 3, 14 * 32 + 3, 2);        // block (16, 14)
  CreateEntity<TestEntity>(2, 15 * 32 + 3, 16 * 32 + 3, 9);        // block (15, 16)
  CreateEntity<TestEntity>(3, 15 * 32 + 4, 16 * 32 + 4, 1, true);  // block (15, 16), blended
  CreateEntity<TestEntity>(4, 16 * 32 + 3, 20 * 32 + 3, 2);        // behind the camera
  TickUntilReady();
  SetFlat(false);

  // Blocks in x-major order in each pass; untextured geometry in black
  // (flat lists) for the filled view, in the entities' colours for lines.
  const auto EntityDraw = [] { ::EntityDraw(BeyondFog::Draw); };
  std::vector<int> filled = MarkersOf(EntityDraw);
  // Block (15, 16) comes before (16, 14), so entity 2 leads although its texture 9 is the higher
  // one: textures are in order only within a block. Blended entity 3 waits until both opaque
  // passes are over, and entity 4 is missing because its block is not visible.
  EXPECT_EQ(filled, (std::vector<int>{Marker(2, DrawMark), Marker(1, DrawMark), Marker(2, FlatMark),
                                      Marker(1, FlatMark), Marker(3, DrawMark)}));
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  std::vector<int> lines = MarkersOf(EntityDraw);
  // Put back at once, since the polygon mode decides which flat lists are played and would carry
  // over into later drawing.
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  EXPECT_EQ(lines, (std::vector<int>{Marker(2, DrawMark), Marker(1, DrawMark), Marker(2, FlatColorMark),
                                     Marker(1, FlatColorMark), Marker(3, DrawMark)}));
  // The blended lists leave blending on and nothing resets it after them, so the test switches it
  // off for those that follow.
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
}

TEST_F(EntityTest, FlatSettingTurnsTexturingOff) {
  TickUntilReady();
  for (bool flat : {false, true}) {
    SetFlat(flat);
    // Switched on before each draw, so that the flat case shows EntityDraw turning it off and the
    // other case shows it being left on. No entities are needed, as the setting acts even on empty
    // lists.
    glEnable(GL_TEXTURE_2D);
    EntityDraw(BeyondFog::Draw);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), flat ? GL_FALSE : GL_TRUE) << "flat " << flat;
  }
  SetFlat(false);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
}
