#!/usr/bin/env bash
# End-to-end check of the Linux program on a private Xvfb server: its own
# window with the settings file and keys, windows it is given (--window-id,
# --root with XSCREENSAVER_WINDOW), signals, options and a missing display.
# Usage: x11_host_e2e.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: x11_host_e2e.sh BUILD_DIR}
saver=$build/lumenvale
[ -x "$saver" ] || { echo "FAIL: no program at $saver"; exit 1; }
for tool in Xvfb xdotool xlogo xwininfo xdpyinfo xwd od awk timeout; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for log in "$work"/*.log; do
    [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 20 "$log"; }
  done
  exit 1
}
pass() { echo "ok: $*"; }

# Waits up to $2 seconds for process $1 to end; its exit status goes to $status.
wait_exit() {
  local pid=$1 seconds=$2 i
  for ((i = 0; i < seconds * 10; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "process $pid still running after ${seconds}s"
  status=0
  wait "$pid" || status=$?
}

# Waits up to $2 seconds for file $1 to contain line $3.
wait_line() {
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    grep -qx "$3" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# The pixels of a window as "red green blue" lines, top row first.
pixels() {
  local file=$work/shot.xwd header offset
  xwd -silent -id "$1" >"$file" || fail "xwd of window $1"
  header=($(od -An -v -tu4 --endian=big -N100 "$file"))
  # The header's size is field 0, its byte order field 7 and its number of
  # colour entries (12 bytes each) field 19; 32-bit pixels follow.
  offset=$((header[0] + header[19] * 12))
  tail -c +$((offset + 1)) "$file" | od -An -v -tu1 -w4 |
    awk -v msb="${header[7]}" 'NF == 4 { if (msb == 1) print $2, $3, $4; else print $3, $2, $1 }'
}

# "total bright" pixel counts of a window (bright: some channel above 160).
pixel_counts() {
  pixels "$1" | awk '{ m = $1 > $2 ? $1 : $2; m = m > $3 ? m : $3; total++; if (m > 160) bright++ }
    END { print total + 0, bright + 0 }'
}

# How many pixels of window $1 differ from the list in file $2.
changed_pixels() {
  pixels "$1" | paste -d '|' - "$2" | awk -F '|' '$1 != $2 { n++ } END { print n + 0 }'
}

# A window made by another program: the drawing area inside an xlogo.
start_xlogo() {
  local shell i child=""
  xlogo -name "$1" -geometry 200x150+20+20 &>"$work/$1.log" &
  pids+=($!)
  xlogo_pid=$!
  shell=$(timeout 10 xdotool search --sync --classname "^$1\$" | head -n 1) ||
    fail "no xlogo window"
  for ((i = 0; i < 50; i++)); do
    child=$(xwininfo -children -id "$shell" | awk '$1 ~ /^0x/ && /\(\)/ {print $1; exit}')
    [ -n "$child" ] && break
    sleep 0.1
  done
  [ -n "$child" ] || fail "xlogo has no drawing window"
  xlogo_window=$child
}

# --- a private X server on a free display
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp &>"$work/xvfb.log" &
pids+=($!)
exec 3>&-
for ((i = 0; i < 100; i++)); do
  [ -s "$work/display" ] && break
  kill -0 "${pids[0]}" 2>/dev/null || fail "Xvfb did not start"
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not report its display"
export DISPLAY=:$(head -n 1 "$work/display")
unset XSCREENSAVER_WINDOW

# --- its own window: settings file, a key, ESC
config=$work/own
XDG_CONFIG_HOME=$config "$saver" &>"$work/own.log" &
saver_pid=$!
pids+=($saver_pid)
started=$SECONDS
window=$(timeout 15 xdotool search --sync --name '^Lumenvale$' | head -n 1) ||
  fail "no window named Lumenvale"
ini=$config/lumenvale/lumenvale.ini
for line in SetDefaults=1 Effect=1 ShowFog=1; do
  wait_line "$ini" 10 "$line" || fail "first-run $line missing from $ini: $(cat "$ini" 2>&1)"
done
pass "own window $window, first-run settings written"
# A visual of the screen's own depth (24), not the server's ARGB one (32),
# which a compositor would blend with the desktop.
depth=$(xwininfo -id "$window" | awk '/Depth:/ {print $2}')
[ "$depth" = "$(xwininfo -root | awk '/Depth:/ {print $2}')" ] ||
  fail "own window has depth $depth, not the screen's"
[[ $(xdpyinfo) =~ depth:\ *32\ planes ]] || fail "the server offers no ARGB visual to avoid"
pass "own window has the screen's depth $depth"
sleep $((started + 5 - SECONDS > 0 ? started + 5 - SECONDS : 0))
kill -0 $saver_pid 2>/dev/null || fail "lumenvale ended within 5 s"
xdotool search --name '^Lumenvale$' >/dev/null || fail "the window is gone"
# Something bright: the loading screen's text or the city (a few tries, as a
# fade can darken a moment).
for ((i = 0; i < 5; i++)); do
  read -r total bright < <(pixel_counts "$window")
  [ "$bright" -gt 50 ] && break
  sleep 0.5
done
[ "$total" -eq $((1280 * 720)) ] || fail "window has $total pixels, not 1280 x 720"
[ "$bright" -gt 50 ] || fail "nothing drawn in the own window ($bright bright pixels)"
pass "still running after 5 s, drawing ($bright bright pixels)"

xdotool windowfocus --sync "$window" key g
wait_line "$ini" 10 ShowFog=0 || fail "G did not store ShowFog=0: $(cat "$ini")"
grep -qx Effect=1 "$ini" || fail "G changed other keys: $(cat "$ini")"
pass "G flipped ShowFog in the file"

# Dragging: the pointer is held at the window's centre, then put back where
# the drag began. (The window sits at 0, 0 of the screen: no window manager.)
wait_pointer() {
  local i at
  for ((i = 0; i < 50; i++)); do
    at=$(xdotool getmouselocation | awk '{print $1, $2}')
    [ "$at" = "x:$1 y:$2" ] && return 0
    sleep 0.1
  done
  fail "pointer at ${at:-?}, expected $1, $2 ($3)"
}
xdotool mousemove 300 200
sleep 0.5
xdotool mousedown 1
sleep 0.5
xdotool mousemove 420 330
wait_pointer 640 360 "held at the centre while a button is down"
xdotool mouseup 1
wait_pointer 300 200 "back at the drag start"
kill -0 $saver_pid 2>/dev/null || fail "the pointer ended lumenvale in its own window"
pass "a drag holds the pointer at the centre and restores it"

xdotool windowfocus --sync "$window" key Escape
wait_exit $saver_pid 10
[ "$status" -eq 0 ] || fail "ESC ended lumenvale with status $status"
pass "ESC quit with status 0"

# Its window closed by someone else ends it too.
XDG_CONFIG_HOME=$config "$saver" &>"$work/own-closed.log" &
saver_pid=$!
pids+=($saver_pid)
window=$(timeout 15 xdotool search --sync --name '^Lumenvale$' | head -n 1) ||
  fail "no window named Lumenvale"
sleep 1
xdotool windowclose "$window"
wait_exit $saver_pid 10
[ "$status" -eq 0 ] || fail "closing the window ended lumenvale with status $status"
pass "closing its window quit with status 0"

# --- a window it is given: draws into it, ignores input, ends on SIGTERM
# xlogo's own picture is mostly white; the saver's frames replace most of it.
start_xlogo given
pixels "$xlogo_window" >"$work/xlogo.txt"
read -r total bright < <(pixel_counts "$xlogo_window")
[ $((bright * 2)) -gt "$total" ] || fail "xlogo is not white before drawing"
XDG_CONFIG_HOME=$work/given "$saver" --window-id "$xlogo_window" --fps &>"$work/given.log" &
saver_pid=$!
pids+=($saver_pid)
sleep 3
changed=$(changed_pixels "$xlogo_window" "$work/xlogo.txt")
[ $((changed * 2)) -gt "$total" ] || fail "no frame drawn into $xlogo_window ($changed of $total changed)"
xdotool mousemove --window "$xlogo_window" 50 50 click 1 mousemove_relative 30 30
# (xlogo itself quits on Escape, so other keys; G must not reach the saver.)
xdotool windowfocus --sync "$xlogo_window" key x g
sleep 1
kill -0 $saver_pid 2>/dev/null || fail "lumenvale ended on input in a given window"
given_ini=$work/given/lumenvale/lumenvale.ini
grep -qx ShowFog=1 "$given_ini" || fail "a key reached the saver in a given window: $(cat "$given_ini")"
grep -q ShowFPS "$given_ini" && fail "--fps was stored"
kill -TERM $saver_pid
wait_exit $saver_pid 10
[ "$status" -eq 0 ] || fail "SIGTERM ended --window-id with status $status"
pass "--window-id drew into the xlogo window, ignored input, SIGTERM gave status 0"

# The window it was given goes away: nothing left to draw into, it ends.
XDG_CONFIG_HOME=$work/given "$saver" --window-id "$xlogo_window" &>"$work/given-gone.log" &
saver_pid=$!
pids+=($saver_pid)
sleep 1
kill "$xlogo_pid"
wait_exit $saver_pid 10
[ "$status" -eq 0 ] || fail "the closed window ended lumenvale with status $status"
pass "--window-id ended with status 0 when its window was destroyed"

# --- --root with XSCREENSAVER_WINDOW, in hex and in decimal
start_xlogo root
for form in hex decimal; do
  id=$xlogo_window
  [ "$form" = decimal ] && id=$((xlogo_window))
  pixels "$xlogo_window" >"$work/xlogo.txt"
  read -r total bright < <(pixel_counts "$xlogo_window")
  [ $((bright * 2)) -gt "$total" ] || fail "xlogo is not white before drawing"
  XSCREENSAVER_WINDOW=$id XDG_CONFIG_HOME=$work/root "$saver" --root &>"$work/root.log" &
  saver_pid=$!
  pids+=($saver_pid)
  sleep 2
  changed=$(changed_pixels "$xlogo_window" "$work/xlogo.txt")
  [ $((changed * 2)) -gt "$total" ] || fail "--root did not draw into $id ($changed of $total changed)"
  kill -INT $saver_pid
  wait_exit $saver_pid 10
  [ "$status" -eq 0 ] || fail "SIGINT ended --root with status $status"
  pass "--root drew into XSCREENSAVER_WINDOW=$id, SIGINT gave status 0"
  # Repainted by xlogo before the next run.
  xdotool windowunmap --sync "$xlogo_window" windowmap --sync "$xlogo_window"
done

# --- options and a missing display
status=0
"$saver" --bogus >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" -eq 2 ] || fail "an unknown option gave status $status"
grep -q -- "--bogus" "$work/err.txt" && grep -q Usage "$work/err.txt" ||
  fail "an unknown option printed: $(cat "$work/err.txt")"
status=0
"$saver" --window-id >/dev/null 2>"$work/err.txt" || status=$?
[ "$status" -eq 2 ] || fail "--window-id without an id gave status $status"
status=0
"$saver" --help >"$work/out.txt" 2>&1 || status=$?
[ "$status" -eq 0 ] && grep -q -- --window-id "$work/out.txt" || fail "--help: status $status"
pass "unknown option: usage and status 2; --help: status 0"

status=0
env -u DISPLAY XDG_CONFIG_HOME=$work/none timeout 10 "$saver" >"$work/out.txt" 2>"$work/err.txt" ||
  status=$?
[ "$status" -eq 1 ] || fail "no display gave status $status"
[ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "no display printed: $(cat "$work/err.txt")"
[ ! -e "$work/none" ] || fail "no display still wrote settings"
pass "no display: one line ($(cat "$work/err.txt")), status 1"
echo "x11 host end to end: all passed"
