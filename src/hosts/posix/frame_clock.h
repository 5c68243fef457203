// When to draw a frame, and what time the shell sees, for the hosts that run
// a loop of their own on POSIX systems.
//
// Frames are drawn for instants on a grid that every process of the machine
// shares: whole multiples of the frame interval on the monotonic clock. Two
// processes that draw two monitors of one picture (one per monitor, as the
// XScreenSaver daemon runs them) then show the same instant as long as both
// keep up, and one that falls behind skips to the grid instead of drifting.
// The calendar seconds that the shell reads belong to the same instant.
//
// Kept in step with other processes, a process draws each frame for the next
// instant of the grid and presents it when that instant comes, so that
// processes whose frames take different times still change their pictures
// together. On its own, it presents each frame as soon as it is drawn.
//
// The monotonic clock is taken as a signed 64-bit count of microseconds: a
// faked clock may start below zero, or step back or far ahead; none of that
// stops the frames or sends the shell's time back.
#pragma once

#include <cstdint>

struct FrameClock {
  int64_t intervalUs = 1;  // between two grid instants, at least 1
  bool inStep = false;     // frames for the next instant, presented then
  // Steady time: the monotonic clock with its steps back taken out.
  bool clockSeen = false;
  int64_t lastRawUs = 0;
  int64_t stepsBackUs = 0;
  // The schedule.
  bool scheduled = false;
  int64_t nextFrameUs = 0;
  // The shell's time: the instant of the frame being drawn, running on with
  // the clock from its start.
  bool framed = false;
  int64_t frameInstantUs = 0;
  int64_t frameBeganUs = 0;
  int64_t wallMinusSteadyUs = 0;
  bool shown = false;
  int64_t lastShownUs = 0;
};

// What the loop does next.
struct FrameStep {
  bool draw = false;      // a frame is due now...
  int64_t instantUs = 0;  // ...for this instant on the grid, at most now;
  int64_t waitUs = 0;     // else: the time to wait for the next one
};

// A clock for frames interval microseconds apart (0 counts as 1).
FrameClock MakeFrameClock(int64_t intervalUs);

// A clock reading (seconds, nanoseconds as clock_gettime gives them) as
// microseconds, rounded down; far beyond any real clock it saturates.
int64_t MicrosecondsOf(int64_t seconds, long nanoseconds);

// The steady time at the monotonic reading rawUs: rawUs plus every step
// back seen so far, so that it never goes back.
int64_t SteadyTimeUs(FrameClock& clock, int64_t rawUs);

// The next step at steady time nowUs. A frame is due once the next grid
// instant has come; when the loop is late it skips to the last grid instant
// that has come. A next instant more than an interval away (a clock that
// stepped back) is given up for one on the grid of the clock as it now reads.
// Kept in step, the frame due is for the grid instant after that one.
FrameStep PlanFrame(FrameClock& clock, int64_t nowUs);

// Whether the frames are kept in step with other processes' (a window that
// shows one monitor's part of a wider picture).
void KeepInStep(FrameClock& clock, bool inStep);

// How long after steady time nowUs the frame begun last is to be presented:
// kept in step, at its instant; else at once (0).
int64_t PresentWaitUs(const FrameClock& clock, int64_t nowUs);

// Starts the frame for instantUs at steady time nowUs (wallUs: the calendar
// clock read at the same moment): from now on the shell's time is that
// instant plus the time since.
void BeginFrame(FrameClock& clock, int64_t instantUs, int64_t nowUs, int64_t wallUs);

// The shell's time at steady time nowUs: the frame's instant plus the time
// since its start (before the first frame: nowUs), never less than any time
// handed out before.
int64_t ShellTimeUs(FrameClock& clock, int64_t nowUs);

// The calendar seconds at the shell's time: those of the frame's instant as
// the calendar clock stood at its start (before the first frame: wallUs).
int64_t ShellCalendarSeconds(FrameClock& clock, int64_t nowUs, int64_t wallUs);

// Milliseconds of a time in microseconds as the 32-bit tick count, which
// wraps: continuous across zero and across 2^32.
uint32_t TickCountOf(int64_t us);

// The process's own frame clock, which the host's loop and its tick count
// and calendar time use. Until StartFrames it has an interval of 1 µs and no
// frame, so the shell's time is the clock's.
void StartFrames(int64_t intervalUs);
// Reads the clocks and plans the next step; when it draws, the frame has
// begun (BeginFrame).
FrameStep NextFrame();
void KeepFramesInStep(bool inStep);
// The time to wait before presenting the frame being drawn.
int64_t FramePresentWaitUs();
uint32_t FrameTickCount();
int64_t FrameCalendarSeconds();
