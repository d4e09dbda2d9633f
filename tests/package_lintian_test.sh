#!/usr/bin/env bash
# Makes the Debian package of the build and has lintian check it: no error, no warning, and none of
# its hardening tags (informational: a build without Debian's hardening flags); the other
# informational and pedantic tags are shown.
# usage: package_lintian_test.sh BUILD_DIR
# Exit status 77 (skipped) when lintian is not installed.
set -euo pipefail

build=$1
if ! command -v lintian >/dev/null; then
    echo "lintian is missing (apt-get install lintian): skipped"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || fail "cpack: $(cat "$work/cpack.log")"
package=$(echo "$work"/talvex_*.deb)
[ -f "$package" ] || fail "cpack made no package: $(cat "$work/cpack.log")"
status=0
lintian --display-info --pedantic --fail-on error,warning "$package" >"$work/lintian.txt" 2>&1 || status=$?
cat "$work/lintian.txt"
[ "$status" -eq 0 ] || fail "lintian found errors or warnings in the package"
grep -q ' hardening-' "$work/lintian.txt" && fail "the programs lack some of Debian's hardening"
echo "lintian found no error or warning in $(basename "$package")"
