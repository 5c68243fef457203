/*
 * Drives the texture bank tick by tick on a headless GL context and checks what it leaves behind,
 * both in its linked list of entries and in GL itself: sizes, filters, wrap modes, mipmap levels
 * and texels. The bank, the entity list, the display settings and the GL state are shared by all
 * tests in the process, so the fixture puts window size, effect, entities and build progress back
 * to a known start before each test. Tests that need finished textures first tick until the bank
 * reports ready; the others count ticks from the reset. The later tests turn to the bloom texture,
 * which is also refreshed outside the ticks, by a capture of the scene whose outcome depends on
 * the effect and the window size.
 */
#include "textures/texture_bank.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "camera/camera.h"
#include "camera/camera_testing.h"
#include "camera/visibility.h"
#include "display/window_views.h"
#include "foundations/random.h"
#include "geometry/entity.h"
#include "hosts/headless/headless.h"
#include "platform/gl.h"
#include "render/bloom.h"
#include "shell/settings.h"
#include "support/test_support.h"

namespace {

// Kind numbers in the order of the entry list, which is also the build order. All 18 kinds from 1
// to 18 occur once; 7 is Bloom and 10 to 18 are the window facades.
const std::vector<int> BankOrder = {7, 18, 17, 16, 15, 14, 13, 12, 11, 10, 5, 6, 8, 2, 1, 9, 4, 3};

// Walks the entry list, so the result is in list order whatever order the entries were built in. A
// build out of turn therefore shows up as a gap against the expected prefix of BankOrder.
std::vector<int> BuiltKinds() {
  std::vector<int> kinds;
  for (TextureEntry* entry = FirstTextureEntry(); entry != nullptr; entry = entry->next)
    if (entry->built) kinds.push_back(static_cast<int>(entry->kind));
  return kinds;
}

// Leaves the queried texture bound to GL_TEXTURE_2D, as LevelWidth does too; code that follows
// must bind what it needs.
GLint TexParameter(unsigned texture, GLenum name) {
  glBindTexture(GL_TEXTURE_2D, texture);
  GLint value = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
  return value;
}

// GL reports width 0 for a level that was never specified, so the result also tells whether a
// mipmap level exists.
GLint LevelWidth(unsigned texture, int level) {
  glBindTexture(GL_TEXTURE_2D, texture);
  GLint width = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
  return width;
}

// Starts from the current settings so that only the effect changes. It takes a plain number, which
// lets tests loop over effects such as 0, 4, 5 and 6.
void SetEffect(int effect) {
  DisplaySettings settings = CurrentDisplaySettings();
  settings.effect = static_cast<Effect>(effect);
  SetDisplaySettings(settings);
}

// Every texel of level 0 has this colour.
void ExpectUniform(unsigned texture, int r, int g, int b, int a) {
  Image image = ReadTexture(texture);
  // An image without texels would give zero mismatches and pass. The ASSERT leaves only this
  // helper; the calling test goes on.
  ASSERT_GT(image.width, 0);
  // Counting first gives one failure per texture instead of one for each wrong texel, of which a
  // 512 × 512 image could have 262144.
  int mismatches = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = image.At(x, y);
      if (p[0] != r || p[1] != g || p[2] != b || p[3] != a) ++mismatches;
    }
  EXPECT_EQ(mismatches, 0);
}

// A white square two units wide, five units in front of an eye at the origin.
class WhiteSquare : public Entity {
 public:
  // The position only places the entity in the city. Draw ignores it and uses fixed coordinates,
  // so what is seen depends on the matrices in force at the capture.
  explicit WhiteSquare(Vector3 where) { position = where; }
  void Draw() override {
    glColor4f(1, 1, 1, 1);
    // The corners run counter-clockwise as seen from the origin, which is GL's default front face,
    // so the square survives back-face culling.
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, -5);
    glVertex3f(1, -1, -5);
    glVertex3f(1, 1, -5);
    glVertex3f(-1, 1, -5);
    glEnd();
  }
};

// Fixture that shares one bank among its tests and rewinds it for each of them. After SetUp
// nothing is built, so the first tick builds Bloom.
class TextureBankTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Creates the bank only when the list is still empty; between tests a reset is enough.
    if (FirstTextureEntry() == nullptr) CreateTextureBank();
  }
  void SetUp() override {
    // The window size must be right before any tick, because the render area limits the size at
    // which textures are built.
    HeadlessSetWindowSize(1280, 720);
    SetEffect(0);
    EntityClear();
    ResetTextureBank();
  }
  void TearDown() override {
    // Undoes the resizes and effects of a test even when one of its assertions ended it early.
    HeadlessSetWindowSize(1280, 720);
    SetEffect(0);
  }
  static void TickUntilReady() {
    // A full build takes 19 ticks: 18 textures and one that notices the end. The limit of 40 turns
    // a bank that never gets ready into a failure instead of an endless loop.
    for (int tick = 0; tick < 40 && !TextureBankReady(); ++tick) TextureBankTick();
    ASSERT_TRUE(TextureBankReady());
  }
};

}  // namespace

TEST_F(TextureBankTest, EntriesInBankOrderWithTheirProperties) {
  struct Expected {
    int size;
    bool mipmapped, clamped, transparent;
  };
  // Indexed directly by kind number, 1 to 18; element 0 stays unused.
  std::vector<Expected> byKind(19);
  byKind[static_cast<int>(TextureKind::LightSprite)] = {128, false, false, true};
  byKind[static_cast<int>(TextureKind::SoftCircle)] = {128, false, false, true};
  byKind[static_cast<int>(TextureKind::SkyBackdrop)] = {512, true, false, false};
  byKind[static_cast<int>(TextureKind::Clouds)] = {256, true, false, true};
  byKind[static_cast<int>(TextureKind::Signs)] = {512, true, false, true};
  byKind[static_cast<int>(TextureKind::LightStrips)] = {256, true, false, false};
  byKind[static_cast<int>(TextureKind::Bloom)] = {512, true, false, false};
  byKind[static_cast<int>(TextureKind::Headlights)] = {128, false, false, true};
  byKind[static_cast<int>(TextureKind::Lattice)] = {128, true, true, true};
  for (int kind = static_cast<int>(TextureKind::WindowsPlain);
       kind <= static_cast<int>(TextureKind::WindowsLow); ++kind)
    byKind[kind] = {512, true, false, false};

  std::vector<int> order;
  std::set<unsigned> names;
  for (TextureEntry* entry = FirstTextureEntry(); entry != nullptr; entry = entry->next) {
    const int kind = static_cast<int>(entry->kind);
    order.push_back(kind);
    names.insert(entry->glName);
    const Expected& e = byKind[kind];
    EXPECT_EQ(entry->requestedSize, e.size) << "kind " << kind;
    EXPECT_EQ(entry->mipmapped, e.mipmapped) << "kind " << kind;
    EXPECT_EQ(entry->clamped, e.clamped) << "kind " << kind;
    EXPECT_EQ(entry->transparent, e.transparent) << "kind " << kind;
    EXPECT_EQ(FindTextureEntry(entry->kind), entry);
    EXPECT_EQ(TextureLookup(entry->kind), entry->glName);
  }
  EXPECT_EQ(order, BankOrder);
  // The set drops duplicates, so a size of 18 proves that no two entries share a GL name. Name 0
  // is excluded next because TextureLookup returns it for an unknown kind.
  EXPECT_EQ(names.size(), 18u);
  EXPECT_EQ(names.count(0u), 0u);
}

TEST_F(TextureBankTest, OneTexturePerTickInBankOrderThenReady) {
  for (size_t tick = 0; tick < BankOrder.size(); ++tick) {
    TextureBankTick();
    EXPECT_FALSE(TextureBankReady()) << "tick " << tick + 1;
    // The first tick + 1 kinds of BankOrder: after the third tick, for example, 7, 18 and 17.
    // Since the prefix grows by one each time, this checks both the order and the pace of one
    // texture per tick.
    std::vector<int> expected(BankOrder.begin(), BankOrder.begin() + tick + 1);
    ASSERT_EQ(BuiltKinds(), expected) << "tick " << tick + 1;
  }
  TextureBankTick();  // the 19th tick only notices that everything is built
  EXPECT_TRUE(TextureBankReady());
}

TEST_F(TextureBankTest, ResetHalfWayRestartsFromBloom) {
  for (int tick = 0; tick < 7; ++tick) TextureBankTick();
  ASSERT_EQ(BuiltKinds().size(), 7u);
  // An eighth tick takes the bank further into its list, so the reset has to rewind the position
  // as well as clear the built flags. Otherwise the next tick would not build Bloom.
  TextureBankTick();
  ResetTextureBank();
  EXPECT_TRUE(BuiltKinds().empty());
  EXPECT_FALSE(TextureBankReady());
  TextureBankTick();
  EXPECT_EQ(BuiltKinds(), std::vector<int>{static_cast<int>(TextureKind::Bloom)});
  TickUntilReady();
  // A reset of a ready bank keeps the names.
  unsigned bloomName = TextureLookup(TextureKind::Bloom);
  ResetTextureBank();
  EXPECT_FALSE(TextureBankReady());
  EXPECT_EQ(TextureLookup(TextureKind::Bloom), bloomName);
}

TEST_F(TextureBankTest, CreatingAgainStartsOverWithTheSameNames) {
  TickUntilReady();
  std::vector<unsigned> names;
  for (TextureEntry* entry = FirstTextureEntry(); entry != nullptr; entry = entry->next)
    names.push_back(entry->glName);
  CreateTextureBank();
  EXPECT_FALSE(TextureBankReady());
  std::vector<unsigned> again;
  std::vector<int> order;
  // The limit of 100 ends the walk even if creating the bank twice had linked the list into a
  // ring; the comparison with the 18 earlier names would then fail.
  for (TextureEntry* entry = FirstTextureEntry(); entry != nullptr && again.size() < 100; entry = entry->next) {
    again.push_back(entry->glName);
    order.push_back(static_cast<int>(entry->kind));
    EXPECT_FALSE(entry->built);
  }
  EXPECT_EQ(again, names);
  EXPECT_EQ(order, BankOrder);
  TickUntilReady();
}

TEST_F(TextureBankTest, LookupOfUnknownKindsIsZero) {
  // Covers both neighbours of the valid range, 0 and 19, and values far outside it, which must not
  // be used as an index.
  for (int kind : {0, 19, -1, 100, INT_MIN}) {
    EXPECT_EQ(TextureLookup(static_cast<TextureKind>(kind)), 0u) << kind;
    EXPECT_EQ(FindTextureEntry(static_cast<TextureKind>(kind)), nullptr) << kind;
  }
}

TEST_F(TextureBankTest, WindowTextureFollowsTheSeedMagnitude) {
  struct Case {
    int seed;
    int kind;
  };
  // The expected kind is 10 plus the seed's magnitude mod 9: seed 17 gives 17 mod 9 = 8 and so
  // kind 18, and −1 gives kind 11 just as 1 would. INT_MIN is listed because its magnitude does
  // not fit in an int.
  const Case cases[] = {
      {0, 10},        {-1, 11},       {9, 10},         {17, 18},       {8, 18},
      {-9, 10},       {-17, 18},      {INT_MAX, 11},   // 2147483647 mod 9 = 1
      {INT_MIN, 12},  // magnitude 2147483648, mod 9 = 2
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowTexture(c.seed), TextureLookup(static_cast<TextureKind>(c.kind)))
        << "seed " << c.seed;
}

TEST_F(TextureBankTest, SmallRenderAreaHalvesTheSizesThatDoNotFit) {
  HeadlessSetWindowSize(400, 300);
  TickUntilReady();
  for (TextureEntry* entry = FirstTextureEntry(); entry != nullptr; entry = entry->next) {
    // The area is 300 high, so 512 is halved once to 256, while 256 and 128 already fit. A 256
    // texture then has half size 128 and cell size 4.
    int expected = entry->requestedSize == 128 ? 128 : 256;
    EXPECT_EQ(entry->builtSize, expected) << "kind " << static_cast<int>(entry->kind);
    EXPECT_EQ(entry->halfSize, expected / 2) << "kind " << static_cast<int>(entry->kind);
    EXPECT_EQ(entry->cellSize, expected / 64) << "kind " << static_cast<int>(entry->kind);
    EXPECT_EQ(LevelWidth(entry->glName, 0), expected) << "kind " << static_cast<int>(entry->kind);
  }
  // The window's viewport is back after the last texture.
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 400);
  EXPECT_EQ(viewport[3], 300);

  // A full-size area builds full-size textures again.
  HeadlessSetWindowSize(1280, 720);
  // Resizing alone does not rebuild the finished textures; the reset makes the ticks paint them
  // again at the new size.
  ResetTextureBank();
  TickUntilReady();
  const TextureEntry* plain = FindTextureEntry(TextureKind::WindowsPlain);
  EXPECT_EQ(plain->builtSize, 512);
  EXPECT_EQ(plain->halfSize, 256);
  EXPECT_EQ(plain->cellSize, 8);
  EXPECT_EQ(LevelWidth(plain->glName, 0), 512);
}

TEST_F(TextureBankTest, FiltersWrapModesAndMipmapsFollowTheEntry) {
  TickUntilReady();
  for (TextureEntry* entry = FirstTextureEntry(); entry != nullptr; entry = entry->next) {
    unsigned name = entry->glName;
    GLint wrap = entry->clamped ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    EXPECT_EQ(TexParameter(name, GL_TEXTURE_WRAP_S), wrap)
        << "kind " << static_cast<int>(entry->kind);
    EXPECT_EQ(TexParameter(name, GL_TEXTURE_WRAP_T), wrap)
        << "kind " << static_cast<int>(entry->kind);
    if (entry->mipmapped) {
      EXPECT_EQ(TexParameter(name, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR)
          << "kind " << static_cast<int>(entry->kind);
      EXPECT_EQ(TexParameter(name, GL_TEXTURE_MAG_FILTER), GL_LINEAR)
          << "kind " << static_cast<int>(entry->kind);
      EXPECT_EQ(LevelWidth(name, 1), entry->builtSize / 2)
          << "kind " << static_cast<int>(entry->kind);
    } else {
      EXPECT_EQ(TexParameter(name, GL_TEXTURE_MIN_FILTER), GL_LINEAR)
          << "kind " << static_cast<int>(entry->kind);
      EXPECT_EQ(TexParameter(name, GL_TEXTURE_MAG_FILTER), GL_NEAREST)
          << "kind " << static_cast<int>(entry->kind);
      // Width 0 means that no level 1 exists, so an entry without mipmaps must not have had any
      // made.
      EXPECT_EQ(LevelWidth(name, 1), 0) << "kind " << static_cast<int>(entry->kind);
    }
  }
}

TEST_F(TextureBankTest, MipmapsAreMadeFromThePaintedImage) {
  TickUntilReady();
  unsigned name = TextureLookup(TextureKind::WindowsPlain);
  int size = FindTextureEntry(TextureKind::WindowsPlain)->builtSize;
  std::vector<uint8_t> level0(static_cast<size_t>(size) * size * 4);
  // Level 1 has half the width and half the height, hence a quarter of the bytes: 1048576 for a
  // 512 texture become 262144.
  std::vector<uint8_t> level1(level0.size() / 4);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, level0.data());
  glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level1.data());
  auto meanRed = [](const std::vector<uint8_t>& pixels) {
    double sum = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) sum += pixels[i];
    return sum / (pixels.size() / 4);
  };
  double mean0 = meanRed(level0);
  EXPECT_GT(mean0, 10.0);  // lit windows on a black facade
  // Averaging texels down to the next level keeps the overall mean. Mipmaps made before the
  // painting, from a black canvas, would have a mean near 0 and miss the range, since mean0 is
  // above 10.
  EXPECT_NEAR(meanRed(level1), mean0, 2.0);
}

TEST_F(TextureBankTest, BloomStartsOpaqueBlackAndTransparentCanvasesClearToZeroAlpha) {
  TextureBankTick();  // Bloom: no painter
  ExpectUniform(TextureLookup(TextureKind::Bloom), 0, 0, 0, 255);

  // The same empty canvas built as a transparent entry keeps alpha 0.
  TextureEntry& bloom = *FindTextureEntry(TextureKind::Bloom);
  bloom.transparent = true;
  BuildTexture(bloom);
  // The entry belongs to the shared bank, so the flag is put back before the check; later tests
  // expect Bloom to be opaque.
  bloom.transparent = false;
  ExpectUniform(TextureLookup(TextureKind::Bloom), 0, 0, 0, 0);
}

TEST_F(TextureBankTest, BloomIsRefreshedOnlyForCaptureEffects) {
  TickUntilReady();
  TextureEntry& bloom = *FindTextureEntry(TextureKind::Bloom);
  // White serves as a marker: neither an empty canvas nor a capture of the empty scene gives it,
  // so texels that are still white prove that nothing wrote to the texture.
  std::vector<uint8_t> white(static_cast<size_t>(bloom.builtSize) * bloom.builtSize * 4, 255);
  glBindTexture(GL_TEXTURE_2D, bloom.glName);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, bloom.builtSize, bloom.builtSize, GL_RGBA, GL_UNSIGNED_BYTE,
                  white.data());

  for (int effect : {0, 4, 5, 6}) {
    SetEffect(effect);
    RefreshBloom();
    ExpectUniform(bloom.glName, 255, 255, 255, 255);
  }
  // A ready bank paints nothing, whatever the effect: the capture is the frame's.
  SetEffect(1);
  TextureBankTick();
  ExpectUniform(bloom.glName, 255, 255, 255, 255);
  // Recorded so that the capture can be shown to leave every built flag as it was.
  std::vector<int> before = BuiltKinds();
  // With the glow on, every refresh captures the (empty) scene over it.
  RefreshBloom();
  ExpectUniform(bloom.glName, 0, 0, 0, 0);
  EXPECT_EQ(BuiltKinds(), before);
  EXPECT_EQ(TexParameter(bloom.glName, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_EQ(TexParameter(bloom.glName, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
}

TEST_F(TextureBankTest, BloomFollowsTheRenderAreaWhenTheWindowIsResized) {
  TickUntilReady();
  TextureEntry& bloom = *FindTextureEntry(TextureKind::Bloom);
  ASSERT_EQ(bloom.builtSize, 512);
  std::vector<int> before = BuiltKinds();
  SetEffect(1);
  struct Case {
    int width, height, size;
  };
  // Smaller than the square, back to full size, and minimised (no capture,
  // the last image stays).
  for (const Case& c : {Case{300, 200, 128}, Case{1280, 720, 512}, Case{0, 0, 512}}) {
    // At 300 × 200 the side goes from 512 through 256 to 128, the first that fits into the height
    // of 200. At 0 × 0 nothing is captured, so size and image of the 1280 × 720 round remain.
    HeadlessSetWindowSize(c.width, c.height);
    RefreshBloom();
    EXPECT_EQ(bloom.builtSize, c.size) << c.width << " x " << c.height;
    EXPECT_EQ(LevelWidth(bloom.glName, 0), c.size) << c.width << " x " << c.height;
    EXPECT_EQ(LevelWidth(bloom.glName, 1), c.size / 2) << "mipmaps of another size";
    ExpectUniform(bloom.glName, 0, 0, 0, 0);  // the empty scene, captured
    // GL keeps an error until it is read, so this covers all calls since the last read, not just
    // the refresh.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  EXPECT_TRUE(TextureBankReady());
  EXPECT_EQ(BuiltKinds(), before);
  // The other textures keep the size of their build until the next one.
  EXPECT_EQ(FindTextureEntry(TextureKind::WindowsPlain)->builtSize, 512);
}

TEST_F(TextureBankTest, PaintingIgnoresAShiftedTextureMatrix) {
  // Clouds are painted with SoftCircle; the additive-scene effect leaves the
  // texture matrix shifted between frames.
  TickUntilReady();
  TextureEntry& clouds = *FindTextureEntry(TextureKind::Clouds);
  // The same seed before both builds gives the painter the same random values, so the texture
  // matrix is the only difference between the two images.
  RandomSeed(6);
  BuildTexture(clouds);
  Image plain = ReadTexture(clouds.glName);

  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  // Without a matrix reset in the build, this would move every texture lookup by 0.37 of the image
  // width and change the painted clouds.
  glTranslatef(0.37f, 0, 0);
  glMatrixMode(GL_MODELVIEW);
  RandomSeed(6);
  BuildTexture(clouds);
  Image shifted = ReadTexture(clouds.glName);
  // Restored before the comparison so that the shift cannot reach later tests, whatever the
  // result.
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  EXPECT_EQ(shifted.rgba, plain.rgba);
}

TEST_F(TextureBankTest, CaptureRendersTheCityIntoBloom) {
  TickUntilReady();
  // The square stands in a block in view of a camera at (512, 60, 512)
  // looking toward −z; the capture keeps the frame's matrices, here an eye at
  // the origin with the window's perspective.
  SetCameraPose(Vector3(512, 60, 512), Vector3(0, 0, 0));
  UpdateVisibility();
  // Gives the position (517, 0, 485), 27 units in front of the camera along −z and 5 to its right,
  // so its block is in view.
  CreateEntity<WhiteSquare>(Vector3(16 * 32 + 5, 0, 15 * 32 + 5));
  for (int tick = 0; tick < 10 && !EntitiesReady(); ++tick) EntityTick();
  ASSERT_TRUE(EntitiesReady());
  ResizeView();
  glLoadIdentity();
  glFogi(GL_FOG_MODE, GL_LINEAR);
  SetEffect(1);
  RefreshBloom();

  const TextureEntry& bloom = *FindTextureEntry(TextureKind::Bloom);
  Image image = ReadTexture(bloom.glName);
  // Only this copy is made opaque. The checks below read the untouched image, because they test
  // alpha as well.
  Image opaque = image;  // for a person: the empty view is alpha 0
  for (size_t i = 3; i < opaque.rgba.size(); i += 4) opaque.rgba[i] = 255;
  SaveImage(opaque, "bloom_capture");
  ASSERT_EQ(image.width, bloom.builtSize);
  int s = image.width;
  const uint8_t* centre = image.At(s / 2, s / 2);
  EXPECT_EQ(centre[0], 255);
  EXPECT_EQ(centre[3], 255);
  // The square fills about two thirds of the height and a little over a
  // third of the width; the rest of the view is empty, cleared to alpha 0.
  const uint8_t* beside = image.At(s / 8, s / 2);
  // With a size of 512 the square covers about columns 161 to 351 and rows 87 to 425. The probes
  // at column 64 and at row 32 therefore lie clearly outside it.
  const uint8_t* above = image.At(s / 2, s / 16);
  EXPECT_EQ(beside[0], 0);
  EXPECT_EQ(beside[3], 0);
  EXPECT_EQ(above[0], 0);
  int white = 0;
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) white += image.At(x, y)[0] == 255;
  // The two factors are the square's share of height and width. The width share is smaller by the
  // window's aspect, 0.66 × 720 / 1280 ≈ 0.37, because the wide view is squeezed into a square
  // texture. Together they make about 0.24 of all texels.
  EXPECT_NEAR(static_cast<double>(white) / (s * s), 0.66 * 0.37, 0.03);
  // SetUp and TearDown do not set these switches themselves, so the test turns them off for
  // whatever runs next.
  glDisable(GL_FOG);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  EntityClear();
}
