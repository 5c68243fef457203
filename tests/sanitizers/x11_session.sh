#!/usr/bin/env bash
# The real X11 program built with AddressSanitizer and UndefinedBehaviorSanitizer,
# leak detection on, in a short scripted session on a private Xvfb: its own
# window starts, the city is built, R rebuilds it, keys change the look, and
# SIGTERM ends it. Any sanitizer report, a leak included, fails the check. The
# leak check runs at the very end of the process, after the static objects are
# destroyed: everything of ours must have been freed by then.
# Usage: x11_session.sh SANITIZE_BUILD_DIR
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=../e2e/e2e_support.sh
source "$(dirname "$0")/../e2e/e2e_support.sh"

build=${1:?usage: x11_session.sh SANITIZE_BUILD_DIR}
saver=$build/lumenvale
[ -x "$saver" ] || fail "no program at $saver"
require_tools Xvfb xdotool xwd od awk
# scripts/sanitize sets these; run by hand, the same.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
[[ "$ASAN_OPTIONS" == *detect_leaks=1* ]] || fail "leak detection is off: ASAN_OPTIONS=$ASAN_OPTIONS"
# The exit statistics show that the process went through exit, where the
# leak check runs: a program that ended at once (a stop's grace over) would
# pass without one.
export ASAN_OPTIONS=$ASAN_OPTIONS:atexit=1

start_xvfb 1024x768x24
start_own_window "$work/config" --geometry 640x360
poll_interval=1
wait_for "the city shown (slow under the sanitizers)" 120 city_shown
pass "the city is shown under the sanitizers"
xdotool windowfocus --sync "$window" key r
sleep 4
wait_for "the city shown again after R" 120 city_shown
for key in e g l t w f F1 F1 F11 F11 shift; do
  xdotool windowfocus --sync "$window" key "$key" 2>/dev/null
  sleep 0.5
done
is_running $saver_pid || fail "lumenvale ended on a key: $(cat "$work/saver.log")"
pass "rebuilt with R; keys E G L T W F F1 F11 Shift taken"
kill -TERM $saver_pid
status=0
wait_for "lumenvale ends after SIGTERM" 60 is_gone $saver_pid
wait $saver_pid || status=$?
if grep -vx 'AddressSanitizer exit stats:' "$work/saver.log" | grep -q "Sanitizer\|runtime error" ||
  [ "$status" -ne 0 ]; then
  cat "$work/saver.log" >&2
  fail "status $status after SIGTERM, sanitizer reports above"
fi
grep -qx 'AddressSanitizer exit stats:' "$work/saver.log" ||
  fail "no exit statistics after SIGTERM: the program ended without going through exit, so the leak check did not run"
pass "SIGTERM: status 0, through exit, no sanitizer report, no leak"
echo "x11 sanitized session: all passed"
