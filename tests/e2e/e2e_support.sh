# shellcheck shell=bash
# Helpers of the end-to-end scripts, sourced at their start: a scratch folder
# that is removed at exit together with the processes listed in pids, failing
# and passing, waiting, a private X server and the pixels of a screenshot.
# A script with more to undo at exit (a package, a Wine server) redefines
# undo_at_exit.

work=$(mktemp -d)
pids=()
shot=$work/shot.xwd
# Seconds between two tries of poll; a script whose checks are heavy sets more.
poll_interval=0.1

undo_at_exit() { :; }
cleanup() {
  local pid
  undo_at_exit >/dev/null 2>&1 || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' TERM INT

# Under set -e a failing command ends the script; say which, and where, rather
# than end without a word. (Scripts without set -e test every status themselves.)
set -E
failed_command() {
  local status=$1 command=$2 line=$3 source=$4
  [[ $- == *e* ]] || return 0
  fail "$(basename "$source") line $line: '$command' failed with status $status"
}
trap 'failed_command $? "$BASH_COMMAND" "$LINENO" "${BASH_SOURCE[0]}"' ERR

# Ends the script. The message and the end of every log in the scratch folder
# go to stderr, as stdout may be a pipe; in a subshell (a pipeline, a command
# substitution) exit ends only that, so the script is sent TERM too.
fail() {
  local log
  {
    echo "FAIL: $*"
    for log in "$work"/*.log; do
      [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 20 "$log"; }
    done
  } >&2
  [ "$BASHPID" = "$$" ] || kill -TERM "$$"
  exit 1
}
pass() { echo "ok ($SECONDS s): $*"; }

require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
  done
}

# Runs a command until it succeeds; false if it has not within $1 seconds.
poll() {
  local deadline=$((${EPOCHREALTIME/[.,]/} + $1 * 1000000))
  shift
  until "$@"; do
    [ "${EPOCHREALTIME/[.,]/}" -lt "$deadline" ] || return 1
    sleep "$poll_interval"
  done
}

# Polls a command; fails with the description if it has not succeeded within
# the seconds. Usage: wait_for DESCRIPTION SECONDS COMMAND [ARGUMENTS...]
wait_for() {
  local description=$1 seconds=$2
  shift 2
  poll "$seconds" "$@" || fail "$description (waited $seconds s)"
}

is_running() { kill -0 "$1" 2>/dev/null; }

# Processor time of process $1 (user and system, all threads) in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# The share of one core, in tenths of a per cent, that process $1 uses over
# the next $2 seconds.
cpu_share() {
  local before after
  before=$(cpu_ticks "$1")
  sleep "$2"
  after=$(cpu_ticks "$1")
  echo $(((after - before) * 1000 / ($2 * $(getconf CLK_TCK))))
}
# Tenths of a per cent as a percentage.
percent() { echo "$(($1 / 10)).$(($1 % 10)) %"; }
is_gone() { ! is_running "$1"; }

# Waits for a child process to end and fails unless its status is 0.
# Usage: expect_exit PID SECONDS DESCRIPTION
expect_exit() {
  local pid=$1 seconds=$2 description=$3 status=0
  wait_for "$description ends" "$seconds" is_gone "$pid"
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "$description ended with status $status"
}

# Starts an X server of our own on a free display and makes it DISPLAY. It
# does not reset when its last client leaves: a program started just then
# would find no server to connect to.
# Usage: start_xvfb WIDTHxHEIGHTxDEPTH [XVFB_OPTIONS...]
start_xvfb() {
  local screen=$1 display_file
  shift
  display_file=$(mktemp "$work/display.XXXXXX")
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset "$@" 3>"$display_file" &>>"$work/xvfb.log" &
  pids+=($!)
  poll 20 xvfb_has_reported "$!" "$display_file" || fail "Xvfb did not report its display"
  DISPLAY=:$(head -n 1 "$display_file")
  export DISPLAY
  unset XSCREENSAVER_WINDOW
}
xvfb_has_reported() {
  is_running "$1" || fail "Xvfb did not start"
  [ -s "$2" ]
}

# The pixels of an XWD file as "x y red green blue" lines (channels 0 to 255),
# top row first. Any true-colour depth: the header's masks give the channels.
xwd_pixels() {
  local header endian=little
  # Header fields: size 0, width 4, byte order 7, bits per pixel 11, bytes per
  # line 12, colour masks 14-16, colour entries (12 bytes each) 19.
  read -ra header < <(od -An -v -tu4 -w100 --endian=big -N100 "$1")
  if [ "${header[14]}" -eq 0 ] || [ "${header[15]}" -eq 0 ] || [ "${header[16]}" -eq 0 ]; then
    fail "$1 is not a true-colour picture"
  fi
  case "${header[11]}" in 8 | 16 | 32) ;; *) fail "$1 has ${header[11]} bits a pixel" ;; esac
  [ "${header[7]}" -eq 1 ] && endian=big
  # od reads one row a line, each pixel as one number (row padding at the end).
  tail -c +$((header[0] + header[19] * 12 + 1)) "$1" |
    od -An -v -tu$((header[11] / 8)) --endian=$endian -w"${header[12]}" |
    awk -v width="${header[4]}" -v rmask="${header[14]}" -v gmask="${header[15]}" -v bmask="${header[16]}" '
      function low_bit(mask,  bit) { bit = 1; while (mask % 2 == 0) { mask /= 2; bit *= 2 } return bit }
      function channel(value, bit, top) { return int(int(value / bit) % (top + 1) * 255 / top) }
      BEGIN {
        rbit = low_bit(rmask); gbit = low_bit(gmask); bbit = low_bit(bmask)
        rtop = rmask / rbit; gtop = gmask / gbit; btop = bmask / bbit
      }
      {
        for (x = 0; x < width; x++)
          print x, NR - 1, channel($(x + 1), rbit, rtop), channel($(x + 1), gbit, gtop), channel($(x + 1), bbit, btop)
      }'
}

# "mean bright" of an XWD file: the mean of all its colour channels (0 to
# 255) and the number of pixels with a channel above 160. It goes through
# netpbm's colour histogram, fast enough to follow a fade on a loaded machine.
xwd_brightness() {
  xwdtopnm "$1" 2>/dev/null | ppmhist -noheader |
    awk '{ sum += ($1 + $2 + $3) * $5; n += $5; if ($1 > 160 || $2 > 160 || $3 > 160) bright += $5 }
      END { if (n == 0) exit 1; printf "%d %d\n", sum / (3 * n), bright + 0 }'
}

# A screenshot of window $1 (an id, or root) into $shot, as xwd_pixels lines.
window_pixels() {
  local target=(-id "$1")
  [ "$1" = root ] && target=(-root)
  xwd -silent "${target[@]}" >"$shot" || fail "xwd of window $1"
  xwd_pixels "$shot"
}

# "total bright" counts of the xwd_pixels lines on stdin (bright: some channel
# above 160).
bright_counts() {
  awk '$3 > 160 || $4 > 160 || $5 > 160 { bright++ } END { print NR, bright + 0 }'
}

# True while window $1 is on the screen: mapped, and not shaped to nothing
# (the Windows saver empties its window's region on the closing input).
on_screen() {
  local info
  info=$(xwininfo -shape -id "$1" 2>/dev/null) || return 1
  grep -q 'Map State: IsViewable' <<<"$info" && ! grep -q 'Window shape extents: *0x0' <<<"$info"
}
off_screen() { ! on_screen "$1"; }

# Runs the command that follows (an input that ends the saver) and fails
# unless window $1 leaves the screen within a second; sets gone_ms to the
# time it took. Usage: leaves_screen_at_once WINDOW DESCRIPTION COMMAND...
leaves_screen_at_once() {
  local window=$1 description=$2 start poll_interval=0.02
  shift 2
  on_screen "$window" || fail "$description: the window was not on the screen before the input"
  start=${EPOCHREALTIME/[.,]/}
  "$@"
  poll 1 off_screen "$window" || fail "$description: the window was still on the screen 1 s after the input"
  gone_ms=$(((${EPOCHREALTIME/[.,]/} - start) / 1000))
}

# Starts the Linux program in a window of its own with its settings in folder
# $1 and the options that follow; sets saver_pid and window (its id), and logs
# to $work/saver.log.
start_own_window() {
  local config=$1
  shift
  XDG_CONFIG_HOME=$config "$saver" "$@" >"$work/saver.log" 2>&1 &
  saver_pid=$!
  pids+=($saver_pid)
  window=$(timeout 60 xdotool search --sync --pid "$saver_pid" --name '^Lumenvale$' | head -n 1) ||
    fail "no window named Lumenvale"
}

# True once the program's window shows the city's lit windows; fails when
# the program has ended. (Until the window is mapped, xwd cannot read it.)
city_shown() {
  is_running "$saver_pid" || fail "lumenvale ended: $(cat "$work/saver.log")"
  xwd -silent -id "$window" >"$shot" 2>/dev/null || return 1
  read -r _ bright < <(xwd_pixels "$shot" | bright_counts)
  [ "$bright" -gt 50 ]
}

# Focuses window $1 and types the keys that follow. A window that has just
# been mapped, or whose window manager is still busy with it, may not be on
# the screen or may refuse the focus for a while on a loaded machine: both
# are waited for.
keys_to() {
  local window=$1 refusal=""
  shift
  poll 60 is_viewable "$window" ||
    fail "window $window is not on the screen to type $*: $(xwininfo -id "$window" 2>&1 | grep -i 'map state\|error')"
  poll 30 takes_focus "$window" || fail "window $window does not take the focus to type $*: ${refusal:-timed out}"
  xdotool key "$@" || fail "typing $* into window $window"
}
is_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# (Sets refusal, of the caller, to what xdotool said.)
takes_focus() { refusal=$(timeout 10 xdotool windowfocus --sync "$1" 2>&1); }
