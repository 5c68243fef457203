// Long unattended runs: the real start-up and tick loop on the manual clock,
// 7 ms per tick as the host's timer gives them, through many rebuild cycles
// (the 120-second timer, the fades, the build, the texture painting and the
// block recording) and across the wrap of the tick count, with every effect
// and display mode switched along the way. After every rebuild the objects
// and GL names alive must be what they were after the first one, and no tick
// may leave a GL error behind.
//
// Every tick runs the whole tick logic. Drawing the city costs llvmpipe
// around 13 ms however small the window, so the frame itself is drawn on the
// ticks around every change (state, key, effect) and on every
// FrameInterval-th tick in between, and the effects that redraw the city into
// the Bloom capture on every tick are held for a few ticks at a time.
//
// Resident memory is read after every rebuild and again when the city has
// been shown for its two minutes (the program hands the heap's free pages
// back once a build is done; the second reading shows what the showing takes
// again). The heap takes its size over the first 20 or so rebuilds; from then
// on both readings must stay level: in a run of 60 rebuilds or more
// (LUMENVALE_SOAK_HOURS=3 and up) the median over ten cycles may grow by at
// most 5 MB from the ten up to the 50th to the last ten. The GL driver
// rasterises on this thread unless the environment says otherwise
// (LP_NUM_THREADS=0), so that every run on the manual clock reads the same.
// With llvmpipe's rasterizer threads (LP_NUM_THREADS=2, say) the figures are
// checked the same way: llvmpipe keeps the binned data of every scene it has
// used, up to 36 MB each, and takes another scene whenever its threads lag
// behind, but on a rasteriser without a GPU the frames wait for the threads
// every few block lists, so it keeps one or two.
//
// The default run covers 30 cycles. LUMENVALE_SOAK_HOURS=<hours> runs that
// much simulated time instead (24 for a day; that takes half an hour to an
// hour and a half, with the machine's load).
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "decorations/lights.h"
#include "geometry/entity.h"
#include "geometry/mesh.h"
#include "geometry/mesh_testing.h"
#include "hosts/headless/headless.h"
#include "hosts/posix/settings_file.h"
#include "platform/gl.h"
#include "render/effects.h"
#include "shell/app.h"
#include "shell/city_cycle.h"
#include "shell/settings.h"
#include "street/cars.h"
#include "textures/texture_bank.h"

// Blocks from operator new not yet deleted: everything the system allocates
// with new (entities, lights, cars, the vectors of meshes), and the C++ parts
// of the GL driver. The C parts of the driver use malloc and are not counted,
// so this stays level where the whole heap does not (the driver keeps the
// binned data of the scenes it has rasterised until it uses them again).
std::atomic<long> liveNewBlocks{0};

void* operator new(std::size_t size) {
  void* block = std::malloc(size != 0 ? size : 1);
  if (block == nullptr) std::abort();
  ++liveNewBlocks;
  return block;
}

void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  --liveNewBlocks;
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace {

constexpr uint32_t TickMs = 7;
constexpr int WindowWidth = 160;
constexpr int WindowHeight = 120;
constexpr int DefaultCycles = 30;
// A cycle shows the city for 120 s; fades and loading take about 3.1 s more.
constexpr uint32_t RebuildMs = 120000;
constexpr uint32_t ApproxCycleMs = RebuildMs + 3200;
constexpr int FrameInterval = 256;
constexpr int FramesAfterChange = 4;
constexpr int CaptureTicks = 12;
// The driver compiles and keeps a shader for each new combination of state
// it meets, so a few of its blocks are added as the modes change; a leak of
// one block per tick (17000 per cycle) or per frame drawn is far beyond this.
constexpr long LibraryNewBlocksAllowance = 1000;
// Names are probed up to this far beyond the highest one seen so far.
constexpr unsigned NameProbeSlack = 20000;
// Resident memory: the rebuild by which it has settled, the span of the
// medians compared, and the growth allowed between them.
constexpr int SettledRebuild = 50;
constexpr int MedianSpan = 10;
constexpr long AllowedGrowthKb = 5 * 1024;

// Read by the driver when main makes the GL context, after this.
[[maybe_unused]] const int rasterizerThreadsSet = setenv("LP_NUM_THREADS", "0", 0);

struct LiveCounts {
  int entities = 0;
  int meshes = 0;
  int lights = 0;
  int cars = 0;  // the pool, on the road or not
  int lists = 0;
  int textures = 0;

  bool operator==(const LiveCounts& o) const {
    return entities == o.entities && meshes == o.meshes && lights == o.lights && cars == o.cars &&
           lists == o.lists && textures == o.textures;
  }
};

std::ostream& operator<<(std::ostream& out, const LiveCounts& c) {
  return out << "entities " << c.entities << ", meshes " << c.meshes << ", lights " << c.lights
             << ", cars " << c.cars << ", lists " << c.lists << ", textures " << c.textures;
}

// Counts the names for which the query holds, from 1 up to well beyond the
// highest one found so far, so that names leaked upward are found too.
int CountNames(GLboolean (*exists)(GLuint), unsigned& highest) {
  int count = 0;
  for (unsigned name = 1; name <= highest + NameProbeSlack; ++name) {
    if (exists(name) != GL_TRUE) continue;
    ++count;
    if (name > highest) highest = name;
  }
  return count;
}

GLboolean IsList(GLuint name) { return glIsList(name); }
GLboolean IsTexture(GLuint name) { return glIsTexture(name); }

LiveCounts CountLive() {
  static unsigned highestList = 0;
  static unsigned highestTexture = 0;
  LiveCounts c;
  c.entities = EntityCount();
  c.meshes = LiveMeshCount();
  c.lights = LightCount();
  for (const Car* car = FirstCar(); car != nullptr; car = car->next) ++c.cars;
  c.lists = CountNames(IsList, highestList);
  c.textures = CountNames(IsTexture, highestTexture);
  return c;
}

// A field of /proc/self/status in kB ("VmHWM", "VmRSS").
long StatusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, field.size() + 1, field + ":") == 0)
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return -1;
}

// The median of the readings of cycles first … last (counted from 1).
long MedianKb(const std::vector<long>& readings, int first, int last) {
  std::vector<long> span(readings.begin() + (first - 1), readings.begin() + last);
  std::nth_element(span.begin(), span.begin() + span.size() / 2, span.end());
  return span[span.size() / 2];
}

// Prints the resident memory read at one point of every cycle ("after
// rebuild", "after showing") for the settled cycle and the last, and checks
// the growth of the medians.
void CheckResidentMemoryLevel(const std::vector<long>& residentKb, const char* when) {
  const int last = static_cast<int>(residentKb.size());
  if (last < SettledRebuild + MedianSpan) {
    std::printf("VmRSS %s %d (the last): %ld kB; the memory figure needs %d cycles\n", when, last,
                last > 0 ? residentKb.back() : -1L, SettledRebuild + MedianSpan);
    return;
  }
  const int settled = SettledRebuild;
  const long settledMedian = MedianKb(residentKb, settled - MedianSpan + 1, settled);
  const long lastMedian = MedianKb(residentKb, last - MedianSpan + 1, last);
  std::printf(
      "VmRSS %s %d: %ld kB, %s %d (the last): %ld kB; "
      "median of %d-%d: %ld kB, of %d-%d: %ld kB: growth %+ld kB\n",
      when, settled, residentKb[settled - 1], when, last, residentKb[last - 1],
      settled - MedianSpan + 1, settled, settledMedian, last - MedianSpan + 1, last, lastMedian,
      lastMedian - settledMedian);
  EXPECT_LE(lastMedian - settledMedian, AllowedGrowthKb)
      << "resident memory " << when << " grows from cycle " << settled << " to cycle " << last;
}

// The GL errors raised since the last call.
std::vector<GLenum> GlErrors() {
  std::vector<GLenum> errors;
  for (GLenum e = glGetError(); e != GL_NO_ERROR && errors.size() < 8; e = glGetError())
    errors.push_back(e);
  return errors;
}

// Simulated time for the run: LUMENVALE_SOAK_HOURS or 30 cycles.
uint64_t SimulatedMilliseconds() {
  const char* hours = std::getenv("LUMENVALE_SOAK_HOURS");
  if (hours != nullptr && std::atof(hours) > 0)
    return static_cast<uint64_t>(std::atof(hours) * 3600.0 * 1000.0);
  return static_cast<uint64_t>(DefaultCycles) * ApproxCycleMs + 2000;
}

// What the user does along the way: on every change of the city state the
// next key of the rotation is pressed; each fade starts with one of the
// effects that capture the scene, held for a few ticks, and the rest of the
// time one of the others is on.
const unsigned KeyRotation[] = {KeyG, KeyL, KeyW, KeyT, KeyE, KeyF, KeyF1, KeyL, KeyE, KeyT};
const int CaptureEffects[] = {1, 2, 3, 7};
const int QuietEffects[] = {0, 4, 5, 6};

void SetEffect(int effect) {
  DisplaySettings settings = CurrentDisplaySettings();
  settings.effect = static_cast<Effect>(effect);
  SetDisplaySettings(settings);
}

struct SoakRun {
  int cycles = 0;  // rebuilds finished (fade-ins ended)
  long ticks = 0;
  long frames = 0;
  int wrapCycle = -1;  // the cycle during which the tick count wrapped
  std::vector<uint32_t> shownSpans;  // ms from each fade-in's end to the next fade-out
  std::vector<int> effectsSeen = std::vector<int>(8, 0);
  std::vector<std::string> glErrors;
  std::vector<long> residentKb;  // VmRSS after each rebuild
  std::vector<long> shownKb;     // VmRSS when each city has been shown and starts to fade out
};

TEST(SoakTest, RebuildCyclesKeepObjectsAndNamesLevel) {
  UseSettingsInMemory("");
  SetDisplaySettings(DisplaySettings{});
  const uint64_t total = SimulatedMilliseconds();
  // The tick count wraps half-way through the run.
  const uint32_t start = static_cast<uint32_t>(0x100000000ull - (total / 2) % 0x100000000ull);
  HeadlessSetTickCount(start);
  AppWindowSized(0, 0, false);  // as at window creation, before the first size
  AppStartUp();
  HeadlessSetWindowSize(WindowWidth, WindowHeight);
  ASSERT_TRUE(HeadlessRecorded().errors.empty());
  ASSERT_EQ(CurrentDisplaySettings().effect, Effect::Glow);  // the first-run defaults
  GlErrors();

  SoakRun run;
  LiveCounts first;
  int keyIndex = 0;
  CityStateValue state = CityState();
  uint32_t shownSince = 0;
  int framesDue = FramesAfterChange;
  int captureLeft = 0;
  long firstNewBlocks = 0;
  // "in use": malloc blocks held, mapped ones included; "free": unused space
  // the heap keeps (fragmentation shows here, not as a leak).
  std::printf("llvmpipe rasterizer threads: LP_NUM_THREADS=%s\n", std::getenv("LP_NUM_THREADS"));
  std::printf("%5s %8s %9s %9s %9s %9s %7s  %s\n", "cycle", "sim s", "VmRSS kB", "VmHWM kB",
              "in use kB", "free kB", "new", "alive after the rebuild");
  for (uint64_t elapsed = 0; elapsed < total; elapsed += TickMs) {
    uint32_t before = PlatformTickCount();
    HeadlessAdvanceTicks(TickMs);
    if (PlatformTickCount() < before) run.wrapCycle = run.cycles;
    if (framesDue > 0 || run.ticks % FrameInterval == 0) {
      AppTick();
      ++run.frames;
      --framesDue;
    } else {
      AppTickWithoutFrame();
    }
    ++run.ticks;
    for (GLenum e : GlErrors()) {
      std::ostringstream what;
      what << "GL error 0x" << std::hex << e << std::dec << " at tick " << run.ticks
           << ", city state " << CityState() << ", effect " << static_cast<int>(CurrentDisplaySettings().effect);
      if (run.glErrors.size() < 20) run.glErrors.push_back(what.str());
    }
    int effect = static_cast<int>(CurrentDisplaySettings().effect);
    if (effect >= 0 && effect < 8) ++run.effectsSeen[effect];

    if (captureLeft > 0 && --captureLeft == 0) {
      SetEffect(QuietEffects[run.cycles % 4]);
      framesDue = FramesAfterChange;
    }
    CityStateValue now = CityState();
    if (now == state) continue;
    if (now == Idle) {
      // A rebuild has finished and the new city is shown.
      shownSince = PlatformTickCount();
      LiveCounts alive = CountLive();
      if (run.cycles == 0) first = alive;
      EXPECT_EQ(alive, first) << "after rebuild " << run.cycles + 1;
      std::ostringstream text;
      text << alive;
      long blocks = liveNewBlocks.load();
      if (run.cycles == 0) firstNewBlocks = blocks;
      EXPECT_LE(blocks, firstNewBlocks + LibraryNewBlocksAllowance) << "after rebuild " << run.cycles + 1;
      struct mallinfo2 heap = mallinfo2();
      run.residentKb.push_back(StatusKilobytes("VmRSS"));
      std::printf("%5d %8.1f %9ld %9ld %9zu %9zu %7ld  %s\n", run.cycles + 1, elapsed / 1000.0,
                  run.residentKb.back(), StatusKilobytes("VmHWM"),
                  (heap.uordblks + heap.hblkhd) / 1024, heap.fordblks / 1024, blocks,
                  text.str().c_str());
      std::fflush(stdout);
      ++run.cycles;
    } else if (state == Idle) {
      run.shownSpans.push_back(PlatformTickCount() - shownSince);
      run.shownKb.push_back(StatusKilobytes("VmRSS"));
    }
    state = now;
    AppKeyDown(KeyRotation[keyIndex++ % (sizeof KeyRotation / sizeof KeyRotation[0])]);
    if (now == FadingOut || now == FadingIn) {
      SetEffect(CaptureEffects[(2 * run.cycles + (now == FadingIn)) % 4]);
      captureLeft = CaptureTicks;
    } else if (captureLeft == 0) {
      SetEffect(QuietEffects[run.cycles % 4]);
    }
    framesDue = FramesAfterChange;
  }
  std::printf("%ld ticks (%ld drawn), %d rebuilds, tick count wrapped in cycle %d\n", run.ticks,
              run.frames, run.cycles, run.wrapCycle + 1);

  EXPECT_GE(run.cycles, static_cast<int>(total / ApproxCycleMs));
  EXPECT_GE(run.wrapCycle, 1);
  for (int effect = 0; effect < 8; ++effect) EXPECT_GT(run.effectsSeen[effect], 0) << effect;
  for (const std::string& e : run.glErrors) ADD_FAILURE() << e;
  // The city is shown for 120 s every time, the showing across the wrap
  // included; the timer is noticed on the first tick after it runs out.
  for (size_t i = 0; i < run.shownSpans.size(); ++i) {
    EXPECT_GT(run.shownSpans[i], RebuildMs) << "showing " << i + 1;
    EXPECT_LE(run.shownSpans[i], RebuildMs + TickMs) << "showing " << i + 1;
  }
  EXPECT_TRUE(HeadlessRecorded().errors.empty());
  CheckResidentMemoryLevel(run.residentKb, "after rebuild");
  CheckResidentMemoryLevel(run.shownKb, "after showing");
}

}  // namespace
