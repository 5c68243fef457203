/*
 * Turns clock readings into frame instants and into the time the shell sees. NextFrame takes a
 * steady reading, plans a step from it and, when a frame is due, ties the shell's time to that
 * frame's instant; the tick count and calendar seconds run on from there. The planning functions
 * work on the clock and times passed to them, while StartFrames and the functions after it share
 * processClock.
 */
#include "hosts/posix/frame_clock.h"

#include <time.h>

namespace {

// Far beyond any real clock (about 146000 years), and far enough from the
// limits of int64_t that the sums below cannot overflow.
constexpr int64_t MaxClockUs = int64_t{1} << 62;

int64_t FloorDivide(int64_t value, int64_t divisor) {
  int64_t quotient = value / divisor;
  // Division truncates towards zero, so a negative value with a remainder goes one lower: -1500 by
  // 1000 gives -1, then -2.
  if (value % divisor != 0 && value < 0) --quotient;
  return quotient;
}

int64_t FloorToGrid(int64_t value, int64_t interval) {
  return FloorDivide(value, interval) * interval;
}

int64_t ReadClockUs(clockid_t id) {
  timespec now = {0, 0};
  clock_gettime(id, &now);
  return MicrosecondsOf(static_cast<int64_t>(now.tv_sec), now.tv_nsec);
}

FrameClock processClock;

int64_t SteadyNow() { return SteadyTimeUs(processClock, ReadClockUs(CLOCK_MONOTONIC)); }

}  // namespace

FrameClock MakeFrameClock(int64_t intervalUs) {
  FrameClock clock;
  clock.intervalUs = intervalUs > 0 ? intervalUs : 1;
  return clock;
}

int64_t MicrosecondsOf(int64_t seconds, long nanoseconds) {
  constexpr int64_t MaxSeconds = MaxClockUs / 1000000;
  if (seconds >= MaxSeconds) return MaxClockUs;
  if (seconds <= -MaxSeconds) return -MaxClockUs;
  // The nanoseconds of a reading lie in [0, 1e9), below zero too.
  return seconds * 1000000 + FloorDivide(nanoseconds, 1000);
}

int64_t SteadyTimeUs(FrameClock& clock, int64_t rawUs) {
  // Readings of 100 and then 40 add 60 here, so steady time stays at 100, and a following 50 gives
  // 110.
  if (clock.clockSeen && rawUs < clock.lastRawUs) clock.stepsBackUs += clock.lastRawUs - rawUs;
  clock.clockSeen = true;
  clock.lastRawUs = rawUs;
  return rawUs + clock.stepsBackUs;
}

FrameStep PlanFrame(FrameClock& clock, int64_t nowUs) {
  FrameStep step;
  const int64_t ahead = clock.nextFrameUs - nowUs;
  // With interval 10 and the next frame at 30: time 25 waits 5; time 47 draws and schedules 50;
  // time 5 is 25 ahead, more than an interval, so it draws and schedules 10.
  if (clock.scheduled && ahead > 0 && ahead <= clock.intervalUs) {
    step.waitUs = ahead;
    return step;
  }
  step.draw = true;
  const int64_t reached = FloorToGrid(nowUs, clock.intervalUs);
  clock.scheduled = true;
  clock.nextFrameUs = reached + clock.intervalUs;
  // Kept in step, the next frame is drawn while this one waits to be shown.
  step.instantUs = clock.inStep ? clock.nextFrameUs : reached;
  return step;
}

void KeepInStep(FrameClock& clock, bool inStep) { clock.inStep = inStep; }

int64_t PresentWaitUs(const FrameClock& clock, int64_t nowUs) {
  if (!clock.inStep || !clock.framed || clock.frameInstantUs <= nowUs) return 0;
  return clock.frameInstantUs - nowUs;
}

void BeginFrame(FrameClock& clock, int64_t instantUs, int64_t nowUs, int64_t wallUs) {
  clock.framed = true;
  clock.frameInstantUs = instantUs;
  clock.frameBeganUs = nowUs;
  clock.wallMinusSteadyUs = wallUs - nowUs;
}

int64_t ShellTimeUs(FrameClock& clock, int64_t nowUs) {
  int64_t time = clock.framed ? clock.frameInstantUs + (nowUs - clock.frameBeganUs) : nowUs;
  // A frame that began later after its instant than the one before did
  // would otherwise take the time back by the difference.
  if (clock.shown && time < clock.lastShownUs) time = clock.lastShownUs;
  clock.shown = true;
  clock.lastShownUs = time;
  return time;
}

// Once a frame has begun, wallUs is ignored, so a calendar clock set during a frame shows only
// from the next BeginFrame.
int64_t ShellCalendarSeconds(FrameClock& clock, int64_t nowUs, int64_t wallUs) {
  if (!clock.framed) return FloorDivide(wallUs, 1000000);
  return FloorDivide(ShellTimeUs(clock, nowUs) + clock.wallMinusSteadyUs, 1000000);
}

uint32_t TickCountOf(int64_t us) {
  // Going through unsigned types makes the wrap modulo 2^32: -1 µs floors to -1 ms and gives
  // 0xFFFFFFFF, one tick before 0.
  return static_cast<uint32_t>(static_cast<uint64_t>(FloorDivide(us, 1000)));
}

void StartFrames(int64_t intervalUs) {
  // Only the interval and schedule are replaced: clearing stepsBackUs or lastShownUs too could
  // send the shell's time back on a second call.
  processClock.intervalUs = MakeFrameClock(intervalUs).intervalUs;
  processClock.scheduled = false;
}

FrameStep NextFrame() {
  const int64_t now = SteadyNow();
  FrameStep step = PlanFrame(processClock, now);
  if (step.draw) BeginFrame(processClock, step.instantUs, now, ReadClockUs(CLOCK_REALTIME));
  return step;
}

void KeepFramesInStep(bool inStep) { KeepInStep(processClock, inStep); }

int64_t FramePresentWaitUs() { return PresentWaitUs(processClock, SteadyNow()); }

uint32_t FrameTickCount() { return TickCountOf(ShellTimeUs(processClock, SteadyNow())); }

int64_t FrameCalendarSeconds() {
  const int64_t now = SteadyNow();
  return ShellCalendarSeconds(processClock, now, ReadClockUs(CLOCK_REALTIME));
}
