#!/usr/bin/env bash
# Memory after a storm of resizes: the Linux program's own window, showing
# the city with the first-run glow at 640x360, is resized between 1x1 and
# 8000x8000 several times and then back to 640x360. The GL buffers of the
# huge window must be given up: once back, the resident memory must return
# to within 30 MB of what it was before the storm.
# Usage: x11_resize_memory_e2e.sh BUILD_DIR
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=e2e_support.sh
source "$(dirname "$0")/e2e_support.sh"

build=${1:?usage: x11_resize_memory_e2e.sh BUILD_DIR}
saver=$build/lumenvale
[ -x "$saver" ] || fail "no program at $saver"
require_tools Xvfb xdotool xwd od awk

allowed_kb=$((30 * 1024))
start_xvfb 1280x1024x24
start_own_window "$work/config" --geometry 640x360
resident_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$saver_pid/status"; }
poll_interval=1
wait_for "the city shown" 120 city_shown
sleep 8  # the fade-in, and the glow's first captures
before=$(resident_kb)
pass "the city at 640x360: $before kB resident"

# Each round waits until the huge frame has been drawn (its buffers, 8000x8000
# at 4 bytes, are 250 MB): on a loaded machine that takes a while, and without
# them the storm would test nothing.
peak=$before
grown() {
  is_running $saver_pid || fail "lumenvale ended in the storm: $(cat "$work/saver.log")"
  local now
  now=$(resident_kb)
  [ "$now" -gt "$peak" ] && peak=$now
  [ $((now - before)) -gt $((200 * 1024)) ]
}
for ((round = 1; round <= 3; round++)); do
  xdotool windowsize "$window" 1 1
  sleep 1
  xdotool windowsize "$window" 8000 8000
  poll 90 grown || fail "round $round: the storm did not grow the memory within 90 s ($before kB before, peak $peak kB): no test"
done
pass "3 rounds of 1x1 and 8000x8000: peak $peak kB"

xdotool windowsize "$window" 640 360
back() { [ "$(resident_kb)" -le $((before + allowed_kb)) ]; }
poll 60 back || fail "back at 640x360: $(resident_kb) kB resident, $before kB before the storm"
sleep 5
after=$(resident_kb)
[ "$after" -le $((before + allowed_kb)) ] || fail "5 s later: $after kB resident, $before kB before"
is_running $saver_pid || fail "lumenvale ended after the storm"
pass "back at 640x360: $after kB resident ($((after - before)) kB against before the storm)"
kill -TERM $saver_pid
expect_exit $saver_pid 30 "lumenvale after SIGTERM"
echo "resident memory after a resize storm: all passed"
