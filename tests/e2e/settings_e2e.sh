#!/usr/bin/env bash
# End to end: the settings file of the Linux program's own window at its
# edges, on a private Xvfb server.
#   no settings file   a sparse 100 GB file with settings at its start, and a
#                      sparse 2 GB file of NUL bytes: the window shows the
#                      city with bounded memory, one message tells why the
#                      file is not read, a key still takes effect, and the
#                      file is left byte for byte as it was
#   longest path       a settings path of 4095 characters (the most a path
#                      may have): the first-run settings and a key are
#                      stored, nothing is left beside the file
#   control characters a HOME with a newline, where the settings file cannot
#                      be read: the message stays one line and shows it as \n;
#                      the same for bad values of options and variables
# Usage: settings_e2e.sh BUILD_DIR
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=e2e_support.sh
source "$(dirname "$0")/e2e_support.sh"

build=${1:?usage: settings_e2e.sh BUILD_DIR}
saver=$build/lumenvale
[ -x "$saver" ] || fail "no program at $saver"
require_tools Xvfb xdotool xwd xwininfo od awk truncate sha256sum stat timeout xwdtopnm pnmtopng
output_dir=$build/test-output
mkdir -p "$output_dir"
# The last screenshot as a PNG file, for a person to look at.
save_shot() { xwdtopnm <"$shot" 2>/dev/null | pnmtopng >"$1" 2>/dev/null; }

start_xvfb 1280x800x24

# Starts the program in a window of its own with the environment given
# (NAME=VALUE ...); sets saver_pid and window, logs to $work/saver.log.
start_saver() {
  env -u XDG_CONFIG_HOME "$@" "$saver" --geometry 640x400 >"$work/saver.log" 2>&1 &
  saver_pid=$!
  pids+=("$saver_pid")
  window=$(timeout 60 xdotool search --sync --pid "$saver_pid" --name '^Lumenvale$' | head -n 1) ||
    fail "no window named Lumenvale within 60 s"
}

stop_saver() {
  kill -TERM "$saver_pid"
  expect_exit "$saver_pid" 30 "lumenvale after SIGTERM"
}

# The lines of the log that say something about the settings file.
settings_messages() { grep -c 'settings file' "$work/saver.log" || true; }

# Lit pixels of the window in all and in its bottom sixth, where the
# letterbox bars are black.
lit_counts() {
  window_pixels "$window" | awk '
    { lit = $3 > 30 || $4 > 30 || $5 > 30; all += lit; if ($2 >= 400 * 5 / 6) bottom += lit }
    END { print all + 0, bottom + 0 }'
}
# The city reaches down into the bottom sixth (the loading screen does not).
city_at_bottom() {
  is_running "$saver_pid" || fail "lumenvale ended: $(cat "$work/saver.log")"
  local all bottom
  read -r all bottom < <(lit_counts)
  [ "$bottom" -gt 200 ]
}
bars_shown() {
  is_running "$saver_pid" || fail "lumenvale ended: $(cat "$work/saver.log")"
  local all bottom
  read -r all bottom < <(lit_counts)
  [ "$all" -gt 2000 ] && [ "$bottom" -eq 0 ]
}

# What can be told of a file too large to read: size, inode, time and the
# checksums of its first and last megabyte.
fingerprint() {
  echo "$(stat -c '%s %i %y' "$1")" \
    "$(head -c 1M "$1" | sha256sum | cut -c 1-16)" "$(tail -c 1M "$1" | sha256sum | cut -c 1-16)"
}

# --- files that no settings file can be -------------------------------------
# Usage: check_no_settings_file NAME SIZE TEXT_AT_ITS_START REASON
check_no_settings_file() {
  local name=$1 size=$2 text=$3 reason=$4 config ini before peak shown_in
  config=$work/$name
  ini=$config/lumenvale/lumenvale.ini
  mkdir -p "$config/lumenvale"
  printf '%s' "$text" >"$ini"
  truncate -s "$size" "$ini"
  touch -d '2001-02-03 04:05:06' "$ini"
  before=$(fingerprint "$ini")
  local started=$SECONDS
  start_saver XDG_CONFIG_HOME="$config"
  shown_in=$((SECONDS - started))
  poll_interval=0.5
  wait_for "$name: the city shows" 120 city_at_bottom
  save_shot "$output_dir/settings_e2e_${name// /_}.png"
  peak=$(awk '/^VmHWM:/ { print int($2 / 1024) }' "/proc/$saver_pid/status")
  [ "$peak" -lt 1024 ] || fail "$name: the program took $peak MB"
  # L puts the letterbox bars on: the change holds in memory.
  keys_to "$window" l
  wait_for "$name: L shows the letterbox bars" 30 bars_shown
  save_shot "$output_dir/settings_e2e_${name// /_}_letterbox.png"
  poll_interval=0.1
  stop_saver
  [ "$(settings_messages)" -eq 1 ] || fail "$name: not one message about the settings file"
  grep -qF "cannot read the settings file $ini ($reason; it is left as it is)" "$work/saver.log" ||
    fail "$name: the message does not say \"$reason\""
  [ "$(fingerprint "$ini")" = "$before" ] ||
    fail "$name: the file changed: $(fingerprint "$ini"), was $before"
  [ "$(ls -A "$config/lumenvale")" = lumenvale.ini ] ||
    fail "$name: files beside the settings: $(ls -A "$config/lumenvale")"
  pass "$name: window in $shown_in s, the city drawn, peak memory $peak MB, one message, L took effect, the file left as it was; pictures in $output_dir/settings_e2e_${name// /_}*.png"
}
check_no_settings_file "100 GB" 100G $'[Settings]\nSetDefaults=1\nEffect=3\n' \
  "it is larger than 16 MB, which no settings file is"
check_no_settings_file "2 GB of NUL bytes" 2G "" "it is larger than 16 MB, which no settings file is"

# --- the longest path: 4095 characters with the folder's name ---------------
config=$work/deep
tail_name=/lumenvale/lumenvale.ini
while [ $((${#config} + ${#tail_name} + 203)) -le 4095 ]; do config+=/$(printf 'd%.0s' {1..200}); done
filler=$((4095 - ${#config} - ${#tail_name} - 1))
[ "$filler" -ge 1 ] || fail "no room for the last folder of the long path"
config+=/$(printf 'e%.0s' $(seq "$filler"))
ini=$config$tail_name
[ "${#ini}" -eq 4095 ] || fail "the long path has ${#ini} characters, not 4095"
mkdir -p "$config"
start_saver XDG_CONFIG_HOME="$config"
ini_has() { [ -f "$ini" ] && grep -qx "$1" "$ini"; }
for line in SetDefaults=1 Effect=1 ShowFog=1; do
  wait_for "the first-run $line in the settings file of 4095 characters" 30 ini_has "$line"
done
keys_to "$window" g
wait_for "G stores ShowFog=0 in the settings file of 4095 characters" 30 ini_has ShowFog=0
stop_saver
[ "$(settings_messages)" -eq 0 ] || fail "messages about the settings file of 4095 characters"
[ "$(ls -A "$(dirname "$ini")")" = lumenvale.ini ] ||
  fail "files beside the settings: $(ls -A "$(dirname "$ini")")"
pass "a settings path of 4095 characters: the first-run settings and G stored, nothing beside"

# --- control characters in a path -------------------------------------------
home=$work/new$'\n'line
mkdir -p "$home/.config/lumenvale/lumenvale.ini"  # a folder where the file belongs
start_saver HOME="$home"
wait_for "the message about the settings file" 30 grep -q 'settings file' "$work/saver.log"
stop_saver
[ "$(settings_messages)" -eq 1 ] || fail "not one message about the settings file"
shown="$work/new\\nline/.config/lumenvale/lumenvale.ini (it is a directory, not a regular file)"
grep -qF "lumenvale: cannot read the settings file $shown; changes are kept" "$work/saver.log" ||
  fail "the message does not show the path's newline as \\n"
! grep -q '^line/' "$work/saver.log" || fail "the path's newline split the message"
pass "a newline in HOME shows as \\n: the message stays one line"

# The same for values of the command line and the environment, which end the
# program at once: its one line of message shows each control character
# escaped, and the usage that may follow has no line of the value.
check_escaped() { # EXPECTED_STATUS SHOWN COMMAND...
  local expected=$1 shown=$2 status=0
  shift 2
  timeout 30 "$@" >"$work/out.log" 2>"$work/err.log" || status=$?
  [ "$status" -eq "$expected" ] || fail "$*: status $status, not $expected"
  grep -qF "$shown" <(head -n 1 "$work/err.log") || fail "$*: the message does not show '$shown'"
  ! grep -q '^fake' "$work/err.log" || fail "$*: the value's newline split the message"
}
check_escaped 2 "not '1x1\\nfake\\x1b[2J'" "$saver" --geometry $'1x1\nfake\e[2J'
check_escaped 1 "X display 'none\\nfake'" "$saver" --display $'none\nfake'
check_escaped 2 "XSCREENSAVER_WINDOW='0x1\\nfake'" env XSCREENSAVER_WINDOW=$'0x1\nfake' "$saver"
pass "values of options and variables show their control characters escaped"

echo "settings_e2e: all checks passed in $SECONDS s"
