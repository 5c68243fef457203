// The Linux program's command line: every option in both dash forms, bad
// values, --help and --version, where to draw with XSCREENSAVER_WINDOW, the
// size of its own window, and the look for one run: over the settings file
// (which the options never write) in its own window, over the dialog's
// defaults as a display mode.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "display/window_views.h"
#include "hosts/posix/settings_file.h"
#include "hosts/x11/options.h"
#include "shell/app.h"
#include "shell/settings.h"

namespace {

// The arguments go in without a program name: element 0 is already the first option. An empty list
// gives a count of 0, which stands for a start with no options.
HostOptions Parse(const std::vector<const char*>& args) {
  return ParseHostOptions(static_cast<int>(args.size()), args.data());
}

// Shows a command line in failure messages and traces. The arguments must be C strings, not null.
// An empty value leaves no more than the space before it, so {"--effect", ""} reads as "--effect
// ".
std::string Joined(const std::vector<const char*>& args) {
  std::string text;
  // The separator depends on the text so far, so the first argument gets none: {"--effect", "3"}
  // gives "--effect 3".
  for (const char* arg : args) text += std::string(text.empty() ? "" : " ") + arg;
  return text;
}

// What a parse should give; fields left alone keep the defaults of no options.
struct Expected {
  // These defaults are themselves under test: the rows that expect a plain Expected() compare them
  // with what the parser gives when nothing is asked for.
  DrawTarget target = DrawTarget::OwnWindow;
  // Belongs to GivenWindow, but a later --root does not clear it, so it may be set beside another
  // target.
  unsigned long windowId = 0;
  std::string display;
  std::optional<int> effect;
  // Empty means that the option was not given, which differs from false: --no-fog gives false and
  // overrides a stored look, while no fog option leaves the look alone.
  std::optional<bool> fog, letterbox, wireframe, textures, fps, sameView;
  bool fullScreen = false;
  std::optional<WindowGeometry> geometry;
  // Not optional, so "--delay 16000" and no --delay at all give the same result.
  long delay = 16000;
};

// Leaves placed, x and y at the defaults of WindowGeometry. SameGeometry compares them too, so an
// unplaced result must have them untouched.
WindowGeometry Sized(int width, int height) {
  WindowGeometry geometry;
  geometry.width = width;
  geometry.height = height;
  return geometry;
}

// Sets placed separately from the coordinates, because +0+0 is a real position: "1x1+0+0" must
// differ from "1x1", although x and y are 0.
WindowGeometry Placed(int width, int height, int x, int y) {
  WindowGeometry geometry = Sized(width, height);
  geometry.placed = true;
  geometry.x = x;
  geometry.y = y;
  return geometry;
}

// Compares x and y even when neither geometry is placed, so stray coordinates left behind by a
// parse count as a difference.
bool SameGeometry(const WindowGeometry& a, const WindowGeometry& b) {
  return a.width == b.width && a.height == b.height && a.placed == b.placed && a.x == b.x &&
         a.y == b.y;
}

struct ParseCase {
  // Holds pointers only. The rows use string literals, which live as long as the program; a
  // pointer into a temporary string would dangle by the time the loop parses it.
  std::vector<const char*> args;
  Expected expected;
};

// Starts from the defaults and lets the row change what its options should change, so each row
// names just its differences. The parameter is a plain function pointer, so the lambdas passed
// here cannot capture anything.
Expected With(void (*change)(Expected&)) {
  Expected expected;
  change(expected);
  return expected;
}

// Each row is parsed from scratch and then compared in all fields of Expected, not only in the one
// its option sets. An option that also disturbs another field therefore fails its row.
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
      // Decimal, as the help says, even with a leading 0; the largest X id.
      {{"--window-id", "077"},
       With([](Expected& e) { e.target = DrawTarget::GivenWindow; e.windowId = 77; })},
      {{"--window-id", "0x1fffffff"},
       With([](Expected& e) { e.target = DrawTarget::GivenWindow; e.windowId = 0x1fffffff; })},
      {{"-display", ":3"}, With([](Expected& e) { e.display = ":3"; })},
      {{"--display", "host:0.1", "-root"}, With([](Expected& e) {
         // The target is expected although -root follows the value of --display: an option that
         // takes a value uses up exactly one argument and parsing goes on after it.
         e.display = "host:0.1"; e.target = DrawTarget::Root;
       })},
      // Standard options of XScreenSaver's display modes, taken and ignored.
      {{"-visual", "default", "-install"}, Expected()},
      {{"-root", "-install", "-visual", "0x21"},
       With([](Expected& e) { e.target = DrawTarget::Root; })},
      {{"--fullscreen"}, With([](Expected& e) { e.fullScreen = true; })},
      {{"--geometry", "800x600"}, With([](Expected& e) { e.geometry = Sized(800, 600); })},
      {{"-geometry", "1x1+0+0"}, With([](Expected& e) { e.geometry = Placed(1, 1, 0, 0); })},
      {{"--geometry", "640x360+100+50"},
       With([](Expected& e) { e.geometry = Placed(640, 360, 100, 50); })},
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
      {{"--same-view"}, With([](Expected& e) { e.sameView = true; })},
      {{"-one-view"}, With([](Expected& e) { e.sameView = false; })},
      {{"--same-view", "--one-view"}, With([](Expected& e) { e.sameView = false; })},
      {{"--delay", "20000"}, With([](Expected& e) { e.delay = 20000; })},
      {{"-delay", "0"}, With([](Expected& e) { e.delay = 0; })},
      {{"--delay", "10000000"}, With([](Expected& e) { e.delay = 10000000; })},
      {{"--delay", "007000"}, With([](Expected& e) { e.delay = 7000; })},
      // As XScreenSaver starts a hack: -root first, then the dialog's options.
      {{"-root", "-delay", "16000", "-effect", "2", "-no-fog", "-fps"}, With([](Expected& e) {
         // The delay repeats the default of 16000, so here it shows that the option is accepted
         // among the others; the rows with 20000 and 0 show that the value is stored.
         e.target = DrawTarget::Root; e.delay = 16000; e.effect = 2; e.fog = false; e.fps = true;
       })},
      // A later option overrides an earlier one.
      {{"--fog", "--no-fog"}, With([](Expected& e) { e.fog = false; })},
      {{"--effect", "1", "--effect", "4"}, With([](Expected& e) { e.effect = 4; })},
      {{"--root", "--window"}, Expected()},
      {{"--window-id", "5", "--root"}, With([](Expected& e) {
         // --root changes the target but keeps the id 5. ResolveDrawTarget settles later which
         // window Root means, and there XSCREENSAVER_WINDOW replaces such a leftover id.
         e.target = DrawTarget::Root; e.windowId = 5;
       })},
  };
  for (const ParseCase& c : cases) {
    // Adds the row's command line to the failures reported below, which would otherwise name only
    // the field.
    SCOPED_TRACE(Joined(c.args));
    HostOptions parsed = Parse(c.args);
    // Stops the whole test, not just this row: after a refused parse the other fields say nothing
    // useful. The parser's own message is printed as the reason.
    ASSERT_EQ(parsed.outcome, HostOptions::Run) << parsed.error;
    const Expected& e = c.expected;
    EXPECT_EQ(parsed.target, e.target);
    EXPECT_EQ(parsed.windowId, e.windowId);
    EXPECT_EQ(parsed.displayName, e.display);
    EXPECT_EQ(parsed.fullScreen, e.fullScreen);
    // Must be fatal and come before the comparison: the block below dereferences both optionals
    // after testing only the expected one.
    ASSERT_EQ(parsed.geometry.has_value(), e.geometry.has_value());
    if (e.geometry) {
      EXPECT_TRUE(SameGeometry(*parsed.geometry, *e.geometry));
    }
    // Compares optionals, so an empty one equals only another empty one. An option wrongly taken
    // as given with 0 or false is caught here and in the lines below.
    EXPECT_EQ(parsed.effect, e.effect);
    EXPECT_EQ(parsed.fog, e.fog);
    EXPECT_EQ(parsed.letterbox, e.letterbox);
    EXPECT_EQ(parsed.wireframe, e.wireframe);
    EXPECT_EQ(parsed.textures, e.textures);
    EXPECT_EQ(parsed.fps, e.fps);
    EXPECT_EQ(parsed.sameView, e.sameView);
    EXPECT_EQ(parsed.delayMicroseconds, e.delay);
  }
}

struct BadCase {
  std::vector<const char*> args;
  // Repeats the option with the dashes the user typed, as "-effect" or "--effect". A missing value
  // ends the message after the range; a value that was given, even an empty one, is quoted after
  // "not".
  const char* message;  // the whole error, as the program prints it after "lumenvale: "
};

// An option that needs a value takes the next argument whatever it looks like, so "-1" after
// --effect is a bad number and not an unknown option. Numbers must be plain digits from end to
// end: a sign, a blank or a unit is refused, and so is a value too long for any integer type.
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
      {{"--window-id", "0"}, "bad window id '0' (decimal or 0x hex, 1 to 0x1fffffff)"},
      {{"--window-id", "0xzz"}, "bad window id '0xzz' (decimal or 0x hex, 1 to 0x1fffffff)"},
      {{"--window-id", "-1"}, "bad window id '-1' (decimal or 0x hex, 1 to 0x1fffffff)"},
      {{"--window-id", "0x20000000"},
       "bad window id '0x20000000' (decimal or 0x hex, 1 to 0x1fffffff)"},
      {{"--window-id", "18446744073709551617"},
       "bad window id '18446744073709551617' (decimal or 0x hex, 1 to 0x1fffffff)"},
      {{"-display"}, "-display needs the name of an X display"},
      {{"--display", ""}, "--display needs the name of an X display, not ''"},
      {{"-visual"}, "-visual needs a visual"},
      {{"--geometry", "800"},
       "--geometry needs WIDTHxHEIGHT or WIDTHxHEIGHT+X+Y (1 to 32767), not '800'"},
      {{"--geometry", "0x600"},
       "--geometry needs WIDTHxHEIGHT or WIDTHxHEIGHT+X+Y (1 to 32767), not '0x600'"},
      {{"--geometry", "800x600+10"},
       "--geometry needs WIDTHxHEIGHT or WIDTHxHEIGHT+X+Y (1 to 32767), not '800x600+10'"},
      {{"--geometry", "800x600-10-10"},
       "--geometry needs WIDTHxHEIGHT or WIDTHxHEIGHT+X+Y (1 to 32767), not '800x600-10-10'"},
      {{"--geometry", "40000x600"},
       "--geometry needs WIDTHxHEIGHT or WIDTHxHEIGHT+X+Y (1 to 32767), not '40000x600'"},
      {{"--geometry"}, "--geometry needs WIDTHxHEIGHT or WIDTHxHEIGHT+X+Y (1 to 32767)"},
      {{"-hh"}, "unknown option '-hh'"},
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
    // Failures here are not fatal, so one wrong message does not hide those of later rows. The
    // command line is streamed by hand because there is no trace in this loop.
    EXPECT_EQ(parsed.outcome, HostOptions::Invalid) << Joined(c.args);
    EXPECT_EQ(parsed.error, c.message) << Joined(c.args);
  }
}

// The rows with faulty arguments put them after --help or --version: "--bogus" and "--effect 99"
// are not reported, because the request for help or the version has already settled the outcome.
TEST(HostOptions, HelpAndVersionWinAndTheHelpListsEveryOption) {
  const struct {
    std::vector<const char*> args;
    // The enumerators Run, Invalid, ShowHelp and ShowVersion exclude each other, so comparing the
    // outcome is enough here.
    HostOptions::Outcome outcome;
  } cases[] = {
      {{"--help"}, HostOptions::ShowHelp},
      {{"-help"}, HostOptions::ShowHelp},
      {{"-h"}, HostOptions::ShowHelp},
      {{"--effect", "3", "--help", "--bogus"}, HostOptions::ShowHelp},
      {{"--version"}, HostOptions::ShowVersion},
      {{"-version"}, HostOptions::ShowVersion},
      {{"-root", "--version", "--effect", "99"}, HostOptions::ShowVersion},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.args).outcome, c.outcome) << Joined(c.args);
  const std::string usage = HostUsageText();
  // "--window " and "--root " end in a space on purpose. Without it, the text of "--window-id"
  // would satisfy the search for "--window" even if the help had lost that option.
  for (const char* name :
       {"--window ", "--root ", "--window-id ID", "--display NAME", "--geometry WxH[+X+Y]",
        "--fullscreen", "--effect N", "--fog", "--no-fog", "--letterbox", "--no-letterbox",
        "--wireframe", "--no-wireframe", "--textures", "--no-textures", "--fps", "--no-fps",
        "--one-view, --same-view", "(default --one-view)",
        "--delay MICROSECONDS", "default 16000", "-visual VISUAL", "-install", "--version",
        "-h, --help", "F11"}) {
    EXPECT_NE(usage.find(name), std::string::npos) << name;
  }
}

// Reads a whole file. One that is missing or empty fails the test but still returns an empty
// string, since a fatal assertion is possible only in functions returning void. Callers must check
// that they found their section before cutting text from it.
std::string FileText(const char* path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_FALSE(text.str().empty()) << "no text in " << path;
  return text.str();
}

// Text as a reader takes it in: the manual page's dashes plain and every run
// of blanks and line breaks one space.
std::string Flowing(const std::string& text) {
  std::string flowing;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Drops only the backslash; the dash is copied in the next round, so "\-\-effect" becomes
    // "--effect". The length is tested first, so a backslash at the very end is kept as it is.
    if (c == '\\' && i + 1 < text.size() && text[i + 1] == '-') continue;
    if (c == ' ' || c == '\n') {
      // Adds a space only after other text, so the result does not start with one and holds no two
      // in a row; one may remain at the end. Tabs count as ordinary characters.
      if (!flowing.empty() && flowing.back() != ' ') flowing += ' ';
    } else {
      flowing += c;
    }
  }
  return flowing;
}

// What a user reads at --effect: "0 none, 1 glow, ..., 7 wide glow".
std::string EffectList() {
  // Takes the numbers from the table entries and not from their position, because those numbers
  // are what --effect accepts.
  std::string list;
  for (const EffectEntry& effect : EffectTable)
    list += (list.empty() ? "" : ", ") + std::to_string(effect.number) + " " + effect.name;
  return list;
}

// Builds the expected wording from EffectTable and looks for it in both texts. Adding, renaming or
// renumbering an effect therefore fails here until the help and the manual page follow.
TEST(EffectTable, HelpAndManualPageNameEveryEffectAsTheTableDoes) {
  const std::string list = EffectList();
  // The default comes from the look of a display mode, the same source the dialog test uses, so
  // the documented number cannot drift from what is drawn. With Glow as 1 this is "(default 1)".
  const std::string byDefault = "(default " + std::to_string(static_cast<int>(DisplayModeLook().effect)) + ")";
  const std::string help = Flowing(HostUsageText());
  // The search text runs on to " --fog", the next option in the help. The list must end there, so
  // an extra effect in the help that the table lacks is caught too. Flowing makes the match
  // independent of where the lines are broken.
  EXPECT_NE(help.find("--effect N full-scene effect " + byDefault + ": " + list + " --fog"), std::string::npos)
      << "--help does not list the effects as " << list << ":\n" << help;
  // The manual's paragraph on --effect, up to the next option's.
  const std::string manual = Flowing(FileText(LUMENVALE_MANUAL_FILE));
  // Works on the flowed text, in which the escaped dashes of the manual source are already plain.
  const size_t entry = manual.find(".BI --effect");
  ASSERT_NE(entry, std::string::npos) << "the manual page has no entry for --effect";
  // The search for ".TP" starts at the entry, so it finds the end of this paragraph and not an
  // earlier one. If this were the last entry, the count would be huge and substr would stop at the
  // end of the text.
  const std::string paragraph = manual.substr(entry, manual.find(".TP", entry) - entry);
  // The manual puts the default after the list, while the help puts it before, hence the different
  // order of the pieces.
  EXPECT_NE(paragraph.find("effect: " + list + " " + byDefault), std::string::npos)
      << "the manual page does not list the effects as " << list << ": " << paragraph;
}

TEST(EffectTable, XScreenSaverDialogOffersWhatTheWindowsDialogOffers) {
  // The <option> lines of <select id="effect">, each as "label=argument".
  const std::string xml = FileText(LUMENVALE_XSCREENSAVER_FILE);
  // If the opening tag is missing, the second search starts at npos and finds nothing either; the
  // assertion below then stops the test before substr could throw.
  const size_t begin = xml.find("<select id=\"effect\">"), end = xml.find("</select>", begin);
  ASSERT_NE(begin, std::string::npos) << "no effect list in " << LUMENVALE_XSCREENSAVER_FILE;
  std::vector<std::string> offered;
  std::istringstream lines(xml.substr(begin, end - begin));
  // Returns the text between the quotes after name=", or an empty string when the line lacks the
  // attribute. The entry for the default relies on that: without arg-set it comes out as its label
  // followed by a bare "=".
  const auto attribute = [](const std::string& line, const std::string& name) {
    const size_t at = line.find(name + "=\"");
    if (at == std::string::npos) return std::string();
    // Skips the name and the two characters =" after it: for arg-set that is 7 + 2 = 9 characters
    // from the start of the match.
    const size_t from = at + name.size() + 2;
    return line.substr(from, line.find('"', from) - from);
  };
  // Works line by line, so each option element has to stand on one line of its own with both
  // attributes; two on a line would count as one.
  for (std::string line; std::getline(lines, line);)
    if (line.find("<option ") != std::string::npos)
      offered.push_back(attribute(line, "_label") + "=" + attribute(line, "arg-set"));
  // The dialog's choice without an argument is what the program draws unasked.
  std::vector<std::string> expected;
  for (const EffectEntry& effect : EffectTable) {
    // Effects left out of the dialogs still work with --effect and still appear in the help and
    // the manual page.
    if (!effect.inDialogs) continue;
    const bool isDefault = effect.number == static_cast<int>(DisplayModeLook().effect);
    expected.push_back(EffectLabel(effect) + "=" + (isDefault ? "" : "--effect " + std::to_string(effect.number)));
  }
  // Compares the lists as a whole, so the order and the number of entries matter as well as their
  // wording. The order is that of EffectTable.
  EXPECT_EQ(offered, expected);
}

// The whole text has to be a number from 1 to 0x1fffffff, which is 2^29 - 1 = 536870911. The rows
// beyond 64 bits matter because a conversion that wraps could turn them into small ids that look
// valid: 18446744073709551617 would become 1.
TEST(ParseWindowId, DecimalOrHexWithinXIds) {
  struct Case {
    const char* text;
    bool ok;
    unsigned long id;
  };
  const Case cases[] = {
      {"123", true, 123},
      {"0x1A", true, 26},
      {"0X1a", true, 26},
      {"077", true, 77},  // not octal
      {"0010", true, 10},
      {"536870911", true, 0x1FFFFFFF},
      {"0x1fffffff", true, 0x1FFFFFFF},
      {"536870912", false, 0},  // above the 29 bits of an X id
      {"0x20000000", false, 0},
      {"4294967296", false, 0},
      {"18446744073709551616", false, 0},  // wraps an unsigned long
      {"0x10000000000000001", false, 0},
      {"0", false, 0},
      {"0x0", false, 0},
      {"", false, 0},
      {nullptr, false, 0},
      {"12abc", false, 0},
      {"-5", false, 0},
      {"+5", false, 0},
      {" 5", false, 0},
      {"0x", false, 0},
      {"0x-5", false, 0},
      {"0x 5", false, 0},
  };
  for (const Case& c : cases) {
    // Starts at 0 for each row, which is no valid id, so a success that forgets to store its
    // result cannot pass with the id of the row before.
    unsigned long id = 0;
    EXPECT_EQ(ParseWindowId(c.text, id), c.ok) << (c.text ? c.text : "(null)");
    // After a refusal only the return value counts; what the call leaves in id is not laid down
    // here.
    if (c.ok) {
      EXPECT_EQ(id, c.id) << c.text;
    }
  }
}

// Works in two steps, as a start does: the options are parsed, then ResolveDrawTarget settles them
// with the variable's text. The variable is passed in as an argument, so the test need not change
// the environment of its own process.
TEST(ResolveDrawTarget, XScreenSaverWindowIsUsedWithRootOrWhenNoPlaceIsGiven) {
  struct Case {
    std::vector<const char*> args;
    const char* variable;  // XSCREENSAVER_WINDOW, nullptr: unset
    // When false, the call must fail with a message, and the target and id in the row are only
    // fillers that are not compared.
    bool ok;
    DrawTarget target;
    unsigned long windowId;  // 0 with Root: the root window
  };
  // 0x400007 and 4194311 are the same id, so both notations must lead to the same window. An id
  // that came with an earlier --window-id gives way to the variable once --root is the last word.
  const Case cases[] = {
      {{}, nullptr, true, DrawTarget::OwnWindow, 0},
      {{"--root"}, nullptr, true, DrawTarget::Root, 0},
      {{"--root"}, "0x400007", true, DrawTarget::Root, 0x400007},
      {{"-root"}, "4194311", true, DrawTarget::Root, 4194311},
      // A locker that runs the program with the variable and no option.
      {{}, "0x400007", true, DrawTarget::Root, 0x400007},
      {{"--fps", "--delay", "20000"}, "0x400007", true, DrawTarget::Root, 0x400007},
      // An explicit place wins over the variable.
      {{"--window"}, "0x400007", true, DrawTarget::OwnWindow, 0},
      {{"--window-id", "0x500001"}, "0x400007", true, DrawTarget::GivenWindow, 0x500001},
      {{"--window-id", "0x500001", "--root"}, "0x400007", true, DrawTarget::Root, 0x400007},
      // A variable that names no window: an error, never the desktop's root.
      {{"--root"}, "garbage", false, DrawTarget::Root, 0},
      {{}, "", true, DrawTarget::OwnWindow, 0},  // empty: as if unset
      {{"--root"}, "", true, DrawTarget::Root, 0},
      {{"--root"}, "0", false, DrawTarget::Root, 0},
      {{"--root"}, "077x", false, DrawTarget::Root, 0},
      {{"--root"}, "0x200000000", false, DrawTarget::Root, 0},
      // Not looked at when the place is ours or given.
      {{"--window"}, "garbage", true, DrawTarget::OwnWindow, 0},
      {{"--window-id", "9"}, "garbage", true, DrawTarget::GivenWindow, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args) + " with XSCREENSAVER_WINDOW=" +
                 (c.variable ? c.variable : "(unset)"));
    // Not const: ResolveDrawTarget changes target and windowId in place. Parsing anew for each row
    // keeps one row's result out of the next.
    HostOptions options = Parse(c.args);
    ASSERT_EQ(options.outcome, HostOptions::Run);
    std::string error;
    EXPECT_EQ(ResolveDrawTarget(options, c.variable, error), c.ok);
    if (!c.ok) {
      // Builds a string from the variable, which must not be null here. That holds because unset
      // is not an error and each failing row gives a text.
      EXPECT_EQ(error, std::string("XSCREENSAVER_WINDOW='") + c.variable +
                           "' names no window (decimal or 0x hex, 1 to 0x1fffffff)");
      continue;
    }
    EXPECT_EQ(options.target, c.target);
    EXPECT_EQ(options.windowId, c.windowId);
    // Must be asked after resolving: a start without options counts as a display mode once the
    // variable has turned its target from OwnWindow into Root.
    EXPECT_EQ(IsDisplayMode(options), c.target != DrawTarget::OwnWindow);
  }
}

WindowLimits Limits(int width, int height) {
  WindowLimits limits;
  limits.width = width;
  limits.height = height;
  return limits;
}

// The order of choice is --geometry, then the stored size, then the default. The default takes 80
// % of the screen or of what the display can draw, and shrinks one side to 16:9: 1280x800 gives
// 1024x640, then 1024x576; 300x150 gives 240x120, then 213x120. Fractions are cut off.
TEST(ViewerWindowGeometry, GeometryElseStoredSizeElseAFittingDefault) {
  struct Case {
    std::vector<const char*> args;
    // A stored size of 0 by 0 stands for nothing stored yet.
    int screenWidth, screenHeight, storedWidth, storedHeight;
    WindowGeometry expected;
    // Rows that leave this out are bounded by the screen alone.
    WindowLimits limits = WindowLimits();  // what the display can draw
  };
  // A stored size is cut on each side separately, so its shape may change: 1000x300 on 800x600
  // becomes 800x300. It is used from 320x200 up, or from the full side where the available space
  // is smaller: with limits of 300x150, a width of 300 is enough and 299 is not.
  const Case cases[] = {
      // Large screens: 1280 x 720; smaller ones: 80 % of the tighter side, 16:9 kept.
      {{}, 1920, 1080, 0, 0, Sized(1280, 720)},
      {{}, 1600, 900, 0, 0, Sized(1280, 720)},
      {{}, 1280, 800, 0, 0, Sized(1024, 576)},
      {{}, 800, 600, 0, 0, Sized(640, 360)},
      {{}, 1080, 1920, 0, 0, Sized(864, 486)},  // portrait
      {{}, 1, 1, 0, 0, Sized(1, 1)},
      // The size stored at the last run, no larger than the screen.
      {{}, 1920, 1080, 900, 500, Sized(900, 500)},
      {{}, 800, 600, 1280, 720, Sized(800, 600)},
      {{}, 800, 600, 1000, 300, Sized(800, 300)},
      {{}, 1920, 1080, 900, 0, Sized(1280, 720)},   // half a size: the default
      {{}, 1920, 1080, -5, 500, Sized(1280, 720)},  // nonsense in the file
      // A size too small to use is not restored: the default again.
      {{}, 1920, 1080, 1, 1, Sized(1280, 720)},
      {{}, 1920, 1080, 319, 720, Sized(1280, 720)},
      {{}, 1920, 1080, 1280, 199, Sized(1280, 720)},
      {{}, 1920, 1080, 320, 200, Sized(320, 200)},
      {{}, 300, 150, 300, 150, Sized(300, 150)},  // the whole of a tiny screen
      {{}, 300, 150, 2, 2, Sized(213, 120)},
      // --geometry wins, even beyond the screen (GeometryBeyondLimits checks it).
      {{"--geometry", "300x200"}, 800, 600, 1280, 720, Sized(300, 200)},
      {{"--geometry", "2000x1500+10+20"}, 800, 600, 0, 0, Placed(2000, 1500, 10, 20)},
      // A display that draws less than its screen: stored sizes are made to
      // fit silently, the default is made smaller to fit.
      {{}, 1920, 1080, 1600, 900, Sized(1024, 900), Limits(1024, 1024)},
      {{}, 7680, 4320, 7680, 4320, Sized(4096, 4096), Limits(4096, 4096)},
      {{}, 32767, 32767, 32767, 32767, Sized(16384, 16384), Limits(16384, 16384)},
      {{}, 1920, 1080, 0, 0, Sized(819, 460), Limits(1024, 1024)},
      {{}, 1920, 1080, 300, 150, Sized(300, 150), Limits(300, 150)},  // all it can draw
      {{}, 1920, 1080, 299, 720, Sized(213, 120), Limits(300, 150)},  // too small for that
  };
  for (const Case& c : cases) {
    WindowGeometry got = ViewerWindowGeometry(Parse(c.args), c.screenWidth, c.screenHeight,
                                              c.storedWidth, c.storedHeight, c.limits);
    EXPECT_TRUE(SameGeometry(got, c.expected))
        << Joined(c.args) << " on " << c.screenWidth << "x" << c.screenHeight << " stored "
        << c.storedWidth << "x" << c.storedHeight << ": got " << got.width << "x" << got.height
        << (got.placed ? "+" + std::to_string(got.x) + "+" + std::to_string(got.y) : "")
        << " within " << c.limits.width << "x" << c.limits.height;
  }
}

// Each side is the smallest of the bounds that apply. The request size limits the width alone,
// since the picture can be sent in several requests of whole rows: 1018 pixels of 4 bytes take
// 4072 of 4096 bytes, which leaves 24 for the header of an X PutImage request. A bound of 0 counts
// as no answer and is ignored.
TEST(WindowLimits, TheViewportAndARowPerRequestBoundTheWindow) {
  struct Case {
    const char* name;
    int viewportWidth, viewportHeight;
    long requestBytes;
    WindowLimits expected;
  };
  const Case cases[] = {
      {"software GL, big requests", 16384, 16384, 16777212, Limits(16384, 16384)},
      {"a GPU's viewport beyond X's coordinates", 32768, 32768, 16777212, Limits(32767, 32767)},
      {"no big requests", 16384, 16384, 262140, Limits(16384, 16384)},
      {"requests too small for a long row", 16384, 16384, 4096, Limits(1018, 16384)},
      {"an old GL", 2048, 1024, 16777212, Limits(2048, 1024)},
      {"a driver that answers nothing bounds nothing", 0, 0, 0, Limits(32767, 32767)},
  };
  for (const Case& c : cases) {
    const WindowLimits got = WindowLimitsOf(c.viewportWidth, c.viewportHeight, c.requestBytes);
    EXPECT_EQ(got.width, c.expected.width) << c.name;
    EXPECT_EQ(got.height, c.expected.height) << c.name;
  }
}

// An empty string means that the size fits or that none was asked for. A side equal to its bound
// still fits, and one side too large is enough to be refused. The message gives the size without
// the position, which plays no part in the check.
TEST(WindowLimits, AGeometryLargerThanTheDisplayCanDrawIsRefusedWithTheBound) {
  struct Case {
    std::vector<const char*> args;
    WindowLimits limits;
    std::string error;
  };
  const Case cases[] = {
      {{}, Limits(640, 360), ""},
      {{"--geometry", "16384x16384"}, Limits(16384, 16384), ""},
      {{"--geometry", "640x360+5000+5000"}, Limits(640, 360), ""},  // the place is no size
      {{"--geometry", "32767x32767"}, Limits(16384, 16384),
       "--geometry 32767x32767 is larger than this display can draw: at most 16384x16384"},
      {{"--geometry", "16385x100"}, Limits(16384, 16384),
       "--geometry 16385x100 is larger than this display can draw: at most 16384x16384"},
      {{"--geometry", "100x1025+1+1"}, Limits(2048, 1024),
       "--geometry 100x1025 is larger than this display can draw: at most 2048x1024"},
  };
  for (const Case& c : cases) {
    const HostOptions options = Parse(c.args);
    // Fatal, because a geometry the parser refused would leave nothing to measure against the
    // limits.
    ASSERT_EQ(options.outcome, HostOptions::Run) << Joined(c.args);
    EXPECT_EQ(GeometryBeyondLimits(options, c.limits), c.error) << Joined(c.args);
  }
}

// The settings file in memory, loaded as start-up loads it.
class LookOverFile : public testing::Test {
 protected:
  // The text has to be in place before the load, which reads from it. Each test of this fixture
  // calls this before anything else, as the current look is shared by the whole process.
  void Load(const std::string& text) {
    UseSettingsInMemory(text);
    LoadDisplaySettings();
  }
  // Puts the shared look back to its defaults and then sizes the view again, so that letterbox
  // bars switched on by one test do not show up in the BarHeight of a later one. The settings text
  // is not reset here; the next Load replaces it.
  void TearDown() override {
    SetDisplaySettings(DisplaySettings());
    ResizeView();
  }
};

// Has no Letterbox line. This matters where a key writes that setting: the line is then added at
// the end and not replaced.
const char StoredLook[] =
    "[Settings]\nSetDefaults=1\nEffect=2\nShowFog=1\nWireframe=1\nShowFPS=0\nFlat=1\n";

// Each option given here asks for the opposite of the stored look, so none of the checks could
// pass on the file's values alone.
TEST_F(LookOverFile, OptionsOverrideTheFileWhichStaysAsItWas) {
  Load(StoredLook);
  HostOptions options = Parse({"--effect", "4", "--no-fog", "--letterbox",
                               "--no-wireframe", "--textures", "--fps"});
  ASSERT_EQ(options.outcome, HostOptions::Run);
  ApplyLookOptions(options);

  const DisplaySettings& look = CurrentDisplaySettings();
  EXPECT_EQ(look.effect, Effect::AdditiveScene);
  EXPECT_FALSE(look.showFog);
  EXPECT_TRUE(look.letterbox);
  EXPECT_FALSE(look.wireframe);
  // --textures and the setting flat are opposites: textures on means flat off, against the stored
  // Flat=1.
  EXPECT_FALSE(look.flat);
  EXPECT_TRUE(look.showFps);
  // Letterbox bars of a sixth of the 720-pixel window at once.
  EXPECT_EQ(BarHeight(), 120);
  // What two bars leave of the height: 720 - 2 * 120 = 480.
  EXPECT_EQ(RenderHeight(), 480);
  // Compares the text character for character, so even rewriting the same values in another order
  // or form would fail.
  EXPECT_EQ(SettingsInMemory(), StoredLook);
}

// Calls LookWithOptions, which returns a new look and leaves the current one alone. It lays the
// options over whatever look it is given, even with --root; taking the dialog's defaults for a
// display mode is seen only through ApplyLookOptions.
TEST_F(LookOverFile, EachOptionChangesOnlyItsOwnSetting) {
  Load(StoredLook);
  // A copy, not a reference, because it serves as the fixed starting point of every row.
  const DisplaySettings stored = CurrentDisplaySettings();
  struct Case {
    std::vector<const char*> args;
    DisplaySettings expected;
  };
  // Captures the stored look and changes a copy of it, so a row spells out the one setting its
  // option may touch.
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
      {{"--same-view"}, changed([](DisplaySettings& s) { s.sameView = true; })},
      {{"--one-view"}, stored},
  };
  for (const Case& c : cases) {
    DisplaySettings look = LookWithOptions(Parse(c.args), stored);
    const DisplaySettings& e = c.expected;
    // Lists the compared settings one by one. A setting added to DisplaySettings has to be added
    // here and in the display mode test below, or a change to it goes unnoticed.
    EXPECT_TRUE(look.effect == e.effect && look.showFog == e.showFog &&
                look.letterbox == e.letterbox && look.wireframe == e.wireframe &&
                look.flat == e.flat && look.showFps == e.showFps && look.sameView == e.sameView)
        << Joined(c.args);
  }
}

// With no file yet, the defaults are written out. The stored Effect=1 and ShowFog=1 beside a
// current look with effect 3 and no fog show that the two are kept apart, so options for one run
// do not become the settings of the next.
TEST_F(LookOverFile, AFirstRunStoresTheDefaultsNotTheOptions) {
  Load("");
  ApplyLookOptions(Parse({"--effect", "3", "--no-fog", "--fps"}));
  EXPECT_EQ(CurrentDisplaySettings().effect, Effect::ColorCycle);
  EXPECT_FALSE(CurrentDisplaySettings().showFog);
  EXPECT_TRUE(CurrentDisplaySettings().showFps);
  EXPECT_EQ(SettingsInMemory(), "[Settings]\nSetDefaults=1\nEffect=1\nShowFog=1\n");
}

// As a display mode the stored look counts for nothing: the dialog's defaults
// with the options over them, so that the dialog shows what is drawn.
TEST_F(LookOverFile, ADisplayModeTakesTheDialogDefaultsNotTheFile) {
  // Differs from the dialog's defaults in effect (4, not Glow) and in fog (off, not on), so a
  // value leaking in from the file shows up in the first row already.
  const char stored[] =
      "[Settings]\nSetDefaults=1\nEffect=4\nShowFog=0\nLetterbox=1\nWireframe=1\nShowFPS=1\n"
      "Flat=1\nSameView=1\n";
  struct Case {
    std::vector<const char*> args;
    DisplaySettings expected;
  };
  // Names effect and fog outright; the other settings come from the defaults of DisplaySettings.
  auto dialog = [](void (*change)(DisplaySettings&)) {
    DisplaySettings look;
    look.effect = Effect::Glow;
    look.showFog = true;
    change(look);
    return look;
  };
  const Case cases[] = {
      {{"--root"}, dialog([](DisplaySettings&) {})},
      {{"--window-id", "0x400007"}, dialog([](DisplaySettings&) {})},
      {{"-root", "-no-fog", "-effect", "3"}, dialog([](DisplaySettings& s) {
         s.showFog = false;
         s.effect = Effect::ColorCycle;
       })},
      {{"--root", "--letterbox", "--no-textures", "--wireframe", "--fps", "--same-view"},
       dialog([](DisplaySettings& s) {
         // flat is among those set because --no-textures turns it on.
         s.letterbox = s.flat = s.wireframe = s.showFps = s.sameView = true;
       })},
  };
  for (const Case& c : cases) {
    // Loads again for each row, since ApplyLookOptions has replaced the current look; every row
    // thus starts from the same stored look.
    Load(stored);
    HostOptions options = Parse(c.args);
    // Checks the premise of the row: with an own window the stored look would be the base and the
    // expectations would not apply.
    ASSERT_TRUE(IsDisplayMode(options)) << Joined(c.args);
    ApplyLookOptions(options);
    const DisplaySettings& look = CurrentDisplaySettings();
    const DisplaySettings& e = c.expected;
    EXPECT_TRUE(look.effect == e.effect && look.showFog == e.showFog &&
                look.letterbox == e.letterbox && look.wireframe == e.wireframe &&
                look.flat == e.flat && look.showFps == e.showFps && look.sameView == e.sameView)
        << Joined(c.args) << ": effect " << static_cast<int>(look.effect) << " fog " << look.showFog << " letterbox "
        << look.letterbox << " wireframe " << look.wireframe << " flat " << look.flat << " fps "
        << look.showFps;
    // Shows that the view follows the look at once: the bars are a sixth of 720, or gone although
    // the file says Letterbox=1.
    EXPECT_EQ(BarHeight(), e.letterbox ? 120 : 0) << Joined(c.args);
    EXPECT_EQ(SettingsInMemory(), stored);
  }
}

// A key starts from the look on screen, options included, and stores the setting it changes.
// Options therefore reach the file only by way of a key pressed afterwards.
TEST_F(LookOverFile, KeysStillChangeTheLookAndStoreIt) {
  Load(StoredLook);
  ApplyLookOptions(Parse({"--effect", "4", "--letterbox"}));
  // Fatal, because the checks below mean nothing if the key was not handled.
  ASSERT_TRUE(AppKeyDown(KeyE));  // 4 → 0, from the option's value
  ASSERT_TRUE(AppKeyDown(KeyL));  // the option's bars off again
  EXPECT_EQ(CurrentDisplaySettings().effect, Effect::Off);
  EXPECT_FALSE(CurrentDisplaySettings().letterbox);
  EXPECT_EQ(BarHeight(), 0);
  // Only the settings behind the two keys differ from StoredLook. Effect=2 is replaced in its
  // place by 0, and the option's 4 leaves no trace; Letterbox had no line and is added at the end.
  EXPECT_EQ(SettingsInMemory(),
            "[Settings]\nSetDefaults=1\nEffect=0\nShowFog=1\nWireframe=1\nShowFPS=0\nFlat=1\n"
            "Letterbox=0\n");
}

}  // namespace
