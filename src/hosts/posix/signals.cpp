#include "hosts/posix/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace {

volatile sig_atomic_t stopRequested = 0;
volatile sig_atomic_t endingInOrder = 0;
int stopPipe[2] = {-1, -1};
timer_t graceTimer;
bool haveGraceTimer = false;

const int StopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The grace is over and the loop has not ended: end now, as a stop asks.
void EndNow(int) { _exit(0); }

void StartGrace() {
  if (haveGraceTimer) {
    const itimerspec grace = {{0, 0}, {StopGraceMs / 1000, (StopGraceMs % 1000) * 1000000L}};
    if (timer_settime(graceTimer, 0, &grace, nullptr) == 0) return;
  }
  alarm(1);  // whole seconds only, but a bound all the same
}

void OnStop(int) {
  if (stopRequested || endingInOrder) return;
  const int saved = errno;
  stopRequested = 1;
  const char wake = 1;
  if (write(stopPipe[1], &wake, 1) < 0) {
    // No pipe, or it is full: the loop sees the flag all the same.
  }
  StartGrace();
  errno = saved;
}

void Handle(int signal, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  // The stop signals do not interrupt each other's handler, and the system
  // calls that one interrupts carry on (the loop's own wait returns anyway).
  sigemptyset(&action.sa_mask);
  for (int stop : StopSignals) sigaddset(&action.sa_mask, stop);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  Handle(SIGPIPE, SIG_IGN);
  if (pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) stopPipe[0] = stopPipe[1] = -1;
  // The grace timer exists before the handlers that start it.
  Handle(SIGALRM, EndNow);
  struct sigevent expiry = {};
  expiry.sigev_notify = SIGEV_SIGNAL;
  expiry.sigev_signo = SIGALRM;
  haveGraceTimer = timer_create(CLOCK_MONOTONIC, &expiry, &graceTimer) == 0;
  for (int stop : StopSignals) Handle(stop, OnStop);
}

bool StopRequested() { return stopRequested != 0; }

int StopSignalFd() { return stopPipe[0]; }

void SleepUnlessStopped(long long microseconds) {
  if (microseconds <= 0 || stopRequested) return;
  const timespec timeout = {static_cast<time_t>(microseconds / 1000000),
                            static_cast<long>(microseconds % 1000000) * 1000};
  pollfd stop = {stopPipe[0], POLLIN, 0};
  ppoll(&stop, stopPipe[0] >= 0 ? 1 : 0, &timeout, nullptr);
}

void EndingInOrder() {
  // The flag first: a handler that runs after it starts no grace, and one
  // that ran before it has started the grace that is stopped here.
  endingInOrder = 1;
  if (haveGraceTimer) {
    const itimerspec off = {{0, 0}, {0, 0}};
    timer_settime(graceTimer, 0, &off, nullptr);
  }
  alarm(0);
}
