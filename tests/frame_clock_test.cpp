// The POSIX hosts' frame clock: frames on a grid of the frame interval that
// every process shares, late frames skipping to the grid, a clock that starts
// below zero, steps back or jumps far ahead, and the shell's time and
// calendar seconds, which never go back and belong to the frame's instant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/posix/frame_clock.h"

namespace {

constexpr int64_t Interval = 16000;  // the default --delay
constexpr int64_t Hour = 3600LL * 1000000;

// One reading of the clock and what the loop is to do then.
struct Reading {
  int64_t nowUs;
  bool draw;
  int64_t instantOrWaitUs;  // draw: the frame's instant; else the wait
};

struct ScheduleCase {
  const char* name;
  int64_t intervalUs;
  std::vector<Reading> readings;
  bool inStep = false;
};

std::string Describe(const FrameStep& step) {
  return step.draw ? "draw " + std::to_string(step.instantUs) : "wait " + std::to_string(step.waitUs);
}

TEST(FrameClock, PlansFramesOnTheGridWhateverTheClockDoes) {
  const ScheduleCase cases[] = {
      {"on time",
       Interval,
       {{1000, true, 0}, {5000, false, 11000}, {16000, true, 16000}, {16500, false, 15500},
        {32010, true, 32000}, {32011, false, 15989}}},
      {"late: skips to the last grid instant that has come",
       Interval,
       {{0, true, 0}, {50000, true, 48000}, {50001, false, 13999}, {64000, true, 64000}}},
      {"a tick slower than the interval draws every other grid instant",
       Interval,
       {{0, true, 0}, {20000, true, 16000}, {40000, true, 32000}, {60000, true, 48000}}},
      {"the clock steps back: the next instant is taken from the clock as it reads",
       Interval,
       {{100000, true, 96000}, {40000, true, 32000}, {41000, false, 7000}, {48000, true, 48000}}},
      {"the clock jumps an hour ahead",
       Interval,
       {{0, true, 0}, {Hour + 7000, true, Hour}, {Hour + 8000, false, 8000},
        {Hour + 16000, true, Hour + 16000}}},
      {"a clock below zero, across zero",
       Interval,
       {{-10000100, true, -10016000}, {-20000, true, -32000}, {-16000, true, -16000},
        {-1, false, 1}, {0, true, 0}, {15999, false, 1}}},
      {"an interval of 0: every microsecond is on the grid",
       0,
       {{5, true, 5}, {5, false, 1}, {6, true, 6}}},
      {"an interval that is no whole number of milliseconds",
       16667,
       {{100000, true, 83335}, {100001, false, 1}, {100002, true, 100002}}},
      {"kept in step: each frame is for the grid instant after the one reached",
       Interval,
       {{1000, true, 16000}, {5000, false, 11000}, {16000, true, 32000}, {16500, false, 15500},
        {50000, true, 64000}, {64010, true, 80000}},
       true},
      {"kept in step, the clock steps back",
       Interval,
       {{100000, true, 112000}, {40000, true, 48000}, {41000, false, 7000}},
       true},
  };
  for (const ScheduleCase& c : cases) {
    FrameClock clock = MakeFrameClock(c.intervalUs);
    KeepInStep(clock, c.inStep);
    for (size_t i = 0; i < c.readings.size(); ++i) {
      const Reading& r = c.readings[i];
      const FrameStep step = PlanFrame(clock, r.nowUs);
      const std::string expected = r.draw ? "draw " + std::to_string(r.instantOrWaitUs)
                                          : "wait " + std::to_string(r.instantOrWaitUs);
      EXPECT_EQ(Describe(step), expected) << c.name << ", reading " << i << " at " << r.nowUs;
    }
  }
}

// A process's loop with frames that take costUs to draw, woken latencyUs
// after the time it waits for, started at startUs: when it presents which
// instant, from recordFromUs to endUs.
struct Shown {
  int64_t instantUs, presentedUs;
  bool operator==(const Shown& other) const {
    return instantUs == other.instantUs && presentedUs == other.presentedUs;
  }
};
std::vector<Shown> ShownFrames(bool inStep, int64_t costUs, int64_t latencyUs, int64_t startUs,
                               int64_t recordFromUs = 1110000, int64_t endUs = 1300000) {
  FrameClock clock = MakeFrameClock(Interval);
  KeepInStep(clock, inStep);
  std::vector<Shown> shown;
  for (int64_t now = startUs; now < endUs;) {
    const FrameStep step = PlanFrame(clock, now);
    if (!step.draw) {
      now += step.waitUs + latencyUs;
      continue;
    }
    BeginFrame(clock, step.instantUs, now, 0);
    now += costUs;
    now += PresentWaitUs(clock, now);
    if (now >= recordFromUs && now < endUs) shown.push_back({step.instantUs, now});
  }
  return shown;
}

std::string Describe(const std::vector<Shown>& frames) {
  std::string text;
  for (size_t i = 0; i < frames.size() && i < 4; ++i)
    text += std::to_string(frames[i].instantUs) + "@" + std::to_string(frames[i].presentedUs) + " ";
  return text;
}

// Kept in step, two processes whose frames take different times present
// each instant of the grid when it comes: their pictures change together.
// On their own, each presents a frame as soon as it is drawn.
TEST(FrameClock, KeptInStepFramesArePresentedAtTheirInstants) {
  const std::vector<Shown> quick = ShownFrames(true, 3000, 100, 1000123);
  const std::vector<Shown> slow = ShownFrames(true, 13500, 2400, 1004567);
  ASSERT_GE(quick.size(), 10u);
  EXPECT_EQ(quick, slow) << Describe(quick) << "/ " << Describe(slow);
  for (const Shown& frame : quick) {
    EXPECT_EQ(frame.presentedUs, frame.instantUs);
    EXPECT_EQ(frame.instantUs % Interval, 0);
  }
  const std::vector<Shown> alone = ShownFrames(false, 13500, 2400, 1004567);
  ASSERT_FALSE(alone.empty());
  for (const Shown& frame : alone)
    EXPECT_EQ(frame.presentedUs, frame.instantUs + 2400 + 13500) << "a frame is shown once drawn";
  // A process in step that cannot keep up still draws grid instants only.
  for (const Shown& frame : ShownFrames(true, 40000, 100, 1000000, 1100000, 1500000)) {
    EXPECT_EQ(frame.instantUs % Interval, 0);
    EXPECT_GE(frame.presentedUs, frame.instantUs);
  }
}

TEST(FrameClock, OnlyAFrameKeptInStepWaitsToBePresented) {
  FrameClock clock = MakeFrameClock(Interval);
  EXPECT_EQ(PresentWaitUs(clock, 1000), 0) << "no frame yet";
  BeginFrame(clock, PlanFrame(clock, 1000).instantUs, 1000, 0);
  EXPECT_EQ(PresentWaitUs(clock, 4000), 0) << "on its own";
  KeepInStep(clock, true);
  const FrameStep step = PlanFrame(clock, 16200);
  ASSERT_TRUE(step.draw);
  BeginFrame(clock, step.instantUs, 16200, 0);
  EXPECT_EQ(PresentWaitUs(clock, 20000), 12000);
  EXPECT_EQ(PresentWaitUs(clock, 32000), 0);
  EXPECT_EQ(PresentWaitUs(clock, 40000), 0) << "late";
}

// Two processes started apart, each waking a little after the instant it
// waits for, draw the same instants.
TEST(FrameClock, TwoProcessesThatKeepUpDrawTheSameInstants) {
  FrameClock first = MakeFrameClock(Interval);
  FrameClock second = MakeFrameClock(Interval);
  EXPECT_EQ(PlanFrame(first, 1000003).instantUs, 992000);
  EXPECT_EQ(PlanFrame(second, 1003777).instantUs, 992000);
  for (int64_t instant = 1008000; instant < 1200000; instant += Interval) {
    const FrameStep a = PlanFrame(first, instant + 150);
    const FrameStep b = PlanFrame(second, instant + 2900);
    ASSERT_TRUE(a.draw && b.draw) << instant;
    EXPECT_EQ(a.instantUs, instant);
    EXPECT_EQ(b.instantUs, instant);
  }
}

TEST(FrameClock, ReadingsBelowZeroRoundDownAndFarOnesSaturate) {
  struct Case {
    int64_t seconds;
    long nanoseconds;
    int64_t microseconds;
  };
  const Case cases[] = {
      {0, 0, 0},
      {1, 999, 1000000},
      {12, 345678901, 12345678},
      {-1, 999999999, -1},  // 1 ns before zero
      {-1, 0, -1000000},
      {-10, 500000, -9999500},
      {int64_t{1} << 60, 0, int64_t{1} << 62},
      {-(int64_t{1} << 60), 0, -(int64_t{1} << 62)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MicrosecondsOf(c.seconds, c.nanoseconds), c.microseconds)
        << c.seconds << " s " << c.nanoseconds << " ns";
}

TEST(FrameClock, TheTickCountRunsOnAcrossZeroAndItsWrap) {
  const int64_t wrap = int64_t{1} << 32;  // in milliseconds
  struct Case {
    int64_t fromUs, toUs;
    uint32_t elapsedMs;
  };
  const Case cases[] = {
      {-1000, 0, 1},
      {-1, 999, 1},  // -1 µs lies in the millisecond before zero
      {-10000000, 10000000, 20000},
      {(wrap - 1) * 1000, wrap * 1000, 1},
      {(wrap - 5) * 1000, (wrap + 5) * 1000, 10},
      {-wrap * 1000 - 3000, -wrap * 1000 + 4000, 7},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TickCountOf(c.toUs) - TickCountOf(c.fromUs), c.elapsedMs) << c.fromUs << " to " << c.toUs;
  EXPECT_EQ(TickCountOf(-1000), 0xFFFFFFFFu);
}

// A clock reading, what the loop does, and the shell's time read right after.
struct Moment {
  int64_t rawUs;
  enum { Frame, Read } what;
  int64_t shellUs;
};

struct ShellCase {
  const char* name;
  std::vector<Moment> moments;
};

TEST(FrameClock, TheShellSeesTheFrameInstantRunningOnAndNeverGoingBack) {
  const ShellCase cases[] = {
      {"before the first frame: the clock itself",
       {{5000, Moment::Read, 5000}, {7000, Moment::Read, 7000}}},
      {"a frame begun late shows its instant, the time runs on from there",
       {{16250, Moment::Frame, 16000}, {19250, Moment::Read, 19000}, {32100, Moment::Frame, 32000}}},
      {"a frame begun later after its instant than the last one does not take the time back",
       {{16000, Moment::Frame, 16000}, {33000, Moment::Read, 33000}, {33500, Moment::Frame, 33000},
        {34000, Moment::Read, 33000}, {36000, Moment::Read, 34500}}},
      {"the clock steps back: the time runs on, the frames go on",
       {{96000, Moment::Frame, 96000}, {100000, Moment::Read, 100000}, {10000, Moment::Read, 100000},
        {12000, Moment::Read, 102000}, {22000, Moment::Frame, 112000}, {38000, Moment::Frame, 128000}}},
      {"the clock jumps an hour ahead: so does the time, as after a pause",
       {{0, Moment::Frame, 0}, {Hour + 7000, Moment::Frame, Hour}, {Hour + 9000, Moment::Read, Hour + 2000}}},
      {"a clock that starts below zero runs across it",
       {{-10000100, Moment::Frame, -10016000}, {-16000, Moment::Frame, -16000},
        {-10, Moment::Read, -10}, {10, Moment::Frame, 0}, {16020, Moment::Frame, 16000}}},
  };
  for (const ShellCase& c : cases) {
    FrameClock clock = MakeFrameClock(Interval);
    for (size_t i = 0; i < c.moments.size(); ++i) {
      const Moment& m = c.moments[i];
      const int64_t now = SteadyTimeUs(clock, m.rawUs);
      if (m.what == Moment::Frame) {
        const FrameStep step = PlanFrame(clock, now);
        ASSERT_TRUE(step.draw) << c.name << ", moment " << i << ": " << Describe(step);
        BeginFrame(clock, step.instantUs, now, 0);
      }
      EXPECT_EQ(ShellTimeUs(clock, now), m.shellUs) << c.name << ", moment " << i << " at " << m.rawUs;
    }
  }
}

// The camera changes its programme at whole calendar seconds: two processes
// drawing one instant must read the same second, however late each began.
TEST(FrameClock, CalendarSecondsBelongToTheFrameInstant) {
  const int64_t second = 1700000000LL * 1000000;  // a whole second of the calendar clock
  struct Case {
    const char* name;
    int64_t instantUs, beganUs, wallAtBeginUs;
    int64_t seconds;
  };
  // The instant 16000 of the monotonic clock is 300 µs before a whole second.
  const int64_t wallAtInstant = second - 300;
  const Case cases[] = {
      {"begun 100 µs after the instant", 16000, 16100, wallAtInstant + 100, 1699999999},
      {"begun 500 µs after the instant, past the second", 16000, 16500, wallAtInstant + 500, 1699999999},
      {"the next instant, past the second", 32000, 32050, wallAtInstant + 16050, 1700000000},
      {"below zero", -16000, -15000, -1500000, -2},
  };
  for (const Case& c : cases) {
    FrameClock clock = MakeFrameClock(Interval);
    BeginFrame(clock, c.instantUs, c.beganUs, c.wallAtBeginUs);
    EXPECT_EQ(ShellCalendarSeconds(clock, c.beganUs, c.wallAtBeginUs), c.seconds) << c.name;
  }
  FrameClock unframed = MakeFrameClock(Interval);
  EXPECT_EQ(ShellCalendarSeconds(unframed, 123, second + 999999), 1700000000);
  EXPECT_EQ(ShellCalendarSeconds(unframed, 123, -500000), -1);
}

}  // namespace
