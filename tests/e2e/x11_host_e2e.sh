#!/usr/bin/env bash
# End-to-end check of the Linux program on a private Xvfb server: its own
# window with the settings file and keys, windows it is given (--window-id,
# --root with XSCREENSAVER_WINDOW), signals, options and a missing display.
# Usage: x11_host_e2e.sh BUILD_DIR
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=e2e_support.sh
source "$(dirname "$0")/e2e_support.sh"

build=${1:?usage: x11_host_e2e.sh BUILD_DIR}
saver=$build/lumenvale
[ -x "$saver" ] || fail "no program at $saver"
require_tools Xvfb xdotool xlogo xwininfo xdpyinfo xwd od awk timeout

# How many pixels of window $1 differ from the list in file $2.
changed_pixels() {
  window_pixels "$1" | paste -d '|' - "$2" | awk -F '|' '$1 != $2 { n++ } END { print n + 0 }'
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

start_xvfb 1280x800x24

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
  poll 10 grep -sqx "$line" "$ini" || fail "first-run $line missing from $ini: $(cat "$ini" 2>&1)"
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
is_running $saver_pid || fail "lumenvale ended within 5 s"
xdotool search --name '^Lumenvale$' >/dev/null || fail "the window is gone"
# Something bright: the loading screen's text or the city (a few tries, as a
# fade can darken a moment).
for ((i = 0; i < 5; i++)); do
  read -r total bright < <(window_pixels "$window" | bright_counts)
  [ "$bright" -gt 50 ] && break
  sleep 0.5
done
[ "$total" -eq $((1280 * 720)) ] || fail "window has $total pixels, not 1280 x 720"
[ "$bright" -gt 50 ] || fail "nothing drawn in the own window ($bright bright pixels)"
pass "still running after 5 s, drawing ($bright bright pixels)"

xdotool windowfocus --sync "$window" key g
poll 10 grep -sqx ShowFog=0 "$ini" || fail "G did not store ShowFog=0: $(cat "$ini")"
grep -qx Effect=1 "$ini" || fail "G changed other keys: $(cat "$ini")"
pass "G flipped ShowFog in the file"

# R rebuilds the city: it fades to black (or the loading screen, black with
# the ring and the percentage) within a few seconds and comes back lit. The
# city shows for two minutes after start-up, so nothing else darkens it now.
# Screenshots every half second, decoded afterwards: "mean bright" where mean
# is the average of all channels.
frame_brightness() {
  xwd_pixels "$1" | awk '{ sum += $3 + $4 + $5; if ($3 > 160 || $4 > 160 || $5 > 160) bright++ }
    END { printf "%d %d\n", sum / (3 * NR), bright + 0 }'
}
xdotool windowfocus --sync "$window" key r
for ((i = 0; i < 20; i++)); do
  sleep 0.5
  xwd -silent -id "$window" >"$work/rebuild-$i.xwd" || fail "xwd of window $window"
done
dark=""
for ((i = 0; i < 20; i++)); do
  read -r mean bright < <(frame_brightness "$work/rebuild-$i.xwd")
  if [ -z "$dark" ]; then
    [ "$mean" -lt 3 ] && dark=$i
  elif [ "$mean" -gt 10 ] && [ "$bright" -gt 50 ]; then
    break
  fi
done
[ -n "$dark" ] || fail "R did not fade the city out (no dark frame in 10 s)"
[ "$i" -lt 20 ] || fail "the city did not come back lit after R (last frame: mean $mean, $bright bright)"
is_running $saver_pid || fail "lumenvale ended after R"
pass "R: dark after $(((dark + 1) * 5 / 10)).$(((dark + 1) * 5 % 10)) s, lit again after $(((i + 1) * 5 / 10)).$(((i + 1) * 5 % 10)) s"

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
is_running $saver_pid || fail "the pointer ended lumenvale in its own window"
pass "a drag holds the pointer at the centre and restores it"

xdotool windowfocus --sync "$window" key Escape
expect_exit $saver_pid 10 "lumenvale after ESC"
pass "ESC quit with status 0"

# Its window closed by someone else ends it too.
XDG_CONFIG_HOME=$config "$saver" &>"$work/own-closed.log" &
saver_pid=$!
pids+=($saver_pid)
window=$(timeout 15 xdotool search --sync --name '^Lumenvale$' | head -n 1) ||
  fail "no window named Lumenvale"
sleep 1
xdotool windowclose "$window"
expect_exit $saver_pid 10 "lumenvale after its window was closed"
pass "closing its window quit with status 0"

# --- a window it is given: draws into it, ignores input, ends on SIGTERM
# xlogo's own picture is mostly white; the saver's frames replace most of it.
start_xlogo given
window_pixels "$xlogo_window" >"$work/xlogo.txt"
read -r total bright < <(bright_counts <"$work/xlogo.txt")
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
is_running $saver_pid || fail "lumenvale ended on input in a given window"
given_ini=$work/given/lumenvale/lumenvale.ini
grep -qx ShowFog=1 "$given_ini" || fail "a key reached the saver in a given window: $(cat "$given_ini")"
grep -q ShowFPS "$given_ini" && fail "--fps was stored"
kill -TERM $saver_pid
expect_exit $saver_pid 10 "--window-id after SIGTERM"
pass "--window-id drew into the xlogo window, ignored input, SIGTERM gave status 0"

# The window it was given goes away: nothing left to draw into, it ends.
XDG_CONFIG_HOME=$work/given "$saver" --window-id "$xlogo_window" &>"$work/given-gone.log" &
saver_pid=$!
pids+=($saver_pid)
sleep 1
kill "$xlogo_pid"
expect_exit $saver_pid 10 "--window-id after its window was destroyed"
pass "--window-id ended with status 0 when its window was destroyed"

# --- --root with XSCREENSAVER_WINDOW, in hex and in decimal
start_xlogo root
for form in hex decimal; do
  id=$xlogo_window
  [ "$form" = decimal ] && id=$((xlogo_window))
  window_pixels "$xlogo_window" >"$work/xlogo.txt"
  read -r total bright < <(bright_counts <"$work/xlogo.txt")
  [ $((bright * 2)) -gt "$total" ] || fail "xlogo is not white before drawing"
  XSCREENSAVER_WINDOW=$id XDG_CONFIG_HOME=$work/root "$saver" --root &>"$work/root.log" &
  saver_pid=$!
  pids+=($saver_pid)
  sleep 2
  changed=$(changed_pixels "$xlogo_window" "$work/xlogo.txt")
  [ $((changed * 2)) -gt "$total" ] || fail "--root did not draw into $id ($changed of $total changed)"
  kill -INT $saver_pid
  expect_exit $saver_pid 10 "--root after SIGINT"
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
# --- a server without GLX: its own window cannot be made (a message, status
# 1); drawing into the root, as a display mode, it says so once and keeps
# running without drawing until it is stopped, as a saver must.
start_xvfb 800x600x24 -extension GLX
status=0
XDG_CONFIG_HOME=$work/noglx timeout 10 "$saver" >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" -eq 1 ] || fail "own window without GLX gave status $status"
[ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "own window without GLX printed: $(cat "$work/err.txt")"
XDG_CONFIG_HOME=$work/noglx "$saver" --root >"$work/out.txt" 2>"$work/noglx-root.txt" &
saver_pid=$!
pids+=($saver_pid)
sleep 3
is_running $saver_pid || fail "--root without GLX ended: $(cat "$work/noglx-root.txt")"
grep -q "PixelFormat" "$work/noglx-root.txt" || fail "--root without GLX printed: $(cat "$work/noglx-root.txt")"
kill -TERM $saver_pid
expect_exit $saver_pid 10 "--root without GLX after SIGTERM"
pass "no GLX: own window status 1; --root said '$(head -n 1 "$work/noglx-root.txt")', ran on, SIGTERM gave 0"
echo "x11 host end to end: all passed"
