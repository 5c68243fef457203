#!/usr/bin/env bash
# End-to-end check of the Debian package: made with CPack from a build
# folder, installed with dpkg, the installed program run on a private Xvfb
# server (its help, every option of its XScreenSaver dialog, then a few
# seconds of drawing as XScreenSaver runs it), and removed again.
# Needs root for dpkg; exits 77 (skipped) otherwise, or when a lumenvale
# package is already installed, which it must not replace.
# Usage: deb_e2e.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: deb_e2e.sh BUILD_DIR}
[ -f "$build/CPackConfig.cmake" ] || { echo "FAIL: no CPack configuration in $build"; exit 1; }
for tool in cpack dpkg dpkg-deb Xvfb xwd od awk timeout; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing a package needs root"
  exit 77
fi
if dpkg-query -W -f='${Status}' lumenvale 2>/dev/null | grep -q installed; then
  echo "SKIP: a lumenvale package is installed on this machine; remove it to run this check"
  exit 77
fi

hack=/usr/libexec/xscreensaver/lumenvale
config=/usr/share/xscreensaver/config/lumenvale.xml
manual=/usr/share/man/man6/lumenvale.6.gz
work=$(mktemp -d)
pids=()
installed=0
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ "$installed" -eq 1 ] && dpkg -r lumenvale >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' TERM INT

fail() {
  echo "FAIL: $*"
  for log in "$work"/*.log; do
    [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 20 "$log"; }
  done
  exit 1
}
pass() { echo "ok: $*"; }

# --- the package
(cd "$build" && cpack -G DEB -B "$work/package") >"$work/cpack.log" 2>&1 || fail "cpack"
debs=("$work"/package/lumenvale_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libgl1 libx11-6 libfreetype6 libfontconfig1; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
contents=$(dpkg-deb -c "$deb")
for path in .$hack .$config .$manual ./usr/bin/lumenvale; do
  grep -q " $path\( \|$\)" <<<"$contents" || fail "the package lacks $path"
done
pass "$(basename "$deb"): the program, its dialog, its manual page, Depends: $depends"

# (Another package tool at work holds dpkg's lock for a moment.)
for ((i = 0; i < 30; i++)); do
  status=0
  dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || ! grep -q "lock" "$work/dpkg.log" && break
  sleep 2
done
[ "$status" -eq 0 ] || fail "dpkg -i"
installed=1
[ -x "$hack" ] || fail "no program at $hack"
[ "$(readlink -f /usr/bin/lumenvale)" = "$hack" ] || fail "/usr/bin/lumenvale does not lead to $hack"
zcat "$manual" | grep -q -- '\\-\\-delay' || fail "the manual page does not describe --delay"
pass "installed with dpkg"

# --- what the daemon's dialog passes, the help, a bad value
status=0
lumenvale --help >"$work/help.txt" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "lumenvale --help ended with status $status"
for option in --root --effect --no-fog --letterbox --wireframe --no-textures --fps --delay; do
  grep -q -- "$option" "$work/help.txt" || fail "--help does not list $option"
done
# Every option the dialog can put on the command line is one the program
# takes (an option it did not know would end it with status 2 before --help).
options=$(grep -o 'arg\(-set\|-unset\)\?="[^"]*"' "$config" | sed 's/^[^"]*"//; s/"$//; s/%/7000/')
[ "$(wc -l <<<"$options")" -ge 9 ] || fail "too few options in $config: $options"
while read -r option; do
  # shellcheck disable=SC2086 # an option and its value are two words
  "$hack" $option --help >/dev/null 2>"$work/option.txt" ||
    fail "the dialog's '$option' is refused: $(cat "$work/option.txt")"
done <<<"$options"
status=0
"$hack" --effect 99 >/dev/null 2>"$work/bad.txt" || status=$?
[ "$status" -eq 2 ] && grep -q "needs a number from 0 to 7, not '99'" "$work/bad.txt" ||
  fail "--effect 99 gave status $status: $(cat "$work/bad.txt")"
pass "--help lists the options, the dialog's $(wc -l <<<"$options") options are taken, a bad value gives status 2"

# --- a few seconds of drawing on a private X server, as XScreenSaver runs it
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -br -nolisten tcp &>"$work/xvfb.log" &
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

bright_pixels() {
  xwd -root -silent >"$work/shot.xwd" || fail "xwd of the root window"
  local header offset
  header=($(od -An -v -tu4 --endian=big -N100 "$work/shot.xwd"))
  offset=$((header[0] + header[19] * 12))
  # 32-bit pixels, the unused byte first or last by the header's byte order.
  tail -c +$((offset + 1)) "$work/shot.xwd" | od -An -v -tu1 -w4 |
    awk -v msb="${header[7]}" 'NF == 4 {
        if (msb == 1) { r = $2; g = $3; b = $4 } else { r = $3; g = $2; b = $1 }
        if (r > 160 || g > 160 || b > 160) n++
      } END { print n + 0 }'
}
[ "$(bright_pixels)" -eq 0 ] || fail "the empty screen is not black"
HOME=$work/home XDG_CONFIG_HOME=$work/config "$hack" -root -effect 1 -delay 20000 &>"$work/hack.log" &
hack_pid=$!
pids+=($hack_pid)
bright=0
for ((i = 0; i < 30 && bright <= 50; i++)); do
  sleep 1
  kill -0 $hack_pid 2>/dev/null || fail "the installed program ended"
  bright=$(bright_pixels)
done
[ "$bright" -gt 50 ] || fail "nothing drawn on the screen ($bright bright pixels)"
sleep 2
kill -0 $hack_pid 2>/dev/null || fail "the installed program ended"
kill -TERM $hack_pid
status=0
timeout 10 tail --pid=$hack_pid -f /dev/null || fail "still running 10 s after SIGTERM"
wait $hack_pid || status=$?
[ "$status" -eq 0 ] || fail "SIGTERM ended it with status $status"
pass "the installed program drew on the screen ($bright bright pixels) and ended on SIGTERM"

dpkg -r lumenvale >"$work/dpkg.log" 2>&1 || fail "dpkg -r"
installed=0
for path in "$hack" "$config" "$manual" /usr/bin/lumenvale; do
  [ ! -e "$path" ] && [ ! -L "$path" ] || fail "$path is left after removal"
done
pass "removed with dpkg"
echo "deb end to end: all passed"
