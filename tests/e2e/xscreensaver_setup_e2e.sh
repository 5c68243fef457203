#!/usr/bin/env bash
# The README's set-up for XScreenSaver 6, followed literally by a fresh user:
# a user without root rights and without ~/.xscreensaver creates it with the
# README's lines, starts a fresh daemon with a plain login environment, and
# asks it to blank the screen, several times. Every time, the display mode
# that the daemon starts must be lumenvale. README.Debian, which the package
# installs, must give the same lines.
# Usage: xscreensaver_setup_e2e.sh BUILD_DIR
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=e2e_support.sh
source "$(dirname "$0")/e2e_support.sh"

build=${1:?usage: xscreensaver_setup_e2e.sh BUILD_DIR}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
saver=$build/lumenvale
[ -x "$saver" ] || fail "no program at $saver"
require_tools Xvfb xscreensaver xscreensaver-command pgrep setpriv awk

# The lines a fresh user is told to put into ~/.xscreensaver: the README's
# code block after "Create it with these lines:".
readme_lines() {
  awk '/Create it with these lines:/ { found = 1; next }
       found && /^```/ { if (inside) exit; inside = 1; next }
       inside' "$source_dir/README.md"
}
readme_lines >"$work/readme.txt"
grep -q 'lumenvale --root' "$work/readme.txt" || fail "no set-up lines in the README: $(cat "$work/readme.txt")"
# README.Debian indents nothing else by these lines: the same text, line by line.
while IFS= read -r line; do
  grep -qxF -- "$line" "$source_dir/data/debian/README.Debian" ||
    fail "README.Debian lacks the README's line '$line'"
done <"$work/readme.txt"
pass "README and README.Debian give the same $(wc -l <"$work/readme.txt") lines"

# A user without root rights; the daemon runs no display modes as root.
user=nobody
uid=$(id -u "$user")
as_user() {
  setpriv --reuid="$uid" --regid="$(id -g "$user")" --clear-groups \
    env -i HOME="$home" USER="$user" LOGNAME="$user" DISPLAY="$DISPLAY" PATH="$bin:/usr/bin:/bin" "$@"
}
chmod 755 "$work"
home=$work/home
bin=$work/bin
# Where the package puts the command for a user: on the PATH, as lumenvale.
install -D -m 755 "$saver" "$bin/lumenvale"
mkdir -p "$home"
cp "$work/readme.txt" "$home/.xscreensaver"
chown -R "$uid" "$home"

start_xvfb 1024x768x24
as_user xscreensaver --no-splash --verbose &>"$work/daemon.log" &
pids+=($!)
daemon_pid=$!
daemon_answers() {
  is_running $daemon_pid || fail "the daemon ended at start-up"
  as_user xscreensaver-command -time &>/dev/null
}
poll 10 daemon_answers || fail "the daemon does not answer"
pass "a fresh XScreenSaver daemon of user $user on $DISPLAY"

# The display mode the daemon runs now: the command line of its one
# descendant that is not XScreenSaver's own. (Other processes of the same
# user, of another check running meanwhile, are not the daemon's.)
running_mode() {
  mode=$(ps -e -o pid=,ppid=,args= | awk -v daemon="$daemon_pid" '
    { parent[$1] = $2; line = $0; sub(/^ *[0-9]+ +[0-9]+ +/, "", line); command[$1] = line }
    END {
      for (pid in parent) {
        for (up = parent[pid]; up in parent && up != daemon; up = parent[up]) {}
        if (up == daemon && command[pid] !~ /^(\/usr\/bin\/)?xscreensaver/) print command[pid]
      }
    }' | head -n 1)
  [ -n "$mode" ]
}
for ((round = 1; round <= 4; round++)); do
  as_user xscreensaver-command -activate >/dev/null || fail "xscreensaver-command -activate"
  wait_for "a display mode started (round $round)" 15 running_mode
  [ "$mode" = "lumenvale --root" ] || fail "round $round: the daemon ran '$mode', not lumenvale"
  as_user xscreensaver-command -deactivate >/dev/null || fail "xscreensaver-command -deactivate"
  gone() { ! running_mode; }
  wait_for "the display mode ended (round $round)" 15 gone
done
pass "-activate started 'lumenvale --root' in each of 4 rounds"
echo "XScreenSaver set-up from the README: all passed"
