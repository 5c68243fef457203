#!/usr/bin/env bash
# End-to-end check of the Debian package: made with CPack from a build
# folder, installed with dpkg, the installed program run on a private Xvfb
# server (its help, every option of its XScreenSaver dialog, then a few
# seconds of drawing as XScreenSaver runs it), and removed again.
# Needs root for dpkg; exits 77 (skipped) otherwise, or when a lumenvale
# package is already installed, which it must not replace.
# Usage: deb_e2e.sh BUILD_DIR
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=e2e_support.sh
source "$(dirname "$0")/e2e_support.sh"

build=${1:?usage: deb_e2e.sh BUILD_DIR}
[ -f "$build/CPackConfig.cmake" ] || fail "no CPack configuration in $build"
require_tools cpack dpkg dpkg-deb Xvfb xwd od awk
# The package is removed at exit once installed.
installed=0
undo_at_exit() { if [ "$installed" -eq 1 ]; then dpkg -r lumenvale; fi; }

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
docs=/usr/share/doc/lumenvale
desktop=/usr/share/applications/lumenvale.desktop
installed_files=("$hack" "$config" "$manual" /usr/bin/lumenvale "$docs/copyright" "$docs/changelog.gz"
  "$docs/README.Debian" "$desktop")
for size in 16 32 48 256; do installed_files+=("/usr/share/icons/hicolor/${size}x$size/apps/lumenvale.png"); done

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
for path in "${installed_files[@]}"; do
  grep -q " \.$path\( \|$\)" <<<"$contents" || fail "the package lacks $path"
done
pass "$(basename "$deb"): the program, its dialog, manual page, docs, menu entry and icons; Depends: $depends"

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
version=$(dpkg-query -W -f='${Version}' lumenvale)
[ "$(lumenvale --version | head -n 1)" = "lumenvale $version" ] || fail "lumenvale --version: $(lumenvale --version)"
grep -qx 'Exec=lumenvale' "$desktop" && grep -qx 'Icon=lumenvale' "$desktop" ||
  fail "the menu entry: $(cat "$desktop")"
grep -q 'lumenvale --root' "$docs/README.Debian" || fail "README.Debian lacks the ~/.xscreensaver line"
pass "installed with dpkg: lumenvale $version, its menu entry runs lumenvale with the lumenvale icon"

# --- what the daemon's dialog passes, the help, a bad value
status=0
lumenvale --help >"$work/help.txt" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "lumenvale --help ended with status $status"
for option in --root --effect --no-fog --letterbox --wireframe --no-textures --fps --delay; do
  grep -q -- "$option" "$work/help.txt" || fail "--help does not list $option"
done
# Every option the dialog can put on the command line is one the program
# takes (an option it did not know would end it with status 2 before --help).
options=$(grep -o 'arg\(-set\|-unset\)\?="[^"]*"' "$config" | sed 's/^[^"]*"//; s/"$//; s/%/16000/')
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
start_xvfb 800x600x24 -br

read -r _ bright < <(window_pixels root | bright_counts)
[ "$bright" -eq 0 ] || fail "the empty screen is not black"
HOME=$work/home XDG_CONFIG_HOME=$work/config "$hack" -root -effect 1 -delay 20000 &>"$work/hack.log" &
hack_pid=$!
pids+=($hack_pid)
bright=0
for ((i = 0; i < 30 && bright <= 50; i++)); do
  sleep 1
  is_running $hack_pid || fail "the installed program ended"
  read -r _ bright < <(window_pixels root | bright_counts)
done
[ "$bright" -gt 50 ] || fail "nothing drawn on the screen ($bright bright pixels)"
sleep 2
is_running $hack_pid || fail "the installed program ended"
kill -TERM $hack_pid
expect_exit $hack_pid 10 "the installed program after SIGTERM"
pass "the installed program drew on the screen ($bright bright pixels) and ended on SIGTERM"

dpkg -r lumenvale >"$work/dpkg.log" 2>&1 || fail "dpkg -r"
installed=0
for path in "${installed_files[@]}"; do
  [ ! -e "$path" ] && [ ! -L "$path" ] || fail "$path is left after removal"
done
pass "removed with dpkg"
echo "deb end to end: all passed"
