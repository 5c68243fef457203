// The settings file: its text format, the display settings loaded from it
// with the first-run defaults, the key actions that store changes, and the
// file on disk (placement, atomic replacement, places that cannot be written).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ini_text.h"
#include "hosts/posix/settings_file.h"
#include "shell/settings.h"

namespace {

namespace fs = std::filesystem;

struct ReadCase {
  const char* text;
  const char* key;
  int expected;
};

TEST(IniText, ReadsTheLeadingIntegerOfTheKeyInItsSection) {
  const ReadCase cases[] = {
      {"", "Effect", 0},
      {"[Settings]\nEffect=3\n", "Effect", 3},
      {"[settings]\neffect=3", "Effect", 3},  // names match without regard to case
      {"  [ Settings ]  \r\n  Effect = 42 \r\n", "Effect", 42},
      {"[Other]\nEffect=5\n[Settings]\nShowFog=1\n", "Effect", 0},
      {"[Settings]\nShowFog=1\n[Other]\nEffect=5\n", "Effect", 0},
      {"Effect=5\n[Settings]\n", "Effect", 0},  // before any section
      {"[Settings]\nEffect=12abc\n", "Effect", 12},
      {"[Settings]\nEffect=abc\n", "Effect", 0},
      {"[Settings]\nEffect=-7\n", "Effect", -7},
      {"[Settings]\nEffect=+3\n", "Effect", 3},
      {"[Settings]\nEffect=\n", "Effect", 0},
      {"[Settings]\nEffect=- 5\n", "Effect", 0},
      {"[Settings]\nEffect=4 ; four\n", "Effect", 4},
      {"[Settings]\n;Effect=4\n", "Effect", 0},
      {"[Settings]\nEffect\n", "Effect", 0},
      {"[Settings]\nEffectX=5\n", "Effect", 0},
      {"[Settings]\nEffect=1\nEffect=2\n", "Effect", 1},
      {"[Settings]\nEffect=2147483647\n", "Effect", INT_MAX},
      {"[Settings]\nEffect=-2147483648\n", "Effect", INT_MIN},
      {"[Settings]\nEffect=2147483648\n", "Effect", INT_MAX},
      {"[Settings]\nEffect=99999999999999999999999\n", "Effect", INT_MAX},
      {"[Settings]\nEffect=-99999999999999999999999\n", "Effect", INT_MIN},
  };
  for (const ReadCase& c : cases)
    EXPECT_EQ(IniReadInt(c.text, "Settings", c.key), c.expected) << "text: " << c.text;
}

struct WriteCase {
  const char* before;
  const char* after;  // after writing Effect=3
};

TEST(IniText, WriteReplacesOrAddsOneLineAndKeepsTheRest) {
  const WriteCase cases[] = {
      {"", "[Settings]\nEffect=3\n"},
      {"[Settings]\nA=1\nEffect=0\nB=2\n", "[Settings]\nA=1\nEffect=3\nB=2\n"},
      {"[Settings]\n  effect = 7 \nB=2\n", "[Settings]\nEffect=3\nB=2\n"},
      {"[Settings]\nA=1\n\n[Other]\nX=1\n", "[Settings]\nA=1\nEffect=3\n\n[Other]\nX=1\n"},
      {"[Other]\nEffect=1\n[Settings]\nA=1\n", "[Other]\nEffect=1\n[Settings]\nA=1\nEffect=3\n"},
      {"[Settings]\r\nA=1\r\n", "[Settings]\r\nA=1\r\nEffect=3\r\n"},
      {"[Settings]\r\nEffect=1\r\nB=2\r\n", "[Settings]\r\nEffect=3\r\nB=2\r\n"},
      {"[Settings]\nA=1", "[Settings]\nA=1\nEffect=3\n"},
      {"[Settings]", "[Settings]\nEffect=3\n"},
      {"; comment\n[Other]\nX=1", "; comment\n[Other]\nX=1\n[Settings]\nEffect=3\n"},
      {"[Settings]\nEffect=1\nEffect=2\n", "[Settings]\nEffect=3\nEffect=2\n"},
  };
  for (const WriteCase& c : cases)
    EXPECT_EQ(IniWriteString(c.before, "Settings", "Effect", "3"), c.after) << "text: " << c.before;
}

// Display settings and key actions on the in-memory store.
class SettingsInMemoryTest : public testing::Test {
 protected:
  void Start(const std::string& text) {
    UseSettingsInMemory(text);
    SetDisplaySettings(DisplaySettings{});
  }
  void TearDown() override { UseSettingsInMemory(""); }
};

void ExpectSettings(const DisplaySettings& s, bool letterbox, bool wireframe, bool showFps,
                    bool showFog, int effect, bool flat) {
  EXPECT_EQ(s.letterbox, letterbox);
  EXPECT_EQ(s.wireframe, wireframe);
  EXPECT_EQ(s.showFps, showFps);
  EXPECT_EQ(s.showFog, showFog);
  EXPECT_EQ(s.effect, effect);
  EXPECT_EQ(s.flat, flat);
  EXPECT_EQ(IsFlat(), flat);
}

TEST_F(SettingsInMemoryTest, FirstRunWritesTheDefaultsAndStartsWithThem) {
  Start("");
  LoadDisplaySettings();
  EXPECT_EQ(SettingsInMemory(), "[Settings]\nSetDefaults=1\nEffect=1\nShowFog=1\n");
  ExpectSettings(CurrentDisplaySettings(), false, false, false, true, 1, false);
}

TEST_F(SettingsInMemoryTest, MissingMarkerRestoresTheTwoDefaultsAndKeepsTheOtherKeys) {
  Start("[Settings]\nEffect=3\nShowFog=0\nLetterbox=1\nFlat=1\n");
  LoadDisplaySettings();
  ExpectSettings(CurrentDisplaySettings(), true, false, false, true, 1, true);
  EXPECT_EQ(SettingsInMemory(), "[Settings]\nEffect=1\nShowFog=1\nLetterbox=1\nFlat=1\nSetDefaults=1\n");
}

TEST_F(SettingsInMemoryTest, MarkerAloneStartsWithEverythingOffAndWritesNothing) {
  const std::string text = "[Settings]\nSetDefaults=1\n";
  Start(text);
  LoadDisplaySettings();
  ExpectSettings(CurrentDisplaySettings(), false, false, false, false, 0, false);
  EXPECT_EQ(SettingsInMemory(), text);
}

TEST_F(SettingsInMemoryTest, StoredValuesLoadAsTheyStand) {
  Start("[Settings]\nSetDefaults=1\nLetterbox=2\nWireframe=-1\nShowFPS=1\nShowFog=0\nEffect=7\n"
        "Flat=99999999999\n");
  LoadDisplaySettings();
  ExpectSettings(CurrentDisplaySettings(), true, true, true, false, 7, true);
}

TEST_F(SettingsInMemoryTest, GarbageReadsAsZerosAndGetsTheDefaultsAppended) {
  std::string garbage = "\x01\x02[Sett\nings]\n=\n==1\n[]\nEffect=9\n\xff\xfe";
  garbage += std::string(1, '\0') + "ShowFog=5\n[Settings\nLetterbox=1\n";
  Start(garbage);
  for (const char* key : {"SetDefaults", "Effect", "ShowFog", "Letterbox", "Wireframe", "ShowFPS",
                          "Flat"})
    EXPECT_EQ(ReadSettingInt(key), 0) << key;
  LoadDisplaySettings();
  ExpectSettings(CurrentDisplaySettings(), false, false, false, true, 1, false);
  EXPECT_EQ(SettingsInMemory(), garbage + "[Settings]\nSetDefaults=1\nEffect=1\nShowFog=1\n");
}

struct EffectCase {
  const char* stored;
  int presses;
  int expected;
};

TEST_F(SettingsInMemoryTest, KeyEStepsTheEffectModuloFiveAndStoresIt) {
  const EffectCase cases[] = {
      {"0", 1, 1},  {"0", 5, 0}, {"4", 1, 0},  {"7", 1, 3},
      {"-3", 1, -2},  // the remainder keeps the dividend's sign
      {"-7", 1, -1}, {"2147483647", 1, 3},
  };
  for (const EffectCase& c : cases) {
    Start(std::string("[Settings]\nSetDefaults=1\nEffect=") + c.stored + "\n");
    LoadDisplaySettings();
    for (int i = 0; i < c.presses; ++i) StepEffect();
    EXPECT_EQ(CurrentDisplaySettings().effect, c.expected) << "from " << c.stored;
    EXPECT_EQ(ReadSettingInt("Effect"), c.expected) << "from " << c.stored;
  }
}

struct FlipCase {
  const char* key;
  void (*flip)();
  bool DisplaySettings::*field;
};

const FlipCase flipCases[] = {
    {"Letterbox", FlipLetterbox, &DisplaySettings::letterbox},
    {"Wireframe", FlipWireframe, &DisplaySettings::wireframe},
    {"ShowFPS", FlipShowFps, &DisplaySettings::showFps},
    {"ShowFog", FlipShowFog, &DisplaySettings::showFog},
    {"Flat", FlipFlat, &DisplaySettings::flat},
};

TEST_F(SettingsInMemoryTest, FlippingTwiceRestoresTheValueAndStoresItExplicitly) {
  for (const FlipCase& c : flipCases) {
    Start("[Settings]\nSetDefaults=1\n");
    LoadDisplaySettings();
    bool before = CurrentDisplaySettings().*c.field;
    c.flip();
    EXPECT_NE(CurrentDisplaySettings().*c.field, before) << c.key;
    EXPECT_EQ(ReadSettingInt(c.key), before ? 0 : 1) << c.key;
    c.flip();
    EXPECT_EQ(CurrentDisplaySettings().*c.field, before) << c.key;
    EXPECT_EQ(SettingsInMemory(), std::string("[Settings]\nSetDefaults=1\n") + c.key + "=" +
                                      (before ? "1" : "0") + "\n");
  }
}

TEST_F(SettingsInMemoryTest, AnyNonZeroReadsAsOnAndFlipsToZero) {
  for (const FlipCase& c : flipCases) {
    Start(std::string("[Settings]\nSetDefaults=1\n") + c.key + "=2\n");
    LoadDisplaySettings();
    EXPECT_TRUE(CurrentDisplaySettings().*c.field) << c.key;
    c.flip();
    EXPECT_FALSE(CurrentDisplaySettings().*c.field) << c.key;
    EXPECT_EQ(SettingsInMemory(), std::string("[Settings]\nSetDefaults=1\n") + c.key + "=0\n");
  }
}

// What a settings dialog shows and stores.
TEST_F(SettingsInMemoryTest, TheStoredLookIsWhatTheNextStartLoadsAndReadingItWritesNothing) {
  const char* const files[] = {
      "",
      "[Settings]\nEffect=3\nShowFog=0\nLetterbox=1\nFlat=1\n",  // no marker: first-run values
      "[Settings]\nSetDefaults=1\n",
      "[Settings]\nSetDefaults=1\nLetterbox=2\nWireframe=-1\nShowFPS=1\nShowFog=0\nEffect=7\n"
      "Flat=1\n",
  };
  for (const char* text : files) {
    SCOPED_TRACE(text);
    Start(text);
    DisplaySettings stored = StoredDisplaySettings();
    EXPECT_EQ(SettingsInMemory(), text);
    LoadDisplaySettings();
    const DisplaySettings& loaded = CurrentDisplaySettings();
    ExpectSettings(stored, loaded.letterbox, loaded.wireframe, loaded.showFps, loaded.showFog,
                   loaded.effect, loaded.flat);
  }
}

TEST_F(SettingsInMemoryTest, StoringALookWritesEveryKeyAndTheMarkerAndKeepsTheOtherLines) {
  Start("[Display]\nEffect=5\n[Settings]\nForeign=keep\nEffect=3\nWindowWidth=640\n");
  DisplaySettings look;
  look.letterbox = true;
  look.showFps = true;
  look.effect = 6;
  look.flat = true;
  EXPECT_TRUE(StoreDisplaySettings(look));
  EXPECT_EQ(SettingsInMemory(),
            "[Display]\nEffect=5\n[Settings]\nForeign=keep\nEffect=6\nWindowWidth=640\nShowFog=0\n"
            "Flat=1\nLetterbox=1\nWireframe=0\nShowFPS=1\nSetDefaults=1\n");
  // The marker keeps the first-run values from replacing the stored ones.
  LoadDisplaySettings();
  ExpectSettings(CurrentDisplaySettings(), true, false, true, false, 6, true);
}

TEST_F(SettingsInMemoryTest, IntegersRoundTripAcrossTheWholeRange) {
  Start("");
  for (int value : {0, 1, -1, 123456, INT_MAX, INT_MIN}) {
    WriteSettingInt("WindowWidth", value);
    EXPECT_EQ(ReadSettingInt("WindowWidth"), value);
  }
  EXPECT_EQ(SettingsInMemory(), "[Settings]\nWindowWidth=-2147483648\n");
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

// The settings on disk, in a fresh temporary folder.
class SettingsFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lumenvale-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    folder = root / "config" / "lumenvale";
    file = folder / "lumenvale.ini";
    UseSettingsFile(file.string());
    SetDisplaySettings(DisplaySettings{});
  }
  void TearDown() override {
    UseSettingsInMemory("");
    std::error_code ignored;
    fs::permissions(file, fs::perms::owner_all, ignored);
    fs::remove_all(root, ignored);
  }
  fs::path root, folder, file;
};

TEST_F(SettingsFileTest, FirstRunCreatesTheFolderAndTheFile) {
  LoadDisplaySettings();
  EXPECT_EQ(ReadFile(file), "[Settings]\nSetDefaults=1\nEffect=1\nShowFog=1\n");
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"lumenvale.ini"});
  ExpectSettings(CurrentDisplaySettings(), false, false, false, true, 1, false);
}

TEST_F(SettingsFileTest, AWriteKeepsForeignLinesSectionsCommentsAndPermissions) {
  fs::create_directories(folder);
  const std::string before =
      "; written by hand\r\n[Display]\r\nShowFog=7\r\n\r\n[Settings]\r\nSetDefaults=1\r\n"
      "ShowFog=1\r\n  Unknown = x\r\n# other comment\r\n\r\n[Zeta]\r\nEffect=2\r\n";
  WriteFile(file, before);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  LoadDisplaySettings();
  EXPECT_EQ(ReadFile(file), before);  // nothing to write at start-up
  FlipShowFog();
  FlipLetterbox();
  EXPECT_EQ(ReadFile(file),
            "; written by hand\r\n[Display]\r\nShowFog=7\r\n\r\n[Settings]\r\nSetDefaults=1\r\n"
            "ShowFog=0\r\n  Unknown = x\r\n# other comment\r\nLetterbox=1\r\n\r\n[Zeta]\r\n"
            "Effect=2\r\n");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"lumenvale.ini"});
}

TEST_F(SettingsFileTest, AWriteReplacesTheFileWholeInsteadOfRewritingIt) {
  fs::create_directories(folder);
  const std::string before = "[Settings]\nSetDefaults=1\nEffect=2\n";
  WriteFile(file, before);
  // A reader that opened the file before the write keeps seeing all of the
  // old text: the new text went to another file that took the old one's place.
  std::ifstream earlyReader(file, std::ios::binary);
  LoadDisplaySettings();
  StepEffect();
  std::ostringstream seen;
  seen << earlyReader.rdbuf();
  EXPECT_EQ(seen.str(), before);
  EXPECT_EQ(ReadFile(file), "[Settings]\nSetDefaults=1\nEffect=3\n");
}

TEST_F(SettingsFileTest, AGarbageFileReadsAsZeros) {
  fs::create_directories(folder);
  std::string garbage;
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919) % 256);
  WriteFile(file, garbage);
  for (const char* key : {"SetDefaults", "Effect", "ShowFog", "Letterbox"})
    EXPECT_EQ(ReadSettingInt(key), 0) << key;
  LoadDisplaySettings();
  ExpectSettings(CurrentDisplaySettings(), false, false, false, true, 1, false);
  std::string after = ReadFile(file);
  EXPECT_EQ(after.substr(0, garbage.size()), garbage);
  EXPECT_EQ(ReadSettingInt("SetDefaults"), 1);
}

// A place where the file cannot be written: set up, then what must stay there.
struct UnwritableCase {
  const char* name;
  std::function<void(const fs::path& folder, const fs::path& file)> make;
};

TEST_F(SettingsFileTest, AnUnwritablePlaceWarnsOnceAndKeepsTheValuesInMemory) {
  const UnwritableCase cases[] = {
      {"read-only file",
       [](const fs::path& dir, const fs::path& path) {
         fs::create_directories(dir);
         WriteFile(path, "[Settings]\nLetterbox=1\n");
         fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
       }},
      {"directory",
       [](const fs::path&, const fs::path& path) { fs::create_directories(path / "inside"); }},
      {"folder is a file",
       [](const fs::path& dir, const fs::path&) {
         fs::create_directories(dir.parent_path());
         WriteFile(dir, "not a folder\n");
       }},
  };
  for (const UnwritableCase& c : cases) {
    fs::remove_all(root / "config");
    c.make(folder, file);
    UseSettingsFile(file.string());
    SetDisplaySettings(DisplaySettings{});
    std::string readOnlyBefore = fs::is_regular_file(file) ? ReadFile(file) : "";

    testing::internal::CaptureStderr();
    LoadDisplaySettings();  // the first-run writes fail
    FlipShowFog();
    FlipShowFog();
    FlipWireframe();
    StepEffect();
    std::string errors = testing::internal::GetCapturedStderr();

    size_t first = errors.find("cannot write the settings file " + file.string());
    EXPECT_NE(first, std::string::npos) << c.name << ": " << errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << c.name << ": one line, not " << errors;
    // The defaults and every change hold for the rest of the run.
    bool letterbox = readOnlyBefore.find("Letterbox=1") != std::string::npos;
    ExpectSettings(CurrentDisplaySettings(), letterbox, true, false, true, 2, false);
    EXPECT_EQ(ReadSettingInt("Effect"), 2) << c.name;
    EXPECT_EQ(ReadSettingInt("Wireframe"), 1) << c.name;
    EXPECT_EQ(ReadSettingInt("Letterbox"), letterbox ? 1 : 0) << c.name;
    // What was there is left as it was.
    if (!readOnlyBefore.empty()) {
      EXPECT_EQ(ReadFile(file), readOnlyBefore) << c.name;
    }
    if (c.name == std::string("directory")) {
      EXPECT_TRUE(fs::is_directory(file / "inside"));
    }
    if (fs::is_directory(folder)) {
      for (const std::string& name : FolderEntries(folder))
        EXPECT_EQ(name, file.filename()) << c.name << ": left behind";
    }
  }
}

TEST_F(SettingsFileTest, StoringALookWhereNoFileCanBeWrittenSaysSo) {
  fs::create_directories(file);  // a directory where the file belongs
  testing::internal::CaptureStderr();
  EXPECT_FALSE(StoreDisplaySettings(DisplaySettings{}));
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
  EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(SettingsFileTest, UsingTheFileAgainRetriesIt) {
  fs::create_directories(file);  // a directory where the file belongs
  testing::internal::CaptureStderr();
  WriteSettingInt("Effect", 4);
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
  fs::remove(file);
  UseSettingsFile(file.string());
  WriteSettingInt("Effect", 2);
  EXPECT_EQ(ReadFile(file), "[Settings]\nEffect=2\n");
}

struct PathCase {
  const char* xdgConfigHome;  // nullptr: unset
  const char* home;
  const char* expected;
};

TEST(SettingsPath, FollowsXdgConfigHomeThenHome) {
  const PathCase cases[] = {
      {"/cfg", "/home/u", "/cfg/lumenvale/lumenvale.ini"},
      {nullptr, "/home/u", "/home/u/.config/lumenvale/lumenvale.ini"},
      {"", "/home/u", "/home/u/.config/lumenvale/lumenvale.ini"},
      {"relative/cfg", "/home/u", "/home/u/.config/lumenvale/lumenvale.ini"},
      {"/cfg", nullptr, "/cfg/lumenvale/lumenvale.ini"},
      {nullptr, nullptr, ""},
  };
  auto saved = [](const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  auto put = [](const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  };
  std::optional<std::string> xdg = saved("XDG_CONFIG_HOME"), home = saved("HOME");
  for (const PathCase& c : cases) {
    put("XDG_CONFIG_HOME", c.xdgConfigHome);
    put("HOME", c.home);
    EXPECT_EQ(DefaultSettingsPath(), c.expected)
        << (c.xdgConfigHome ? c.xdgConfigHome : "(unset)") << ", " << (c.home ? c.home : "(unset)");
  }
  put("XDG_CONFIG_HOME", xdg ? xdg->c_str() : nullptr);
  put("HOME", home ? home->c_str() : nullptr);
}

}  // namespace
