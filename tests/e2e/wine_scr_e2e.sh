#!/usr/bin/env bash
# End to end: the Windows screen saver lumenvale.scr under Wine, on an Xvfb
# display of its own, in a fresh Wine prefix.
#   /c               returns at once and starts nothing
#   /s               covers the screen, writes the first-run settings to
#                    %APPDATA%\Lumenvale\lumenvale.ini, draws, keeps running,
#                    G flips ShowFog in the file, a second /s leaves it alone,
#                    Escape ends it with status 0
#   /p <handle>      runs as a child filling the given window and ends when
#                    that window is destroyed
#   pointer          moving 4 pixels (|dx| + |dy|) keeps the saver, 5 ends it;
#                    a middle click ends it
#   no GLX           GL start-up fails: an error box captioned "Lumenvale"
#                    shows; once dismissed the saver runs on until Escape
# Usage: bash tests/e2e/wine_scr_e2e.sh BUILD_DIR
# Cross-builds with scripts/build-windows unless LUMENVALE_SCR names a .scr.
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=e2e_support.sh
source "$(dirname "$0")/e2e_support.sh"

repo=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-$repo/build/test}
output_dir=$build_dir/test-output
mkdir -p "$output_dir"

require_tools wine wineboot wineserver winedbg winepath Xvfb xdotool xwd od awk xwdtopnm pnmtopng
# Wine's debugger and whole screenshots are slow: poll less often.
poll_interval=0.5
undo_at_exit() { if [ -d "$work/prefix" ]; then WINEPREFIX=$work/prefix wineserver -k; fi; }

scr=${LUMENVALE_SCR:-}
if [ -z "$scr" ]; then
  scr=$("$repo/scripts/build-windows" 2>"$work/build.log" | tail -n 1)
  [ -f "$scr" ] || fail "the cross build made no lumenvale.scr"
fi
[ -f "$scr" ] || fail "no such file: $scr"
pass "saver: $scr"

start_xvfb 1280x720x24

# A fresh prefix, quiet, without the Mono and Gecko installers.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
timeout 120 wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot"
appdata=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
ini=$(winepath -u "$appdata\\Lumenvale\\lumenvale.ini" 2>/dev/null)
[ -n "$appdata" ] && [ -n "$ini" ] || fail "no %APPDATA% in the prefix"
pass "prefix ready; settings expected in $ini"

# The saver runs in a folder of its own: nothing may be written there.
mkdir -p "$work/cwd"
run_scr() { (cd "$work/cwd" && exec wine "$scr" "$@") >>"$work/scr.log" 2>&1; }

ini_value() { tr -d '\r' <"$ini" | sed -n "s/^$1=//p"; }
ini_has() { [ -f "$ini" ] && [ "$(ini_value "$1" 2>/dev/null)" = "$2" ]; }

saver_window() { xdotool search --name '^Screen Saver$' 2>/dev/null | head -n 1; }
has_saver_window() { [ -n "$(saver_window)" ]; }

# Window handles of the saver's windows, from Wine's debugger.
window_handle() { wine winedbg --command "info wnd" 2>/dev/null | tr -d '\r' |
  awk -v title="$1" '$2 ~ /^WindowsScreenSave/ && substr($0, length($0) - length(title)) == " " title {
    print $1
    exit
  }'; }
has_window_handle() { [ -n "$(window_handle "$1")" ]; }

# Starts a full-screen saver in the background and waits for its window.
start_full_screen() {
  run_scr /s &
  saver_pid=$!
  saver_started=$SECONDS
  wait_for "the full-screen saver shows its window" 60 has_saver_window
}

# --- /c: the configuration dialog does not exist -----------------------------
started=$SECONDS
timeout 60 bash -c "cd '$work/cwd' && exec wine '$scr' /c" >>"$work/scr.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "/c ended with status $status (124: still running after 60 s)"
[ ! -e "$ini" ] || fail "/c started the saver: it wrote $ini"
has_saver_window && fail "/c left a saver window"
pass "/c returned in $((SECONDS - started)) s without a window"

# --- /s: the full-screen saver ----------------------------------------------
start_full_screen
eval "$(xdotool getwindowgeometry --shell "$(saver_window)")"
[ "$X" -eq 0 ] && [ "$Y" -eq 0 ] && [ "$WIDTH" -eq 1280 ] && [ "$HEIGHT" -eq 720 ] ||
  fail "the saver window is ${WIDTH}x${HEIGHT} at $X,$Y, not the whole 1280x720 screen"
pass "/s covers the screen"

# The window size comes last, after the first-run defaults.
wait_for "the saver writes its settings file" 30 ini_has WindowHeight 720
for expected in SetDefaults=1 Effect=1 ShowFog=1 WindowWidth=1280 WindowHeight=720; do
  ini_has "${expected%%=*}" "${expected#*=}" || fail "$ini lacks $expected: $(tr -d '\r' <"$ini" | tr '\n' ' ')"
done
[ -z "$(ls -A "$work/cwd")" ] || fail "the saver wrote into its current folder: $(ls "$work/cwd")"
pass "first run wrote the defaults to %APPDATA%\\Lumenvale\\lumenvale.ini"

# Something is drawn: the loading screen's ring and text, or the city.
lit_share() {
  # Share of colour channels brighter than 40 of 255.
  window_pixels root | awk '{ lit += ($3 > 40) + ($4 > 40) + ($5 > 40) } END { printf "%.6f\n", lit / (NR * 3) }'
}
is_drawn() {
  drawn_share=$(lit_share) && awk -v share="$drawn_share" 'BEGIN { exit share < 0.001 }'
}
# The last screenshot as a PNG file.
save_shot() { xwdtopnm <"$shot" 2>/dev/null | pnmtopng >"$1" 2>/dev/null; }
wait_for "the saver draws something (over 0.1% of the screen lit)" 90 is_drawn
save_shot "$output_dir/wine_scr_e2e.png"
pass "the saver draws: $drawn_share of the screen lit; picture in $output_dir/wine_scr_e2e.png"

xdotool key g
wait_for "G turns ShowFog off in the file" 20 ini_has ShowFog 0
xdotool key g
wait_for "a second G turns ShowFog on again" 20 ini_has ShowFog 1
pass "G flips ShowFog in the file"

started=$SECONDS
timeout 60 bash -c "cd '$work/cwd' && exec wine '$scr' /s" >>"$work/scr.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "a second /s ended with status $status (124: still running after 60 s)"
is_running "$saver_pid" || fail "a second /s ended the first saver"
[ "$(xdotool search --name '^Screen Saver$' | wc -l)" -eq 1 ] || fail "two saver windows after a second /s"
pass "a second /s returned in $((SECONDS - started)) s and left the first running"

# --- /p: a preview inside the full-screen saver's window --------------------
# Wine's window tree: a visible child window (style 5xxxxxxx: WS_CHILD and
# WS_VISIBLE) titled Preview, one level below the full-screen saver window.
preview_is_child_of_saver() {
  wine winedbg --command "info wnd" 2>/dev/null | tr -d '\r' | awk '
    BEGIN { saver = -1 }
    { indent = match($0, /[^ ]/) - 1 }
    saver >= 0 && indent <= saver { saver = -1 }
    saver >= 0 && indent == saver + 1 && / Preview$/ && $3 ~ /^5/ { found = 1 }
    $2 ~ /^WindowsScreenSave/ && / Screen Saver$/ { saver = indent }
    END { exit !found }'
}
wait_for "Wine's debugger lists the saver window" 30 has_window_handle "Screen Saver"
parent=$((16#$(window_handle "Screen Saver")))
# Without a settings file the preview writes a new one: the first-run defaults,
# then its own size, which is the parent's client area.
rm -f "$ini"
run_scr /p "$parent" &
preview_pid=$!
wait_for "the preview shows a child window of the saver window" 60 preview_is_child_of_saver
wait_for "the preview starts up and writes its settings" 60 ini_has WindowHeight 720
for expected in SetDefaults=1 WindowWidth=1280 WindowHeight=720; do
  ini_has "${expected%%=*}" "${expected#*=}" || fail "the preview's settings lack $expected"
done
is_running "$preview_pid" || fail "the preview ended after starting"
pass "the preview runs as a child window filling window $parent"

while [ $((SECONDS - saver_started)) -lt 10 ]; do sleep 0.5; done
is_running "$saver_pid" || fail "the full-screen saver ended within 10 s"
pass "the full-screen saver ran for $((SECONDS - saver_started)) s"

xdotool key Escape
expect_exit "$saver_pid" 30 "the full-screen saver after Escape"
pass "Escape ended the full-screen saver with status 0"
expect_exit "$preview_pid" 30 "the preview after its parent window was destroyed"
pass "the preview ended with its parent window"

# --- the pointer -------------------------------------------------------------
xdotool mousemove 640 360
start_full_screen
# Keys sent right after the saver window is mapped may never reach Wine; once
# the saver has drawn its first screens it receives them.
wait_for "the saver draws something" 90 is_drawn
fog_before=$(ini_value ShowFog)
xdotool mousemove_relative -- 2 -2
# Input is handled in order: once the G that follows the move is in the file,
# the move has been handled too, by a saver still running.
xdotool key g
wait_for "the saver handles a G after a 4-pixel pointer move (ended or stalled)" 60 \
  ini_has ShowFog $((1 - fog_before))
is_running "$saver_pid" || fail "moving the pointer 4 pixels ended the saver"
xdotool mousemove_relative 1 0
expect_exit "$saver_pid" 30 "the full-screen saver after a 5-pixel pointer move"
pass "a 4-pixel pointer move keeps the saver, 5 pixels end it"

start_full_screen
sleep 2
xdotool click 2
expect_exit "$saver_pid" 30 "the full-screen saver after a middle click"
pass "a middle click ends the saver"

# --- GL start-up failure ----------------------------------------------------
# Wine's desktop belongs to the first display; end it before changing display.
wineserver -k
start_xvfb 1280x720x24 -extension GLX
error_box() { xdotool search --onlyvisible --name '^Lumenvale$' 2>/dev/null | head -n 1; }
has_error_box() { [ -n "$(error_box)" ]; }
has_no_error_box() { ! has_error_box; }
has_visible_saver_window() { [ -n "$(xdotool search --onlyvisible --name '^Screen Saver$' 2>/dev/null)" ]; }
sed -i 's/^ShowFog=[0-9-]*/ShowFog=0/' "$ini"
run_scr /s &
saver_pid=$!
wait_for "an error box captioned Lumenvale shows when GL cannot start" 60 has_error_box
xwd -root -silent >"$shot" && save_shot "$output_dir/wine_scr_e2e_error.png"
# The pointer stays put (on the box) so that only the key dismisses it.
xdotool key Return
wait_for "Return dismisses the error box" 20 has_no_error_box
wait_for "the saver window shows after the error box" 30 has_visible_saver_window
# Without GL the settings were never loaded: ShowFog is off in memory and G
# writes 1. The write shows that the saver still handles its messages.
xdotool key g
wait_for "the saver without GL handles G (ended or stalled)" 30 ini_has ShowFog 1
is_running "$saver_pid" || fail "the saver ended after its error box was dismissed"
xdotool key Escape
expect_exit "$saver_pid" 30 "the saver without GL after Escape"
pass "without GL the error box shows, then the saver runs on until Escape; picture in $output_dir/wine_scr_e2e_error.png"

echo "wine_scr_e2e: all checks passed in $SECONDS s"
