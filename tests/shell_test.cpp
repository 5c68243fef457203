// The shell: the key table, window size and move messages with their
// settings writes, pointer capture with cursor centring and restoring, and
// whole runs of start-up and ticks under bad settings files and odd windows.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "display/window_views.h"
#include "hosts/headless/headless.h"
#include "hosts/posix/keysyms.h"
#include "hosts/posix/settings_file.h"
#include "platform/gl.h"
#include "render/overlay.h"
#include "shell/app.h"
#include "shell/city_cycle.h"
#include "shell/settings.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

class ShellTest : public testing::Test {
 protected:
  void SetUp() override {
    UseSettingsInMemory("[Settings]\nSetDefaults=1\n");
    SetDisplaySettings(DisplaySettings{});
    HeadlessSetWindowSize(1280, 720);
    UseSettingsInMemory("[Settings]\nSetDefaults=1\n");  // without the size just written
  }
  void TearDown() override {
    SetDisplaySettings(DisplaySettings{});
    HeadlessSetWindowSize(1280, 720);
    UseSettingsInMemory("");
  }
};

struct StoredKey {
  unsigned key;
  const char* settingsKey;
  std::function<int()> value;  // the in-memory setting as the file stores it
};

TEST_F(ShellTest, EachSettingsKeyFlipsItsSettingAndStoresIt) {
  const StoredKey keys[] = {
      {KeyE, "Effect", [] { return static_cast<int>(CurrentDisplaySettings().effect); }},
      {KeyF, "ShowFPS", [] { return int(CurrentDisplaySettings().showFps); }},
      {KeyG, "ShowFog", [] { return int(CurrentDisplaySettings().showFog); }},
      {KeyL, "Letterbox", [] { return int(CurrentDisplaySettings().letterbox); }},
      {KeyT, "Flat", [] { return int(CurrentDisplaySettings().flat); }},
      {KeyW, "Wireframe", [] { return int(CurrentDisplaySettings().wireframe); }},
  };
  for (const StoredKey& k : keys) {
    UseSettingsInMemory("[Settings]\nSetDefaults=1\n");
    EXPECT_EQ(k.value(), 0) << k.settingsKey;
    EXPECT_TRUE(AppKeyDown(k.key)) << k.settingsKey;
    EXPECT_EQ(k.value(), 1) << k.settingsKey;
    EXPECT_EQ(SettingsInMemory(), std::string("[Settings]\nSetDefaults=1\n") + k.settingsKey + "=1\n");
    EXPECT_TRUE(AppKeyDown(k.key));  // an auto-repeat flips it again
    int expected = k.key == KeyE ? 2 : 0;
    EXPECT_EQ(k.value(), expected) << k.settingsKey;
    EXPECT_EQ(ReadSettingInt(k.settingsKey), expected) << k.settingsKey;
  }
  EXPECT_EQ(CurrentDisplaySettings().letterbox, false);
}

TEST_F(ShellTest, LetterboxKeyResizesTheView) {
  EXPECT_EQ(RenderHeight(), 720);
  AppKeyDown(KeyL);
  EXPECT_EQ(BarHeight(), 120);
  EXPECT_EQ(RenderHeight(), 480);
  AppKeyDown(KeyL);
  EXPECT_EQ(BarHeight(), 0);
  EXPECT_EQ(RenderHeight(), 720);
}

TEST_F(ShellTest, HelpAndRebuildKeysAreUsedButStoreNothing) {
  bool help = HelpShown();
  EXPECT_TRUE(AppKeyDown(KeyF1));
  EXPECT_NE(HelpShown(), help);
  EXPECT_TRUE(AppKeyDown(KeyF1));
  EXPECT_EQ(HelpShown(), help);
  EXPECT_TRUE(AppKeyDown(KeyR));
  EXPECT_EQ(CityState(), FadingOut);
  EXPECT_EQ(SettingsInMemory(), "[Settings]\nSetDefaults=1\n");
}

TEST_F(ShellTest, OtherKeysAreLeftToTheHost) {
  for (unsigned key : {unsigned(KeyEscape), 0x41u, 0x20u, 0x0Du, 0x00u, 0x71u, 0x145u, 0x147u}) {
    EXPECT_FALSE(AppKeyDown(key)) << std::hex << key;
  }
  const DisplaySettings& s = CurrentDisplaySettings();
  EXPECT_FALSE(s.letterbox || s.wireframe || s.showFps || s.showFog || s.flat || s.effect != Effect::Off);
  EXPECT_EQ(SettingsInMemory(), "[Settings]\nSetDefaults=1\n");
}

// The Linux hosts hand X and xkb keysyms over as virtual keys: letters in
// either case as their capitals, the function keys and Escape as their own,
// and every other key, the neighbours of the letter ranges included, as a
// code no virtual key has, so that it reaches no key of the shell.
TEST_F(ShellTest, KeysymsBecomeTheVirtualKeysOfTheirKeys) {
  struct Translation {
    unsigned long keysym;
    unsigned virtualKey;
  };
  const Translation letters[] = {
      {XK_e, KeyE}, {XK_E, KeyE}, {XK_w, KeyW}, {XK_W, KeyW}, {XK_a, 0x41},
      {XK_A, 0x41}, {XK_z, 0x5A}, {XK_Z, 0x5A}, {XK_F1, KeyF1}, {XK_F2, 0x71},
      {XK_F12, 0x7B}, {XK_F24, 0x87}, {XK_Escape, KeyEscape},
  };
  for (const Translation& t : letters)
    EXPECT_EQ(VirtualKeyForKeysym(t.keysym), t.virtualKey) << "keysym " << std::hex << t.keysym;

  for (unsigned long keysym : {XK_at, XK_bracketleft, XK_grave, XK_braceleft, XK_space, XK_1,
                               XK_Return, XK_KP_F1, XK_KP_Enter, XK_F25, XK_eacute}) {
    unsigned key = VirtualKeyForKeysym(keysym);
    EXPECT_GT(key, 0xFFu) << "keysym " << std::hex << keysym;
    EXPECT_FALSE(AppKeyDown(key)) << "keysym " << std::hex << keysym;
  }
}

TEST_F(ShellTest, SizeMessagesStoreTheSizeUnlessMaximized) {
  AppWindowSized(800, 600, false);
  EXPECT_EQ(SettingsInMemory(),
            "[Settings]\nSetDefaults=1\nWindowWidth=800\nWindowHeight=600\nWindowMaximized=0\n");
  AppWindowSized(1024, 768, true);
  EXPECT_EQ(SettingsInMemory(),
            "[Settings]\nSetDefaults=1\nWindowWidth=800\nWindowHeight=600\nWindowMaximized=1\n");
  // The maximized size is used all the same: window size, render area, viewport.
  EXPECT_EQ(GetWindowWidth(), 1024);
  EXPECT_EQ(GetWindowHeight(), 768);
  EXPECT_EQ(RenderWidth(), 1024);
  EXPECT_EQ(RenderHeight(), 768);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 1024);
  EXPECT_EQ(viewport[3], 768);
  AppWindowSized(640, 480, false);
  EXPECT_EQ(ReadSettingInt("WindowMaximized"), 0);
  EXPECT_EQ(ReadSettingInt("WindowWidth"), 640);
}

TEST_F(ShellTest, MoveMessagesStoreTheClientRectangle) {
  AppWindowMoved(640, 400);
  EXPECT_EQ(GetWindowWidth(), 640);
  EXPECT_EQ(GetWindowHeight(), 400);
  EXPECT_EQ(SettingsInMemory(),
            "[Settings]\nSetDefaults=1\nWindowX=0\nWindowY=0\nWindowWidth=640\nWindowHeight=400\n");
}

TEST_F(ShellTest, AWindowMadeSmallerHandsTheFreeHeapBackOnceItsFramesAreDrawn) {
  AppStartUp();
  for (int i = 0; i < 8; ++i) AppDrawFrame();  // whatever an earlier resize left due
  const int& releases = HeadlessRecorded().freeMemoryReleases;
  const int before = releases;
  AppWindowSized(1600, 900, false);  // larger: nothing to hand back
  for (int i = 0; i < 8; ++i) AppDrawFrame();
  EXPECT_EQ(releases, before);
  AppWindowSized(320, 200, false);
  AppDrawFrame();
  EXPECT_EQ(releases, before) << "not while the larger window's frames are still in use";
  for (int i = 0; i < 7; ++i) AppDrawFrame();
  EXPECT_EQ(releases, before + 1);
  for (int i = 0; i < 8; ++i) AppDrawFrame();
  EXPECT_EQ(releases, before + 1) << "once per shrink";
}

// The window is 1280 × 720 at (100, 50) on the screen; its centre is there at
// (740, 410).
class PointerTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    HeadlessSetWindowRect({100, 50, 1380, 770});
    // No button held, no pending skip, drag start at (300, 200).
    AppButtonUp(PointerLeft);
    AppButtonUp(PointerRight);
    AppPointerMove(300, 200);
    AppPointerMove(300, 200);
    HeadlessRecorded() = HeadlessRecord{};
  }
  void TearDown() override {
    AppButtonUp(PointerLeft);
    AppButtonUp(PointerRight);
    HeadlessRecorded() = HeadlessRecord{};
    ShellTest::TearDown();
  }
  static void ExpectCursorAt(int x, int y, int moves) {
    const HeadlessRecord& r = HeadlessRecorded();
    EXPECT_EQ(r.cursorMoves, moves);
    EXPECT_EQ(r.cursorHides, moves);  // every move of the cursor hides it
    EXPECT_EQ(r.cursorX, x);
    EXPECT_EQ(r.cursorY, y);
  }
};

TEST_F(PointerTest, DraggingKeepsTheCursorCentredAndPutsItBackWhereItStarted) {
  AppButtonDown(PointerLeft);
  EXPECT_TRUE(HeadlessRecorded().pointerCaptured);
  EXPECT_EQ(HeadlessRecorded().cursorMoves, 0);
  AppPointerMove(400, 300);
  ExpectCursorAt(740, 410, 1);
  AppPointerMove(640, 360);  // the move caused by the centring
  ExpectCursorAt(740, 410, 1);
  AppPointerMove(650, 370);
  ExpectCursorAt(740, 410, 2);
  AppPointerMove(640, 360);
  AppButtonUp(PointerLeft);
  EXPECT_FALSE(HeadlessRecorded().pointerCaptured);
  ExpectCursorAt(100 + 300, 50 + 200, 3);
}

TEST_F(PointerTest, TheMoveCausedByRestoringDoesNotBecomeTheDragStart) {
  AppButtonDown(PointerRight);
  AppButtonUp(PointerRight);
  ExpectCursorAt(400, 250, 1);
  AppPointerMove(5, 5);  // consumed by the skip flag
  AppButtonDown(PointerRight);
  AppButtonUp(PointerRight);
  ExpectCursorAt(400, 250, 2);
  AppPointerMove(5, 5);
  AppPointerMove(20, 30);  // a real move with no button held
  AppButtonDown(PointerLeft);
  AppButtonUp(PointerLeft);
  ExpectCursorAt(120, 80, 3);
}

TEST_F(PointerTest, ReleasingOneOfTwoButtonsKeepsTheCapture) {
  const PointerButton orders[][2] = {{PointerLeft, PointerRight}, {PointerRight, PointerLeft}};
  int moves = 0;
  for (const auto& order : orders) {
    AppButtonDown(PointerLeft);
    AppButtonDown(PointerRight);
    AppButtonUp(order[0]);
    EXPECT_TRUE(HeadlessRecorded().pointerCaptured);
    EXPECT_EQ(HeadlessRecorded().cursorMoves, moves);
    AppPointerMove(10, 10);  // the other button still drags
    ExpectCursorAt(740, 410, ++moves);
    AppPointerMove(640, 360);
    AppButtonUp(order[1]);
    EXPECT_FALSE(HeadlessRecorded().pointerCaptured);
    ExpectCursorAt(400, 250, ++moves);
    AppPointerMove(300, 200);
  }
}

TEST_F(PointerTest, MovesBeyondTheClientRectangleChangeNothing) {
  // x or y beyond the size, or left of / above the window (a negative
  // coordinate in 16 bits is a large value).
  const unsigned outside[][2] = {{1281, 10}, {10, 721}, {0xFFFF, 10}, {10, 0xFFFE},
                                 {0x1FFFF, 10}, {70000, 70000}};
  for (const auto& p : outside) AppPointerMove(p[0], p[1]);
  AppButtonDown(PointerLeft);
  for (const auto& p : outside) AppPointerMove(p[0], p[1]);
  EXPECT_EQ(HeadlessRecorded().cursorMoves, 0);
  AppPointerMove(1280, 720);  // the far edge still counts as inside
  ExpectCursorAt(740, 410, 1);
  AppButtonUp(PointerLeft);
  ExpectCursorAt(400, 250, 2);  // the drag start was not moved by any of them
}

TEST_F(PointerTest, HighBitsOfACoordinateAreIgnored) {
  AppPointerMove(0x10000 + 40, 0x20000 + 60);  // the low 16 bits are (40, 60)
  AppButtonDown(PointerLeft);
  AppButtonUp(PointerLeft);
  ExpectCursorAt(140, 110, 1);
}

// Whole runs, each in a fresh process: start-up, then ticks with the clock
// advancing 7 ms each, as the host's timer would.
struct RunCase {
  const char* name;
  int width, height;
  std::function<void()> prepare;  // before start-up
};

void RunSaver(const RunCase& c, int ticks) {
  HeadlessSetTickCount(100000);
  AppWindowSized(0, 0, false);  // as at window creation, before the first size message
  c.prepare();
  AppStartUp();
  HeadlessSetWindowSize(c.width, c.height);
  AppWindowMoved(c.width, c.height);
  int presentsBefore = HeadlessRecorded().presents;
  for (int i = 0; i < ticks; ++i) {
    HeadlessAdvanceTicks(7);
    AppTick();
    if (i == ticks / 2) {
      for (unsigned key : {KeyE, KeyG, KeyL, KeyT, KeyW, KeyF, KeyF1}) AppKeyDown(key);
    }
  }
  ChildCheck(HeadlessRecorded().presents == presentsBefore + ticks, "one frame per tick");
  ChildCheck(HeadlessRecorded().errors.empty(), "no error box");
  ChildExit();
}

TEST(SaverRun, BadSettingsFilesAndOddWindowsRunOnWithoutACrash) {
  // The same folder in the test and in its child processes.
  const std::string folder = std::string(TEST_OUTPUT_DIR) + "/shell-runs";
  fs::create_directories(folder);
  const std::string file = folder + "/lumenvale.ini";
  // The settings cases use a small window: what they test is the file, and
  // every frame of a large one costs time.
  const RunCase cases[] = {
      {"garbage settings file", 64, 36,
       [file] {
         std::string garbage;
         for (int i = 0; i < 20000; ++i) garbage += static_cast<char>((i * 7919 + i / 13) % 256);
         garbage += "\n[Settings]\nEffect=-2147483648\nLetterbox=99999999999\nShowFog=x\n";
         std::ofstream(file, std::ios::binary) << garbage;
         UseSettingsFile(file);
       }},
      {"read-only settings file", 64, 36,
       [file] {
         std::ofstream(file) << "[Settings]\nEffect=4\n";
         fs::permissions(file, fs::perms::owner_read);
         UseSettingsFile(file);
       }},
      {"1 x 1 window", 1, 1, [] { UseSettingsInMemory("[Settings]\nSetDefaults=1\nEffect=2\n"); }},
      {"0-height window with letterbox", 640, 0,
       [] { UseSettingsInMemory("[Settings]\nSetDefaults=1\nLetterbox=1\nShowFPS=1\n"); }},
  };
  UseFreshChildProcesses();
  for (const RunCase& c : cases) {
    std::error_code ignored;
    fs::remove_all(file, ignored);
    EXPECT_EXIT(RunSaver(c, 250), testing::ExitedWithCode(0), "") << c.name;
  }
  fs::remove_all(folder);
}

}  // namespace
