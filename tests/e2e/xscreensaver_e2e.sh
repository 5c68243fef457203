#!/usr/bin/env bash
# End-to-end check of the program as an XScreenSaver display mode: the real
# daemon, on a private Xvfb server, runs the freshly built program from a
# ~/.xscreensaver (in a temporary HOME) that lists only it, with an effect
# option. The program must draw the city into the daemon's window and end
# when the daemon deactivates.
#
# The screen has 16-bit colour, so the daemon's window has no alpha channel,
# as on many real displays: the texture bank must paint off-screen for the
# clouds to stay transparent and let the horizon glow through. The effect is
# 6, the sign texture shown still in the top-left corner while the city moves.
# Usage: xscreensaver_e2e.sh BUILD_DIR
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=e2e_support.sh
source "$(dirname "$0")/e2e_support.sh"

build=${1:?usage: xscreensaver_e2e.sh BUILD_DIR}
saver=$build/lumenvale
[ -x "$saver" ] || fail "no program at $saver"
require_tools Xvfb xscreensaver xscreensaver-command xwd od awk pgrep timeout

# The daemon runs no display modes as root: run it as nobody then.
as_daemon_user=()
daemon_uid=$(id -u)
if [ "$daemon_uid" -eq 0 ]; then
  daemon_uid=$(id -u nobody)
  as_daemon_user=(setpriv --reuid="$daemon_uid" --regid="$(id -g nobody)" --clear-groups)
fi

chmod 755 "$work"
# The display mode is the daemon's child, not ours.
hack_pid=""
undo_at_exit() { [ -z "$hack_pid" ] || kill "$hack_pid"; }

# A copy that the daemon's user can run wherever the build folder is.
hack=$work/bin/lumenvale
install -D -m 755 "$saver" "$hack"
home=$work/home
mkdir -p "$home"
cat >"$home/.xscreensaver" <<EOF
mode:		one
selected:	0
timeout:	0:30:00
cycle:		0:00:00
lock:		False
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
nice:		0
programs:							\\
  GL: $hack --root --effect 6	\\n\\

EOF
chown -R "$daemon_uid" "$home"

# --- a private X server with 16-bit colour on a free display
start_xvfb 1280x1024x16

HOME=$home "${as_daemon_user[@]}" xscreensaver --no-splash --verbose &>"$work/daemon.log" &
pids+=($!)
daemon_pid=$!
daemon_answers() {
  is_running $daemon_pid || fail "the daemon ended at start-up"
  HOME=$home xscreensaver-command -time &>/dev/null
}
poll 10 daemon_answers || fail "the daemon does not answer"
pass "XScreenSaver daemon running as uid $daemon_uid on $DISPLAY"

HOME=$home xscreensaver-command -activate >/dev/null || fail "xscreensaver-command -activate"
find_hack() { hack_pid=$(pgrep -u "$daemon_uid" -f -x "$hack --root --effect 6"); }
poll 15 find_hack || fail "the daemon did not start $hack"
pass "activated: the daemon runs $hack --root --effect 6 (pid $hack_pid)"

# One screenshot of the screen, reduced to what a person would judge:
#   lit     bright pixels outside the top-left corner (lit windows, lights)
#   text    bright pixels in the corner where effect 6 shows the sign texture
#   corner  a checksum of that corner, which stays still while the city moves
#   rest    a checksum of everything else
#   glow    rows of the sky where nearly every pixel has the dim, non-black
#           colour of the horizon glow (black where opaque clouds would hide it)
frame_stats() {
  window_pixels root | awk '
    {
      x = $1; y = $2; r = $3; g = $4; b = $5
      top = r > g ? r : g; top = top > b ? top : b
      mix = (r * 3 + g * 5 + b * 7) * ((x * 131 + y * 31) % 97 + 1)
      if (x < 500 && y < 500) { corner += mix; if (top > 200) text++; next }
      rest += mix
      if (top > 150) lit++
      if (x >= 520 && y < 700) { row[y]++; if (top >= 8 && top <= 150) dim[y]++ }
    }
    END {
      for (y in row) if (dim[y] >= 0.8 * row[y]) glow++
      printf "%d %d %.0f %.0f %d\n", lit, text, corner, rest, glow
    }'
}

# The city appears once its textures are painted and its blocks recorded.
city=0
for ((i = 0; i < 60; i++)); do
  is_running "$hack_pid" || fail "the program ended while the daemon was active"
  read -r lit text corner rest glow < <(frame_stats)
  if [ "$lit" -gt 800 ] && [ "$text" -gt 3000 ]; then city=1; break; fi
  sleep 2
done
[ "$city" -eq 1 ] || fail "no city with the sign texture in the corner ($lit lit, $text text pixels)"
pass "the city is drawn into the daemon's window: $lit lit pixels"

# Effect 6 keeps the corner still while the flight goes on; the horizon glow
# shows through the clouds once the camera faces open sky (a low flyby may
# hide it for a few seconds).
# The city fades in over 1.5 s after it first shows, and the fade darkens the
# corner too: measure the still corner only once the fade-in is over, when
# three screenshots over two seconds show the same corner (longer on a loaded
# machine).
read -r lit text corner rest glow < <(frame_stats)
still=0
for ((i = 0; i < 60 && still < 2; i++)); do
  sleep 1
  previous_corner=$corner
  read -r lit text corner rest glow < <(frame_stats)
  if [ "$corner" = "$previous_corner" ]; then still=$((still + 1)); else still=0; fi
done
[ "$still" -ge 2 ] || fail "the corner of effect 6 never stood still in 60 s"
first_corner=$corner first_rest=$rest moved=0 glowing=$glow
for ((i = 0; i < 25 && (moved == 0 || glowing < 3); i++)); do
  sleep 2
  read -r lit text corner rest glow < <(frame_stats)
  [ "$corner" = "$first_corner" ] || fail "the corner of effect 6 changed ($text text pixels)"
  [ "$rest" != "$first_rest" ] && moved=1
  [ "$glow" -gt "$glowing" ] && glowing=$glow
done
mkdir -p "$build/test-output"
cp "$shot" "$build/test-output/xscreensaver_e2e.xwd"
[ "$moved" -eq 1 ] || fail "the city did not move"
pass "effect 6: the sign texture stands still in the corner ($text text pixels) while the city moves"
[ "$glowing" -ge 3 ] || fail "no horizon glow through the clouds ($glowing sky rows)"
pass "the horizon glow shows through the clouds ($glowing sky rows)"

HOME=$home xscreensaver-command -deactivate >/dev/null || fail "xscreensaver-command -deactivate"
poll 10 is_gone "$hack_pid" || fail "the program still runs 10 s after the daemon deactivated"
grep -q "^Lumenvale: " "$work/daemon.log" && fail "the program reported an error"
# Its window destroyed by the daemon is how a display mode ends: no noise.
grep "^lumenvale: " "$work/daemon.log" && fail "the program logged messages"
pass "deactivated: the program ended, and logged nothing"
echo "xscreensaver end to end: all passed"
