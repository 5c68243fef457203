#!/usr/bin/env bash
# End to end on several monitors of one X screen, as the saver runs there:
#   --root       one process draws every monitor of the root window: two side
#                by side (RandR outputs), then three set with xrandr
#                --setmonitor (the middle one primary, the right one
#                portrait); each shows the city, the picture runs on across
#                every bezel, the frame counter is on the primary alone;
#                with --same-view the monitors show the same picture
#   daemon       XScreenSaver starts one display mode per monitor: the two
#                processes find their monitors and show one picture, in
#                step: their pictures change together, and meet at the bezel
#                in 8 of 10 screenshots
#   /s           the Windows saver under Wine covers both monitors, each with
#                its own view, the counter on the primary; with SameView=1
#                the same picture on each
#
# The server is Xorg with the dummy video driver, not Xvfb: Xvfb's RandR has
# one fixed output and ignores xrandr --setmonitor, and Wine takes its
# monitors from RandR's outputs, so neither program could see two monitors
# there. The dummy driver has sixteen outputs that take any mode, and RandR
# 1.5's monitors. Xorg needs root; without it the script reports 77 (skip).
# Usage: monitors_e2e.sh BUILD_DIR
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=e2e_support.sh
source "$(dirname "$0")/e2e_support.sh"

build=${1:?usage: monitors_e2e.sh BUILD_DIR}
repo=$(cd "$(dirname "$0")/../.." && pwd)
saver=$build/lumenvale
[ -x "$saver" ] || fail "no program at $saver"
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: Xorg with the dummy driver needs root"
  exit 77
fi
require_tools Xorg xrandr xwd awk pgrep xscreensaver xscreensaver-command xwdtopnm pnmdepth pnmtopnm pnmtopng
[ -f /usr/lib/xorg/modules/drivers/dummy_drv.so ] || fail "the dummy video driver is not installed"
output_dir=$build/test-output
mkdir -p "$output_dir"
poll_interval=0.5

# --- a private Xorg server on a free display, its screen as large as needed
cat >"$work/xorg.conf" <<'EOF'
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 2048 1024
  EndSubSection
EndSection
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
EndSection
EOF
display_file=$work/display
Xorg -displayfd 3 -noreset -nolisten tcp -config "$work/xorg.conf" -logfile "$work/xorg-server.txt" \
  -novtswitch -sharevts 3>"$display_file" &>"$work/xorg.log" &
pids+=($!)
poll 20 xvfb_has_reported "$!" "$display_file" || fail "Xorg did not report its display"
DISPLAY=:$(head -n 1 "$display_file")
export DISPLAY
unset XSCREENSAVER_WINDOW

# Modes of 640x360 and, upright, 360x640 (60 Hz), for any output.
xrandr --newmode lv640x360 18.24 640 656 720 800 360 363 368 380 -hsync +vsync
xrandr --newmode lv360x640 19.01 360 376 416 480 640 643 648 660 -hsync +vsync
for output in DUMMY0 DUMMY1; do
  xrandr --addmode "$output" lv640x360
  xrandr --addmode "$output" lv360x640
done

two_outputs() {
  xrandr --output DUMMY0 --mode lv640x360 --pos 0x0 --primary --output DUMMY1 --mode lv640x360 --pos 640x0 \
    --fb 1280x360
}
three_monitors() {
  # DUMMY0 stays on for the primary's monitor; the other two are monitors
  # of RandR 1.5 alone, as xrandr --setmonitor defines them.
  xrandr --output DUMMY1 --off --output DUMMY0 --mode lv640x360 --pos 640x0 --primary --fb 1640x640
  xrandr --setmonitor L 640/169x360/95+0+0 none
  xrandr --setmonitor '*M' 640/169x360/95+640+0 DUMMY0
  xrandr --setmonitor P 360/95x640/169+1280+0 none
}
two_outputs
[ "$(xrandr --listmonitors | head -n 1)" = "Monitors: 2" ] || fail "not two monitors: $(xrandr --listmonitors)"
pass "Xorg with the dummy driver on $DISPLAY: $(xrandr --listmonitors | tail -n +2 | tr -s ' ' | tr '\n' ';')"

# --- reading the screen -------------------------------------------------------
# Brightness (the largest channel) and the smallest channel of every pixel
# of the screen, one "x y largest smallest" line each, saved for the checks
# below.
# Read through netpbm, which takes every pixel layout that xwd writes (the
# daemon's windows come as 24 bits a pixel).
take_screen() {
  xwd -silent -root >"$shot" || fail "xwd of the screen"
  # Channels to 0 … 255 whatever the pixel layout gave (the daemon's 24 bits
  # a pixel come out of xwdtopnm with a maxval of its own).
  xwdtopnm <"$shot" 2>/dev/null | pnmdepth 255 2>/dev/null | pnmtopnm -plain 2>/dev/null >"$work/screen.ppm" ||
    fail "xwdtopnm cannot read the screenshot"
  awk 'NR == 1 { next } NR == 2 { width = $1; next } NR == 3 { next }
    { for (i = 1; i <= NF; i++) { c[n % 3] = $i; if (n % 3 == 2) {
        v = c[0] > c[1] ? c[0] : c[1]; v = v > c[2] ? v : c[2]
        m = c[0] < c[1] ? c[0] : c[1]; m = m < c[2] ? m : c[2]
        p = (n - 2) / 3; print p % width, int(p / width), v, m } n++ } }' \
    "$work/screen.ppm" >"$work/screen.txt"
}
# Pixels brighter than 100 in the rectangle x y width height.
lit_in() {
  awk -v l="$1" -v t="$2" -v r=$(($1 + $3)) -v b=$(($2 + $4)) \
    '$1 >= l && $1 < r && $2 >= t && $2 < b && $3 > 100 { n++ } END { print n + 0 }' "$work/screen.txt"
}
# White pixels (the counter's text; lit windows are tinted) in a monitor's
# top-left corner.
text_at() {
  awk -v l="$1" -v t="$2" '$1 >= l && $1 < l + 300 && $2 >= t && $2 < t + 34 && $4 >= 250 { n++ } END { print n + 0 }' \
    "$work/screen.txt"
}
# The brightness step between the columns just left and right of the bezel
# at x (mean over rows top to bottom), and the share of the steps between
# neighbouring columns up to 160 pixels either side that are at least as
# large: where the picture runs on, the bezel is one column boundary among
# others, no edge of the picture.
bezel_steps() {
  awk -v x="$1" -v top="$2" -v bottom="$3" '
    $1 >= x - 161 && $1 < x + 160 && $2 >= top && $2 < bottom { v[$1, $2] = $3 }
    function step(a,  y, s, d) { s = 0; for (y = top; y < bottom; y++) { d = v[a, y] - v[a + 1, y]; s += d < 0 ? -d : d } return s / (bottom - top) }
    END {
      across = step(x - 1)
      for (c = x - 161; c < x + 159; c++) if (c != x - 1) { n++; if (step(c) >= across) larger++ }
      printf "%.2f %.3f\n", across, larger / n
    }' "$work/screen.txt"
}
# The mean brightness difference between two equal rectangles (x y of each, then width height).
mean_difference() {
  awk -v ax="$1" -v ay="$2" -v bx="$3" -v by="$4" -v w="$5" -v h="$6" '
    $1 >= ax && $1 < ax + w && $2 >= ay && $2 < ay + h { a[$1 - ax, $2 - ay] = $3 }
    $1 >= bx && $1 < bx + w && $2 >= by && $2 < by + h { b[$1 - bx, $2 - by] = $3 }
    END { for (k in a) { d = a[k] - b[k]; s += d < 0 ? -d : d } printf "%.2f\n", s / (w * h) }' "$work/screen.txt"
}

# Waits until every monitor (x y width height, one per argument) shows the
# city, then takes the screen once more after a few seconds: the fade-in over.
wait_for_city() {
  local deadline=$((SECONDS + 150)) monitor all
  while :; do
    take_screen
    all=1
    for monitor in "$@"; do
      # shellcheck disable=SC2086 # four numbers
      [ "$(lit_in $monitor)" -gt 300 ] || all=0
    done
    [ "$all" -eq 1 ] && break
    [ "$SECONDS" -lt "$deadline" ] || fail "not every monitor shows the city ($*)"
    for pid in "${watched[@]}"; do is_running "$pid" || fail "the saver ended"; done
    sleep 3
  done
  sleep 3
  take_screen
}

# The picture runs on across each bezel (x top bottom, one per argument) in
# at least the given number of the next screenshots taken 2 s apart: the
# step across it is no outlier, at least 2 % of the column steps beside it
# are as large. (Measured on 61 frames of a flight over two monitors drawn
# headless: 4.4 % and more where the picture runs on; where each monitor
# shows the same view, below 2 % in 17 of 25, the bezel the largest step of
# all in 15. A building's edge may fall on the bezel by chance: hence the
# several screenshots.)
expect_continues() { # needed tries bezel...
  local needed=$1 tries=$2 passed=0 i bezel across share all notes=""
  shift 2
  for ((i = 0; i < tries && passed < needed; i++)); do
    [ "$i" -eq 0 ] || { sleep 2; take_screen; }
    all=1
    for bezel in "$@"; do
      # shellcheck disable=SC2086 # three numbers
      read -r across share < <(bezel_steps $bezel)
      notes+=" ${bezel%% *}:$across/$share"
      awk -v s="$share" 'BEGIN { exit !(s >= 0.02) }' || all=0
    done
    passed=$((passed + all))
  done
  [ "$passed" -ge "$needed" ] || fail "the picture breaks at a bezel in $((i - passed)) of $i screenshots (x:step/share$notes)"
  echo "$passed of $i screenshots; x:step/share$notes"
}
expect_counter_on() { # primary monitor's corner, then the other monitors' corners
  local on off
  on=$(text_at "$1" "$2")
  [ "$on" -ge 400 ] || fail "no frame counter on the primary monitor ($on white pixels)"
  shift 2
  while [ $# -gt 0 ]; do
    off=$(text_at "$1" "$2")
    [ "$off" -lt $((on / 10)) ] || fail "a frame counter at $1,$2 too ($off white pixels against $on)"
    shift 2
  done
}

# Two display modes' pictures change at the same moments: their windows
# (XSCREENSAVER_WINDOW of each process) read one after the other, over and
# over, for 8 s; for 8 in 10 of the first one's changes the second changes
# in the same round or the one next to it. Out of step by more than a round
# (some 30 ms) they change rounds apart.
expect_in_step() { # pid pid
  local pid windows=() round=0 sums previous=() changes_a=() changes_b=() deadline a b near=0 best d
  for pid in "$@"; do
    windows+=("$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')")
  done
  [ "${#windows[@]}" -eq 2 ] && [ -n "${windows[0]}" ] && [ -n "${windows[1]}" ] ||
    fail "the display modes' windows: '${windows[*]}'"
  deadline=$((SECONDS + 8))
  while [ "$SECONDS" -lt "$deadline" ]; do
    sums=("$(xwd -silent -id "${windows[0]}" | md5sum)" "$(xwd -silent -id "${windows[1]}" | md5sum)")
    if [ "${#previous[@]}" -eq 2 ]; then
      [ "${sums[0]}" = "${previous[0]}" ] || changes_a+=("$round")
      [ "${sums[1]}" = "${previous[1]}" ] || changes_b+=("$round")
    fi
    previous=("${sums[@]}")
    round=$((round + 1))
  done
  [ "${#changes_a[@]}" -ge 10 ] && [ "${#changes_b[@]}" -ge 10 ] ||
    fail "the display modes drew too few frames to compare: ${#changes_a[@]} and ${#changes_b[@]} in $round rounds"
  for a in "${changes_a[@]}"; do
    best=$round
    for b in "${changes_b[@]}"; do
      d=$((a > b ? a - b : b - a))
      [ "$d" -lt "$best" ] && best=$d
    done
    [ "$best" -le 1 ] && near=$((near + 1))
  done
  [ $((near * 10)) -ge $((${#changes_a[@]} * 8)) ] ||
    fail "the display modes are out of step: of ${#changes_a[@]} changes of the one, $near came within a round of the other's (${#changes_b[@]} changes, $round rounds in 8 s)"
  echo "$near of ${#changes_a[@]} changes together, $round rounds in 8 s"
}

watched=()
run_root() { # options...
  "$saver" --root --effect 0 "$@" &>>"$work/saver.log" &
  pids+=($!)
  watched=($!)
}
stop_watched() {
  local pid
  for pid in "${watched[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  watched=()
}

# --- --root over two monitors -------------------------------------------------
run_root --fps
wait_for_city "0 0 640 360" "640 0 640 360"
xwdtopnm <"$shot" 2>/dev/null | pnmtopng >"$output_dir/monitors_e2e_root_two.png"
expect_counter_on 0 0 640 0
steps=$(expect_continues 2 3 "640 40 360")
stop_watched
pass "--root, two monitors: the city on both, one picture across the bezel ($steps), the counter on the primary"

run_root --same-view
wait_for_city "0 0 640 360" "640 0 640 360"
difference=$(mean_difference 0 0 640 0 640 360)
awk -v d="$difference" 'BEGIN { exit !(d < 1) }' || fail "--same-view: the two monitors differ by $difference on average"
read -r across share < <(bezel_steps 640 40 360)
stop_watched
pass "--root --same-view: both monitors show the same picture (mean difference $difference; at the bezel a step of $across, larger than all but $share of the steps beside it)"

# --- --root over three monitors from xrandr --setmonitor, one portrait --------
three_monitors
[ "$(xrandr --listmonitors | head -n 1)" = "Monitors: 3" ] || fail "not three monitors: $(xrandr --listmonitors)"
run_root --fps
wait_for_city "0 0 640 360" "640 0 640 360" "1280 0 360 640"
xwdtopnm <"$shot" 2>/dev/null | pnmtopng >"$output_dir/monitors_e2e_root_three.png"
expect_counter_on 640 0 0 0 1280 0
# Below the two landscape monitors there is no monitor: black.
[ "$(lit_in 0 360 1280 280)" -eq 0 ] || fail "something is drawn where no monitor is"
steps=$(expect_continues 2 3 "640 40 360" "1280 40 360")
stop_watched
pass "--root, three monitors set with xrandr --setmonitor: the city on each, one picture across both bezels ($steps), the counter on the middle (primary)"

# --- XScreenSaver, one display mode per monitor ------------------------------
two_outputs
for name in L M P; do xrandr --delmonitor "$name" >/dev/null 2>&1 || true; done
[ "$(xrandr --listmonitors | head -n 1)" = "Monitors: 2" ] || fail "not two monitors again: $(xrandr --listmonitors)"
as_daemon_user=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
chmod 755 "$work"
hack=$work/bin/lumenvale
install -D -m 755 "$saver" "$hack"
# A frame every 0.3 s, which both keep up with however busy the machine.
hack_options="--root --effect 0 --fps --delay 300000"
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
programs:							\\
  GL: $hack $hack_options	\\n\\

EOF
chown -R nobody "$home"
HOME=$home "${as_daemon_user[@]}" xscreensaver --no-splash --verbose &>"$work/daemon.log" &
pids+=($!)
daemon_answers() { HOME=$home xscreensaver-command -time &>/dev/null; }
poll 10 daemon_answers || fail "the daemon does not answer"
HOME=$home xscreensaver-command -activate >/dev/null || fail "xscreensaver-command -activate"
two_hacks() { [ "$(pgrep -c -f -x "$hack $hack_options")" -eq 2 ]; }
wait_for "the daemon starts one display mode per monitor" 20 two_hacks
mapfile -t watched < <(pgrep -f -x "$hack $hack_options")
wait_for_city "0 0 640 360" "640 0 640 360"
xwdtopnm <"$shot" 2>/dev/null | pnmtopng >"$output_dir/monitors_e2e_daemon.png"
expect_counter_on 0 0 640 0
# Two processes, each drawing its frames for instants on the grid of the
# frame delay that both share and showing each at its instant: as long as
# both keep up, their pictures change at the same moments, and they meet as
# one picture at the bezel.
in_step=$(expect_in_step "${watched[@]}")
steps=$(expect_continues 8 10 "640 40 360")
HOME=$home xscreensaver-command -deactivate >/dev/null || true
for pid in "${watched[@]}"; do poll 10 is_gone "$pid" || fail "a display mode still runs after the daemon deactivated"; done
watched=()
grep -q "^[Ll]umenvale: " "$work/daemon.log" && fail "a display mode reported: $(grep "^[Ll]umenvale: " "$work/daemon.log")"
pass "XScreenSaver: two display modes, each on its monitor, in step ($in_step), one picture across the bezel ($steps), the counter on the primary"

# --- the Windows saver under Wine -------------------------------------------
scr=${LUMENVALE_SCR:-}
if [ -z "$scr" ]; then
  scr=$("$repo/scripts/build-windows" 2>"$work/build-windows.log") || fail "scripts/build-windows"
fi
[ -f "$scr" ] || fail "no Windows saver at $scr"
require_tools wine wineboot wineserver winepath xdotool
undo_at_exit() { if [ -d "$work/prefix" ]; then WINEPREFIX=$work/prefix wineserver -k; fi; }
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
timeout 120 wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot"
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
appdata=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
ini=$(winepath -u "$appdata\\Lumenvale\\lumenvale.ini" 2>/dev/null)
[ -n "$ini" ] || fail "no %APPDATA% in the prefix"
mkdir -p "$(dirname "$ini")" "$work/cwd"
run_scr() { # settings lines...
  printf '%s\r\n' "[Settings]" "SetDefaults=1" "Effect=0" "ShowFog=1" "$@" >"$ini"
  (cd "$work/cwd" && exec wine "$scr" /s) &>>"$work/scr.log" &
  pids+=($!)
  watched=($!)
}
run_scr ShowFPS=1
wait_for_city "0 0 640 360" "640 0 640 360"
xwdtopnm <"$shot" 2>/dev/null | pnmtopng >"$output_dir/monitors_e2e_wine.png"
expect_counter_on 0 0 640 0
steps=$(expect_continues 2 3 "640 40 360")
stop_watched
no_saver_window() { [ -z "$(xdotool search --name '^Screen Saver$' 2>/dev/null)" ]; }
wait_for "the saver's window is gone" 20 no_saver_window
pass "/s under Wine: both monitors, one picture across the bezel ($steps), the counter on the primary"

run_scr SameView=1
wait_for_city "0 0 640 360" "640 0 640 360"
difference=$(mean_difference 0 0 640 0 640 360)
awk -v d="$difference" 'BEGIN { exit !(d < 1) }' || fail "SameView=1: the two monitors differ by $difference on average"
stop_watched
pass "/s under Wine with SameView=1: the same picture on both monitors (mean difference $difference)"
echo "monitors end to end: all passed"
