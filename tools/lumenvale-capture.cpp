// lumenvale-capture: runs the saver's real tick loop on the headless host with
// a manual clock and writes chosen frames as PNG files. No settings file is
// read or written; the look comes from the command line.
//
//   lumenvale-capture --out DIR [--size WxH] [--start-time UNIX_SECONDS]
//                     [--at SECONDS[,SECONDS...]] [--effect N] [--fog on|off]
//                     [--letterbox on|off] [--flat on|off] [--wireframe on|off]
//                     [--draw-method direct|fast]
//                     [--monitors WxH+X+Y[,WxH+X+Y...]] [--same-view on|off]
//
// --monitors lays monitors out on the screen (the first is the primary) and
// draws the window that covers them all, each with its own view; the size
// is then theirs. Each --at time (simulated seconds after start-up, default 20) writes
// DIR/frame-<milliseconds>.png from the first tick at or after that time.
// --draw-method direct draws every pass as the look is defined; fast (the
// default) takes the shortcuts that the saver takes.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "hosts/headless/headless.h"
#include "hosts/posix/message_text.h"
#include "hosts/posix/settings_file.h"
#include "render/draw_method.h"
#include "shell/app.h"

namespace {

constexpr uint32_t TickMilliseconds = 7;  // the saver's timer
// The host's millisecond counter at start-up: a machine that has been up for
// a while, so the first fade-out is already over (as on a real desktop).
constexpr uint32_t StartTickCount = 10000000;
constexpr int64_t DefaultStartTime = 1700000000;
constexpr int64_t LatestStartTime = 253402300799;  // the last second of the year 9999
constexpr double LongestRunSeconds = 86400;
constexpr int LargestEdge = 8192;

const char* const Usage =
    "usage: lumenvale-capture --out DIR [--size WxH] [--start-time UNIX_SECONDS]\n"
    "                         [--at SECONDS[,SECONDS...]] [--effect N] [--fog on|off]\n"
    "                         [--letterbox on|off] [--flat on|off] [--wireframe on|off]\n"
    "                         [--draw-method direct|fast]\n"
    "                         [--monitors WxH+X+Y[,WxH+X+Y...]] [--same-view on|off]\n";

struct Options {
  std::string outDir;
  int width = 1280;
  int height = 720;
  int64_t startTime = DefaultStartTime;
  std::vector<double> atSeconds{20.0};
  DisplaySettings display;
  DrawMethod method = DrawMethod::Shortcuts;
  std::vector<PlatformRect> monitors;  // none: the window is the one monitor
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "lumenvale-capture: %s\n%s", EscapedForMessage(message).c_str(), Usage);
  std::exit(2);
}

bool ParseWhole(const std::string& text, long long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

bool ParseSwitch(const std::string& text, bool& value) {
  if (text != "on" && text != "off") return false;
  value = text == "on";
  return true;
}

void ParseSize(const std::string& text, Options& options) {
  size_t cross = text.find('x');
  long long width = 0, height = 0;
  if (cross == std::string::npos || !ParseWhole(text.substr(0, cross), width) ||
      !ParseWhole(text.substr(cross + 1), height) || width < 1 || height < 1 ||
      width > LargestEdge || height > LargestEdge)
    Fail("--size wants WIDTHxHEIGHT, each 1 to " + std::to_string(LargestEdge) + ", not '" + text +
         "'");
  options.width = static_cast<int>(width);
  options.height = static_cast<int>(height);
}

// WxH+X+Y, comma-separated; the window covers them all.
void ParseMonitors(const std::string& text, Options& options) {
  options.monitors.clear();
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    int width = 0, height = 0, x = 0, y = 0, used = 0;
    if (std::sscanf(item.c_str(), "%dx%d+%d+%d%n", &width, &height, &x, &y, &used) != 4 ||
        used != static_cast<int>(item.size()) || width < 1 || height < 1 || x < 0 || y < 0 ||
        x + width > LargestEdge || y + height > LargestEdge)
      Fail("--monitors wants WIDTHxHEIGHT+X+Y, separated by commas, within " + std::to_string(LargestEdge) +
           " pixels, not '" + text + "'");
    options.monitors.push_back(PlatformRect{x, y, x + width, y + height});
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  PlatformRect all = options.monitors.front();
  for (const PlatformRect& m : options.monitors)
    all = PlatformRect{std::min(all.left, m.left), std::min(all.top, m.top), std::max(all.right, m.right),
                       std::max(all.bottom, m.bottom)};
  options.monitors.push_back(all);  // last: the window
}

void ParseTimes(const std::string& text, Options& options) {
  options.atSeconds.clear();
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    char* end = nullptr;
    double seconds = std::strtod(item.c_str(), &end);
    if (item.empty() || *end != '\0' || !(seconds >= 0 && seconds <= LongestRunSeconds))
      Fail("--at wants seconds from 0 to " + std::to_string(static_cast<int>(LongestRunSeconds)) +
           ", separated by commas, not '" + text + "'");
    options.atSeconds.push_back(seconds);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  // A first run's look: glow effect and fog.
  options.display.effect = Effect::Glow;
  options.display.showFog = true;
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    if (name == "--help" || name == "-h") {
      std::fputs(Usage, stdout);
      std::exit(0);
    }
    static const char* const known[] = {"--out",       "--size",      "--start-time", "--at",
                                        "--effect",    "--fog",       "--letterbox",  "--flat",
                                        "--wireframe", "--draw-method", "--monitors", "--same-view"};
    if (std::find(std::begin(known), std::end(known), name) == std::end(known))
      Fail("unknown option '" + name + "'");
    if (i + 1 >= argc) Fail(name + " wants a value");
    std::string value = argv[++i];
    long long number = 0;
    if (name == "--out") {
      if (value.empty()) Fail("--out wants a folder");
      options.outDir = value;
    } else if (name == "--size") {
      ParseSize(value, options);
    } else if (name == "--start-time") {
      if (!ParseWhole(value, number) || number < 0 || number > LatestStartTime)
        Fail("--start-time wants whole seconds since 1970, 0 to " + std::to_string(LatestStartTime) +
             ", not '" + value + "'");
      options.startTime = number;
    } else if (name == "--at") {
      ParseTimes(value, options);
    } else if (name == "--draw-method") {
      if (value != "direct" && value != "fast") Fail("--draw-method wants direct or fast, not '" + value + "'");
      options.method = value == "direct" ? DrawMethod::Direct : DrawMethod::Shortcuts;
    } else if (name == "--monitors") {
      ParseMonitors(value, options);
    } else if (name == "--effect") {
      if (!ParseWhole(value, number) || number < INT32_MIN || number > INT32_MAX)
        Fail("--effect wants a whole number, not '" + value + "'");
      options.display.effect = static_cast<Effect>(number);
    } else {
      bool& flag = name == "--fog"         ? options.display.showFog
                   : name == "--letterbox" ? options.display.letterbox
                   : name == "--flat"      ? options.display.flat
                   : name == "--same-view" ? options.display.sameView
                                           : options.display.wireframe;
      if (!ParseSwitch(value, flag)) Fail(name + " wants on or off, not '" + value + "'");
    }
  }
  if (options.outDir.empty()) Fail("--out DIR is required");
  if (!options.monitors.empty()) {
    const PlatformRect window = options.monitors.back();
    options.monitors.pop_back();
    options.width = window.right - window.left;
    options.height = window.bottom - window.top;
    HeadlessSetMonitors(options.monitors, 0);
    HeadlessSetWindowRect(window);
  }
  return options;
}

// The first tick (the n-th timer message, n ≥ 1) at or after the time.
uint64_t TickAtOrAfter(uint64_t milliseconds) {
  return std::max<uint64_t>(1, (milliseconds + TickMilliseconds - 1) / TickMilliseconds);
}

bool SaveFrame(const std::string& path, int width, int height) {
  return WritePng(path, width, height, HeadlessReadScreen(0, 0, width, height));
}

}  // namespace

int main(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);

  std::error_code error;
  std::filesystem::create_directories(options.outDir, error);
  if (error) {
    std::fprintf(stderr, "lumenvale-capture: cannot create '%s': %s\n",
                 EscapedForMessage(options.outDir).c_str(), error.message().c_str());
    return 1;
  }

  // Kept ticks and the files each one writes.
  std::map<uint64_t, std::vector<std::string>> kept;
  for (double seconds : options.atSeconds) {
    uint64_t milliseconds = static_cast<uint64_t>(std::llround(seconds * 1000));
    kept[TickAtOrAfter(milliseconds)].push_back(options.outDir + "/frame-" +
                                               std::to_string(milliseconds) + ".png");
  }

  UseSettingsInMemory("");
  SetDrawMethod(options.method);
  HeadlessSetTickCount(StartTickCount);
  HeadlessSetCalendarTime(options.startTime);
  if (!HeadlessInit(options.width, options.height)) return 1;
  AppStartUp();
  AppUseLook(options.display);
  HeadlessSetWindowSize(options.width, options.height);  // the size message after creation

  const uint64_t lastTick = kept.rbegin()->first;
  for (uint64_t tick = 1; tick <= lastTick; ++tick) {
    uint64_t elapsed = tick * TickMilliseconds;
    HeadlessSetTickCount(StartTickCount + static_cast<uint32_t>(elapsed));
    HeadlessSetCalendarTime(options.startTime + static_cast<int64_t>(elapsed / 1000));

    // A frame is drawn when it is kept, and also when the next tick depends on
    // the GL state it leaves: a kept frame's Bloom capture uses the previous
    // frame's camera matrices, and texture painting expects the scene state.
    auto keptHere = kept.find(tick);
    if (keptHere == kept.end()) {
      AppTickWithoutFrame();
      if (kept.count(tick + 1) != 0 || AppNextTickPaints()) AppDrawFrame();
      continue;
    }
    AppTick();
    for (const std::string& path : keptHere->second) {
      if (!SaveFrame(path, options.width, options.height)) {
        std::fprintf(stderr, "lumenvale-capture: cannot write '%s'\n",
                     EscapedForMessage(path).c_str());
        return 1;
      }
      std::printf("%s\n", path.c_str());
    }
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "lumenvale-capture: cannot write the list of frames: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
