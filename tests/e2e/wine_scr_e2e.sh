#!/usr/bin/env bash
# End to end: the Windows screen saver lumenvale.scr under Wine, on an Xvfb
# display of its own, in a fresh Wine prefix.
#   package          scripts/package-windows makes the zip it names, holding
#                    the stripped lumenvale.scr and a Windows README.txt
#                    (plain text, CR LF); the .scr carries the version block
#                    with the project's version and an icon of 16, 32, 48
#                    and 256 pixels; every check below runs the packed .scr
#   /c               shows the settings dialog, with the first-run look when
#                    the file has none; keys change the effect and a check
#                    box, OK stores the display keys and keeps foreign lines,
#                    Cancel writes nothing, an effect the list lacks stays;
#                    /c:<handle> makes the dialog belong to that window
#   /s               covers the screen, writes the first-run settings to
#                    %APPDATA%\Lumenvale\lumenvale.ini, draws, keeps running,
#                    G flips ShowFog in the file, a second /s leaves it alone,
#                    Escape takes it off the screen within a second (the
#                    screen then shows nothing of it) and ends it with status 0
#   /p <handle>      runs as a child filling the given window and ends when
#                    that window is destroyed
#   pointer          moving 4 pixels (|dx| + |dy|) keeps the saver, 5 ends it;
#                    a middle click, the wheel, the horizontal wheel and the
#                    back button end it; each leaves the screen within a second
#   unwritable       a folder stands where the settings file belongs: /c
#                    shows the first-run look, OK an error box with the
#                    system's reason and what to check, and the dialog
#                    stays; /s starts with the first-run look (G turns fog
#                    off, E steps Glow on to Zoom glow) and F shows the
#                    counter, one message on the debugger output, the folder
#                    untouched; once the folder is gone the next key writes
#                    every change kept, and the next failure is told again
#   wide AppData     with the application-data folder at a path outside the
#                    ANSI code page (C:\users\Zoë 夜\AppData\Roaming), /c OK
#                    and /s write the settings file there
#   hidden preview   under a window manager, a preview inside Notepad skips
#                    its ticks while Notepad is minimised (at most 5 % of a
#                    core) and draws again once it is restored
#   no GLX           GL start-up fails: an error box captioned "Lumenvale"
#                    shows, with a text that README.txt quotes; once
#                    dismissed the saver runs on until Escape
# Usage: bash tests/e2e/wine_scr_e2e.sh BUILD_DIR
# Packs with scripts/package-windows unless LUMENVALE_SCR names a .scr, which
# is then checked without the package.
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=e2e_support.sh
source "$(dirname "$0")/e2e_support.sh"

repo=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-$repo/build/test}
output_dir=$build_dir/test-output
mkdir -p "$output_dir"

require_tools wine wineboot wineserver winedbg winepath Xvfb xdotool xwd xwininfo xprop od awk cmp cmake openbox md5sum \
  xwdtopnm pnmtopng x86_64-w64-mingw32-objdump x86_64-w64-mingw32-windres
# Wine's debugger and whole screenshots are slow: poll less often.
poll_interval=0.5
undo_at_exit() { if [ -d "$work/prefix" ]; then WINEPREFIX=$work/prefix wineserver -k; fi; }

version=$(sed -n 's/^project(Lumenvale VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")
[ -n "$version" ] || fail "no project version in $repo/CMakeLists.txt"

# --- the package -------------------------------------------------------------
scr=${LUMENVALE_SCR:-}
if [ -z "$scr" ]; then
  zip=$("$repo/scripts/package-windows" 2>"$work/build.log")
  [ -f "$zip" ] || fail "scripts/package-windows printed '$zip', which is no file"
  [ "$(basename "$zip")" = "lumenvale-$version-windows.zip" ] || fail "the zip is named $(basename "$zip")"
  listing=$(cmake -E tar tf "$zip" | sort | tr '\n' ' ')
  [ "$listing" = "LICENSE.txt README.txt lumenvale.scr " ] ||
    fail "the zip holds $listing, not lumenvale.scr, README.txt and LICENSE.txt"
  mkdir "$work/package"
  (cd "$work/package" && cmake -E tar xf "$zip") || fail "cannot unpack $zip"
  readme=$work/package/README.txt
  [ "$(grep -c $'\r$' "$readme")" -eq "$(wc -l <"$readme")" ] && [ -z "$(tail -c 1 "$readme" | tr -d '\n')" ] ||
    fail "README.txt does not end every line with CR LF"
  markdown=$(grep -m 1 -E '^```|\]\(|^\||\*\*' "$readme") && fail "README.txt holds Markdown: $markdown"
  for needed in "Lumenvale $version" "choose Install" 'C:\Windows\System32' 'Lock screen > Screen saver' \
    'F1' '%APPDATA%\Lumenvale\lumenvale.ini' 'Removing' 'MIT licence' 'LICENSE.txt' 'OpenGL' \
    '"More info"' '"Run anyway"' '"Unblock"' 'SetDefaults=1'; do
    grep -qF "$needed" "$readme" || fail "README.txt does not mention $needed"
  done
  cmp -s <(tr -d '\r' <"$work/package/LICENSE.txt") "$repo/LICENSE" ||
    fail "LICENSE.txt in the zip is not the project's LICENSE"
  scr=$work/package/lumenvale.scr
  debug=$(x86_64-w64-mingw32-objdump -h "$scr" | grep -m 1 -o '\.debug_[a-z]*') &&
    fail "the packed lumenvale.scr is not stripped: it has $debug"
  pass "package $zip holds the stripped lumenvale.scr and a Windows README.txt"
fi
[ -f "$scr" ] || fail "no such file: $scr"
pass "saver: $scr"

# --- resources: the version block and the icon ------------------------------
resources=$(x86_64-w64-mingw32-windres -J coff -O rc -i "$scr" 2>&1) ||
  fail "windres cannot read the resources: $resources"
numbers="${version//./, }, 0"
for expected in "FILEVERSION $numbers" "PRODUCTVERSION $numbers" "\"FileVersion\", \"$version\"" \
  "\"ProductVersion\", \"$version\"" '"FileDescription", "Lumenvale screen saver"' \
  '"ProductName", "Lumenvale"' '"LegalCopyright", "Copyright (c) 2026 The Lumenvale authors (MIT licence)"'; do
  grep -qF "$expected" <<<"$resources" || fail "the version block lacks $expected"
done
# The group lists each image's width as an octal escape; 0 means 256.
icon_sizes=$(awk '/Type: group icon/ { group = 1 } group && /^END/ { exit }
  group && match($0, /"\\[0-7][0-7][0-7]/) {
    width = substr($0, RSTART + 2, 1) * 64 + substr($0, RSTART + 3, 1) * 8 + substr($0, RSTART + 4, 1)
    print width ? width : 256
  }' <<<"$resources" | sort -n | tr '\n' ' ')
[ "$icon_sizes" = "16 32 48 256 " ] || fail "the icon group has images of ${icon_sizes:-no} size, not 16, 32, 48, 256"
pass "the saver carries version $version (FileVersion, ProductVersion) and an icon of 16, 32, 48 and 256 pixels"

start_xvfb 1280x720x24

# A fresh prefix, quiet, without the Mono and Gecko installers.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
timeout 120 wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot"
# Debian's Wine looks for its own fonts (Tahoma for dialogs, Marlett for the
# title-bar buttons) in a folder that does not exist; every program finds the
# fonts in the prefix's Fonts folder. Without them pictures show substitutes.
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null
# Without a window manager Wine draws the title bars itself, so a picture of
# a dialog shows its caption.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >>"$work/wineboot.log" 2>&1 ||
  fail "cannot set Wine's X11 driver to draw title bars"
appdata=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
ini=$(winepath -u "$appdata\\Lumenvale\\lumenvale.ini" 2>/dev/null)
[ -n "$appdata" ] && [ -n "$ini" ] || fail "no %APPDATA% in the prefix"
pass "prefix ready; settings expected in $ini"

# The saver runs in a folder of its own: nothing may be written there.
mkdir -p "$work/cwd"
run_scr() { (cd "$work/cwd" && exec wine "$scr" "$@") >>"$work/scr.log" 2>&1; }
# The last screenshot as a PNG file.
save_shot() { xwdtopnm <"$shot" 2>/dev/null | pnmtopng >"$1" 2>/dev/null; }

# The value of a key in a section of the settings file (Settings if none given).
ini_value() {
  tr -d '\r' <"$ini" | awk -v key="$1" -v section="[${2:-Settings}]" '
    /^\[/ { inside = $0 == section }
    inside && index($0, key "=") == 1 { print substr($0, length(key) + 2) }'
}
ini_has() { [ -f "$ini" ] && [ "$(ini_value "$1" 2>/dev/null)" = "$2" ]; }
# The keys of the Settings section, sorted, on one line.
ini_keys() {
  tr -d '\r' <"$ini" | awk '/^\[/ { inside = $0 == "[Settings]"; next } inside && /=/ { print substr($0, 1, index($0, "=") - 1) }' |
    sort | tr '\n' ' '
}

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

# --- /c: the settings dialog -------------------------------------------------
settings_dialog() { xdotool search --onlyvisible --name '^Lumenvale Settings$' 2>/dev/null | head -n 1; }
has_settings_dialog() { [ -n "$(settings_dialog)" ]; }
# Wine's handle and style of the first top-level window of a class.
wine_window() { wine winedbg --command "info wnd" 2>/dev/null | tr -d '\r' |
  awk -v class="$1" '$2 == class && /^ [^ ]/ { print $1, $3; exit }'; }
has_wine_window() { [ -n "$(wine_window "$1")" ]; }
is_disabled() { (((16#$1 & 0x08000000) != 0)); }  # WS_DISABLED

# Starts the settings dialog in the background, waits for it and puts the
# pointer on it: without a window manager, keys go to the window under it.
open_settings() {
  run_scr "$@" &
  dialog_pid=$!
  wait_for "$* shows the settings dialog, titled Lumenvale Settings" 60 has_settings_dialog
  dialog=$(settings_dialog)
  xdotool mousemove --window "$dialog" 40 40
}
# Sends keys to the dialog and waits for it to end with status 0.
answer_settings() {
  xdotool key "$@"
  expect_exit "$dialog_pid" 30 "the settings dialog after the keys $*"
}

# A file without the first-run marker: the dialog shows the first-run look
# (Glow, fog on, textures on), as the saver would start with it.
mkdir -p "$(dirname "$ini")"
printf '[Settings]\r\nForeign=kept as it is\r\n\r\n[Other]\r\nEffect=5\r\n' >"$ini"
open_settings /c
xprop -id "$dialog" WM_TRANSIENT_FOR | grep -q 'window id' && fail "/c alone made a dialog that belongs to a window"
xwd -silent -id "$dialog" >"$shot" && save_shot "$output_dir/wine_scr_e2e_settings.png"
cp "$shot" "$work/first_run_dialog.xwd"
# Down: the effect after Glow (Zoom glow, 2); Alt+W: Wireframe on; Return: OK.
answer_settings Down alt+w Return
for expected in SetDefaults=1 Effect=2 ShowFog=1 Flat=0 Letterbox=0 Wireframe=1 ShowFPS=0 SameView=0; do
  ini_has "${expected%%=*}" "${expected#*=}" || fail "after OK $ini lacks $expected: $(tr -d '\r' <"$ini" | tr '\n' ' ')"
done
# The display keys that the saver reads, and no more: the dialog started no saver.
[ "$(ini_keys)" = "Effect Flat Foreign Letterbox SameView SetDefaults ShowFPS ShowFog Wireframe " ] ||
  fail "after OK the Settings section has the keys $(ini_keys)"
has_saver_window && fail "/c left a saver window"
[ "$(ini_value Foreign)" = "kept as it is" ] && [ "$(ini_value Effect Other)" = 5 ] ||
  fail "OK changed lines that are not its own: $(tr -d '\r' <"$ini" | tr '\n' ' ')"
pass "/c shows the first-run look; keys and OK stored Effect=2 and Wireframe=1 with the other display keys, foreign lines kept; picture in $output_dir/wine_scr_e2e_settings.png"

# Effect 6 is not in the list: it stays unless another effect is picked.
sed -i 's/^Effect=2\r$/Effect=6\r/' "$ini"
open_settings /c
answer_settings alt+l alt+s Return
ini_has Effect 6 && ini_has Letterbox 1 || fail "OK lost the stored effect 6: $(tr -d '\r' <"$ini" | tr '\n' ' ')"
ini_has SameView 1 || fail "Alt+S (the same view on each monitor) did not store SameView=1"
pass "an effect the list lacks is kept by OK; the same view on each monitor is stored"

# /c:<handle>, as the screen-saver panel passes its own window; changes, then
# Cancel.
(cd "$work/cwd" && exec wine notepad) >>"$work/notepad.log" 2>&1 &
owner_pid=$!
wait_for "Notepad shows its window" 60 has_wine_window Notepad
read -r owner_handle owner_style < <(wine_window Notepad)
owner_x=$(xdotool search --onlyvisible --name 'Notepad$' | head -n 1)
cp "$ini" "$work/ini.before"
open_settings "/c:$((16#$owner_handle))"
transient_for=$(xprop -id "$dialog" WM_TRANSIENT_FOR | awk '/window id/ { print $NF }')
[ -n "$transient_for" ] && [ "$((transient_for))" -eq "$owner_x" ] ||
  fail "the dialog of /c:<handle> belongs to X window '${transient_for:-none}', not to Notepad's $owner_x"
read -r _ owner_style < <(wine_window Notepad)
is_disabled "$owner_style" || fail "the dialog of /c:<handle> left its owner enabled (style $owner_style)"
answer_settings Down alt+g alt+t Escape
cmp -s "$ini" "$work/ini.before" || fail "Cancel changed $ini: $(tr -d '\r' <"$ini" | tr '\n' ' ')"
read -r _ owner_style < <(wine_window Notepad)
is_disabled "$owner_style" && fail "the owner stays disabled after the dialog ended"
kill "$owner_pid" && wait "$owner_pid"
pass "/c:<handle> shows the dialog owned by that window, which it disables meanwhile; changes, then Cancel leave the file as it was"
rm -f "$ini"

# --- /s: the full-screen saver ----------------------------------------------
start_full_screen
# Wine may still be making or placing the window when it is first found.
saver_geometry=""
covers_screen() {
  local id
  id=$(saver_window)
  [ -n "$id" ] && saver_geometry=$(xdotool getwindowgeometry "$id" 2>/dev/null | tr -s ' \n' ' ') &&
    [[ $saver_geometry == *"Position: 0,0 "*"Geometry: 1280x720"* ]]
}
poll 30 covers_screen || fail "the saver window does not cover the 1280x720 screen: ${saver_geometry:-none found}"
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

leaves_screen_at_once "$(saver_window)" "Escape" xdotool key Escape
escape_gone_ms=$gone_ms
is_drawn && fail "the screen still shows $drawn_share lit after the saver left it"
expect_exit "$saver_pid" 30 "the full-screen saver after Escape"
pass "Escape took the saver off the screen in $escape_gone_ms ms, leaving nothing lit, and ended it with status 0"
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
leaves_screen_at_once "$(saver_window)" "a 5-pixel pointer move" xdotool mousemove_relative 1 0
expect_exit "$saver_pid" 30 "the full-screen saver after a 5-pixel pointer move"
pass "a 4-pixel pointer move keeps the saver, 5 pixels take it off the screen in $gone_ms ms and end it"

# X buttons: 2 middle, 4 wheel up, 6 horizontal wheel, 8 back.
click_gone_ms=""
for button in 2 4 6 8; do
  start_full_screen
  sleep 2
  leaves_screen_at_once "$(saver_window)" "a click of X button $button" xdotool click "$button"
  click_gone_ms+=" $gone_ms"
  expect_exit "$saver_pid" 30 "the full-screen saver after a click of X button $button"
done
pass "a middle click, the wheel, the horizontal wheel and the back button end the saver, off the screen in$click_gone_ms ms"

# --- settings that cannot be written ----------------------------------------
# A folder stands where the file belongs, so every write fails. The saver goes
# on with what it would have written and reports the first failure of each
# run of them on the debugger output, which Wine prints on its seh channel.
error_box() { xdotool search --onlyvisible --name '^Lumenvale$' 2>/dev/null | head -n 1; }
has_error_box() { [ -n "$(error_box)" ]; }
has_no_error_box() { ! has_error_box; }
debug_output=-all,warn+seh
log_lines() { wc -l <"$work/scr.log"; }
# The failures reported after the given line of the log.
failures_since() {
  tail -n +$(($1 + 1)) "$work/scr.log" | grep -c 'OutputDebugString.*Lumenvale: cannot write the settings file'
}
settings_folder_listing() { find "$(dirname "$ini")" -printf '%y %p %s %T@\n' | sort; }
# White text right of where the loading screen's version line ends: only the
# frame counter's line is that long.
counter_shown() {
  [ "$(window_pixels root | awk '$2 < 34 && $1 >= 320 && $1 < 440 && $3 >= 250 && $4 >= 250 && $5 >= 250 { n++ }
    END { print n + 0 }')" -ge 200 ]
}
cp "$ini" "$work/ini.kept"
rm -f "$ini"
mkdir -p "$ini/inside"
echo "kept as it is" >"$ini/inside/note.txt"
settings_folder_listing >"$work/settings_folder.before"
folder_untouched() {
  settings_folder_listing | cmp -s - "$work/settings_folder.before" && [ "$(cat "$ini/inside/note.txt")" = "kept as it is" ]
}

# /c: the same picture as the first dialog, which showed the first-run look.
# Wine's message-box trace shows the error box's text.
log_start=$(log_lines)
WINEDEBUG=$debug_output,trace+msgbox open_settings /c
xwd -silent -id "$dialog" >"$shot"
if ! cmp -s <(xwd_pixels "$shot") <(xwd_pixels "$work/first_run_dialog.xwd"); then
  save_shot "$output_dir/wine_scr_e2e_unwritable_settings.png"
  fail "/c with a folder where the file belongs does not show the first-run look; picture in $output_dir/wine_scr_e2e_unwritable_settings.png"
fi
xdotool key Return
wait_for "OK that cannot save shows an error box captioned Lumenvale" 30 has_error_box
box_text=$(tail -n +$((log_start + 1)) "$work/scr.log" | grep -a -m 1 'MSGBOX_OnInit') ||
  fail "Wine's trace shows no text of the error box"
[[ $box_text =~ Windows\ says:\ error\ [0-9]+:\ [A-Za-z] ]] ||
  fail "the error box does not give the system's reason: $box_text"
[[ $box_text == *'lumenvale.ini.\n\n'*'\n\nCheck that the folder '* ]] ||
  fail "the error box does not say what to check: $box_text"
# Its light face, once painted, into a picture for a person to read.
error_box_painted() {
  xwd -silent -id "$(error_box)" >"$shot" 2>/dev/null || return 1
  read -r _ bright < <(xwd_pixels "$shot" | bright_counts)
  [ "$bright" -gt 5000 ]
}
wait_for "the error box is painted" 30 error_box_painted
save_shot "$output_dir/wine_scr_e2e_cannot_save.png"
xdotool mousemove --window "$(error_box)" 20 20
xdotool key Return
wait_for "Return dismisses the error box" 20 has_no_error_box
has_settings_dialog || fail "the dialog closed although its settings could not be saved"
xdotool mousemove --window "$dialog" 40 40
answer_settings Escape
failures=$(failures_since "$log_start")
[ "$failures" -eq 1 ] || fail "/c reported $failures failures on the debugger output, not one"
folder_untouched || fail "/c changed the folder where the file belongs: $(settings_folder_listing)"
pass "/c with a folder where the file belongs: the first-run look; OK shows an error box with the reason ($(grep -o 'error [0-9]*: [^\]*' <<<"$box_text")) and what to check, and the dialog stays; one message on the debugger output; the folder left as it was; picture in $output_dir/wine_scr_e2e_cannot_save.png"

# /s: keys change the look of the first run. E and G act on the look in force,
# so what they write once the file can be written tells that look.
log_start=$(log_lines)
WINEDEBUG=$debug_output start_full_screen
wait_for "the saver draws something" 90 is_drawn
counter_shown && fail "the frame counter shows before F"
xdotool key g e f
wait_for "F shows the frame counter while the file cannot be written" 120 counter_shown
save_shot "$output_dir/wine_scr_e2e_unwritable.png"
is_running "$saver_pid" || fail "the saver ended while its settings could not be written"
failures=$(failures_since "$log_start")
[ "$failures" -eq 1 ] || fail "/s reported $failures failures on the debugger output, not one"
folder_untouched || fail "/s changed the folder where the file belongs: $(settings_folder_listing)"
rm -r "$ini"
xdotool key l
wait_for "L, the first key after the folder is gone, writes the file" 30 ini_has Letterbox 1
for expected in SetDefaults=1 Effect=2 ShowFog=0 ShowFPS=1 WindowWidth=1280 WindowHeight=720; do
  ini_has "${expected%%=*}" "${expected#*=}" ||
    fail "the first write that succeeds lacks $expected: $(tr -d '\r' <"$ini" | tr '\n' ' ')"
done
pass "/s with a folder where the file belongs: the first-run look (G turned fog off, E stepped Glow on), F showed the counter, one message, the folder untouched; then L wrote every change kept; picture in $output_dir/wine_scr_e2e_unwritable.png"

# A write that succeeded ends the run of failures: the next one is told again.
rm "$ini"
mkdir "$ini"
xdotool key l
has_second_failure() { [ "$(failures_since "$log_start")" -eq 2 ]; }
wait_for "a failure after a write that succeeded is reported again" 30 has_second_failure
xdotool key Escape
expect_exit "$saver_pid" 30 "the full-screen saver after Escape"
rmdir "$ini"
cp "$work/ini.kept" "$ini"
pass "a new failure after a write that succeeded is reported again"

# --- a settings folder outside the ANSI code page ---------------------------
# The prefix's application-data folder moves to one whose name the ANSI code
# page cannot spell. Registry files are UTF-16 text: the name reaches the
# registry whatever the locale.
shell_folders='HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer'
for key in 'User Shell Folders' 'Shell Folders'; do
  wine reg export "$shell_folders\\$key" "C:\\$key.reg" /y >>"$work/reg.log" 2>&1 ||
    fail "cannot save the registry key $key"
done
wide_appdata='C:\users\Zoë 夜\AppData\Roaming'
{
  printf '\xff\xfe'
  printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
    "[$shell_folders\\User Shell Folders]" "\"AppData\"=\"${wide_appdata//\\/\\\\}\"" '' \
    "[$shell_folders\\Shell Folders]" "\"AppData\"=\"${wide_appdata//\\/\\\\}\"" | iconv -f UTF-8 -t UTF-16LE
} >"$WINEPREFIX/drive_c/wide-appdata.reg"
wine reg import 'C:\wide-appdata.reg' >>"$work/reg.log" 2>&1 || fail "cannot move the application-data folder"
mkdir -p "$WINEPREFIX/drive_c/users/Zoë 夜/AppData/Roaming"
default_ini=$ini
cp "$default_ini" "$work/ini.kept"
ini="$WINEPREFIX/drive_c/users/Zoë 夜/AppData/Roaming/Lumenvale/lumenvale.ini"

open_settings /c
answer_settings Return
for expected in SetDefaults=1 Effect=1 ShowFog=1 Flat=0 Wireframe=0; do
  ini_has "${expected%%=*}" "${expected#*=}" || fail "after OK $ini lacks $expected"
done
cmp -s "$default_ini" "$work/ini.kept" || fail "OK wrote to the old application-data folder"
pass "/c: OK stored the settings in $wide_appdata\\Lumenvale"

rm "$ini"
start_full_screen
wait_for "the saver writes its settings file in $wide_appdata" 30 ini_has WindowHeight 720
for expected in SetDefaults=1 Effect=1 ShowFog=1; do
  ini_has "${expected%%=*}" "${expected#*=}" || fail "$ini lacks $expected: $(tr -d '\r' <"$ini" | tr '\n' ' ')"
done
cmp -s "$default_ini" "$work/ini.kept" || fail "/s wrote to the old application-data folder"
wait_for "the saver draws something" 90 is_drawn
xdotool key Escape
expect_exit "$saver_pid" 30 "the full-screen saver after Escape"
pass "/s wrote the first-run settings to $wide_appdata\\Lumenvale"

for key in 'User Shell Folders' 'Shell Folders'; do
  wine reg import "C:\\$key.reg" >>"$work/reg.log" 2>&1 || fail "cannot restore the registry key $key"
done
ini=$default_ini

# --- a preview out of sight -------------------------------------------------
# Only a window manager minimises Notepad: openbox, for this part alone.
openbox --sm-disable &>"$work/openbox.log" &
openbox_pid=$!
pids+=($openbox_pid)
wm_manages() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wait_for "openbox manages the display" 20 wm_manages
(cd "$work/cwd" && exec wine notepad) >>"$work/notepad.log" 2>&1 &
owner_pid=$!
wait_for "Notepad shows its window" 60 has_wine_window Notepad
read -r owner_handle _ < <(wine_window Notepad)
owner_x=$(xdotool search --onlyvisible --name 'Notepad$' | head -n 1)
run_scr /p "$((16#$owner_handle))" &
preview_pid=$!
# The saver's own process, for its processor time (the one above is the shell
# that waits for it).
scr_process() { scr_pid=$(pgrep -f "^$scr /p " | head -n 1); [ -n "$scr_pid" ]; }
wait_for "the preview's process runs" 60 scr_process
picture_changes() { # window: two screenshots half a second apart differ
  local before
  before=$(xwd -silent -id "$1" 2>/dev/null | md5sum)
  sleep 0.5
  [ "$(xwd -silent -id "$1" 2>/dev/null | md5sum)" != "$before" ]
}
wait_for "the preview draws inside Notepad" 90 picture_changes "$owner_x"
shown_share=$(cpu_share "$scr_pid" 4)
xdotool windowminimize --sync "$owner_x"
sleep 1
hidden_share=$(cpu_share "$scr_pid" 4)
is_running "$preview_pid" || fail "the preview ended when Notepad was minimised"
[ "$hidden_share" -le 50 ] ||
  fail "the preview used $(percent "$hidden_share") of a core while Notepad was minimised (at most 5 %; $(percent "$shown_share") shown)"
xdotool windowactivate --sync "$owner_x"
wait_for "the preview draws again once Notepad is restored" 30 picture_changes "$owner_x"
# Closed as a user closes it (wine's start.exe, whose process was started
# above, does not take Notepad with it when killed).
xdotool key --window "$owner_x" alt+F4
expect_exit "$preview_pid" 30 "the preview after Notepad was closed"
kill "$owner_pid" 2>/dev/null
kill "$openbox_pid" && wait "$openbox_pid"
pass "a preview in minimised Notepad: $(percent "$hidden_share") of a core ($(percent "$shown_share") shown); drawing again once restored"

# --- GL start-up failure ----------------------------------------------------
# Wine's desktop belongs to the first display; end it before changing display.
wineserver -k
start_xvfb 1280x720x24 -extension GLX
has_visible_saver_window() { [ -n "$(xdotool search --onlyvisible --name '^Screen Saver$' 2>/dev/null)" ]; }
sed -i 's/^ShowFog=[0-9-]*/ShowFog=0/' "$ini"
log_start=$(log_lines)
WINEDEBUG=-all,trace+msgbox run_scr /s &
saver_pid=$!
wait_for "an error box captioned Lumenvale shows when GL cannot start" 60 has_error_box
gl_error=$(tail -n +$((log_start + 1)) "$work/scr.log" | sed -n 's/.*MSGBOX_OnInit L"\(.*\)"\r\?$/\1/p' | head -n 1)
[ -n "$gl_error" ] || fail "Wine's trace shows no text of the error box when GL cannot start"
if [ -n "${readme:-}" ]; then
  grep -qF "\"$gl_error\"" "$readme" || fail "README.txt does not quote the error box \"$gl_error\""
fi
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
pass "without GL the error box \"$gl_error\" shows, then the saver runs on until Escape; picture in $output_dir/wine_scr_e2e_error.png"

echo "wine_scr_e2e: all checks passed in $SECONDS s"
