#!/usr/bin/env bash
# End-to-end check of the Linux program on private Xvfb servers: its own
# window with the settings file, keys, full screen, size and what it tells the
# window manager (without one, and under openbox); windows it is given
# (--window-id, --root with XSCREENSAVER_WINDOW) as a display mode that reads
# and writes no settings; signals, options, a missing display, a server
# without GLX and missing fonts.
# Usage: x11_host_e2e.sh BUILD_DIR
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=e2e_support.sh
source "$(dirname "$0")/e2e_support.sh"

build=${1:?usage: x11_host_e2e.sh BUILD_DIR}
saver=$build/lumenvale
[ -x "$saver" ] || fail "no program at $saver"
require_tools Xvfb xdotool xlogo xwininfo xdpyinfo xprop xwd od awk timeout openbox cmp stat xwdtopnm ppmhist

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

# The size of window $1 as WIDTHxHEIGHT.
window_size() { xwininfo -id "$1" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }
# True when window $1 has the size $2 (WIDTHxHEIGHT).
has_size() { [ "$(window_size "$1")" = "$2" ]; }

# The first window of process $1 with WM_CLASS lumenvale, waiting up to 15 s.
find_window() {
  local found=""
  poll 15 find_window_of "$1" || fail "no window of lumenvale (pid $1): $(cat "$work"/*.log)"
}
find_window_of() {
  is_running "$1" || fail "lumenvale (pid $1) ended before showing its window"
  window=$(xdotool search --pid "$1" --classname '^lumenvale$' 2>/dev/null | head -n 1)
  [ -n "$window" ]
}

# Modifier keys, Print Screen and media keys leave its window open; it is
# still running after each.
keys_do_nothing() {
  local key
  for key in shift ctrl alt super Caps_Lock Print XF86AudioRaiseVolume XF86AudioPlay; do
    keys_to "$1" "$key"
    sleep 0.3
    is_running "$2" || fail "key $key ended lumenvale"
  done
}

# 1600x1000: the default window of 1280x720 fits within 80 %.
start_xvfb 1600x1000x24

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
[ "$total" -eq $((1280 * 720)) ] || fail "window has $total pixels, not 1280 x 720 on a 1600 x 1000 screen"
[ "$bright" -gt 50 ] || fail "nothing drawn in the own window ($bright bright pixels)"
pass "still running after 5 s, drawing ($bright bright pixels)"

keys_to "$window" g
poll 10 grep -sqx ShowFog=0 "$ini" || fail "G did not store ShowFog=0: $(cat "$ini")"
grep -qx Effect=1 "$ini" || fail "G changed other keys: $(cat "$ini")"
pass "G flipped ShowFog in the file"

# R rebuilds the city: it fades to black (or the loading screen, black with
# the ring and the percentage) within a few seconds and comes back lit. The
# city shows for two minutes after start-up, so nothing else darkens it now.
# On a loaded machine the fade and the rebuild may take far longer than their
# 1.5 s and few seconds: the bounds allow for that.
mean=0 bright=0
frame_is() {
  is_running $saver_pid || fail "lumenvale ended after R: $(cat "$work/own.log")"
  xwd -silent -id "$window" >"$work/rebuild.xwd" || return 1
  read -r mean bright < <(xwd_brightness "$work/rebuild.xwd") || return 1
  if [ "$1" = dark ]; then [ "$mean" -lt 3 ]; else [ "$mean" -gt 10 ] && [ "$bright" -gt 50 ]; fi
}
pressed=$SECONDS
keys_to "$window" r
poll 90 frame_is dark || fail "R did not fade the city out within 90 s (last frame: mean $mean, $bright bright)"
dark_after=$((SECONDS - pressed))
poll 120 frame_is lit || fail "the city did not come back lit within 120 s of R (last frame: mean $mean, $bright bright)"
lit_after=$((SECONDS - pressed))
pass "R: dark within $dark_after s, lit again within $lit_after s"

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

# What the window manager and desktop read.
xprop -id "$window" WM_CLASS _NET_WM_PID >"$work/xprop.txt"
grep -qx 'WM_CLASS(STRING) = "lumenvale", "Lumenvale"' "$work/xprop.txt" ||
  fail "WM_CLASS: $(cat "$work/xprop.txt")"
grep -qx "_NET_WM_PID(CARDINAL) = $saver_pid" "$work/xprop.txt" ||
  fail "_NET_WM_PID: $(cat "$work/xprop.txt")"
icons=$(xprop -len 1000000 -id "$window" -notype _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
[ "$icons" = "Icon (16 x 16) Icon (32 x 32) Icon (48 x 48) Icon (256 x 256) " ] ||
  fail "_NET_WM_ICON: $icons"
pass "WM_CLASS lumenvale/Lumenvale, _NET_WM_PID $saver_pid, icons $icons"

keys_do_nothing "$window" $saver_pid
pass "modifier, Print Screen and media keys left it running"

# F11 without a window manager: the window itself covers the screen, and
# comes back; full screen is not stored as the window's size.
keys_to "$window" F11
poll 30 has_size "$window" 1600x1000 || fail "F11: the window is $(window_size "$window"), not the screen's 1600x1000"
keys_to "$window" F11
poll 30 has_size "$window" 1280x720 || fail "second F11: the window is $(window_size "$window")"
grep -qx WindowWidth=1280 "$ini" && grep -qx WindowHeight=720 "$ini" ||
  fail "the window's size is not stored: $(cat "$ini")"
pass "F11 covered the screen and gave the window back its 1280x720, which stays stored"

poll 20 xdotool windowfocus --sync "$window" 2>/dev/null || fail "window $window cannot be focused for ESC"
leaves_screen_at_once "$window" "ESC" xdotool key Escape
expect_exit $saver_pid 10 "lumenvale after ESC"
pass "ESC took the window off the screen in $gone_ms ms and quit with status 0"

# --geometry sets size and place; the size is stored and the next run
# without it opens at that size. Its window closed by someone else ends it.
XDG_CONFIG_HOME=$config "$saver" --geometry 900x500+30+40 &>"$work/own-closed.log" &
saver_pid=$!
pids+=($saver_pid)
find_window $saver_pid
poll 30 has_size "$window" 900x500 || fail "--geometry 900x500: the window is $(window_size "$window")"
at=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x "," y}')
[ "$at" = "30,40" ] || fail "--geometry +30+40: the window is at $at"
poll 30 grep -qx WindowWidth=900 "$ini" || fail "the size of --geometry is not stored: $(cat "$ini")"
xdotool windowclose "$window"
expect_exit $saver_pid 10 "lumenvale after its window was closed"
XDG_CONFIG_HOME=$config "$saver" &>"$work/own-restored.log" &
saver_pid=$!
pids+=($saver_pid)
find_window $saver_pid
poll 30 has_size "$window" 900x500 || fail "the stored 900x500 was not restored: $(window_size "$window")"
xdotool windowclose "$window"
expect_exit $saver_pid 10 "lumenvale after its window was closed"
pass "--geometry 900x500+30+40 placed it and was restored at the next run; closing its window quit with status 0"

# --- a window it is given: draws into it, ignores input, ends on SIGTERM
# xlogo's own picture is mostly white; the saver's frames replace most of it.
start_xlogo given
window_pixels "$xlogo_window" >"$work/xlogo.txt"
read -r total bright < <(bright_counts <"$work/xlogo.txt")
[ $((bright * 2)) -gt "$total" ] || fail "xlogo is not white before drawing"
XDG_CONFIG_HOME=$work/given "$saver" --window-id "$xlogo_window" --fps &>"$work/given.log" &
saver_pid=$!
pids+=($saver_pid)
changed=0
given_drawn() {
  is_running $saver_pid || fail "--window-id ended: $(cat "$work/given.log")"
  changed=$(changed_pixels "$xlogo_window" "$work/xlogo.txt")
  [ $((changed * 2)) -gt "$total" ]
}
poll 60 given_drawn || fail "no frame drawn into $xlogo_window within 60 s ($changed of $total changed)"
xdotool mousemove --window "$xlogo_window" 50 50 click 1 mousemove_relative 30 30
# (xlogo itself quits on Escape, so other keys; G must not reach the saver.)
keys_to "$xlogo_window" x g
sleep 1
is_running $saver_pid || fail "lumenvale ended on input in a given window"
[ ! -e "$work/given" ] || fail "a display mode wrote settings: $(find "$work/given")"
kill -TERM $saver_pid
expect_exit $saver_pid 10 "--window-id after SIGTERM"
pass "--window-id drew into the xlogo window, ignored input, wrote no settings, SIGTERM gave status 0"

# The window it was given goes away, as when the daemon deactivates: nothing
# left to draw into, it ends, and says nothing.
XDG_CONFIG_HOME=$work/given "$saver" --window-id "$xlogo_window" >"$work/given-gone.txt" 2>&1 &
saver_pid=$!
pids+=($saver_pid)
sleep 2
kill "$xlogo_pid"
expect_exit $saver_pid 10 "--window-id after its window was destroyed"
[ ! -s "$work/given-gone.txt" ] || fail "the destroyed window gave messages: $(cat "$work/given-gone.txt")"
pass "--window-id ended quietly with status 0 when its window was destroyed"

# --- --root with XSCREENSAVER_WINDOW, in hex and in decimal, ended by
# SIGINT and SIGHUP
start_xlogo root
for form in hex decimal; do
  id=$xlogo_window
  signal=INT
  [ "$form" = decimal ] && id=$((xlogo_window)) signal=HUP
  window_pixels "$xlogo_window" >"$work/xlogo.txt"
  read -r total bright < <(bright_counts <"$work/xlogo.txt")
  [ $((bright * 2)) -gt "$total" ] || fail "xlogo is not white before drawing"
  XSCREENSAVER_WINDOW=$id XDG_CONFIG_HOME=$work/root "$saver" --root &>"$work/root.log" &
  saver_pid=$!
  pids+=($saver_pid)
  changed=0
  draws_over_half() {
    is_running $saver_pid || fail "--root into $id ended: $(cat "$work/root.log")"
    changed=$(changed_pixels "$xlogo_window" "$work/xlogo.txt")
    [ $((changed * 2)) -gt "$total" ]
  }
  poll 60 draws_over_half || fail "--root did not draw into $id within 60 s ($changed of $total changed)"
  kill -$signal $saver_pid
  expect_exit $saver_pid 10 "--root after SIG$signal"
  pass "--root drew into XSCREENSAVER_WINDOW=$id, SIG$signal gave status 0"
  # Repainted by xlogo before the next run.
  xdotool windowunmap --sync "$xlogo_window" windowmap --sync "$xlogo_window"
done

# --- a stop asked for during start-up, as a daemon that deactivates at once
# sends it: status 0 however early it comes, in its own window and as a
# display mode. On a loaded machine the first moments may still go to env and
# the dynamic loader, before the program runs a line of its own; a stop sent
# then ends it as it would any program. So the stop goes once the program
# catches SIGTERM or has connected to the X server, whichever comes first: a
# program that connects before it catches the signal still fails.
catches_term() {
  local mask
  mask=$(awk '$1 == "SigCgt:" { print $2 }' "/proc/$1/status" 2>/dev/null)
  [ -n "$mask" ] && (((16#$mask >> 14) & 1))
}
has_socket() { ls -l "/proc/$1/fd" 2>/dev/null | grep -q 'socket:'; }
program_runs() { catches_term "$1" || has_socket "$1"; }
for delay in 0.03 0.06 0.1 0.15 0.2 0.3; do
  for place in own root; do
    args=(-u XSCREENSAVER_WINDOW XDG_CONFIG_HOME="$work/early" "$saver" --geometry 320x200)
    [ "$place" = root ] && args=(XSCREENSAVER_WINDOW="$xlogo_window" "$saver" --root)
    env "${args[@]}" &>"$work/early.log" &
    saver_pid=$!
    pids+=($saver_pid)
    sleep "$delay"
    wait_for "$place runs its own code" 10 program_runs $saver_pid
    kill -TERM $saver_pid
    expect_exit $saver_pid 20 "$place after SIGTERM at $delay s"
  done
done
pass "SIGTERM from 0.03 s to 0.3 s after the start: status 0"

# --- a display mode takes its look from the command line alone. The stored
# settings ask for fog, letterbox bars, the glow effect and textures; the
# command line for no fog, no effect and flat colours. In flat colours the
# city has a handful of colours, while fog fades its distant part into black
# through hundreds of shades; a second display mode with --fog shows that the
# count tells the two apart.
config=$work/look
mkdir -p "$config/lumenvale"
printf '[Settings]\nSetDefaults=1\nEffect=1\nShowFog=1\nLetterbox=1\nFlat=0\n' >"$config/lumenvale/lumenvale.ini"
cp "$config/lumenvale/lumenvale.ini" "$work/look-ini.txt"
touch -d '2001-02-03 04:05:06' "$config/lumenvale/lumenvale.ini"
stamp() { stat -c '%s %y %i' "$config/lumenvale/lumenvale.ini"; }
ini_stamp=$(stamp)
start_xlogo nofog
nofog_shell=$(xdotool search --classname '^nofog$' | head -n 1)
nofog_window=$xlogo_window
xdotool windowmove --sync "$nofog_shell" 0 0 windowsize --sync "$nofog_shell" 480 360
start_xlogo fog
fog_shell=$(xdotool search --classname '^fog$' | head -n 1)
fog_window=$xlogo_window
xdotool windowmove --sync "$fog_shell" 500 0 windowsize --sync "$fog_shell" 480 360
look=(--root --no-textures --effect 0)
XSCREENSAVER_WINDOW=$nofog_window XDG_CONFIG_HOME=$config "$saver" "${look[@]}" --no-fog \
  &>"$work/nofog.log" &
nofog_pid=$!
pids+=($nofog_pid)
XSCREENSAVER_WINDOW=$fog_window XDG_CONFIG_HOME=$config "$saver" "${look[@]}" --fog &>"$work/fog.log" &
fog_pid=$!
pids+=($fog_pid)
# "lit bottom colours" of window $1: pixels with some colour, those of them in
# the bottom sixth (where letterbox bars would be black), distinct colours.
look_stats() {
  local size
  size=$(window_size "$1")
  window_pixels "$1" | awk -v height="${size#*x}" '
    { colour = $3 > 30 || $4 > 30 || $5 > 30; lit += colour; if ($2 >= height * 5 / 6) bottom += colour }
    !seen[$3 " " $4 " " $5]++ { colours++ }
    END { printf "%d %d %d\n", lit, bottom, colours }'
}
city_shown() {
  is_running $nofog_pid && is_running $fog_pid || fail "a display mode ended"
  read -r lit _ < <(look_stats "$nofog_window")
  [ "$lit" -gt 5000 ]
}
poll_interval=1
wait_for "the city in the display mode" 60 city_shown
poll_interval=0.1
sleep 3  # its fade-in, which darkens the colours through many shades, is over
frames=0 bottom_shown=0 most_colours=0 fog_colours=0
for ((i = 0; i < 30 && frames < 8; i++)); do
  is_running $nofog_pid && is_running $fog_pid || fail "a display mode ended"
  read -r lit bottom colours < <(look_stats "$nofog_window")
  read -r _ _ colour_count < <(look_stats "$fog_window")
  [ "$colour_count" -gt "$fog_colours" ] && fog_colours=$colour_count
  sleep 1
  [ "$lit" -gt 5000 ] || continue  # little of the city in view
  frames=$((frames + 1))
  [ "$bottom" -gt 0 ] && bottom_shown=1
  [ "$colours" -gt "$most_colours" ] && most_colours=$colours
done
[ "$frames" -eq 8 ] || fail "the display mode showed the city in $frames of 30 frames"
[ "$bottom_shown" -eq 1 ] || fail "letterbox bars drawn from the settings file (bottom sixth black in 8 frames)"
[ "$most_colours" -le 64 ] || fail "fog, glow or textures in spite of the options: up to $most_colours colours"
[ "$fog_colours" -gt 64 ] || fail "the --fog display mode showed only $fog_colours colours: the check cannot see fog"
pass "no bars, no fog, no glow, flat: at most $most_colours colours in 8 frames (with --fog: $fog_colours)"
# Resized several times, as a daemon's preview is; the file stays as it was.
for size in 300x200 640x480 200x150 480x360; do
  xdotool windowsize --sync "$nofog_shell" "${size%x*}" "${size#*x}"
  sleep 0.5
done
is_running $nofog_pid || fail "the display mode ended after resizes"
kill -TERM $nofog_pid $fog_pid
expect_exit $nofog_pid 10 "--root --no-fog after SIGTERM"
expect_exit $fog_pid 10 "--root --fog after SIGTERM"
cmp -s "$config/lumenvale/lumenvale.ini" "$work/look-ini.txt" ||
  fail "the display mode changed the settings file: $(cat "$config/lumenvale/lumenvale.ini")"
[ "$(stamp)" = "$ini_stamp" ] || fail "the settings file was touched: $(stamp), was $ini_stamp"
[ "$(ls -A "$config/lumenvale")" = lumenvale.ini ] || fail "files beside the settings: $(ls -A "$config/lumenvale")"
pass "after resizes the settings file has the same bytes, time and inode"

# --- options and a missing display
status=0
"$saver" --bogus >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" -eq 2 ] || fail "an unknown option gave status $status"
grep -q -- "--bogus" "$work/err.txt" && grep -q Usage "$work/err.txt" ||
  fail "an unknown option printed: $(cat "$work/err.txt")"
status=0
"$saver" --window-id >/dev/null 2>"$work/err.txt" || status=$?
[ "$status" -eq 2 ] || fail "--window-id without an id gave status $status"
for help in --help -h; do
  status=0
  "$saver" "$help" >"$work/out.txt" 2>&1 || status=$?
  [ "$status" -eq 0 ] && grep -q -- --window-id "$work/out.txt" || fail "$help: status $status"
done
status=0
"$saver" --version >"$work/version.txt" 2>&1 || status=$?
version=$(head -n 1 "$work/version.txt")
[ "$status" -eq 0 ] && [[ "$version" =~ ^lumenvale\ [0-9]+\.[0-9]+\.[0-9]+$ ]] &&
  grep -q '^Copyright (c) 2026 The Lumenvale authors$' "$work/version.txt" &&
  grep -q 'MIT licence' "$work/version.txt" ||
  fail "--version: status $status, '$(cat "$work/version.txt")'"
pass "unknown option: usage and status 2; --help, -h: status 0; --version: $version"

status=0
XSCREENSAVER_WINDOW=garbage XDG_CONFIG_HOME=$work/garbage timeout 10 "$saver" --root \
  >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" -eq 2 ] || fail "XSCREENSAVER_WINDOW=garbage gave status $status"
grep -qx "lumenvale: XSCREENSAVER_WINDOW='garbage' names no window (decimal or 0x hex, 1 to 0x1fffffff)" \
  "$work/err.txt" || fail "XSCREENSAVER_WINDOW=garbage printed: $(cat "$work/err.txt")"
pass "XSCREENSAVER_WINDOW=garbage: $(cat "$work/err.txt"), status 2"

# An id of the right form that names no window is a bad value too.
for given in "XSCREENSAVER_WINDOW=0x1ffffff0 --root" "XSCREENSAVER_WINDOW= --window-id 0x1ffffff0"; do
  status=0
  read -ra words <<<"$given"
  env "${words[0]}" XDG_CONFIG_HOME="$work/nowindow" timeout 10 "$saver" "${words[@]:1}" \
    >"$work/out.txt" 2>"$work/err.txt" || status=$?
  [ "$status" -eq 2 ] || fail "$given: status $status, not 2 ($(cat "$work/err.txt"))"
  grep -qx "lumenvale: window 0x1ffffff0 does not exist" "$work/err.txt" ||
    fail "$given printed: $(cat "$work/err.txt")"
done
[ ! -e "$work/nowindow" ] || fail "a display mode without a window wrote settings"
pass "a window id that names no window, in XSCREENSAVER_WINDOW or --window-id: status 2"

status=0
env -u DISPLAY XDG_CONFIG_HOME=$work/none timeout 10 "$saver" >"$work/out.txt" 2>"$work/err.txt" ||
  status=$?
[ "$status" -eq 1 ] || fail "no display gave status $status"
[ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "no display printed: $(cat "$work/err.txt")"
[ ! -e "$work/none" ] || fail "no display still wrote settings"
pass "no display: one line ($(cat "$work/err.txt")), status 1"

# No fonts at all: one warning, and it draws on (without text).
mkdir -p "$work/nofonts"
printf '<?xml version="1.0"?>\n<fontconfig><dir>%s</dir><cachedir>%s</cachedir></fontconfig>\n' \
  "$work/nofonts" "$work/nofonts/cache" >"$work/nofonts/fonts.conf"
FONTCONFIG_FILE=$work/nofonts/fonts.conf XDG_CONFIG_HOME=$work/nofonts "$saver" --root \
  >"$work/nofonts.txt" 2>&1 &
saver_pid=$!
pids+=($saver_pid)
sleep 3
is_running $saver_pid || fail "no fonts ended it: $(cat "$work/nofonts.txt")"
kill -TERM $saver_pid
expect_exit $saver_pid 10 "without fonts, after SIGTERM"
[ "$(wc -l <"$work/nofonts.txt")" -eq 1 ] && grep -q "^lumenvale: warning: no font found" "$work/nofonts.txt" ||
  fail "without fonts it printed: $(cat "$work/nofonts.txt")"
pass "no fonts: one warning ($(cat "$work/nofonts.txt"))"

# --- -display names the server: a second one with a window manager, and a
# screen too small for 1280x720. Under openbox F11 asks for full screen the
# EWMH way.
first_display=$DISPLAY
start_xvfb 800x600x24
second_display=$DISPLAY
openbox --sm-disable &>"$work/openbox.log" &
pids+=($!)
poll 10 xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 || fail "openbox did not start"
poll 10 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox is not managing"
export DISPLAY=$first_display
XDG_CONFIG_HOME=$work/wm "$saver" -display "$second_display" &>"$work/wm.log" &
saver_pid=$!
pids+=($saver_pid)
export DISPLAY=$second_display
find_window $saver_pid
poll 30 has_size "$window" 640x360 || fail "on an 800x600 screen the window is $(window_size "$window"), not 640x360"
pass "-display $second_display: a 640x360 window on the 800x600 screen"
keys_do_nothing "$window" $saver_pid
pass "under openbox, modifier, Print Screen and media keys left it running"
keys_to "$window" F11
poll 30 has_size "$window" 800x600 || fail "F11 under openbox: the window is $(window_size "$window")"
xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN ||
  fail "F11 under openbox: $(xprop -id "$window" _NET_WM_STATE)"
keys_to "$window" F11
poll 30 has_size "$window" 640x360 || fail "second F11 under openbox: the window is $(window_size "$window")"
pass "F11 under openbox: _NET_WM_STATE_FULLSCREEN over the whole 800x600 screen, and back"
keys_to "$window" Escape
expect_exit $saver_pid 10 "lumenvale under openbox after ESC"
XDG_CONFIG_HOME=$work/wm "$saver" --fullscreen &>"$work/wm-full.log" &
saver_pid=$!
pids+=($saver_pid)
find_window $saver_pid
poll 10 has_size "$window" 800x600 || fail "--fullscreen: the window is $(window_size "$window")"
keys_to "$window" F11
poll 30 has_size "$window" 640x360 || fail "F11 after --fullscreen: the window is $(window_size "$window")"
keys_to "$window" Escape
expect_exit $saver_pid 10 "lumenvale --fullscreen after ESC"
pass "--fullscreen started over the whole screen, F11 gave the stored 640x360; ESC: status 0"

# --- a server without GLX, in every mode: one line naming the display and
# status 1 at once, so that a daemon or locker can log it and fall back.
start_xvfb 800x600x24 -extension GLX
for mode in window root; do
  status=0
  started=$EPOCHREALTIME
  XDG_CONFIG_HOME=$work/noglx timeout 10 "$saver" "--$mode" >"$work/out.txt" 2>"$work/err.txt" ||
    status=$?
  took=$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
  [ "$status" -eq 1 ] || fail "--$mode without GLX gave status $status"
  awk -v t="$took" 'BEGIN { exit !(t < 2) }' || fail "--$mode without GLX took $took s to end"
  [ "$(cat "$work/err.txt")" = "lumenvale: no OpenGL visual on display $DISPLAY" ] ||
    fail "--$mode without GLX printed: $(cat "$work/err.txt")"
done
[ ! -e "$work/noglx" ] || fail "without GLX it wrote settings"
pass "no GLX: '$(cat "$work/err.txt")', status 1 within $took s"
echo "x11 host end to end: all passed"
