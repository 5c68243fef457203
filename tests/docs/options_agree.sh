#!/usr/bin/env bash
# The options and their defaults agree everywhere a user reads them: the
# program's --help (the truth: it is made from the defaults in the code),
# the manual page, the README and XScreenSaver's settings dialog, whose
# defaults must be the program's own so that the dialog shows what is drawn.
# Every option the dialog can pass is taken by the program.
# Usage: options_agree.sh BUILD_DIR
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=../e2e/e2e_support.sh
source "$(dirname "$0")/../e2e/e2e_support.sh"

build=${1:?usage: options_agree.sh BUILD_DIR}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
program=$build/lumenvale
xml=$source_dir/data/lumenvale.xml
readme=$source_dir/README.md
[ -x "$program" ] || fail "no program at $program"

"$program" --help >"$work/help.txt" || fail "--help"
# The manual page as text, one line per source line, dashes plain.
sed 's/\\-/-/g; s/\\f[BIRP]//g' "$source_dir/data/lumenvale.6.in" >"$work/manual.txt"

# --- every option of the help, in the manual page and the README
options=$(grep -o -- '\(^\|[ ,]\)--\?[a-z][a-z-]*' "$work/help.txt" | sed 's/^[ ,]*//' |
  grep -v '^-\(-\)\?$' | sort -u)
[ "$(wc -l <<<"$options")" -ge 20 ] || fail "too few options in --help: $options"
while read -r option; do
  grep -q -- "$option\b" "$work/manual.txt" || fail "the manual page lacks $option"
  grep -q -- "$option\b" "$readme" || fail "the README lacks $option"
done <<<"$options"
pass "the manual page and the README name all $(wc -l <<<"$options") options of --help"

# --- defaults: "name default" pairs from each source
help_default() { # the default of --name in --help
  grep -- "--$1\b" "$work/help.txt" | head -n 1 | sed -n 's/.*(default \([a-z0-9]*\)).*/\1/p'
}
manual_default() { # the first "(default X" after the manual's entry for --name
  awk -v name="--$1" '
    index($0, name) && /^\.B/ { found = 1 }
    found && match($0, /\(default [a-z0-9]+/) { print substr($0, RSTART + 9, RLENGTH - 9); exit }' \
    "$work/manual.txt"
}
readme_default() { # "`--name`... (default X" in the README's option list
  grep -o -- "\`--$1[^(]*(default [a-z0-9]*" "$readme" | head -n 1 | sed 's/.*(default //'
}
select_options() { # the <option> lines of the dialog's <select id="name">
  sed -n "/<select id=\"$1\">/,/<\/select>/p" "$xml" | grep '<option '
}
xml_default() { # the dialog's default of --name
  case "$1" in
    delay) grep -A3 'id="delay"' "$xml" | sed -n 's/.*default="\([0-9]*\)".*/\1/p' ;;
    effect)
      # The option without an argument is the default; its label names the effect.
      local label
      label=$(select_options effect | grep -v 'arg-set' | sed 's/.*_label="\([^"]*\)".*/\1/')
      label=${label,,}
      tr '\n' ' ' <"$work/help.txt" | grep -o "[0-9] $label\b" | head -n 1 | cut -d' ' -f1
      ;;
    *)
      if grep -q "arg-set=\"--$1\"" "$xml"; then echo off
      elif grep -q "arg-unset=\"--no-$1\"" "$xml"; then echo on
      fi
      ;;
  esac
}
for option in effect fog letterbox wireframe textures fps delay; do
  truth=$(help_default "$option")
  [ -n "$truth" ] || fail "--help gives no default for --$option"
  for where in manual readme xml; do
    said=$("${where}_default" "$option" || true)
    [ "$said" = "$truth" ] || fail "$where: default of --$option is '$said', --help says '$truth'"
  done
  printf '%s=%s ' "$option" "$truth"
done
echo
pass "manual page, README and dialog give the program's defaults"

# --- the exit statuses: the same words in --help and the manual page
help_statuses=$(sed -n '/^Exit status: /,/)\.$/p' "$work/help.txt" | sed 's/^Exit status: //' | tr -s ' \n' ' ')
manual_statuses=$(sed -n '/^\.SH EXIT STATUS/,/^\.SH/p' "$work/manual.txt" | grep -v '^\.SH' | tr -s ' \n' ' ')
[ -n "$help_statuses" ] || fail "--help gives no exit statuses"
[ "${help_statuses% }" = "${manual_statuses% }" ] ||
  fail "exit statuses differ: --help says '$help_statuses', the manual page '$manual_statuses'"
pass "--help and the manual page give the same exit statuses"

# --- several monitors: --one-view or --same-view, a pair without --no- forms
view_default() { # "(default --X-view)" after the pair, lines joined
  tr '\n' ' ' <"$1" | grep -o -- '--same-view[^(]*(default `\?--[a-z-]*' | head -n 1 | sed 's/.*(default `\?//'
}
view_truth=$(view_default "$work/help.txt")
[ -n "$view_truth" ] || fail "--help gives no default for --one-view, --same-view"
for source in "$work/manual.txt" "$readme"; do
  said=$(view_default "$source")
  [ "$said" = "$view_truth" ] || fail "$(basename "$source"): the monitors' default is '$said', --help says '$view_truth'"
done
# The dialog's choice without an argument is the default; the other passes --same-view.
dialog_view=$(select_options view | grep -v 'arg-set' | sed -n 's/.*id="\([a-z]*\)".*/\1/p')
[ "$dialog_view" = "${view_truth//-/}" ] ||
  fail "dialog: the monitors' default is '$dialog_view', --help says '$view_truth'"
select_options view | grep -q 'arg-set="--same-view"' || fail "dialog: no choice passes --same-view"
pass "manual page, README and dialog give $view_truth as the monitors' default"

# --- every argument the dialog can pass is taken
args=$(grep -o 'arg\(-set\|-unset\)\?="[^"]*"' "$xml" | sed 's/^[^"]*"//; s/"$//; s/%/16000/')
while read -r arg; do
  # shellcheck disable=SC2086 # an option and its value are two words
  "$program" $arg --help >/dev/null 2>"$work/arg.txt" ||
    fail "the dialog's '$arg' is refused: $(cat "$work/arg.txt")"
done <<<"$args"
pass "the program takes the dialog's $(wc -l <<<"$args") arguments"
echo "options agree: all passed"
