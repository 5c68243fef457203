#!/usr/bin/env bash
# The command-line tools on the headless host: the same arguments give the
# same output, byte for byte, and bad arguments a message and status 2.
# Usage: tools_test.sh TOOLS_DIR
set -euo pipefail

tools=${1:?usage: tools_test.sh TOOLS_DIR}
report=$tools/lumenvale-report
capture=$tools/lumenvale-capture
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
pass() { echo "ok: $*"; }

# --- lumenvale-report: one city, the same on every run
for run in 1 2; do
  "$report" --buildings "$work/buildings$run.csv" --lights "$work/lights$run.csv" \
    >"$work/report$run.json" || fail "lumenvale-report run $run"
done
cmp -s "$work/report1.json" "$work/report2.json" || fail "two reports differ"
cmp -s "$work/buildings1.csv" "$work/buildings2.csv" || fail "two building lists differ"
cmp -s "$work/lights1.csv" "$work/lights2.csv" || fail "two light lists differ"
total=$(sed -n 's/.*"buildings": {"total": \([0-9]*\).*/\1/p' "$work/report1.json")
[ -n "$total" ] && [ "$total" -gt 1000 ] || fail "report names no city: $(cat "$work/report1.json")"
# One CSV row per building, after the header.
[ $(($(wc -l <"$work/buildings1.csv") - 1)) -eq "$total" ] || fail "the CSV lists not $total buildings"
pass "two reports identical ($total buildings)"

# --- lumenvale-capture: the same frames from the same arguments
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }'; }
for run in 1 2; do
  "$capture" --out "$work/capture$run" --size 320x180 --at 4,8 --effect 1 >"$work/capture$run.txt" ||
    fail "lumenvale-capture run $run"
done
for frame in frame-4000.png frame-8000.png; do
  first=$work/capture1/$frame
  [ -s "$first" ] || fail "no $frame: $(ls "$work/capture1")"
  [ "$(png_size "$first")" = 320x180 ] || fail "$frame is $(png_size "$first"), not 320x180"
  grep -qxF "$first" "$work/capture1.txt" || fail "$frame not named on the output"
  cmp -s "$first" "$work/capture2/$frame" || fail "two captures of $frame differ"
done
cmp -s "$work/capture1/frame-4000.png" "$work/capture1/frame-8000.png" &&
  fail "the frames 4 s apart are the same"
pass "two captures identical, 320x180, the view moving between 4 s and 8 s"

# --- lumenvale-capture --draw-method: the direct way and the shortcuts
for method in direct fast; do
  "$capture" --out "$work/plain-$method" --size 320x180 --at 4 --effect 0 --draw-method "$method" >/dev/null ||
    fail "lumenvale-capture --draw-method $method"
done
cmp -s "$work/plain-direct/frame-4000.png" "$work/plain-fast/frame-4000.png" ||
  fail "without an effect the shortcuts changed the frame"
"$capture" --out "$work/glow-direct" --size 320x180 --at 4,8 --effect 1 --draw-method direct >/dev/null ||
  fail "lumenvale-capture --draw-method direct, effect 1"
"$capture" --out "$work/glow-fast" --size 320x180 --at 4,8 --effect 1 --draw-method fast >/dev/null ||
  fail "lumenvale-capture --draw-method fast, effect 1"
cmp -s "$work/glow-fast/frame-4000.png" "$work/capture1/frame-4000.png" ||
  fail "--draw-method fast is not the default"
cmp -s "$work/glow-direct/frame-4000.png" "$work/glow-fast/frame-4000.png" &&
  fail "the glow drawn the direct way is the summed one to the byte"
pass "--draw-method: the same plain frame both ways, the glow summed only when fast, fast the default"

# --- bad arguments: a message with the usage, status 2, nothing written
expect_usage() {
  local tool=$1 status=0
  shift
  "$tool" "$@" >"$work/out.txt" 2>"$work/err.txt" || status=$?
  [ "$status" -eq 2 ] || fail "$(basename "$tool") $* gave status $status"
  grep -q '^usage:' "$work/err.txt" || fail "$(basename "$tool") $* printed no usage: $(cat "$work/err.txt")"
}
bad=$work/never-made
for args in "" "--out $bad --size 0x0" "--out $bad --size 9000x10" "--out $bad --at -1" \
  "--out $bad --at 4,,8" "--out $bad --effect x" "--out $bad --fog maybe" "--out $bad --bogus" \
  "--out $bad --draw-method slow" "--out $bad --draw-method" \
  "--out $bad --start-time -1" "--out $bad --start-time 253402300800" \
  "--out $bad --start-time 9223372036854775807" "--out $bad --start-time 99999999999999999999" \
  "--out $bad --monitors 10x10" "--out $bad --monitors 0x5+0+0" "--out $bad --monitors 64x36+0+0," \
  "--out $bad --monitors 64x36+-1+0" "--out $bad --monitors 8000x36+0+0,8000x36+8000+0" \
  "--out $bad --same-view maybe"; do
  # shellcheck disable=SC2086 # the arguments are split on purpose
  expect_usage "$capture" $args
done
[ ! -e "$bad" ] || fail "a refused capture made its folder"
expect_usage "$report" --bogus
expect_usage "$report" --buildings
status=0
"$capture" --out /dev/null/frames --at 1 >/dev/null 2>"$work/err.txt" || status=$?
[ "$status" -eq 1 ] && grep -q "cannot create" "$work/err.txt" ||
  fail "an impossible --out gave status $status: $(cat "$work/err.txt")"
pass "bad arguments: usage and status 2; an impossible folder: status 1"

# --- monitors: the window covers them all
"$capture" --out "$work/monitors" --monitors 160x90+0+0,160x90+160+0,90x160+320+0 --at 4 >/dev/null ||
  fail "--monitors refused"
[ "$(png_size "$work/monitors/frame-4000.png")" = 410x160 ] ||
  fail "three monitors gave a frame of $(png_size "$work/monitors/frame-4000.png"), not 410x160"
pass "--monitors draws the window over all of them"

# --- the last second of the year 9999 is still a start time
"$capture" --out "$work/late" --size 32x18 --start-time 253402300799 --at 0 >/dev/null ||
  fail "--start-time 253402300799 refused"
[ -s "$work/late/frame-0.png" ] || fail "no frame from the latest start time"
pass "the latest start time accepted"

# --- output that cannot be written: a message and status 1, not success
expect_write_error() {
  local what=$1 out=$2 status=0
  shift 2
  "$@" >"$out" 2>"$work/err.txt" || status=$?
  [ "$status" -eq 1 ] || fail "$what gave status $status"
  grep -q "cannot write" "$work/err.txt" || fail "$what said nothing: $(cat "$work/err.txt")"
}
if [ -w /dev/full ]; then
  expect_write_error "a report to a full disk" /dev/full "$report"
  expect_write_error "a building list on a full disk" /dev/null "$report" --buildings /dev/full
  expect_write_error "a frame list to a full disk" /dev/full "$capture" --out "$work/full" --size 32x18 --at 0
  pass "a full disk: a message and status 1"
else
  echo "skipped: no writable /dev/full"
fi
echo "tools: all passed"
