#!/usr/bin/env bash
# End-to-end check of the Linux program under what a daemon, a launcher or a
# faked clock may do to it, on a private Xvfb:
#   stops        twenty starts, each sent SIGTERM, SIGINT or SIGHUP at a random
#                instant of its first 10 s (start-up, settings, textures, the
#                city build, a long --delay): each ends within 1 s, status 0,
#                and the settings file stays whole
#   stderr       a pipe whose reader has gone: the message about a settings
#                file that cannot be written is lost, the program runs on and
#                writes the kept change once the file can be written
#   lost display xkill: the last words are the program's own, status 1
#   window size  a --geometry larger than the display can draw is refused
#                with the bound; a stored huge size opens at the screen's
#   clock        a monotonic clock that starts below zero (libfaketime): the
#                window still draws after it crosses zero
# LUMENVALE_STOP_SEED repeats the instants of a run (it prints its seed).
# Usage: x11_robustness_e2e.sh BUILD_DIR
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=e2e_support.sh
source "$(dirname "$0")/e2e_support.sh"

build=${1:?usage: x11_robustness_e2e.sh BUILD_DIR}
saver=$build/lumenvale
[ -x "$saver" ] || fail "no program at $saver"
require_tools Xvfb xdotool xwininfo xkill xwd od awk sort mkfifo
faketime_library=$(find /usr/lib -name libfaketime.so.1 -print -quit 2>/dev/null)
[ -n "$faketime_library" ] || fail "libfaketime is not installed (Debian package faketime)"

start_xvfb 1600x1000x24
xvfb_pid=${pids[-1]}
# A server stopped by a check below goes on before the cleanup ends it.
undo_at_exit() { kill -CONT "$xvfb_pid"; }

now_us() { echo "${EPOCHREALTIME/[.,]/}"; }
# Seconds with two decimals from microseconds.
seconds() { printf '%d.%02d' $(($1 / 1000000)) $(($1 % 1000000 / 10000)); }

# True once process $1 catches SIGTERM or has connected to the X server: a
# stop sent before that (while env and the dynamic loader still run) would
# end it as it ends any program.
catches_term() {
  local mask
  mask=$(awk '$1 == "SigCgt:" { print $2 }' "/proc/$1/status" 2>/dev/null)
  [ -n "$mask" ] && (((16#$mask >> 14) & 1))
}
has_socket() { ls -l "/proc/$1/fd" 2>/dev/null | grep -q 'socket:'; }
program_runs() { catches_term "$1" || has_socket "$1"; }

# --- stops at random instants -------------------------------------------------
seed=${LUMENVALE_STOP_SEED:-$$}
RANDOM=$seed
echo "stops at random instants from seed $seed (LUMENVALE_STOP_SEED=$seed repeats them)"
config=$work/stops
ini=$config/lumenvale/lumenvale.ini
places=("own window 1280x720" "own window, --delay 10 s" "--root")
signals=(TERM INT HUP)
times=()
for ((run = 1; run <= 20; run++)); do
  place=${places[run % 3]}
  signal=${signals[run / 3 % 3]}
  case $place in
    own\ window\ 1280x720) args=(--geometry 1280x720) ;;
    own\ window,*) args=(--geometry 640x360 --delay 10000000) ;;
    *) args=(--root) ;;
  esac
  instant=$((RANDOM % 10000 * 1000))
  started=$(now_us)
  XDG_CONFIG_HOME=$config "$saver" "${args[@]}" &>"$work/stop-$run.log" &
  saver_pid=$!
  pids+=($saver_pid)
  sleep "$(seconds $((started + instant - $(now_us) > 0 ? started + instant - $(now_us) : 0)))"
  wait_for "stop $run ($place): the program runs its own code" 30 program_runs $saver_pid
  is_running $saver_pid || fail "stop $run ($place): it ended before SIG$signal: $(cat "$work/stop-$run.log")"
  sent=$(now_us)
  kill -"$signal" $saver_pid
  poll_interval=0.02 poll 10 is_gone $saver_pid ||
    fail "stop $run ($place): still running 10 s after SIG$signal at $(seconds $((sent - started))) s"
  took=$(($(now_us) - sent))
  status=0
  wait $saver_pid || status=$?
  what="stop $run ($place, SIG$signal at $(seconds $((sent - started))) s)"
  [ "$status" -eq 0 ] || fail "$what: status $status: $(cat "$work/stop-$run.log")"
  [ "$took" -le 1000000 ] || fail "$what: it ended $(seconds "$took") s after the signal, not within 1 s"
  times+=("$((took / 1000)) ms at $(seconds $((sent - started))) s")
done
slowest=$(printf '%s\n' "${times[@]}" | sort -n | tail -n 1)
pass "twenty stops at random instants: status 0 each, within 1 s (slowest: $slowest)"
# The file the runs of its own window read and wrote is whole: a stop during
# a write leaves the old file or the new one, never a part.
[ "$(head -n 1 "$ini")" = "[Settings]" ] && grep -qx SetDefaults=1 "$ini" &&
  ! grep -qv '^\(\[Settings\]\|[A-Za-z]*=-\?[0-9]*\)$' "$ini" ||
  fail "the settings file is not whole after the stops: $(cat "$ini")"
pass "the settings file is whole after the stops"

# Two moments that a random instant rarely meets: stuck in the settings
# (another instance holds the folder's lock, each write waits for it) and
# stuck on an X server that does not answer. The program then never gets
# to its loop in time; the grace ends it.
# Sets took_ms. Usage: stop_while_stuck DESCRIPTION PID
stop_while_stuck() {
  local what=$1 pid=$2 sent took status=0
  wait_for "$what: the program runs its own code" 30 program_runs "$pid"
  sleep 1
  is_running "$pid" || fail "$what: it ended before the stop"
  sent=$(now_us)
  kill -TERM "$pid"
  poll_interval=0.02 poll 10 is_gone "$pid" || fail "$what: still running 10 s after SIGTERM"
  took=$(($(now_us) - sent))
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "$what: status $status after SIGTERM"
  [ "$took" -le 1000000 ] || fail "$what: it ended $(seconds "$took") s after SIGTERM, not within 1 s"
  took_ms=$((took / 1000))
}
config=$work/locked
mkdir -p "$config/lumenvale"
flock "$config/lumenvale" sleep 60 &
holder=$!
pids+=($holder)
XDG_CONFIG_HOME=$config "$saver" --geometry 640x360 &>"$work/locked.log" &
saver_pid=$!
pids+=($saver_pid)
stop_while_stuck "stop while another instance holds the settings lock" $saver_pid
kill $holder
pass "a stop while another instance holds the settings lock: status 0 after $took_ms ms"
XDG_CONFIG_HOME=$work/frozen "$saver" --geometry 640x360 &>"$work/frozen.log" &
saver_pid=$!
pids+=($saver_pid)
wait_for "the program shows its window before the X server is stopped" 30 \
  eval "xdotool search --pid $saver_pid --name '^Lumenvale\$' >/dev/null 2>&1"
kill -STOP "$xvfb_pid"
stop_while_stuck "stop while the X server does not answer" $saver_pid
kill -CONT "$xvfb_pid"
pass "a stop while the X server does not answer: status 0 after $took_ms ms"

# --- stderr a pipe whose reader has gone --------------------------------------
# The file cannot be written at first (read-only: even root's writes keep
# off it); the message saying so goes to the broken pipe.
config=$work/closed
ini=$config/lumenvale/lumenvale.ini
mkdir -p "$config/lumenvale"
printf '[Settings]\nSetDefaults=1\nEffect=0\nShowFog=1\nShowFPS=0\n' >"$ini"
chmod 444 "$ini"
mkfifo "$work/pipe"
exec 7<>"$work/pipe"  # opened both ways, so that opening it to write does not wait
exec 8>"$work/pipe"
exec 7<&-  # the only reader goes
XDG_CONFIG_HOME=$config "$saver" --geometry 640x360 >&8 2>&8 &
saver_pid=$!
pids+=($saver_pid)
exec 8>&-
window=$(timeout 30 xdotool search --sync --pid $saver_pid --name '^Lumenvale$' | head -n 1) ||
  fail "stderr closed: no window (status of the program: $(is_running $saver_pid && echo running || echo ended))"
# The window's size is written (and fails) as soon as the shell starts.
sleep 2
is_running $saver_pid || fail "stderr closed: the message about the settings file ended the program"
keys_to "$window" g
sleep 0.5
is_running $saver_pid || fail "stderr closed: a second failed write ended the program"
grep -qx ShowFog=1 "$ini" || fail "stderr closed: the read-only file changed: $(cat "$ini")"
chmod 644 "$ini"
keys_to "$window" f
poll 10 grep -qx ShowFPS=1 "$ini" || fail "stderr closed: F was not written once the file could be: $(cat "$ini")"
grep -qx ShowFog=0 "$ini" && grep -qx WindowWidth=640 "$ini" ||
  fail "stderr closed: the changes kept while the file could not be written were lost: $(cat "$ini")"
keys_to "$window" Escape
expect_exit $saver_pid 10 "lumenvale with a closed stderr, after ESC"
pass "stderr a broken pipe: the messages were lost, nothing else; the kept changes were written later"

# --- the connection killed ---------------------------------------------------
XDG_CONFIG_HOME=$work/killed "$saver" --geometry 640x360 >"$work/killed.txt" 2>&1 &
saver_pid=$!
pids+=($saver_pid)
window=$(timeout 30 xdotool search --sync --pid $saver_pid --name '^Lumenvale$' | head -n 1) ||
  fail "xkill: no window: $(cat "$work/killed.txt")"
sleep 1
xkill -id "$window" >/dev/null
wait_for "lumenvale ends after xkill" 30 is_gone $saver_pid
status=0
wait $saver_pid || status=$?
[ "$status" -eq 1 ] || fail "xkill: status $status, not 1 as Xlib's own handler gives"
grep -qx "lumenvale: lost the connection to the X display $DISPLAY" "$work/killed.txt" &&
  ! grep -qv '^lumenvale: ' "$work/killed.txt" || fail "xkill: it said: $(cat "$work/killed.txt")"
pass "xkill: '$(cat "$work/killed.txt")', status 1"

# --- window sizes the display cannot draw -----------------------------------
status=0
XDG_CONFIG_HOME=$work/huge timeout 30 "$saver" --geometry 32767x32767 >"$work/out.txt" 2>"$work/err.txt" ||
  status=$?
[ "$status" -eq 2 ] || fail "--geometry 32767x32767: status $status, not 2: $(cat "$work/err.txt")"
grep -qx "lumenvale: --geometry 32767x32767 is larger than this display can draw: at most [0-9]*x[0-9]*" \
  "$work/err.txt" || fail "--geometry 32767x32767 printed: $(cat "$work/err.txt")"
[ ! -e "$work/huge" ] || fail "a refused --geometry stored settings: $(find "$work/huge")"
pass "--geometry 32767x32767: '$(cat "$work/err.txt")', status 2"
# Beyond the screen but within what it can draw: taken.
start_own_window "$work/beyond" --geometry 2000x1200
wait_for "--geometry 2000x1200 gives a 2000x1200 window" 30 \
  eval "xwininfo -id $window | grep -q 'Width: 2000' && xwininfo -id $window | grep -q 'Height: 1200'"
kill -TERM $saver_pid
expect_exit $saver_pid 10 "--geometry 2000x1200 after SIGTERM"
# A huge size stored in the settings file opens at the screen's size.
mkdir -p "$work/stored/lumenvale"
printf '[Settings]\nSetDefaults=1\nWindowWidth=32767\nWindowHeight=32767\n' >"$work/stored/lumenvale/lumenvale.ini"
start_own_window "$work/stored"
wait_for "a stored 32767x32767 opens at the screen's 1600x1000" 30 \
  eval "xwininfo -id $window | grep -q 'Width: 1600' && xwininfo -id $window | grep -q 'Height: 1000'"
kill -TERM $saver_pid
expect_exit $saver_pid 10 "a restored huge size, after SIGTERM"
pass "--geometry 2000x1200 beyond the screen is taken; a stored 32767x32767 opens at 1600x1000"

# --- a monotonic clock that starts below zero --------------------------------
# libfaketime starts both clocks 6 s before 1970, so the monotonic clock
# crosses zero 6 s after the start. The window must still draw after that:
# two screenshots a second apart differ.
XDG_CONFIG_HOME=$work/clock LD_PRELOAD=$faketime_library FAKETIME='@1969-12-31 23:59:54' \
  "$saver" --geometry 320x200 >"$work/saver.log" 2>&1 &
saver_pid=$!
pids+=($saver_pid)
started=$(now_us)
window=$(timeout 30 xdotool search --sync --pid $saver_pid --name '^Lumenvale$' | head -n 1) ||
  fail "faked clock: no window: $(cat "$work/saver.log")"
sleep "$(seconds $((started + 9000000 - $(now_us))))"
changes=()
for ((i = 0; i < 3; i++)); do
  window_pixels "$window" >"$work/before.txt"
  sleep 1
  window_pixels "$window" | paste -d '|' - "$work/before.txt" >"$work/pair.txt"
  changes+=("$(awk -F '|' '$1 != $2 { n++ } END { print n + 0 }' "$work/pair.txt")")
done
is_running $saver_pid || fail "faked clock: it ended: $(cat "$work/saver.log")"
for changed in "${changes[@]}"; do
  [ "$changed" -gt 640 ] || fail "faked clock: the window stopped drawing after the clock crossed zero (pixels changed in a second: ${changes[*]})"
done
kill -TERM $saver_pid
expect_exit $saver_pid 10 "faked clock, after SIGTERM"
pass "a monotonic clock from -6 s: still drawing after it crossed zero (pixels changed a second apart: ${changes[*]} of 64000)"
echo "x11 robustness end to end: all passed"
