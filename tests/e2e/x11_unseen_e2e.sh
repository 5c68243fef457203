#!/usr/bin/env bash
# End-to-end check that the Linux program draws nothing while nobody can see
# its window, and draws again as soon as the window shows, on private Xvfb
# servers: a window it is given, unmapped (--window-id); its own window
# unmapped, and covered by another window (no window manager); minimised and
# on another workspace under openbox. Its processor time while hidden comes
# from /proc/PID/stat, and it must use almost none.
# Usage: x11_unseen_e2e.sh BUILD_DIR
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=e2e_support.sh
source "$(dirname "$0")/e2e_support.sh"

build=${1:?usage: x11_unseen_e2e.sh BUILD_DIR}
saver=$build/lumenvale
[ -x "$saver" ] || fail "no program at $saver"
require_tools Xvfb xdotool xlogo xwininfo xprop xwd od awk openbox getconf

# Hidden, the program may use at most this share of one core (the work of an
# event now and then); drawing a frame every 16 ms takes far more.
hidden_limit=5
measure_seconds=4

# The pixels of window $1 into file $2; false while it cannot be read as a
# true-colour picture (just mapped, being unmapped, or between workspaces,
# where xwd may read it in another form).
shoot() {
  local header
  xwd -silent -id "$1" >"$shot" 2>/dev/null || return 1
  read -ra header < <(od -An -v -tu4 -w100 --endian=big -N100 "$shot")
  case "${header[11]:-0}" in 8 | 16 | 32) ;; *) return 1 ;; esac
  [ "${header[14]}" -ne 0 ] && [ "${header[15]}" -ne 0 ] && [ "${header[16]}" -ne 0 ] || return 1
  xwd_pixels "$shot" >"$2"
}
# True when two screenshots of window $1 half a second apart differ in more
# than 1 % of its pixels: it is being drawn.
drawing() {
  shoot "$1" "$work/before.txt" || return 1
  sleep 0.5
  shoot "$1" "$work/after.txt" || return 1
  paste -d '|' "$work/after.txt" "$work/before.txt" |
    awk -F '|' '$1 != $2 { n++ } END { exit !(n * 100 > NR) }'
}

# Hides window $2 of process $1 with the command that follows, checks that
# it then uses almost no processor time, shows it again with the command
# given after "--", and checks that it draws again. Sets report.
# Usage: check_hidden PID WINDOW DESCRIPTION HIDE... -- SHOW...
check_hidden() {
  local pid=$1 window=$2 what=$3 hide=() shown_cpu hidden_cpu
  shift 3
  while [ "$1" != -- ]; do hide+=("$1"); shift; done
  shift
  wait_for "$what: the window is drawn before it is hidden" 60 drawing "$window"
  shown_cpu=$(cpu_share "$pid" "$measure_seconds")
  "${hide[@]}"
  sleep 1  # the frame under way, and the window manager's own steps
  hidden_cpu=$(cpu_share "$pid" "$measure_seconds")
  is_running "$pid" || fail "$what: the program ended: $(cat "$work"/*.log)"
  [ "$hidden_cpu" -le $((hidden_limit * 10)) ] ||
    fail "$what: $(percent "$hidden_cpu") of a core while hidden (at most $hidden_limit %; $(percent "$shown_cpu") while shown)"
  "$@"
  wait_for "$what: the window shows again" 30 is_viewable "$window"
  wait_for "$what: it draws again once the window shows" 30 drawing "$window"
  report="$(percent "$hidden_cpu") of a core hidden, $(percent "$shown_cpu") shown"
}

# --- a window it is given, unmapped ------------------------------------------
start_xvfb 1280x800x24
xlogo -name given -geometry 320x240+20+20 &>"$work/xlogo.log" &
pids+=($!)
shell=$(timeout 10 xdotool search --sync --classname '^given$' | head -n 1) || fail "no xlogo window"
child=""
for ((i = 0; i < 50 && ${#child} == 0; i++)); do
  child=$(xwininfo -children -id "$shell" | awk '$1 ~ /^0x/ && /\(\)/ {print $1; exit}')
  [ -n "$child" ] || sleep 0.1
done
[ -n "$child" ] || fail "xlogo has no drawing window"
XDG_CONFIG_HOME=$work/given "$saver" --window-id "$child" &>"$work/given.log" &
saver_pid=$!
pids+=($saver_pid)
check_hidden $saver_pid "$child" "--window-id, the window unmapped" \
  xdotool windowunmap --sync "$child" -- xdotool windowmap --sync "$child"
pass "--window-id of an unmapped window: $report; drawing again once mapped"
# The window it lies in unmapped: the given window stays mapped, but unseen.
check_hidden $saver_pid "$child" "--window-id, the window it lies in unmapped" \
  xdotool windowunmap --sync "$shell" -- xdotool windowmap --sync "$shell"
pass "--window-id inside an unmapped window: $report; drawing again once mapped"
kill -TERM $saver_pid
expect_exit $saver_pid 10 "--window-id after SIGTERM"

# --- its own window, without a window manager: unmapped, covered -------------
start_own_window "$work/own" --geometry 480x300+0+0
check_hidden $saver_pid "$window" "its own window unmapped" \
  xdotool windowunmap --sync "$window" -- xdotool windowmap --sync "$window"
pass "its own window unmapped: $report; drawing again once mapped"
cover() {
  xlogo -name cover -geometry 600x400+0+0 &>"$work/cover.log" &
  cover_pid=$!
  pids+=($cover_pid)
  timeout 10 xdotool search --sync --classname '^cover$' >/dev/null || fail "no covering window"
}
uncover() { kill $cover_pid; }
check_hidden $saver_pid "$window" "its own window covered by another" cover -- uncover
pass "its own window covered by another: $report; drawing again once uncovered"
kill -TERM $saver_pid
expect_exit $saver_pid 10 "its own window after SIGTERM"

# --- under openbox: minimised, on another workspace ---------------------------
openbox --sm-disable &>"$work/openbox.log" &
pids+=($!)
poll 10 eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
  fail "openbox is not managing"
poll 10 eval '[ "$(xdotool get_num_desktops 2>/dev/null)" -ge 2 ]' || fail "openbox has fewer than two workspaces"
start_own_window "$work/wm" --geometry 480x300
wait_for "openbox shows the window" 30 is_viewable "$window"
check_hidden $saver_pid "$window" "its own window minimised" \
  xdotool windowminimize --sync "$window" -- xdotool windowactivate --sync "$window"
pass "its own window minimised: $report; drawing again once restored"
check_hidden $saver_pid "$window" "its own window on another workspace" \
  xdotool set_desktop 1 -- xdotool set_desktop 0
pass "its own window on another workspace: $report; drawing again on its own"
keys_to "$window" Escape
expect_exit $saver_pid 10 "its own window under openbox after ESC"
echo "x11 unseen end to end: all passed"
