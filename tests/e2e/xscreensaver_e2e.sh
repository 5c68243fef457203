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

build=${1:?usage: xscreensaver_e2e.sh BUILD_DIR}
saver=$build/lumenvale
[ -x "$saver" ] || { echo "FAIL: no program at $saver"; exit 1; }
for tool in Xvfb xscreensaver xscreensaver-command xwd od awk pgrep timeout; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/deps test)"; exit 1; }
done

# The daemon runs no display modes as root: run it as nobody then.
as_daemon_user=()
daemon_uid=$(id -u)
if [ "$daemon_uid" -eq 0 ]; then
  daemon_uid=$(id -u nobody)
  as_daemon_user=(setpriv --reuid="$daemon_uid" --regid="$(id -g nobody)" --clear-groups)
fi

work=$(mktemp -d)
chmod 755 "$work"
pids=()
hack_pid=""
cleanup() {
  for pid in $hack_pid "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -s "$work/daemon.log" ] && { echo "--- daemon.log"; tail -n 25 "$work/daemon.log"; }
  exit 1
}
pass() { echo "ok: $*"; }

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
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x16 -nolisten tcp &>"$work/xvfb.log" &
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

HOME=$home "${as_daemon_user[@]}" xscreensaver --no-splash --verbose &>"$work/daemon.log" &
pids+=($!)
daemon_pid=$!
for ((i = 0; i < 100; i++)); do
  HOME=$home xscreensaver-command -time &>/dev/null && break
  kill -0 $daemon_pid 2>/dev/null || fail "the daemon ended at start-up"
  sleep 0.1
done
HOME=$home xscreensaver-command -time &>/dev/null || fail "the daemon does not answer"
pass "XScreenSaver daemon running as uid $daemon_uid on $DISPLAY"

HOME=$home xscreensaver-command -activate >/dev/null || fail "xscreensaver-command -activate"
for ((i = 0; i < 150; i++)); do
  hack_pid=$(pgrep -u "$daemon_uid" -f -x "$hack --root --effect 6" || true)
  [ -n "$hack_pid" ] && break
  sleep 0.1
done
[ -n "$hack_pid" ] || fail "the daemon did not start $hack"
pass "activated: the daemon runs $hack --root --effect 6 (pid $hack_pid)"

# One screenshot of the screen, reduced to what a person would judge:
#   lit     bright pixels outside the top-left corner (lit windows, lights)
#   text    bright pixels in the corner where effect 6 shows the sign texture
#   corner  a checksum of that corner, which stays still while the city moves
#   rest    a checksum of everything else
#   glow    rows of the sky where nearly every pixel has the dim, non-black
#           colour of the horizon glow (black where opaque clouds would hide it)
shot=$work/shot.xwd
frame_stats() {
  local header offset
  xwd -root -silent >"$shot" || fail "xwd of the root window"
  # The header's fields: size 0, width 4, height 5, byte order 7, bits per
  # pixel 11, bytes per line 12, colour masks 14-16, colour entries 19.
  header=($(od -An -v -tu4 --endian=big -N100 "$shot"))
  [ $((header[4] * header[11] / 8)) -eq "${header[12]}" ] || fail "padded screenshot rows"
  offset=$((header[0] + header[19] * 12))
  tail -c +$((offset + 1)) "$shot" | od -An -v -tu1 -w"${header[12]}" |
    awk -v msb="${header[7]}" -v width="${header[4]}" -v bytes=$((header[11] / 8)) \
      -v rmask="${header[14]}" -v gmask="${header[15]}" -v bmask="${header[16]}" '
      function low_bit(mask,  bit) { bit = 1; while (mask % 2 == 0) { mask /= 2; bit *= 2 } return bit }
      function channel(value, mask, bit) { return int(int(value / bit) % (mask / bit + 1) * 255 / (mask / bit)) }
      BEGIN { rbit = low_bit(rmask); gbit = low_bit(gmask); bbit = low_bit(bmask) }
      {
        y = NR - 1
        for (x = 0; x < width; x++) {
          value = 0
          if (msb == 1) for (k = 1; k <= bytes; k++) value = value * 256 + $(x * bytes + k)
          else for (k = bytes; k >= 1; k--) value = value * 256 + $(x * bytes + k)
          r = channel(value, rmask, rbit); g = channel(value, gmask, gbit); b = channel(value, bmask, bbit)
          top = r > g ? r : g; top = top > b ? top : b
          mix = (r * 3 + g * 5 + b * 7) * ((x * 131 + y * 31) % 97 + 1)
          if (x < 500 && y < 500) { corner += mix; if (top > 200) text++; continue }
          rest += mix
          if (top > 150) lit++
          if (x >= 520 && y < 700) { row[y]++; if (top >= 8 && top <= 150) dim[y]++ }
        }
      }
      END {
        for (y in row) if (dim[y] >= 0.8 * row[y]) glow++
        printf "%d %d %.0f %.0f %d\n", lit, text, corner, rest, glow
      }'
}

# The city appears once its textures are painted and its blocks recorded.
city=0
for ((i = 0; i < 60; i++)); do
  kill -0 "$hack_pid" 2>/dev/null || fail "the program ended while the daemon was active"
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
# corner too: measure the still corner only once the fade-in is over.
sleep 2
read -r lit text corner rest glow < <(frame_stats)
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
for ((i = 0; i < 100; i++)); do
  kill -0 "$hack_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$hack_pid" 2>/dev/null && fail "the program still runs 10 s after the daemon deactivated"
grep -q "^Lumenvale: " "$work/daemon.log" && fail "the program reported an error"
pass "deactivated: the program ended"
echo "xscreensaver end to end: all passed"
