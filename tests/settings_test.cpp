// The settings file: its text format, the display settings loaded from it
// with the first-run defaults, the key actions that store changes, and the
// file on disk (placement, atomic replacement, places that cannot be written,
// what else can stand at its path, changes kept until the file can be written
// again and the store of them that the hosts share, two instances writing at
// once, litter from a cut-short write).
#include "shell/settings.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/posix/settings_file.h"
#include "platform/ini_text.h"
#include "platform/pending_settings.h"
#include "shell/app.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

struct ReadCase {
  const char* text;
  const char* key;
  int expected;
};

// The number is an optional sign directly followed by digits, and reading stops at the first other
// character: "12abc" gives 12, while "- 5" gives 0. A missing key, section or number also reads as
// 0. Values beyond the range of int stop at INT_MAX or INT_MIN instead of wrapping around, and of
// two lines with the same key the first one counts.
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
      {"\357\273\277[Settings]\r\nEffect=3\r\n", "Effect", 3},  // UTF-8 byte-order mark
      {"[Settings]\rShowFog=1\rEffect=4\r", "Effect", 4},  // lone carriage returns
      {"[Settings]\rEffect=4", "Effect", 4},
      {"[Other]\rEffect=5\r[Settings]\rShowFog=1\r", "Effect", 0},
      {"[Settings]\nA=1\rEffect=6\r\n", "Effect", 6},  // mixed line breaks
  };
  for (const ReadCase& c : cases)
    EXPECT_EQ(IniReadInt(c.text, "Settings", c.key), c.expected) << "text: " << c.text;
}

struct WriteCase {
  const char* before;
  const char* after;  // after writing Effect=3
};

// A line that exists is replaced where it stands, with the key spelled as the caller gives it. A
// new key goes after the section's last line that is not blank, so the blank line before the next
// section stays. A missing section is added at the end. Of two lines with the same key only the
// first changes, which is the one the reader uses.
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
      // A UTF-8 byte-order mark stays in front.
      {"\357\273\277[Settings]\r\nEffect=1\r\n", "\357\273\277[Settings]\r\nEffect=3\r\n"},
      {"\357\273\277", "\357\273\277[Settings]\nEffect=3\n"},
      {"\357\273\277[Other]\nX=1\n", "\357\273\277[Other]\nX=1\n[Settings]\nEffect=3\n"},
      // Lone carriage returns end lines, and new lines get them too.
      {"[Settings]\rA=1\r", "[Settings]\rA=1\rEffect=3\r"},
      {"[Settings]\rEffect=1\rB=2\r", "[Settings]\rEffect=3\rB=2\r"},
      {"[Other]\rX=1", "[Other]\rX=1\r[Settings]\rEffect=3\r"},
      // A new line takes the break of the line before it: nothing merges.
      {"[Settings]\rA=1\n\n[Other]\n", "[Settings]\rA=1\nEffect=3\n\n[Other]\n"},
  };
  for (const WriteCase& c : cases)
    EXPECT_EQ(IniWriteString(c.before, "Settings", "Effect", "3"), c.after) << "text: " << c.before;
}

struct EncodingCase {
  // A std::string, since the texts contain NUL bytes and a char pointer would end at the first
  // one.
  std::string text;
  const char* expected;  // nullptr: readable
};

// Without a mark, the text counts as UTF-16 only if one byte of every pair is NUL throughout: the
// single "x" at the end of "[\0S\0]x" is enough to make it ordinary text. A mark counts only at
// the very start.
TEST(IniText, TellsUtf16ByItsByteOrderMarkOrItsNulBytes) {
  using namespace std::string_literals;
  // The s suffix keeps the bytes after a NUL; a plain literal turned into a string would be cut
  // there.
  const EncodingCase cases[] = {
      {"\xFF\xFE[\0S\0"s, "UTF-16"},
      {"\xFE\xFF\0[\0S"s, "UTF-16"},
      // Without a mark: a NUL in every other byte, after or before each character.
      {"[\0S\0]\0\r\0\n\0"s, "UTF-16"},
      {"\0[\0S\0]\0\r\0\n"s, "UTF-16"},
      {"E\0"s, "UTF-16"},
      {""s, nullptr},
      {"[Settings]\n"s, nullptr},
      {"\357\273\277[Settings]\n"s, nullptr},
      {"\xFF"s, nullptr},
      {"x\xFF\xFE"s, nullptr},
      {"\0"s, nullptr},
      {std::string(64, '\0'), nullptr},  // NULs alone are no text at all
      {"[Settings]\nEffect=1\0\0\0"s, nullptr},
      {"[\0S\0]x"s, nullptr},
  };
  for (const EncodingCase& c : cases) {
    const char* found = IniUnreadableEncoding(c.text);
    if (c.expected == nullptr)
      EXPECT_EQ(found, nullptr) << testing::PrintToString(c.text);
    else
      EXPECT_STREQ(found, c.expected) << testing::PrintToString(c.text);
  }
}

// The changes a store keeps while its file cannot be written: the Windows
// store reads them back key by key, the POSIX store writes them into the
// file's text.
TEST(PendingSettings, KeepOneChangePerKeyInOrderUntilCleared) {
  // The pending changes are shared by the whole process, so the test starts by dropping whatever
  // is there.
  ClearPendingSettings();
  AddPendingSetting("Settings", "Effect", "1");
  AddPendingSetting("Settings", "ShowFog", "1");
  AddPendingSetting("settings", "effect", "2");  // the same key: replaced where it stands
  AddPendingSetting("Other", "Effect", "5");
  // Starts at a value that no setting below has, so a lookup that reports success without setting
  // it would be noticed.
  int value = -1;
  EXPECT_TRUE(PendingSettingInt("SETTINGS", "EFFECT", value));
  EXPECT_EQ(value, 2);
  EXPECT_TRUE(PendingSettingInt("Other", "Effect", value));
  EXPECT_EQ(value, 5);
  EXPECT_FALSE(PendingSettingInt("Settings", "Letterbox", value));
  // The changes are applied in the order they were first added. Effect is replaced in place under
  // its latest spelling, "effect"; ShowFog joins the same section; [Other] is new and goes to the
  // end. The added lines take the text's CR LF breaks.
  EXPECT_EQ(WithPendingSettings("[Settings]\r\nLetterbox=1\r\nEffect=0\r\n"),
            "[Settings]\r\nLetterbox=1\r\neffect=2\r\nShowFog=1\r\n[Other]\r\nEffect=5\r\n");
  ClearPendingSettings();
  EXPECT_FALSE(PendingSettingInt("Settings", "Effect", value));
  // With nothing pending the text comes back unchanged.
  EXPECT_EQ(WithPendingSettings("[Settings]\nEffect=0\n"), "[Settings]\nEffect=0\n");
}

// Display settings and key actions on the in-memory store.
class SettingsInMemoryTest : public testing::Test {
 protected:
  // Resets the settings in use as well, so that values left by an earlier case cannot pass for
  // loaded ones.
  void Start(const std::string& text) {
    UseSettingsInMemory(text);
    SetDisplaySettings(DisplaySettings{});
  }
  // Leaves an empty store in memory, so that code run after the test neither sees this text nor
  // writes to a file.
  void TearDown() override { UseSettingsInMemory(""); }
};

// Leaves out sameView, which has tests of its own. IsFlat looks at the settings in use and not at
// s, so s has to be those settings or agree with them about flat.
void ExpectSettings(const DisplaySettings& s, bool letterbox, bool wireframe, bool showFps,
                    bool showFog, int effect, bool flat) {
  EXPECT_EQ(s.letterbox, letterbox);
  EXPECT_EQ(s.wireframe, wireframe);
  EXPECT_EQ(s.showFps, showFps);
  EXPECT_EQ(s.showFog, showFog);
  EXPECT_EQ(static_cast<int>(s.effect), effect);
  EXPECT_EQ(s.flat, flat);
  EXPECT_EQ(IsFlat(), flat);
}

// An empty store has no SetDefaults marker, and that alone makes this a first run. The marker and
// the two defaults are written, while the other settings stay off without a line of their own.
TEST_F(SettingsInMemoryTest, FirstRunWritesTheDefaultsAndStartsWithThem) {
  Start("");
  LoadDisplaySettings();
  EXPECT_EQ(SettingsInMemory(), "[Settings]\nSetDefaults=1\nEffect=1\nShowFog=1\n");
  ExpectSettings(CurrentDisplaySettings(), false, false, false, true, 1, false);
}

// Without the marker, the stored Effect=3 and ShowFog=0 give way to the defaults on their own
// lines. The marker is new and therefore goes last.
TEST_F(SettingsInMemoryTest, MissingMarkerRestoresTheTwoDefaultsAndKeepsTheOtherKeys) {
  Start("[Settings]\nEffect=3\nShowFog=0\nLetterbox=1\nFlat=1\n");
  LoadDisplaySettings();
  ExpectSettings(CurrentDisplaySettings(), true, false, false, true, 1, true);
  EXPECT_EQ(SettingsInMemory(), "[Settings]\nEffect=1\nShowFog=1\nLetterbox=1\nFlat=1\nSetDefaults=1\n");
}

// With the marker present a missing key means 0, so even the fog stays off: the first-run defaults
// do not fill gaps.
TEST_F(SettingsInMemoryTest, MarkerAloneStartsWithEverythingOffAndWritesNothing) {
  const std::string text = "[Settings]\nSetDefaults=1\n";
  Start(text);
  LoadDisplaySettings();
  ExpectSettings(CurrentDisplaySettings(), false, false, false, false, 0, false);
  EXPECT_EQ(SettingsInMemory(), text);
}

// A flag is on for any value but 0, including -1 and a number too large for int, which reads as
// INT_MAX. Effect 7 is kept as it is; only stepping brings it back below 5.
TEST_F(SettingsInMemoryTest, StoredValuesLoadAsTheyStand) {
  Start("[Settings]\nSetDefaults=1\nLetterbox=2\nWireframe=-1\nShowFPS=1\nShowFog=0\nEffect=7\n"
        "Flat=99999999999\n");
  LoadDisplaySettings();
  ExpectSettings(CurrentDisplaySettings(), true, true, true, false, 7, true);
}

// Neither the header broken over two lines nor the one without a closing bracket opens [Settings],
// so the Effect, ShowFog and Letterbox lines belong to no section that is read. Loading then adds
// a proper section at the end and leaves the garbage before it untouched.
TEST_F(SettingsInMemoryTest, GarbageReadsAsZerosAndGetsTheDefaultsAppended) {
  std::string garbage = "\x01\x02[Sett\nings]\n=\n==1\n[]\nEffect=9\n\xff\xfe";
  // The NUL is built as a string of length 1, because a literal starting with it would add
  // nothing.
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

// The new value is (stored + 1) % 5, so 7 gives 8 % 5 = 3 and -7 gives -6 % 5 = -1. From INT_MAX
// the result is 2147483648 % 5 = 3, which means that the addition must not be done in int, where
// it would overflow.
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
    EXPECT_EQ(static_cast<int>(CurrentDisplaySettings().effect), c.expected) << "from " << c.stored;
    EXPECT_EQ(ReadSettingInt("Effect"), c.expected) << "from " << c.stored;
  }
}

struct FlipCase {
  const char* key;
  void (*flip)();
  // A pointer to the member, so that one loop can check every flag through the same code.
  bool DisplaySettings::*field;
};

const FlipCase flipCases[] = {
    {"Letterbox", FlipLetterbox, &DisplaySettings::letterbox},
    {"Wireframe", FlipWireframe, &DisplaySettings::wireframe},
    {"ShowFPS", FlipShowFps, &DisplaySettings::showFps},
    {"ShowFog", FlipShowFog, &DisplaySettings::showFog},
    {"Flat", FlipFlat, &DisplaySettings::flat},
};

// With only the marker stored, every flag starts off, so the first flip stores 1 and the second 0.
// The line with 0 stays in the store: going back to the starting value does not remove it.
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

// Flipping works on the flag, not on the number: a stored 2 is on, and one flip stores 0.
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
    // Read before LoadDisplaySettings, which writes the first-run values into a store without a
    // marker. Afterwards the two results would agree even if this call had missed those values.
    DisplaySettings stored = StoredDisplaySettings();
    EXPECT_EQ(SettingsInMemory(), text);
    LoadDisplaySettings();
    const DisplaySettings& loaded = CurrentDisplaySettings();
    // The expected values come from the loaded settings, which are in use by now, so the IsFlat
    // check inside also fits.
    ExpectSettings(stored, loaded.letterbox, loaded.wireframe, loaded.showFps, loaded.showFog,
                   static_cast<int>(loaded.effect), loaded.flat);
  }
}

TEST_F(SettingsInMemoryTest, StoringALookWritesEveryKeyAndTheMarkerAndKeepsTheOtherLines) {
  Start("[Display]\nEffect=5\n[Settings]\nForeign=keep\nEffect=3\nWindowWidth=640\n");
  DisplaySettings look;
  look.letterbox = true;
  look.showFps = true;
  look.effect = Effect::SignTexture;
  look.flat = true;
  look.sameView = true;
  EXPECT_TRUE(StoreDisplaySettings(look));
  EXPECT_EQ(SettingsInMemory(),
            "[Display]\nEffect=5\n[Settings]\nForeign=keep\nEffect=6\nWindowWidth=640\nShowFog=0\n"
            "Flat=1\nLetterbox=1\nWireframe=0\nShowFPS=1\nSameView=1\nSetDefaults=1\n");
  // The marker keeps the first-run values from replacing the stored ones.
  LoadDisplaySettings();
  ExpectSettings(CurrentDisplaySettings(), true, false, true, false, 6, true);
  EXPECT_TRUE(CurrentDisplaySettings().sameView);
}

// Several monitors show one view across them unless the file says SameView.
TEST_F(SettingsInMemoryTest, TheViewAcrossMonitorsIsOneUnlessStoredOtherwise) {
  // The first-run defaults cover only Effect and ShowFog, so a stored SameView counts even without
  // the marker. As with the other flags, any value but 0 turns it on.
  const struct {
    const char* file;
    bool sameView;
  } cases[] = {
      {"", false},
      {"[Settings]\nSetDefaults=1\n", false},
      {"[Settings]\nSetDefaults=1\nSameView=0\n", false},
      {"[Settings]\nSetDefaults=1\nSameView=1\n", true},
      {"[Settings]\nSameView=2\n", true},  // no marker: still the stored choice
  };
  for (const auto& c : cases) {
    Start(c.file);
    EXPECT_EQ(StoredDisplaySettings().sameView, c.sameView) << c.file;
    LoadDisplaySettings();
    EXPECT_EQ(CurrentDisplaySettings().sameView, c.sameView) << c.file;
  }
}

TEST_F(SettingsInMemoryTest, IntegersRoundTripAcrossTheWholeRange) {
  Start("");
  for (int value : {0, 1, -1, 123456, INT_MAX, INT_MIN}) {
    WriteSettingInt("WindowWidth", value);
    EXPECT_EQ(ReadSettingInt("WindowWidth"), value);
  }
  // Each write replaced the line of the one before, so only the last value is left.
  EXPECT_EQ(SettingsInMemory(), "[Settings]\nWindowWidth=-2147483648\n");
}

// Opened as binary so that CR LF breaks and NUL bytes arrive unchanged. A file that cannot be
// opened gives an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces the whole content. The stream is a temporary that closes at the end of the statement,
// so the text is in the file when the function returns. The folder has to exist already.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The order is whatever the file system gives, so callers that expect more than one name sort the
// result first.
std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

// The settings on disk, in a fresh temporary folder.
class SettingsFileTest : public testing::Test {
 protected:
  // mkdtemp replaces the X's in the string itself, so pattern holds the real name afterwards. The
  // folder for the settings is not created here: the first-run test relies on the store creating
  // it.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lumenvale-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    folder = root / "config" / "lumenvale";
    file = folder / "lumenvale.ini";
    UseSettingsFile(file.string());
    SetDisplaySettings(DisplaySettings{});
  }
  // The store leaves the file first, so that no later write can bring the folder back. The error
  // codes are ignored because many tests end without a file or with something else at its path,
  // and the overloads without them would throw.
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
  // The file is alone in its folder, so the temporary used for writing is gone too.
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"lumenvale.ini"});
  ExpectSettings(CurrentDisplaySettings(), false, false, false, true, 1, false);
}

// Letterbox is new and goes after the comment line, the section's last line that is not blank, in
// front of the blank line before [Zeta]. The ShowFog of [Display] and the Effect of [Zeta] stay,
// although keys of the same names belong to [Settings]. Since a write puts a new file in place,
// the mode has to be carried over to it.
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
  // The marker is there, so loading writes nothing and the step from 2 to 3 is the only write.
  LoadDisplaySettings();
  StepEffect();
  std::ostringstream seen;
  seen << earlyReader.rdbuf();
  EXPECT_EQ(seen.str(), before);
  EXPECT_EQ(ReadFile(file), "[Settings]\nSetDefaults=1\nEffect=3\n");
}

TEST_F(SettingsFileTest, AWriteOfWhatTheFileHoldsLeavesItUntouched) {
  fs::create_directories(folder);
  const std::string before = "[Settings]\nSetDefaults=1\nWindowWidth=800\nWindowHeight=600\n";
  WriteFile(file, before);
  // Sets the file's times far back. Otherwise a rewrite within the same second would leave the
  // same number of seconds and go unnoticed.
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
  struct stat was;
  ASSERT_EQ(stat(file.c_str(), &was), 0);
  // Storing a value that the file already holds counts as success, although nothing is written.
  EXPECT_TRUE(WriteSettingInt("WindowWidth", 800));
  EXPECT_TRUE(WriteSettingInt("WindowHeight", 600));
  struct stat is;
  ASSERT_EQ(stat(file.c_str(), &is), 0);
  // A new inode would mean that the file had been replaced, a new modification time that it had
  // been rewritten in place.
  EXPECT_EQ(is.st_ino, was.st_ino);
  EXPECT_EQ(is.st_mtim.tv_sec, was.st_mtim.tv_sec);
  EXPECT_EQ(ReadFile(file), before);
  // A value that changes is written as always.
  EXPECT_TRUE(WriteSettingInt("WindowWidth", 801));
  EXPECT_EQ(ReadSettingInt("WindowWidth"), 801);
}

TEST_F(SettingsFileTest, AGarbageFileReadsAsZeros) {
  fs::create_directories(folder);
  std::string garbage;
  // 7919 is odd, so every 256 steps run through all byte values once, including NUL, line breaks,
  // brackets and equals signs.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919) % 256);
  WriteFile(file, garbage);
  for (const char* key : {"SetDefaults", "Effect", "ShowFog", "Letterbox"})
    EXPECT_EQ(ReadSettingInt(key), 0) << key;
  LoadDisplaySettings();
  ExpectSettings(CurrentDisplaySettings(), false, false, false, true, 1, false);
  std::string after = ReadFile(file);
  // Only the beginning is compared, since the first-run section is added after the garbage.
  EXPECT_EQ(after.substr(0, garbage.size()), garbage);
  EXPECT_EQ(ReadSettingInt("SetDefaults"), 1);
}

// A place where the file cannot be written: set up, then what must stay there.
struct UnwritableCase {
  const char* name;
  std::function<void(const fs::path& folder, const fs::path& file)> make;
};

// In each case the first-run writes and four key actions all fail. The run must then print one
// warning in total, keep the new values in memory and leave on disk what it found.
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
         // The settings folder's own name is taken by a plain file, so the folder cannot be
         // created.
         fs::create_directories(dir.parent_path());
         WriteFile(dir, "not a folder\n");
       }},
  };
  for (const UnwritableCase& c : cases) {
    fs::remove_all(root / "config");
    c.make(folder, file);
    // Starts the store anew for every case: changes kept from the previous one are dropped and its
    // warning no longer counts, so each case can expect exactly one.
    UseSettingsFile(file.string());
    SetDisplaySettings(DisplaySettings{});
    // Stays empty where no regular file stands at the path. The checks below use that to tell the
    // read-only case from the others.
    std::string readOnlyBefore = fs::is_regular_file(file) ? ReadFile(file) : "";

    testing::internal::CaptureStderr();
    LoadDisplaySettings();  // the first-run writes fail
    // The fog goes from its default of on to off and back to on, the wireframe goes on and the
    // effect steps from 1 to 2. These are the values expected below.
    FlipShowFog();
    FlipShowFog();
    FlipWireframe();
    StepEffect();
    std::string errors = testing::internal::GetCapturedStderr();

    size_t first = errors.find("the settings file " + file.string() + " (");
    EXPECT_NE(first, std::string::npos) << c.name << ": " << errors;
    // The first line break is also the last character, so there is exactly one line.
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << c.name << ": one line, not " << errors;
    // The defaults and every change hold for the rest of the run.
    bool letterbox = readOnlyBefore.find("Letterbox=1") != std::string::npos;
    ExpectSettings(CurrentDisplaySettings(), letterbox, true, false, true, 2, false);
    // Reading a key has to give the kept change and not what the disk holds, or the next start-up
    // code to ask would see old values.
    EXPECT_EQ(ReadSettingInt("Effect"), 2) << c.name;
    EXPECT_EQ(ReadSettingInt("Wireframe"), 1) << c.name;
    EXPECT_EQ(ReadSettingInt("Letterbox"), letterbox ? 1 : 0) << c.name;
    // What was there is left as it was.
    if (!readOnlyBefore.empty()) {
      EXPECT_EQ(ReadFile(file), readOnlyBefore) << c.name;
    }
    // The name is a char pointer, so it is compared through std::string; a plain == would compare
    // addresses.
    if (c.name == std::string("directory")) {
      EXPECT_TRUE(fs::is_directory(file / "inside"));
    }
    if (fs::is_directory(folder)) {
      for (const std::string& name : FolderEntries(folder))
        EXPECT_EQ(name, file.filename()) << c.name << ": left behind";
    }
  }
}

// Besides the warning, the caller gets false, so that it can tell the user that the look was not
// stored.
TEST_F(SettingsFileTest, StoringALookWhereNoFileCanBeWrittenSaysSo) {
  fs::create_directories(file);  // a directory where the file belongs
  testing::internal::CaptureStderr();
  EXPECT_FALSE(StoreDisplaySettings(DisplaySettings{}));
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
  EXPECT_TRUE(fs::is_directory(file));
}

// The path in a message is the user's text: a newline or an escape sequence
// in it must neither split the message nor reach the terminal.
TEST_F(SettingsFileTest, TheMessageShowsControlCharactersOfThePathEscaped) {
  const fs::path odd = root / "new\nline\t\x1b[31mred";
  fs::create_directories(odd / "lumenvale.ini");  // a directory where the file belongs
  UseSettingsFile((odd / "lumenvale.ini").string());
  testing::internal::CaptureStderr();
  LoadDisplaySettings();
  FlipLetterbox();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "lumenvale: cannot read the settings file " + root.string() +
                "/new\\nline\\t\\x1b[31mred/lumenvale.ini (it is a directory, not a regular "
                "file); changes are kept in memory until it can be written\n");
}

TEST_F(SettingsFileTest, UsingTheFileAgainRetriesIt) {
  fs::create_directories(file);  // a directory where the file belongs
  testing::internal::CaptureStderr();
  WriteSettingInt("Effect", 4);
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
  // Works only because the directory is empty; remove does not delete contents.
  fs::remove(file);
  UseSettingsFile(file.string());
  WriteSettingInt("Effect", 2);
  EXPECT_EQ(ReadFile(file), "[Settings]\nEffect=2\n");
}

// A child process that runs body with a time bound, so that a hang ends it
// instead of the test run; what body returns and what the child writes to
// stderr come back to the parent.
struct ChildRun {
  pid_t pid;
  // The parent's reading ends of two pipes. FinishChild reads them to the end and closes them, so
  // it must run exactly once for each child.
  int resultFd;
  int errorsFd;
};

struct ChildOutcome {
  int status = 0;
  std::string result;
  std::string errors;

  // True only for a normal exit with code 0. A child ended by a signal, including the alarm, or
  // one that could not write its result does not count.
  bool Finished() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
  std::string How() const {
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) return "hung until the time bound";
    if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
    return "exited with " + std::to_string(WEXITSTATUS(status)) + ": " + errors;
  }
};

constexpr unsigned ChildTimeLimitSeconds = 30;

// Reads until every writing end of the pipe is closed and then closes fd, which belongs to this
// function. A read interrupted by a signal is repeated; any other error ends the text at what has
// arrived so far.
std::string ReadAll(int fd) {
  std::string text;
  char chunk[4096];
  ssize_t n;
  while ((n = read(fd, chunk, sizeof chunk)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  return text;
}

// The child touches no GL: a plain fork keeps none of the driver's threads.
ChildRun StartChild(const std::function<std::string()>& body) {
  int result[2], errors[2];
  if (pipe(result) != 0 || pipe(errors) != 0) std::abort();
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    alarm(ChildTimeLimitSeconds);
    dup2(errors[1], STDERR_FILENO);
    close(errors[0]);
    close(errors[1]);
    close(result[0]);
    // An exception must end the child here: caught further up, it would
    // carry on with the parent's test run.
    std::string text;
    try {
      text = body();
    } catch (const std::exception& thrown) {
      std::fprintf(stderr, "exception: %s\n", thrown.what());
      _exit(1);
    }
    for (size_t done = 0; done < text.size();) {
      ssize_t n = write(result[1], text.data() + done, text.size() - done);
      if (n <= 0) _exit(1);
      done += static_cast<size_t>(n);
    }
    _exit(0);  // no exit handlers: they belong to the parent
  }
  close(result[1]);
  close(errors[1]);
  return {pid, result[0], errors[0]};
}

// Reads before it waits: a child blocked on a full pipe could not exit. Standard error is read
// only once the result has ended, so a body should write no more there than a pipe holds.
ChildOutcome FinishChild(const ChildRun& child) {
  ChildOutcome outcome;
  outcome.result = ReadAll(child.resultFd);
  outcome.errors = ReadAll(child.errorsFd);
  waitpid(child.pid, &outcome.status, 0);
  return outcome;
}

size_t LineCount(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// Puts a NUL after each character, behind the mark FF FE: "A" becomes FF FE 41 00. This is right
// only for ASCII input.
std::string Utf16LittleEndian(const std::string& ascii) {
  std::string text = "\xFF\xFE";
  for (char c : ascii) text += std::string{c, '\0'};
  return text;
}

// Follows links, so for a link it gives the mode of the file it leads to.
fs::perms Permissions(const fs::path& path) {
  return fs::status(path).permissions() & fs::perms::mask;
}

// Compares the target as it is written in the link, without resolving it, so a relative link
// matches only the same relative text.
bool IsLinkTo(const fs::path& link, const fs::path& target) {
  return fs::is_symlink(link) && fs::read_symlink(link) == target;
}

// Something standing at the settings path, a run that loads the settings and
// presses L, and what must be on disk after it.
struct FileKindCase {
  const char* name;
  // False when this machine cannot make it (the case is then left out).
  std::function<bool(const fs::path& file, const fs::path& dotfiles)> make;
  int effect;           // the Effect the run starts with
  const char* warning;  // in the run's one warning, or nullptr: no warning
  // Runs in the parent after the child has ended, so it sees what the run left on disk.
  std::function<void(const fs::path& file, const fs::path& dotfiles)> check;
};

// Holds the marker, so start-up writes nothing, and an Effect other than the first-run value 1, so
// that a result of 3 proves that the file was read.
const std::string OwnText = "[Settings]\nSetDefaults=1\nEffect=3\n";

// As long as a file's name may be on most file systems (NAME_MAX).
std::string LongFileName() { return std::string(251, 'n') + ".ini"; }

// The result is always true, so that a case can join it with further conditions. The mode is set
// after the text is written, because a mode without write permission could keep the text out.
bool MakeLinkedFile(const fs::path& file, const fs::path& target, fs::perms perms) {
  WriteFile(target, OwnText);
  fs::permissions(target, perms);
  fs::create_symlink(target, file);
  return true;
}

void ExpectLinkedFileUntouched(const fs::path& file, const fs::path& target) {
  EXPECT_TRUE(IsLinkTo(file, target)) << "the link is intact";
  EXPECT_EQ(ReadFile(target), OwnText);
}

TEST_F(SettingsFileTest, WhateverStandsAtThePathNeverHangsIsNeverCopiedAndItsValuesAreRead) {
  const std::string bomText = "\357\273\277[Settings]\r\nSetDefaults=1\r\nEffect=2\r\n";
  const std::string utf16Text = Utf16LittleEndian("[Settings]\r\nSetDefaults=1\r\nEffect=2\r\n");
  const std::string crText = "[Settings]\rSetDefaults=1\rEffect=4\r";
  const FileKindCase cases[] = {
      {"FIFO", [](const fs::path& f, const fs::path&) { return mkfifo(f.c_str(), 0600) == 0; }, 1,
       "(it is a FIFO, not a regular file)",
       [](const fs::path& f, const fs::path&) {
         EXPECT_EQ(fs::symlink_status(f).type(), fs::file_type::fifo);
       }},
      {"character device",
       [](const fs::path& f, const fs::path&) {
         return mknod(f.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;  // as /dev/null
       },
       1, "(it is a character device, not a regular file)",
       [](const fs::path& f, const fs::path&) {
         EXPECT_EQ(fs::symlink_status(f).type(), fs::file_type::character);
       }},
      {"link to a file of ours",
       [](const fs::path& f, const fs::path& d) {
         WriteFile(d / "lumenvale.ini", OwnText);
         fs::permissions(d / "lumenvale.ini",
                         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
         fs::create_symlink("../../dotfiles/lumenvale.ini", f);  // relative to the link
         return true;
       },
       3, nullptr,
       [](const fs::path& f, const fs::path& d) {
         EXPECT_TRUE(IsLinkTo(f, "../../dotfiles/lumenvale.ini")) << "the link is intact";
         EXPECT_EQ(ReadFile(d / "lumenvale.ini"), OwnText + "Letterbox=1\n");
         EXPECT_EQ(Permissions(d / "lumenvale.ini"),
                   fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
         EXPECT_EQ(FolderEntries(d), std::vector<std::string>{"lumenvale.ini"});
       }},
      {"link to a file we cannot write",
       [](const fs::path& f, const fs::path& d) {
         return MakeLinkedFile(f, d / "lumenvale.ini",
                               fs::perms::owner_read | fs::perms::group_read);
       },
       3, "(Permission denied)",
       [](const fs::path& f, const fs::path& d) {
         ExpectLinkedFileUntouched(f, d / "lumenvale.ini");
       }},
      {"link to a file of another user",
       [](const fs::path& f, const fs::path& d) {
         // Only root can give a file away; 0666 so that only ownership stops the write.
         return geteuid() == 0 &&
                MakeLinkedFile(f, d / "lumenvale.ini",
                               fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                                  fs::perms::others_exec)) &&
                chown((d / "lumenvale.ini").c_str(), 65534, 65534) == 0;
       },
       3, "(it belongs to another user)",
       [](const fs::path& f, const fs::path& d) {
         ExpectLinkedFileUntouched(f, d / "lumenvale.ini");
         struct stat info;
         ASSERT_EQ(stat((d / "lumenvale.ini").c_str(), &info), 0);
         EXPECT_EQ(info.st_uid, 65534u);
       }},
      {"link to a file whose name leaves no room for a temporary's beside it",
       [](const fs::path& f, const fs::path& d) {
         return MakeLinkedFile(f, d / LongFileName(),
                               fs::perms::owner_read | fs::perms::owner_write);
       },
       3, nullptr,
       [](const fs::path& f, const fs::path& d) {
         EXPECT_TRUE(IsLinkTo(f, d / LongFileName())) << "the link is intact";
         EXPECT_EQ(ReadFile(d / LongFileName()), OwnText + "Letterbox=1\n");
         EXPECT_EQ(FolderEntries(d), std::vector<std::string>{LongFileName()});
       }},
      {"link to a file not made yet",
       [](const fs::path& f, const fs::path& d) {
         fs::create_symlink(d / "new.ini", f);
         return true;
       },
       1, nullptr,
       [](const fs::path& f, const fs::path& d) {
         EXPECT_TRUE(IsLinkTo(f, d / "new.ini")) << "the link is intact";
         EXPECT_EQ(ReadFile(d / "new.ini"),
                   "[Settings]\nSetDefaults=1\nEffect=1\nShowFog=1\nLetterbox=1\n");
       }},
      {"UTF-8 byte-order mark",
       [&](const fs::path& f, const fs::path&) {
         WriteFile(f, bomText);
         return true;
       },
       2, nullptr,
       [&](const fs::path& f, const fs::path&) {
         EXPECT_EQ(ReadFile(f), bomText + "Letterbox=1\r\n");
       }},
      {"UTF-16",
       [&](const fs::path& f, const fs::path&) {
         WriteFile(f, utf16Text);
         return true;
       },
       1, "(it is in UTF-16, which is not read; it is left as it is)",
       [&](const fs::path& f, const fs::path&) { EXPECT_EQ(ReadFile(f), utf16Text); }},
      {"UTF-16 without a byte-order mark",
       [&](const fs::path& f, const fs::path&) {
         WriteFile(f, utf16Text.substr(2));
         return true;
       },
       1, "(it is in UTF-16, which is not read; it is left as it is)",
       [&](const fs::path& f, const fs::path&) { EXPECT_EQ(ReadFile(f), utf16Text.substr(2)); }},
      {"carriage returns alone",
       [&](const fs::path& f, const fs::path&) {
         WriteFile(f, crText);
         return true;
       },
       4, nullptr,
       [&](const fs::path& f, const fs::path&) {
         EXPECT_EQ(ReadFile(f), crText + "Letterbox=1\r");
       }},
  };
  const fs::path dotfiles = root / "dotfiles";
  for (const FileKindCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root / "config");
    fs::remove_all(dotfiles);
    fs::create_directories(folder);
    fs::create_directories(dotfiles);
    if (!c.make(file, dotfiles)) {
      std::printf("left out \"%s\": this machine cannot make it (%s)\n", c.name,
                  std::strerror(errno));
      continue;
    }
    const std::string path = file.string();
    ChildOutcome run = FinishChild(StartChild([&] {
      UseSettingsFile(path);
      SetDisplaySettings(DisplaySettings{});
      LoadDisplaySettings();
      FlipLetterbox();
      return std::to_string(static_cast<int>(CurrentDisplaySettings().effect)) + " " +
             std::to_string(ReadSettingInt("Letterbox"));
    }));
    if (!run.Finished()) {
      ADD_FAILURE() << run.How();
      continue;
    }
    EXPECT_EQ(run.result, std::to_string(c.effect) + " 1") << "Effect read, Letterbox now on";
    if (c.warning == nullptr) {
      EXPECT_EQ(run.errors, "");
    } else {
      EXPECT_EQ(run.errors.rfind("lumenvale: cannot ", 0), 0u) << run.errors;
      EXPECT_NE(run.errors.find(" the settings file " + path + " " + c.warning), std::string::npos)
          << run.errors;
      EXPECT_EQ(LineCount(run.errors), 1u) << run.errors;
    }
    c.check(file, dotfiles);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"lumenvale.ini"})
        << "nothing left beside it";
  }
}

// The buffer starts as zeros and its last byte is never offered, so the name ends with a NUL even
// if gethostname cuts it short.
std::string HostName() {
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

// The id of a process that has ended.
pid_t EndedProcess() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  // Until it is waited for, an ended child still occupies its id and would look like an existing
  // process.
  waitpid(child, nullptr, 0);
  return child;
}

TEST_F(SettingsFileTest, StartUpRemovesOnlyTemporariesOfOursWhoseWriterIsGone) {
  const fs::path dotfiles = root / "dotfiles";
  fs::create_directories(folder);
  fs::create_directories(dotfiles);
  WriteFile(file, "[Settings]\nSetDefaults=1\n");
  const std::string host = HostName();
  ASSERT_FALSE(host.empty());
  const std::string ended = std::to_string(EndedProcess());
  const std::string running = std::to_string(getpid());
  auto temporary = [&](const std::string& base, const std::string& pid, const std::string& at) {
    return base + ".lumenvale-writing." + pid + "@" + at + ".a1B2c3";
  };
  const std::string stale = temporary("lumenvale.ini", ended, host);
  const std::string staleShort = temporary("", ended, host);
  // A person's files, whatever they look like, and temporaries that are
  // someone else's to remove: a writer still running, another machine's.
  std::vector<std::string> kept = {
      "lumenvale.ini",
      "lumenvale.ini.backup",
      "lumenvale.ini.old123",
      "lumenvale.ini.2024v1",
      "lumenvale.ini.github",
      "lumenvale.ini.a1B2c3",
      "lumenvale.ini.bak",
      "other.ini.a1B2c3",
      temporary("lumenvale.ini", running, host),
      temporary("lumenvale.ini", ended, host + "x"),
      temporary("lumenvale.ini", ended, host) + ".x",
      temporary("other.ini", ended, host),
      "lumenvale.ini.lumenvale-writing.0@" + host + ".a1B2c3",
      "lumenvale.ini.lumenvale-writing." + ended + "@" + host + ".a1-2c3",
      "lumenvale.ini.lumenvale-writing.@" + host + ".a1B2c3",
      // The short form, without the file's name: a writer still running,
      // another machine's, a name that goes on.
      temporary("", running, host),
      temporary("", ended, host + "x"),
      temporary("", ended, host) + "x",
      "x" + temporary("", ended, host),
  };
  for (const std::string& name : kept)
    if (name != "lumenvale.ini") WriteFile(folder / name, "[Settings]\n");
  WriteFile(folder / stale, "[Settings]\n");
  WriteFile(folder / staleShort, "[Settings]\n");
  // Only plain files of our own are removed.
  const std::string notAFile = "lumenvale.ini.lumenvale-writing." + std::to_string(EndedProcess()) +
                               "@" + host + ".D1r2c3";
  fs::create_directory(folder / notAFile);
  kept.push_back(notAFile);
  const std::string link = "lumenvale.ini.lumenvale-writing." + std::to_string(EndedProcess()) +
                           "@" + host + ".L1n2k3";
  fs::create_symlink(folder / "other.ini.a1B2c3", folder / link);
  kept.push_back(link);
  if (geteuid() == 0) {
    const std::string others = "lumenvale.ini.lumenvale-writing." +
                               std::to_string(EndedProcess()) + "@" + host + ".U5e6r7";
    WriteFile(folder / others, "[Settings]\n");
    ASSERT_EQ(chown((folder / others).c_str(), 65534, 65534), 0);
    kept.push_back(others);
  }
  UseSettingsFile(file.string());
  std::vector<std::string> left = FolderEntries(folder);
  std::sort(left.begin(), left.end());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(left, kept);

  // Through a link, the file it names and its leftovers lie in the linked
  // folder, among the person's own files there.
  fs::remove(file);
  std::vector<std::string> dotfilesKept = {"settings.ini", "settings.ini.backup",
                                           "settings.ini.old123", "notes.txt"};
  for (const std::string& name : dotfilesKept) WriteFile(dotfiles / name, "[Settings]\n");
  WriteFile(dotfiles / temporary("settings.ini", ended, host), "[Settings]\n");
  WriteFile(dotfiles / temporary("", ended, host), "[Settings]\n");
  fs::create_symlink(dotfiles / "settings.ini", file);
  UseSettingsFile(file.string());
  left = FolderEntries(dotfiles);
  std::sort(left.begin(), left.end());
  std::sort(dotfilesKept.begin(), dotfilesKept.end());
  EXPECT_EQ(left, dotfilesKept);
}

// A path of the given length in folders under root, ending in lumenvale.ini.
fs::path PathOfLength(const fs::path& root, size_t length) {
  const std::string name = "/lumenvale.ini";
  std::string path = root.string();
  while (path.size() + name.size() + 203 <= length) path += "/" + std::string(200, 'd');
  path += "/" + std::string(length - path.size() - name.size() - 1, 'e') + name;
  return path;
}

// The names of the files made in folder while body runs.
std::vector<std::string> FilesMadeDuring(const fs::path& folder,
                                         const std::function<void()>& body) {
  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0) {
    ADD_FAILURE() << "cannot watch " << folder << ": " << std::strerror(errno);
    body();
    return {};
  }
  body();
  std::vector<std::string> names;
  alignas(struct inotify_event) char events[64 * 1024];
  ssize_t n;
  while ((n = read(watch, events, sizeof events)) > 0) {
    for (char* at = events; at < events + n;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(at);
      if (event->len > 0) names.push_back(event->name);
      at += sizeof *event + event->len;
    }
  }
  close(watch);
  return names;
}

// Settings paths up to the longest a path may be (PATH_MAX with its NUL).
// Each write goes through a temporary named within the limits: its full form
// where that fits, else the short one, which keeps the whole path within
// PATH_MAX where any name of that form can.
TEST_F(SettingsFileTest, TheLongestPathsAreWrittenThroughTemporariesNamedWithinTheLimits) {
  const std::string own = ".lumenvale-writing." + std::to_string(getpid()) + "@" + HostName() + ".";
  const size_t randomLength = 6;
  const size_t fullLength = std::strlen("lumenvale.ini") + own.size() + randomLength;
  // The longest settings path whose temporary's full path stays within PATH_MAX.
  const size_t fullFits = PATH_MAX - 1 - (fullLength - std::strlen("lumenvale.ini"));
  // 0: an ordinary path.
  for (size_t length :
       {size_t{0}, size_t{4063}, size_t{4080}, fullFits, fullFits + 1, size_t{PATH_MAX - 1}}) {
    SCOPED_TRACE(length);
    const fs::path path =
        length == 0 ? root / "deep" / "lumenvale.ini" : PathOfLength(root / "deep", length);
    ASSERT_TRUE(length == 0 || path.string().size() == length);
    const std::string folderPath = path.parent_path().string();
    const bool shortForm = folderPath.size() + 1 + fullLength >= PATH_MAX;
    fs::create_directories(folderPath);
    UseSettingsFile(path.string());
    SetDisplaySettings(DisplaySettings{});
    testing::internal::CaptureStderr();
    std::vector<std::string> made = FilesMadeDuring(folderPath, [] {
      LoadDisplaySettings();  // three writes of the first run
      FlipLetterbox();
    });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ReadFile(path), "[Settings]\nSetDefaults=1\nEffect=1\nShowFog=1\nLetterbox=1\n");
    EXPECT_EQ(FolderEntries(folderPath), std::vector<std::string>{"lumenvale.ini"});
    EXPECT_EQ(made.size(), 4u) << "one temporary for each write";
    const std::string prefix = (shortForm ? "" : "lumenvale.ini") + own;
    for (const std::string& name : made) {
      EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
      EXPECT_EQ(name.size(), prefix.size() + randomLength) << name;
      EXPECT_LE(name.size(), size_t{NAME_MAX}) << name;
      if (folderPath.size() + 1 + prefix.size() + randomLength < PATH_MAX) {
        EXPECT_LT(folderPath.size() + 1 + name.size(), size_t{PATH_MAX}) << name;
      }
    }
    fs::remove_all(root / "deep");
  }
}

// Millions of lines that a search for '=' or ']' could run past: a reader
// that did would take hours on them, far beyond the child's time bound.
TEST_F(SettingsFileTest, AFileOfMillionsOfShortLinesIsReadAndRewrittenWhole) {
  fs::create_directories(folder);
  std::string lines;
  // Every third line opens a bracket that it never closes. None of them is a header, so all two
  // million lines still belong to [Settings].
  for (int i = 0; i < 2000000; ++i) lines += i % 3 == 0 ? "[x\n" : "x\n";
  const std::string before = "[Settings]\nSetDefaults=1\nEffect=3\nnote\n" + lines;
  WriteFile(file, before);
  const std::string path = file.string();
  ChildOutcome run = FinishChild(StartChild([&] {
    UseSettingsFile(path);
    SetDisplaySettings(DisplaySettings{});
    LoadDisplaySettings();
    FlipLetterbox();
    StepEffect();
    return std::to_string(static_cast<int>(CurrentDisplaySettings().effect));
  }));
  ASSERT_TRUE(run.Finished()) << run.How();
  EXPECT_EQ(run.result, "4");
  // The new key follows the section's last line.
  EXPECT_EQ(ReadFile(file), "[Settings]\nSetDefaults=1\nEffect=4\nnote\n" + lines + "Letterbox=1\n");
}

// What a test can tell of a file too large to read whole: its size, inode and
// time, and its first and last megabyte.
struct FileFingerprint {
  off_t size = -1;
  ino_t inode = 0;
  struct timespec modified = {0, 0};
  std::string head, tail;

  bool operator==(const FileFingerprint& other) const {
    return size == other.size && inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec && head == other.head && tail == other.tail;
  }
};

FileFingerprint Fingerprint(const fs::path& path) {
  FileFingerprint print;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) {
    if (fd >= 0) close(fd);
    return print;
  }
  print.size = info.st_size;
  print.inode = info.st_ino;
  print.modified = info.st_mtim;
  const off_t megabyte = 1 << 20;
  auto piece = [&](off_t at) {
    std::string bytes(static_cast<size_t>(std::min(megabyte, info.st_size - at)), '\0');
    ssize_t n = pread(fd, bytes.data(), bytes.size(), at);
    bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return bytes;
  };
  print.head = piece(0);
  print.tail = piece(std::max<off_t>(0, info.st_size - megabyte));
  close(fd);
  return print;
}

std::ostream& operator<<(std::ostream& out, const FileFingerprint& print) {
  return out << print.size << " bytes, inode " << print.inode << ", modified "
             << print.modified.tv_sec << "." << print.modified.tv_nsec;
}

// A file of the given size that holds text at its start and NUL bytes after
// it; beyond the text it takes no disk.
bool MakeSparseFile(const fs::path& path, const std::string& text, off_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool made = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
              ftruncate(fd, size) == 0;
  close(fd);
  return made;
}

// The highest resident memory of this process since the last reset, in
// megabytes; the reset needs Linux 4.0 (else the peak counts from the start).
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
long PeakMemoryMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6) / 1024;
  return -1;
}

// Files that no settings file could be: far larger than any, or nothing but
// NUL bytes (what a file system may leave of a file after a crash).
struct ForeignFileCase {
  const char* name;
  const char* text;  // at the start; NUL bytes up to the size
  off_t size;
  const char* warning;
};

TEST_F(SettingsFileTest, AFileTooLargeOrOfNulBytesIsNeverReadWholeNorWrittenAndTheRunGoesOn) {
  const off_t limit = static_cast<off_t>(SettingsFileSizeLimit);
  const char* const tooLarge =
      "(it is larger than 16 MB, which no settings file is; it is left as it is)";
  const char* const nulBytes = "(it holds nothing but NUL bytes; it is left as it is)";
  const char* const header = "[Settings]\nSetDefaults=1\nEffect=3\nLetterbox=1\n";
  const ForeignFileCase cases[] = {
      {"100 GB, settings at its start", header, off_t{100} << 30, tooLarge},
      {"2 GB of NUL bytes", "", off_t{2} << 30, tooLarge},
      {"one byte over the limit", header, limit + 1, tooLarge},
      {"NUL bytes up to the limit", "", limit, nulBytes},
      {"one NUL byte", "", 1, nulBytes},
      {"a settings file's size of NUL bytes", "", 300, nulBytes},
  };
  fs::create_directories(folder);
  const std::string path = file.string();
  for (const ForeignFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(MakeSparseFile(file, c.text, c.size)) << std::strerror(errno);
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
    const FileFingerprint before = Fingerprint(file);
    ChildOutcome run = FinishChild(StartChild([&] {
      ResetPeakMemory();
      long peakBefore = PeakMemoryMegabytes();
      UseSettingsFile(path);
      SetDisplaySettings(DisplaySettings{});
      LoadDisplaySettings();
      FlipLetterbox();
      StepEffect();
      const DisplaySettings& look = CurrentDisplaySettings();
      return std::to_string(static_cast<int>(look.effect)) + " " + std::to_string(look.showFog) +
             " " + std::to_string(look.letterbox) + " " +
             std::to_string(ReadSettingInt("Letterbox")) + " " +
             std::to_string(PeakMemoryMegabytes() - peakBefore);
    }));
    if (!run.Finished()) {
      ADD_FAILURE() << run.How();
      continue;
    }
    // The first-run look, with the changes of the run kept in memory.
    int effect = -1, fog = -1, letterbox = -1, stored = -1;
    long grown = -1;
    std::istringstream(run.result) >> effect >> fog >> letterbox >> stored >> grown;
    EXPECT_EQ(effect, 2) << "Effect: the first run's glow, then E";
    EXPECT_EQ(fog, 1) << "the first run's fog";
    EXPECT_EQ(letterbox, 1) << "L turned the bars on";
    EXPECT_EQ(stored, 1) << "reads see the change kept in memory";
    EXPECT_GE(grown, 0) << run.result;
    EXPECT_LT(grown, 256) << "megabytes of memory taken by the run";
    EXPECT_EQ(run.errors, "lumenvale: cannot read the settings file " + path + " " + c.warning +
                              "; changes are kept in memory until it can be written\n");
    EXPECT_EQ(Fingerprint(file), before) << "the file is left as it was";
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"lumenvale.ini"})
        << "nothing left beside it";
  }
}

// A file of the largest size read is a settings file like any other, but a
// write that would make it larger is refused: the next start would not read it.
TEST_F(SettingsFileTest, AFileOfTheLargestSizeReadIsReadAndWrittenButNotMadeLarger) {
  fs::create_directories(folder);
  std::string text = "[Settings]\nSetDefaults=1\nEffect=3\n";
  while (text.size() < SettingsFileSizeLimit) text += "; a note\n";
  text.resize(SettingsFileSizeLimit - 1);
  text += "\n";
  WriteFile(file, text);
  testing::internal::CaptureStderr();
  LoadDisplaySettings();
  StepEffect();  // 3 becomes 4: the same size
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors, "");
  EXPECT_EQ(static_cast<int>(CurrentDisplaySettings().effect), 4);
  text[text.find("Effect=3") + 7] = '4';
  // Compared whole: a report of how 16 MB differ would take gtest hours.
  std::string after = ReadFile(file);
  EXPECT_TRUE(after == text) << after.size() << " bytes, starting with " << after.substr(0, 40);

  testing::internal::CaptureStderr();
  FlipLetterbox();  // a new line
  errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors,
            "lumenvale: cannot write the settings file " + file.string() +
                " (it would become larger than 16 MB, which no settings file is; it is left "
                "as it is); changes are kept in memory until it can be written\n");
  EXPECT_EQ(ReadSettingInt("Letterbox"), 1);
  after = ReadFile(file);
  EXPECT_TRUE(after == text) << after.size() << " bytes, starting with " << after.substr(0, 40);
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"lumenvale.ini"});
}

// Start-up reads the file once, not once for every key; a write reads it
// again (so as to keep another instance's changes), and later reads follow
// what the write stored.
TEST_F(SettingsFileTest, ReadsTakeTheFileAsFirstReadUntilAWriteStoresIt) {
  fs::create_directories(folder);
  WriteFile(file, "[Settings]\nSetDefaults=1\nEffect=3\n");
  LoadDisplaySettings();
  EXPECT_EQ(ReadSettingInt("Effect"), 3);
  WriteFile(file, "[Settings]\nSetDefaults=1\nEffect=4\n");  // another instance's change
  EXPECT_EQ(ReadSettingInt("Effect"), 3);
  FlipLetterbox();
  EXPECT_EQ(ReadFile(file), "[Settings]\nSetDefaults=1\nEffect=4\nLetterbox=1\n");
  EXPECT_EQ(ReadSettingInt("Effect"), 4);
  EXPECT_EQ(ReadSettingInt("Letterbox"), 1);
}

// One instance pressing its two keys in turn. Before every press it looks at
// the file: what its own earlier presses stored must still be there.
std::string PressKeysInTurn(const std::string& path, const unsigned (&keys)[2],
                            const char* const (&names)[2], int presses) {
  UseSettingsFile(path);
  SetDisplaySettings(DisplaySettings{});
  LoadDisplaySettings();
  // The file starts with the marker alone, so both flags are off. From then on this holds what the
  // instance itself stored last.
  int stored[2] = {0, 0};
  int lost = 0;
  // Goes one round beyond the presses: the last round only looks at the file, so the final press
  // is checked too.
  for (int i = 0; i <= presses; ++i) {
    std::string text = ReadFile(path);
    // The other instance never touches these two keys, so any difference means that its write put
    // back an older text of the file.
    for (int k = 0; k < 2; ++k) lost += IniReadInt(text, "Settings", names[k]) != stored[k];
    if (i == presses) break;
    AppKeyDown(keys[i % 2]);
    stored[i % 2] ^= 1;
  }
  return std::to_string(lost);
}

TEST_F(SettingsFileTest, TwoInstancesPressingKeysAtOnceLoseNoChange) {
  fs::create_directories(folder);
  // The marker keeps both instances from writing first-run defaults, which would change ShowFog
  // behind the back of the one that presses its key.
  WriteFile(file, "[Settings]\nSetDefaults=1\n");
  constexpr int Presses = 150;  // 75 flips of each key: every one ends on
  // The keys stand in the same order as the names below. No key is shared between the instances,
  // or their expected values would no longer hold.
  const unsigned firstKeys[2] = {KeyG, KeyW}, secondKeys[2] = {KeyF, KeyT};
  const char* const firstNames[2] = {"ShowFog", "Wireframe"};
  const char* const secondNames[2] = {"ShowFPS", "Flat"};
  const std::string path = file.string();
  // Both children are started before either is waited for, so that their writes can overlap.
  ChildRun first =
      StartChild([&] { return PressKeysInTurn(path, firstKeys, firstNames, Presses); });
  ChildRun second =
      StartChild([&] { return PressKeysInTurn(path, secondKeys, secondNames, Presses); });
  for (const ChildOutcome& run : {FinishChild(first), FinishChild(second)}) {
    ASSERT_TRUE(run.Finished()) << run.How();
    EXPECT_EQ(run.result, "0") << "times an instance found one of its own changes gone";
    EXPECT_EQ(run.errors, "");
  }
  std::string text = ReadFile(file);
  for (const char* key : {"ShowFog", "Wireframe", "ShowFPS", "Flat"})
    EXPECT_EQ(IniReadInt(text, "Settings", key), 1) << key << " in\n" << text;
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"lumenvale.ini"});
}

// File modes bind every user but root, whose writes are refused only by the
// store's own rule for files without write permission.
bool BecomeUnprivileged() {
  if (geteuid() != 0) return true;
  // The order matters: once the user id is given up, the process may no longer change its groups.
  // Setting the real, effective and saved ids together leaves no way back to root.
  return setgroups(0, nullptr) == 0 && setresgid(65534, 65534, 65534) == 0 &&
         setresuid(65534, 65534, 65534) == 0 &&
         prctl(PR_SET_DUMPABLE, 1) == 0;  // so that the leak check can still look at us
}

void WriteAgainAfterAFailureRun() {
  ChildCheck(BecomeUnprivileged(), "switch to an unprivileged user");
  // Made after the switch, so that the folder belongs to the user who has to write in it.
  std::string pattern = (fs::temp_directory_path() / "lumenvale-retry-XXXXXX").string();
  ChildCheck(mkdtemp(pattern.data()) != nullptr, "make a folder as that user");
  const fs::path folder = fs::path(pattern) / "lumenvale", file = folder / "lumenvale.ini";
  // The folder loses its write permission too: putting a new file in the old one's place needs
  // permission on the folder, not on the file.
  const auto readOnly = [&] {
    chmod(file.c_str(), 0400);
    chmod(folder.c_str(), 0500);
  };
  const auto writable = [&] {
    chmod(folder.c_str(), 0700);
    chmod(file.c_str(), 0600);
  };
  UseSettingsFile(file.string());
  SetDisplaySettings(DisplaySettings{});
  LoadDisplaySettings();  // first run: fog on
  // Holds the first-run text with ShowFog=1, against which the failed write is compared.
  const std::string before = ReadFile(file);

  readOnly();
  testing::internal::CaptureStderr();
  AppKeyDown(KeyG);
  std::string warnings = testing::internal::GetCapturedStderr();
  ChildCheck(!CurrentDisplaySettings().showFog, "G turns the fog off");
  ChildCheck(LineCount(warnings) == 1 && warnings.find("(Permission denied)") != std::string::npos,
             "one warning, not: " + warnings);
  ChildCheck(ReadFile(file) == before, "the read-only file is left as it was");
  // The file still says 1, so this 0 can come only from the change kept in memory.
  ChildCheck(ReadSettingInt("ShowFog") == 0, "reads see the change all the same");

  writable();
  testing::internal::CaptureStderr();
  // L changes only the letterbox. That the fog's value reaches the file as well shows that the
  // write takes the kept change along.
  AppKeyDown(KeyL);
  warnings = testing::internal::GetCapturedStderr();
  std::string after = ReadFile(file);
  ChildCheck(warnings.empty(), "no warning once the file can be written: " + warnings);
  ChildCheck(IniReadInt(after, "Settings", "ShowFog") == 0 &&
                 IniReadInt(after, "Settings", "Letterbox") == 1,
             "the file holds both the new ShowFog and the new Letterbox:\n" + after);

  // A later failure is a new run of failures: one warning again.
  readOnly();
  testing::internal::CaptureStderr();
  // Two keys and two failed writes, but the second one stays silent, because no write has
  // succeeded in between.
  AppKeyDown(KeyW);
  AppKeyDown(KeyE);
  warnings = testing::internal::GetCapturedStderr();
  ChildCheck(LineCount(warnings) == 1,
             "one warning for the next run of failures, not: " + warnings);
  // A folder without write permission would keep its contents from being removed.
  writable();
  fs::remove_all(pattern);
  ChildExit();
}

TEST(SettingsFileAsUser, AChangeThatCouldNotBeWrittenIsWrittenWithTheNextWriteThatSucceeds) {
  // Changing the user cannot be undone, so whether it works is tried in a child that ends at once.
  pid_t probe = fork();
  if (probe == 0) _exit(BecomeUnprivileged() ? 0 : 1);
  int status = 0;
  waitpid(probe, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    GTEST_SKIP() << "cannot switch to the unprivileged user 65534, and file modes do not bind root";
  UseFreshChildProcesses();
  // Runs in a process of its own, since it gives up its rights for good. The empty pattern accepts
  // any output on stderr; the exit code decides.
  EXPECT_EXIT(WriteAgainAfterAFailureRun(), testing::ExitedWithCode(0), "");
}

struct PathCase {
  const char* xdgConfigHome;  // nullptr: unset
  const char* home;
  const char* expected;
};

// XDG_CONFIG_HOME counts only if it is an absolute path; an empty or relative value is passed over
// as if unset. Then .config under HOME is used, and with neither variable the path is empty.
TEST(SettingsPath, FollowsXdgConfigHomeThenHome) {
  const PathCase cases[] = {
      {"/cfg", "/home/u", "/cfg/lumenvale/lumenvale.ini"},
      {nullptr, "/home/u", "/home/u/.config/lumenvale/lumenvale.ini"},
      {"", "/home/u", "/home/u/.config/lumenvale/lumenvale.ini"},
      {"relative/cfg", "/home/u", "/home/u/.config/lumenvale/lumenvale.ini"},
      {"/cfg", nullptr, "/cfg/lumenvale/lumenvale.ini"},
      {nullptr, nullptr, ""},
  };
  // Copies the value, because the pointer from getenv may no longer be valid after the variable is
  // changed.
  auto saved = [](const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  // A null value removes the variable, which is a different case from setting it to an empty
  // string.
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
  // Puts the environment back as it was, including variables that were not set, since later tests
  // run in the same process.
  put("XDG_CONFIG_HOME", xdg ? xdg->c_str() : nullptr);
  put("HOME", home ? home->c_str() : nullptr);
}

}  // namespace
