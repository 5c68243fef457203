// The Linux program's command line: every option in both dash forms, bad
// values, --help, and the look for one run over the settings file, which the
// options never write.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "display/gl_context.h"
#include "hosts/posix/settings_file.h"
#include "hosts/x11/options.h"
#include "shell/app.h"
#include "shell/settings.h"

namespace {

HostOptions Parse(const std::vector<const char*>& args) {
  return ParseHostOptions(static_cast<int>(args.size()), args.data());
}

std::string Joined(const std::vector<const char*>& args) {
  std::string text;
  for (const char* arg : args) text += std::string(text.empty() ? "" : " ") + arg;
  return text;
}

// What a parse should give; fields left alone keep the defaults of no options.
struct Expected {
  DrawTarget target = DrawTarget::OwnWindow;
  unsigned long windowId = 0;
  std::optional<int> effect;
  std::optional<bool> fog, letterbox, wireframe, textures, fps;
  long delay = 7000;
};

struct ParseCase {
  std::vector<const char*> args;
  Expected expected;
};

Expected With(void (*change)(Expected&)) {
  Expected expected;
  change(expected);
  return expected;
}

TEST(HostOptions, EveryOptionInBothDashForms) {
  const ParseCase cases[] = {
      {{}, Expected()},
      {{"--window"}, Expected()},
      {{"--root"}, With([](Expected& e) { e.target = DrawTarget::Root; })},
      {{"-root"}, With([](Expected& e) { e.target = DrawTarget::Root; })},
      {{"--window-id", "0x1e00007"},
       With([](Expected& e) { e.target = DrawTarget::GivenWindow; e.windowId = 0x1e00007; })},
      {{"-window-id", "31457287"},
       With([](Expected& e) { e.target = DrawTarget::GivenWindow; e.windowId = 31457287; })},
      {{"--effect", "0"}, With([](Expected& e) { e.effect = 0; })},
      {{"--effect", "3"}, With([](Expected& e) { e.effect = 3; })},
      {{"-effect", "7"}, With([](Expected& e) { e.effect = 7; })},
      {{"--fog"}, With([](Expected& e) { e.fog = true; })},
      {{"-no-fog"}, With([](Expected& e) { e.fog = false; })},
      {{"--letterbox"}, With([](Expected& e) { e.letterbox = true; })},
      {{"--no-letterbox"}, With([](Expected& e) { e.letterbox = false; })},
      {{"-wireframe"}, With([](Expected& e) { e.wireframe = true; })},
      {{"--no-wireframe"}, With([](Expected& e) { e.wireframe = false; })},
      {{"--textures"}, With([](Expected& e) { e.textures = true; })},
      {{"--no-textures"}, With([](Expected& e) { e.textures = false; })},
      {{"-fps"}, With([](Expected& e) { e.fps = true; })},
      {{"--no-fps"}, With([](Expected& e) { e.fps = false; })},
      {{"--delay", "20000"}, With([](Expected& e) { e.delay = 20000; })},
      {{"-delay", "0"}, With([](Expected& e) { e.delay = 0; })},
      {{"--delay", "10000000"}, With([](Expected& e) { e.delay = 10000000; })},
      {{"--delay", "007000"}, Expected()},
      // As XScreenSaver starts a hack: -root first, then the dialog's options.
      {{"-root", "-delay", "16000", "-effect", "2", "-no-fog", "-fps"}, With([](Expected& e) {
         e.target = DrawTarget::Root; e.delay = 16000; e.effect = 2; e.fog = false; e.fps = true;
       })},
      // A later option overrides an earlier one.
      {{"--fog", "--no-fog"}, With([](Expected& e) { e.fog = false; })},
      {{"--effect", "1", "--effect", "4"}, With([](Expected& e) { e.effect = 4; })},
      {{"--root", "--window"}, Expected()},
      {{"--window-id", "5", "--root"}, With([](Expected& e) {
         e.target = DrawTarget::Root; e.windowId = 5;
       })},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    HostOptions parsed = Parse(c.args);
    ASSERT_EQ(parsed.outcome, HostOptions::Run) << parsed.error;
    const Expected& e = c.expected;
    EXPECT_EQ(parsed.target, e.target);
    EXPECT_EQ(parsed.windowId, e.windowId);
    EXPECT_EQ(parsed.effect, e.effect);
    EXPECT_EQ(parsed.fog, e.fog);
    EXPECT_EQ(parsed.letterbox, e.letterbox);
    EXPECT_EQ(parsed.wireframe, e.wireframe);
    EXPECT_EQ(parsed.textures, e.textures);
    EXPECT_EQ(parsed.fps, e.fps);
    EXPECT_EQ(parsed.delayMicroseconds, e.delay);
  }
}

struct BadCase {
  std::vector<const char*> args;
  const char* message;  // the whole error, as the program prints it after "lumenvale: "
};

TEST(HostOptions, BadValuesAreRejectedWithAClearMessage) {
  const BadCase cases[] = {
      {{"--effect", "x"}, "--effect needs a number from 0 to 7, not 'x'"},
      {{"--effect", "99"}, "--effect needs a number from 0 to 7, not '99'"},
      {{"--effect", "8"}, "--effect needs a number from 0 to 7, not '8'"},
      {{"--effect", "-1"}, "--effect needs a number from 0 to 7, not '-1'"},
      {{"--effect", "2.5"}, "--effect needs a number from 0 to 7, not '2.5'"},
      {{"--effect", ""}, "--effect needs a number from 0 to 7, not ''"},
      {{"-effect"}, "-effect needs a number from 0 to 7"},
      {{"--delay", "-5"}, "--delay needs a number of microseconds from 0 to 10000000, not '-5'"},
      {{"--delay", "+5"}, "--delay needs a number of microseconds from 0 to 10000000, not '+5'"},
      {{"--delay", " 5"}, "--delay needs a number of microseconds from 0 to 10000000, not ' 5'"},
      {{"--delay", "7ms"}, "--delay needs a number of microseconds from 0 to 10000000, not '7ms'"},
      {{"--delay", "10000001"},
       "--delay needs a number of microseconds from 0 to 10000000, not '10000001'"},
      {{"--delay", "99999999999999999999999"},
       "--delay needs a number of microseconds from 0 to 10000000, not "
       "'99999999999999999999999'"},
      {{"-fps", "-delay"}, "-delay needs a number of microseconds from 0 to 10000000"},
      {{"--window-id"}, "--window-id needs a window id"},
      {{"--window-id", "0"}, "bad window id '0' (decimal or 0x hex, not 0)"},
      {{"--window-id", "0xzz"}, "bad window id '0xzz' (decimal or 0x hex, not 0)"},
      {{"--window-id", "-1"}, "bad window id '-1' (decimal or 0x hex, not 0)"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--root", "fog"}, "unknown option 'fog'"},
      {{"---root"}, "unknown option '---root'"},
      {{"-"}, "unknown option '-'"},
      {{"--no-root"}, "unknown option '--no-root'"},
      {{"--no-effect"}, "unknown option '--no-effect'"},
      {{"--effect=3"}, "unknown option '--effect=3'"},
  };
  for (const BadCase& c : cases) {
    HostOptions parsed = Parse(c.args);
    EXPECT_EQ(parsed.outcome, HostOptions::Invalid) << Joined(c.args);
    EXPECT_EQ(parsed.error, c.message) << Joined(c.args);
  }
}

TEST(HostOptions, HelpWinsAndListsEveryOption) {
  for (const std::vector<const char*>& args :
       {std::vector<const char*>{"--help"}, {"-help"}, {"--effect", "3", "--help", "--bogus"}}) {
    EXPECT_EQ(Parse(args).outcome, HostOptions::ShowHelp) << Joined(args);
  }
  const std::string usage = HostUsageText();
  for (const char* name :
       {"--window ", "--root ", "--window-id ID", "--effect N", "--fog", "--no-fog", "--letterbox",
        "--no-letterbox", "--wireframe", "--no-wireframe", "--textures", "--no-textures", "--fps",
        "--no-fps", "--delay MICROSECONDS", "default 7000", "--help"}) {
    EXPECT_NE(usage.find(name), std::string::npos) << name;
  }
}

TEST(ParseWindowId, DecimalOrHexNeverZero) {
  struct Case {
    const char* text;
    bool ok;
    unsigned long id;
  };
  const Case cases[] = {
      {"123", true, 123},     {"0x1A", true, 26},   {"0X1a", true, 26}, {"0", false, 0},
      {"0x0", false, 0},      {"", false, 0},       {nullptr, false, 0}, {"12abc", false, 0},
      {"-5", false, 0},       {"+5", false, 0},     {"0x", false, 0},
  };
  for (const Case& c : cases) {
    unsigned long id = 0;
    EXPECT_EQ(ParseWindowId(c.text, id), c.ok) << (c.text ? c.text : "(null)");
    if (c.ok) {
      EXPECT_EQ(id, c.id) << c.text;
    }
  }
}

// The settings file in memory, loaded as start-up loads it.
class LookOverFile : public testing::Test {
 protected:
  void Load(const std::string& text) {
    UseSettingsInMemory(text);
    LoadDisplaySettings();
  }
  void TearDown() override {
    SetDisplaySettings(DisplaySettings());
    ResizeView();
  }
};

const char StoredLook[] =
    "[Settings]\nSetDefaults=1\nEffect=2\nShowFog=1\nWireframe=1\nShowFPS=0\nFlat=1\n";

TEST_F(LookOverFile, OptionsOverrideTheFileWhichStaysAsItWas) {
  Load(StoredLook);
  HostOptions options = Parse({"-root", "--effect", "4", "--no-fog", "--letterbox",
                               "--no-wireframe", "--textures", "--fps"});
  ASSERT_EQ(options.outcome, HostOptions::Run);
  ApplyLookOptions(options);

  const DisplaySettings& look = CurrentDisplaySettings();
  EXPECT_EQ(look.effect, Effect::AdditiveScene);
  EXPECT_FALSE(look.showFog);
  EXPECT_TRUE(look.letterbox);
  EXPECT_FALSE(look.wireframe);
  EXPECT_FALSE(look.flat);
  EXPECT_TRUE(look.showFps);
  // Letterbox bars of a sixth of the 720-pixel window at once.
  EXPECT_EQ(BarHeight(), 120);
  EXPECT_EQ(RenderHeight(), 480);
  EXPECT_EQ(SettingsInMemory(), StoredLook);
}

TEST_F(LookOverFile, EachOptionChangesOnlyItsOwnSetting) {
  Load(StoredLook);
  const DisplaySettings stored = CurrentDisplaySettings();
  struct Case {
    std::vector<const char*> args;
    DisplaySettings expected;
  };
  auto changed = [&](void (*change)(DisplaySettings&)) {
    DisplaySettings look = stored;
    change(look);
    return look;
  };
  const Case cases[] = {
      {{}, stored},
      {{"--root", "--delay", "50000"}, stored},
      {{"--effect", "7"}, changed([](DisplaySettings& s) { s.effect = Effect::WideGlow; })},
      {{"--effect", "2"}, stored},  // the stored value given again
      {{"--no-fog"}, changed([](DisplaySettings& s) { s.showFog = false; })},
      {{"--letterbox"}, changed([](DisplaySettings& s) { s.letterbox = true; })},
      {{"--no-wireframe"}, changed([](DisplaySettings& s) { s.wireframe = false; })},
      {{"--textures"}, changed([](DisplaySettings& s) { s.flat = false; })},
      {{"--no-textures"}, stored},
      {{"--fps"}, changed([](DisplaySettings& s) { s.showFps = true; })},
  };
  for (const Case& c : cases) {
    DisplaySettings look = LookWithOptions(Parse(c.args), stored);
    const DisplaySettings& e = c.expected;
    EXPECT_TRUE(look.effect == e.effect && look.showFog == e.showFog &&
                look.letterbox == e.letterbox && look.wireframe == e.wireframe &&
                look.flat == e.flat && look.showFps == e.showFps)
        << Joined(c.args);
  }
}

TEST_F(LookOverFile, AFirstRunStoresTheDefaultsNotTheOptions) {
  Load("");
  ApplyLookOptions(Parse({"--effect", "3", "--no-fog", "--fps"}));
  EXPECT_EQ(CurrentDisplaySettings().effect, Effect::ColorCycle);
  EXPECT_FALSE(CurrentDisplaySettings().showFog);
  EXPECT_TRUE(CurrentDisplaySettings().showFps);
  EXPECT_EQ(SettingsInMemory(), "[Settings]\nSetDefaults=1\nEffect=1\nShowFog=1\n");
}

TEST_F(LookOverFile, KeysStillChangeTheLookAndStoreIt) {
  Load(StoredLook);
  ApplyLookOptions(Parse({"--effect", "4", "--letterbox"}));
  ASSERT_TRUE(AppKeyDown(KeyE));  // 4 → 0, from the option's value
  ASSERT_TRUE(AppKeyDown(KeyL));  // the option's bars off again
  EXPECT_EQ(CurrentDisplaySettings().effect, Effect::Off);
  EXPECT_FALSE(CurrentDisplaySettings().letterbox);
  EXPECT_EQ(BarHeight(), 0);
  EXPECT_EQ(SettingsInMemory(),
            "[Settings]\nSetDefaults=1\nEffect=0\nShowFog=1\nWireframe=1\nShowFPS=0\nFlat=1\n"
            "Letterbox=0\n");
}

}  // namespace
