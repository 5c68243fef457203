// What a program started by a daemon, a terminal or a launcher must expect at
// any moment: a stop signal (SIGTERM, SIGINT, SIGHUP), and a message channel
// whose reader has gone. Shared by the hosts that run on POSIX systems.
#pragma once

// The time a stop leaves the program to get to the end of its loop. If it has
// not by then (a long build, a slow disk, a start-up that hangs), it ends at
// once with status 0: whoever asked for the stop gets it within a second
// whatever the program was doing.
constexpr int StopGraceMs = 500;

// Installs the handlers; call it first in main, before anything that may take
// long. SIGPIPE is ignored from then on, so that a write to a pipe whose
// reader has gone (stderr read by a log reader that died) fails with EPIPE
// instead of ending the program: a lost message, nothing worse.
void InstallSignalHandlers();

// True once a stop signal has come.
bool StopRequested();

// A descriptor that becomes readable when a stop signal comes, for the loop to
// poll beside its other descriptors; -1 when none could be made (the loop
// then sees StopRequested at its next turn, and the grace still holds).
int StopSignalFd();

// Sleeps for the given time, or until a stop signal comes.
void SleepUnlessStopped(long long microseconds);

// What is left of the run waits for nothing outside the program (no server,
// no disk) and takes a bounded time: the grace no longer runs, so that what
// runs at exit, a leak check included, is not cut short, and later stop
// signals are ignored.
void EndingInOrder();
