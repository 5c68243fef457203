// What a machine, a window or a settings file can throw at the running saver:
// windows of no, tiny and huge size, letterbox bars on a tiny window, effect
// values no key can reach, a settings file that vanishes or turns read-only
// mid-run, a hundred rebuild requests in a second, every key held down, and a
// GL start-up that fails. Through all of it the saver must keep ticking with
// no GL error, draw nothing outside its window and come back to one whole city.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "camera/camera_testing.h"
#include "camera/visibility.h"
#include "decorations/lights.h"
#include "display/fog.h"
#include "display/window_views.h"
#include "geometry/entity.h"
#include "geometry/mesh.h"
#include "geometry/mesh_testing.h"
#include "hosts/headless/headless.h"
#include "hosts/posix/settings_file.h"
#include "platform/gl.h"
#include "render/effects.h"
#include "render/frame.h"
#include "render/overlay.h"
#include "shell/app.h"
#include "shell/city_cycle.h"
#include "shell/settings.h"
#include "support/test_support.h"
#include "textures/texture_bank.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t TickMs = 7;
constexpr int SmallWidth = 160;
constexpr int SmallHeight = 120;
// The part of the drawing surface checked for stray pixels: the surface is
// at least this big (the test program starts with a 1280 × 720 window), and
// every texture canvas would land in it.
constexpr int SurfaceWidth = 1280;
constexpr int SurfaceHeight = 720;

std::string Hex(unsigned value) {
  std::ostringstream text;
  text << "0x" << std::hex << value;
  return text.str();
}

// The GL errors raised since the last call, described with where they came up.
std::vector<std::string> TakeGlErrors(const std::string& where) {
  std::vector<std::string> errors;
  for (GLenum e = glGetError(); e != GL_NO_ERROR && errors.size() < 8; e = glGetError())
    errors.push_back("GL error " + Hex(e) + " " + where);
  return errors;
}

// Pixels of the checked part of the surface that lie outside a window of
// width × height at the surface's lower-left corner and are not black.
int LitPixelsOutsideWindow(int width, int height) {
  Image surface = ReadFramebuffer(0, 0, SurfaceWidth, SurfaceHeight);
  int lit = 0;
  for (int row = 0; row < SurfaceHeight; ++row) {
    int glY = SurfaceHeight - 1 - row;
    for (int x = 0; x < SurfaceWidth; ++x) {
      if (x < width && glY < height) continue;
      const uint8_t* p = surface.At(x, row);
      if (p[0] != 0 || p[1] != 0 || p[2] != 0) ++lit;
    }
  }
  return lit;
}

struct Alive {
  int entities, meshes, lights;
  bool operator==(const Alive& o) const {
    return entities == o.entities && meshes == o.meshes && lights == o.lights;
  }
};
std::ostream& operator<<(std::ostream& out, const Alive& a) {
  return out << a.entities << " entities, " << a.meshes << " meshes, " << a.lights << " lights";
}
Alive CountAlive() { return {EntityCount(), LiveMeshCount(), LightCount()}; }

// Edge of every built texture, checked against the GL texture itself.
struct BankSizes {
  int of512, of256, of128;  // for the kinds that ask for 512, 256 and 128
};

void ExpectBankBuiltAt(const BankSizes& sizes, const std::string& what) {
  for (TextureEntry* e = FirstTextureEntry(); e != nullptr; e = e->next) {
    int expected = e->requestedSize == 512 ? sizes.of512
                   : e->requestedSize == 256 ? sizes.of256 : sizes.of128;
    EXPECT_TRUE(e->built) << what << ", kind " << static_cast<int>(e->kind);
    EXPECT_EQ(e->builtSize, expected) << what << ", kind " << static_cast<int>(e->kind);
    EXPECT_EQ(e->halfSize, expected / 2) << what << ", kind " << static_cast<int>(e->kind);
    EXPECT_EQ(e->cellSize, expected / 64) << what << ", kind " << static_cast<int>(e->kind);
    GLint width = -1, height = -1;
    glBindTexture(GL_TEXTURE_2D, e->glName);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, expected) << what << ", kind " << static_cast<int>(e->kind);
    EXPECT_EQ(height, expected) << what << ", kind " << static_cast<int>(e->kind);
  }
}

// One saver, started once for all the tests of the suite and brought to a
// shown city in a small window; each test changes what it needs and puts it
// back.
class RunningSaver : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    UseSettingsInMemory("[Settings]\nSetDefaults=1\n");
    SetDisplaySettings(DisplaySettings{});
    HeadlessSetTickCount(3000000);
    AppWindowSized(0, 0, false);  // as at window creation
    AppStartUp();
    HeadlessSetWindowSize(SmallWidth, SmallHeight);
    int presentsBefore = HeadlessRecorded().presents;
    for (startUpTicks = 0; startUpTicks < 1000 && CityState() != Idle; ++startUpTicks) {
      HeadlessAdvanceTicks(TickMs);
      AppTick();
      for (const std::string& e : TakeGlErrors("at start-up tick " + std::to_string(startUpTicks + 1)))
        startUpErrors.push_back(e);
    }
    startUpPresents = HeadlessRecorded().presents - presentsBefore;
    shownCity = CountAlive();
  }

  void SetUp() override {
    ASSERT_EQ(CityState(), Idle) << "the saver did not reach a shown city";
    UseSettingsInMemory("[Settings]\nSetDefaults=1\n");
    TakeGlErrors("");
  }

  void TearDown() override {
    SetDisplaySettings(DisplaySettings{});
    HeadlessSetWindowSize(SmallWidth, SmallHeight);
    if (!TextureBankReady()) RunUntil([] { return TextureBankReady(); }, 40);
    if (CityState() != Idle) RunUntil([] { return CityState() == Idle; }, 1000, 16);
    UseSettingsInMemory("");
    for (const std::string& e : errors) ADD_FAILURE() << e;
  }

  // One tick, 7 ms after the last; with frame false the frame is left out.
  void Tick(bool frame = true) {
    HeadlessAdvanceTicks(TickMs);
    if (frame)
      AppTick();
    else
      AppTickWithoutFrame();
    ++ticks;
    for (const std::string& e : TakeGlErrors("at tick " + std::to_string(ticks)))
      errors.push_back(e);
  }

  // Ticks until done() or maxTicks; draws the frame of every frameEvery-th
  // tick (drawing the city costs llvmpipe far more than the rest of a tick).
  template <typename Done>
  bool RunUntil(Done done, int maxTicks, int frameEvery = 1) {
    for (int i = 0; i < maxTicks && !done(); ++i) Tick(i % frameEvery == 0);
    return done();
  }

  // The bank painted again for the current window, as after a rebuild, with a
  // look outside the window after every frame. (Only the frames are looked
  // at: the painters' bitmap text may run on past a small canvas, and a real
  // window simply drops what falls outside it.)
  void RepaintBank(int width, int height, const std::string& what) {
    ResetTextureBank();
    for (int i = 0; i < 40 && !TextureBankReady(); ++i) {
      Tick();
      EXPECT_EQ(LitPixelsOutsideWindow(width, height), 0) << what << ", frame " << i + 1;
    }
  }

  static int startUpTicks;
  static int startUpPresents;
  static std::vector<std::string> startUpErrors;
  static Alive shownCity;
  int ticks = 0;
  std::vector<std::string> errors;
};

int RunningSaver::startUpTicks = 0;
int RunningSaver::startUpPresents = 0;
std::vector<std::string> RunningSaver::startUpErrors;
Alive RunningSaver::shownCity{};

TEST_F(RunningSaver, StartUpAndTheFirstBuildRaiseNoGlError) {
  // Before the first blocks are recorded the frames take the 3-D path over
  // blocks that have no display lists yet.
  for (const std::string& e : startUpErrors) ADD_FAILURE() << e;
  EXPECT_EQ(startUpPresents, startUpTicks);
  EXPECT_LT(startUpTicks, 400);
  EXPECT_GT(shownCity.entities, 1000);
  EXPECT_GT(shownCity.meshes, shownCity.entities);
}

struct WindowCase {
  int width, height;
  BankSizes sizes;
};

TEST_F(RunningSaver, OddWindowsPaintTheBankAtTheSizeThatFitsAndDrawNothingOutside) {
  const WindowCase cases[] = {
      {1, 1, {1, 1, 1}},
      {1, 720, {1, 1, 1}},      // one column
      {1000, 1, {1, 1, 1}},     // one row
      {300, 200, {128, 128, 128}},
      {700, 300, {256, 256, 128}},
  };
  for (const WindowCase& c : cases) {
    std::string what = std::to_string(c.width) + " x " + std::to_string(c.height);
    HeadlessSetWindowSize(c.width, c.height);
    RepaintBank(c.width, c.height, what);
    ASSERT_TRUE(TextureBankReady()) << what;
    ExpectBankBuiltAt(c.sizes, what);
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_EQ(LitPixelsOutsideWindow(c.width, c.height), 0) << what;
  }
}

TEST_F(RunningSaver, AWindowMuchTallerThanWideDrawsInItsOneColumn) {
  // The surface grows to 1280 × 5000 for it; only column 0 may be drawn.
  HeadlessSetWindowSize(1, 5000);
  RepaintBank(1, 5000, "1 x 5000");
  ExpectBankBuiltAt({1, 1, 1}, "1 x 5000");
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(LitPixelsOutsideWindow(1, 5000), 0);
}

TEST_F(RunningSaver, AWindowWithoutAreaPaintsNothingUntilItHasRoomAgain) {
  // A minimized window: the city is rebuilt meanwhile, but textures of no
  // size would show it untextured once the window is back.
  const std::pair<int, int> sizes[] = {{0, 0}, {640, 0}, {0, 480}};
  for (const auto& size : sizes) {
    std::string what = std::to_string(size.first) + " x " + std::to_string(size.second);
    HeadlessSetWindowSize(size.first, size.second);
    ResetTextureBank();
    for (int i = 0; i < 30; ++i) {
      Tick();
      EXPECT_EQ(LitPixelsOutsideWindow(size.first, size.second), 0) << what << ", frame " << i + 1;
    }
    EXPECT_FALSE(TextureBankReady()) << what;
    for (TextureEntry* e = FirstTextureEntry(); e != nullptr; e = e->next)
      EXPECT_FALSE(e->built) << what << ", kind " << static_cast<int>(e->kind);

    HeadlessSetWindowSize(SmallWidth, SmallHeight);
    EXPECT_TRUE(RunUntil([] { return TextureBankReady(); }, 20)) << what;
    ExpectBankBuiltAt({64, 64, 64}, what + ", then 160 x 120");
  }
  EXPECT_EQ(CityState(), Idle);
  Image frame = ReadFramebuffer(0, 0, SmallWidth, SmallHeight);
  SaveImage(frame, "robustness_restored_window");
}

struct LetterboxCase {
  int width, height;
  int bar, band;  // letterbox bar height and the render height between them
  int texture;    // built edge of every texture
};

TEST_F(RunningSaver, LetterboxOnATinyWindowKeepsItsBarsBlack) {
  const LetterboxCase cases[] = {
      {40, 1, 0, 1, 1}, {40, 5, 0, 5, 4}, {40, 6, 1, 4, 4},
      {40, 13, 2, 9, 8}, {160, 120, 20, 80, 64},
  };
  for (const LetterboxCase& c : cases) {
    std::string what = std::to_string(c.width) + " x " + std::to_string(c.height);
    SetDisplaySettings(DisplaySettings{});
    HeadlessSetWindowSize(c.width, c.height);
    AppKeyDown(KeyL);
    EXPECT_EQ(BarHeight(), c.bar) << what;
    EXPECT_EQ(RenderHeight(), c.band) << what;
    RepaintBank(c.width, c.height, what);
    ExpectBankBuiltAt({c.texture, c.texture, c.texture}, what);
    for (int i = 0; i < 5; ++i) Tick();
    Image window = ReadFramebuffer(0, 0, c.width, c.height);
    int litBar = 0, litBand = 0;
    for (int y = 0; y < c.height; ++y) {
      bool inBar = y < c.bar || y >= c.height - c.bar;
      for (int x = 0; x < c.width; ++x) {
        const uint8_t* p = window.At(x, y);
        bool lit = p[0] != 0 || p[1] != 0 || p[2] != 0;
        (inBar ? litBar : litBand) += lit;
      }
    }
    EXPECT_EQ(litBar, 0) << what;
    if (c.height == 120) {
      EXPECT_GT(litBand, c.width * c.band / 20) << what;  // the city shows between the bars
      SaveImage(window, "robustness_letterbox_160x120");
    }
    EXPECT_EQ(LitPixelsOutsideWindow(c.width, c.height), 0) << what;
  }
}

struct EffectCase {
  const char* stored;  // the Effect line of the settings file
  int loaded;
};

TEST_F(RunningSaver, EffectValuesNoKeyReachesDrawThePlainCity) {
  // Only 1 … 7 select an effect; any other value, however it got into the
  // file, shows the city as effect 0 does and captures nothing.
  SetDisplaySettings(DisplaySettings{});
  RenderFrame(CityFade());
  Image plain = ReadFramebuffer(0, 0, SmallWidth, SmallHeight);
  SaveImage(plain, "robustness_effect_0");
  int lit = 0;
  for (int i = 0; i < SmallWidth * SmallHeight; ++i)
    lit += plain.rgba[i * 4] + plain.rgba[i * 4 + 1] + plain.rgba[i * 4 + 2] > 0;
  ASSERT_GT(lit, SmallWidth * SmallHeight / 20) << "the city is not on screen";

  const EffectCase cases[] = {
      {"-99999999999", INT_MIN}, {"-2147483648", INT_MIN}, {"-3", -3},
      {"-1", -1}, {"8", 8}, {"99999999999", INT_MAX},
  };
  for (const EffectCase& c : cases) {
    UseSettingsInMemory(std::string("[Settings]\nSetDefaults=1\nEffect=") + c.stored + "\n");
    LoadDisplaySettings();
    ASSERT_EQ(static_cast<int>(CurrentDisplaySettings().effect), c.loaded) << c.stored;
    EXPECT_FALSE(EffectUsesCapture()) << c.stored;
    RenderFrame(CityFade());
    Image frame = ReadFramebuffer(0, 0, SmallWidth, SmallHeight);
    EXPECT_TRUE(frame.rgba == plain.rgba) << "Effect=" << c.stored;
    for (const std::string& e : TakeGlErrors(std::string("with Effect=") + c.stored)) errors.push_back(e);
  }
}

TEST_F(RunningSaver, AHundredRebuildRequestsInOneSecondEndInOneWholeCity) {
  // Each request during the fade-out builds at once and starts the fade-out
  // again; the last one is followed by the usual fade, build and fade-in.
  // A press every 10 ms between the ticks, which come every 7 ms.
  int pressed = 0;
  for (int tick = 0; tick * static_cast<int>(TickMs) < 1000; ++tick) {
    for (; pressed < 100 && pressed * 10 <= tick * static_cast<int>(TickMs); ++pressed)
      EXPECT_TRUE(AppKeyDown(KeyR));
    Tick();
  }
  EXPECT_EQ(pressed, 100);
  EXPECT_EQ(CityState(), FadingOut);
  EXPECT_EQ(CityFade(), 1.0f);  // every build repaints the bank, and the city stays hidden
  EXPECT_EQ(CountAlive(), shownCity);  // each build replaced the one before

  // Fade-out, build, painting, recording and fade-in: about 3.3 s.
  EXPECT_TRUE(RunUntil([] { return CityState() == Idle; }, 600, 8));
  EXPECT_EQ(CountAlive(), shownCity);
  EXPECT_EQ(CityFade(), 0.0f);
}

TEST_F(RunningSaver, EveryKeyHeldDownRepeatsWithoutHarm) {
  // Auto-repeat every 30 ms for three seconds, all keys at once, the frame
  // drawn on every other tick; the keys the saver does not use go to the host.
  const unsigned keys[] = {KeyE, KeyF, KeyG, KeyL, KeyR, KeyT, KeyW, KeyF1};
  const unsigned othersKeys[] = {KeyEscape, 0x41, 0x20, 0x71};
  bool helpBefore = HelpShown();
  int repeats = 0;
  for (uint32_t ms = 0; ms < 3000; ms += TickMs) {
    if (ms / 30 != (ms + TickMs) / 30) {
      for (unsigned key : keys) EXPECT_TRUE(AppKeyDown(key));
      for (unsigned key : othersKeys) EXPECT_FALSE(AppKeyDown(key));
      ++repeats;
    }
    Tick(ms % (2 * TickMs) == 0);
  }
  ASSERT_EQ(repeats, 100);
  // A hundred flips of each: every flag back where it was, the effect stepped
  // a hundred times from 0, and the file holding what is in memory.
  const DisplaySettings& s = CurrentDisplaySettings();
  EXPECT_FALSE(s.letterbox || s.wireframe || s.showFps || s.showFog || s.flat);
  EXPECT_EQ(s.effect, Effect::Off);
  EXPECT_EQ(HelpShown(), helpBefore);
  EXPECT_EQ(BarHeight(), 0);
  const std::pair<const char*, int> stored[] = {{"Letterbox", 0}, {"Wireframe", 0}, {"ShowFPS", 0},
                                                {"ShowFog", 0}, {"Flat", 0}, {"Effect", 0}};
  for (const auto& key : stored) EXPECT_EQ(ReadSettingInt(key.first), key.second) << key.first;

  EXPECT_TRUE(RunUntil([] { return CityState() == Idle; }, 600, 8));
  EXPECT_EQ(CountAlive(), shownCity);
}

int VisibleBlockCount() {
  int visible = 0;
  for (int x = 0; x < BlockCount; ++x)
    for (int z = 0; z < BlockCount; ++z) visible += IsBlockVisible(x, z);
  return visible;
}

TEST(CameraFarAway, TheVisibleBlocksStaySaneForACameraFarOutsideTheWorldOrLost) {
  // A pose set from outside (a test, a tool) can put the camera anywhere.
  // From 1e15 units out every block lies in the same direction: all of them
  // are in view or none, and looking the right way shows all.
  const float far = 1e15f;
  const Vector3 positions[] = {Vector3(-far, 60, -far), Vector3(far, 60, far),
                               Vector3(far, 60, -far), Vector3(-far, 60, 512)};
  for (const Vector3& p : positions) {
    int allInView = 0;
    for (int yaw = 0; yaw < 360; yaw += 15) {
      SetCameraPose(p, Vector3(0, static_cast<float>(yaw), 0));
      UpdateVisibility();
      int visible = VisibleBlockCount();
      EXPECT_TRUE(visible == 0 || visible == BlockCount * BlockCount)
          << p.x << ", " << p.z << " yaw " << yaw << ": " << visible;
      allInView += visible == BlockCount * BlockCount;
    }
    EXPECT_GT(allInView, 0) << p.x << ", " << p.z;
  }
  // A position that is not a number sees nothing.
  SetCameraPose(Vector3(std::nanf(""), 60, std::nanf("")), Vector3(0, 90, 0));
  UpdateVisibility();
  EXPECT_EQ(VisibleBlockCount(), 0);
  EXPECT_FALSE(IsPointVisible(Vector3(std::nanf(""), 0, 10)));
  ResetCamera();
}

// The settings file changing under the running saver, in a fresh folder.
class SettingsFileMidRun : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lumenvale-robust-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    folder = root / "lumenvale";
    file = folder / "lumenvale.ini";
    fs::create_directories(folder);
    std::ofstream(file) << "[Settings]\nSetDefaults=1\nEffect=2\nShowFog=1\n";
    UseSettingsFile(file.string());
    SetDisplaySettings(DisplaySettings{});
    LoadDisplaySettings();
  }
  void TearDown() override {
    UseSettingsInMemory("");
    SetDisplaySettings(DisplaySettings{});
    std::error_code ignored;
    fs::permissions(file, fs::perms::owner_all, ignored);
    fs::remove_all(root, ignored);
  }
  std::string FileText() const {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path root, folder, file;
};

TEST_F(SettingsFileMidRun, ARemovedFileAndFolderAreMadeAgainByTheNextKey) {
  fs::remove_all(folder);
  EXPECT_TRUE(AppKeyDown(KeyG));
  EXPECT_TRUE(AppKeyDown(KeyE));
  // As with the Windows profile functions, the new file holds what was
  // written since; the run keeps everything it had read.
  EXPECT_EQ(FileText(), "[Settings]\nShowFog=0\nEffect=3\n");
  EXPECT_FALSE(CurrentDisplaySettings().showFog);
  EXPECT_EQ(CurrentDisplaySettings().effect, Effect::ColorCycle);
}

TEST_F(SettingsFileMidRun, AFileMadeReadOnlyIsLeftAloneUntilItIsWritableAgain) {
  const std::string before = FileText();
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(AppKeyDown(KeyE));
  EXPECT_TRUE(AppKeyDown(KeyW));
  std::string warnings = testing::internal::GetCapturedStderr();
  EXPECT_EQ(FileText(), before);
  EXPECT_EQ(CurrentDisplaySettings().effect, Effect::Off);  // 2 → 3 → 4 → 0
  EXPECT_TRUE(CurrentDisplaySettings().wireframe);
  // Later reads see the run's own values, on top of what the file held.
  EXPECT_EQ(ReadSettingInt("Effect"), 0);
  EXPECT_EQ(ReadSettingInt("Wireframe"), 1);
  EXPECT_EQ(ReadSettingInt("ShowFog"), 1);
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;
  // The next key once it is writable stores every change of the run.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(AppKeyDown(KeyF));
  EXPECT_EQ(FileText(), "[Settings]\nSetDefaults=1\nEffect=0\nShowFog=1\nWireframe=1\nShowFPS=1\n");
}

// Whole runs in fresh processes: start-up, then ticks 7 ms apart.
void StartUp(int width, int height, const std::string& settings) {
  UseSettingsInMemory(settings);
  HeadlessSetTickCount(500000);
  AppWindowSized(0, 0, false);
  AppStartUp();
}

void FailedStartUpRun(PlatformContextResult failure, const std::string& message) {
  HeadlessFailContextWith(failure);
  StartUp(SmallWidth, SmallHeight, "");
  // The host sizes the window as usual; the drawing surface is left alone.
  AppWindowMoved(SmallWidth, SmallHeight);
  AppWindowSized(SmallWidth, SmallHeight, false);
  const HeadlessRecord& record = HeadlessRecorded();
  ChildCheck(record.errors.size() == 1 && record.errors[0] == message,
             "one error box saying \"" + message + "\"");
  int presents = record.presents;
  for (int i = 0; i < 300; ++i) {
    HeadlessAdvanceTicks(TickMs);
    AppTick();
    if (i == 150) {
      for (unsigned key : {KeyE, KeyG, KeyL, KeyR, KeyT, KeyW, KeyF, KeyF1}) AppKeyDown(key);
    }
  }
  ChildCheck(record.errors.size() == 1, "no further error box");
  ChildCheck(record.presents == presents + 300, "every tick still ends with a present");
  ChildCheck(EntityCount() > 1000, "the city is built all the same");
  // Nothing was loaded: no first-run defaults, no fog distance; the keys
  // still change the settings and store them.
  ChildCheck(ReadSettingInt("SetDefaults") == 0, "no first-run defaults written");
  ChildCheck(FogDistance() == 0.0f, "fog distance left at 0");
  ChildCheck(CurrentDisplaySettings().effect == Effect::Glow && ReadSettingInt("Effect") == 1,
             "E from the unloaded 0 stores 1");
  ChildCheck(CurrentDisplaySettings().showFog && ReadSettingInt("ShowFog") == 1, "G stores 1");
  ChildExit();
}

struct FailureCase {
  PlatformContextResult failure;
  const char* message;
};

TEST(FreshSaver, AFailedGlStartUpShowsItsMessageOnceAndTheSaverTicksOn) {
  const FailureCase cases[] = {
      {ContextNoDeviceContext, "Can't Create A GL Device Context."},
      {ContextNoPixelFormat, "Can't Find A Suitable PixelFormat."},
      {ContextSetPixelFormatFailed, "Can't Set The PixelFormat."},
      {ContextCreateFailed, "Can't Create A GL Rendering Context."},
      {ContextMakeCurrentFailed, "Can't Activate The GL Rendering Context."},
  };
  UseFreshChildProcesses();
  for (const FailureCase& c : cases)
    EXPECT_EXIT(FailedStartUpRun(c.failure, c.message), testing::ExitedWithCode(0), "") << c.message;
}

void HugeWindowRun() {
  StartUp(8000, 8000, "[Settings]\nSetDefaults=1\nShowFPS=1\n");
  HeadlessSetWindowSize(8000, 8000);
  std::vector<std::string> errors = TakeGlErrors("at start-up");
  // Bank painting with the frame left out (clearing 64 million pixels a
  // tick is slow), then a few whole ticks.
  for (int i = 0; i < 30 && !TextureBankReady(); ++i) {
    HeadlessAdvanceTicks(TickMs);
    AppTickWithoutFrame();
    for (const std::string& e : TakeGlErrors("at painting tick " + std::to_string(i + 1)))
      errors.push_back(e);
  }
  for (int i = 0; i < 3; ++i) {
    HeadlessAdvanceTicks(TickMs);
    AppTick();
    for (const std::string& e : TakeGlErrors("at tick " + std::to_string(i + 1))) errors.push_back(e);
  }
  for (const std::string& e : errors) ChildCheck(false, e);
  ChildCheck(TextureBankReady(), "the bank is painted");
  for (TextureEntry* e = FirstTextureEntry(); e != nullptr; e = e->next)
    ChildCheck(e->builtSize == e->requestedSize,
               "kind " + std::to_string(static_cast<int>(e->kind)) + " built at its full size");
  ChildCheck(RenderWidth() == 8000 && RenderHeight() == 8000, "render area 8000 x 8000");
  ChildCheck(HeadlessRecorded().errors.empty(), "no error box");
  ChildExit();
}

TEST(FreshSaver, AHugeWindowPaintsEveryTextureAtItsFullSize) {
  UseFreshChildProcesses();
  EXPECT_EXIT(HugeWindowRun(), testing::ExitedWithCode(0), "");
}

}  // namespace
