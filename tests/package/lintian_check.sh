#!/usr/bin/env bash
# The Debian package as a packager checks it: made with CPack from a build
# folder and checked with lintian, which must report no error and no
# warning (nor the hardening tags of a build without the distribution's
# flags); the changelog's latest entry is the package's version.
# Runs as any user; installs nothing.
# Usage: lintian_check.sh BUILD_DIR
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=../e2e/e2e_support.sh
source "$(dirname "$0")/../e2e/e2e_support.sh"

build=${1:?usage: lintian_check.sh BUILD_DIR}
[ -f "$build/CPackConfig.cmake" ] || fail "no CPack configuration in $build"
require_tools cpack dpkg-deb lintian zcat

(cd "$build" && cpack -G DEB -B "$work/package") >"$work/cpack.log" 2>&1 || fail "cpack"
debs=("$work"/package/lumenvale_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}

# Every tag with its severity (E, W, I, P), so the log shows what is left.
status=0
lintian --display-info --pedantic --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  status=$?
[ "$status" -eq 0 ] || fail "lintian found errors or warnings: $(cat "$work/lintian.log")"
hardening=$(grep 'hardening-no-' "$work/lintian.log" || true)
[ -z "$hardening" ] || fail "built without hardening: $hardening"
pass "lintian: no error or warning ($(wc -l <"$work/lintian.log") informational tags)"

version=$(dpkg-deb -f "$deb" Version)
dpkg-deb -x "$deb" "$work/root"
changelog_version=$(zcat "$work/root/usr/share/doc/lumenvale/changelog.gz" |
  sed -n '1s/^lumenvale (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$version" ] ||
  fail "the changelog's latest entry is '$changelog_version', the package $version: add an entry to data/debian/changelog"
zcat "$work/root/usr/share/man/man6/lumenvale.6.gz" | grep -q "^\.TH LUMENVALE 6 .*\"Lumenvale $version\"" ||
  fail "the manual page does not carry version $version"
pass "changelog and manual page carry version $version"
echo "lintian check: all passed"
