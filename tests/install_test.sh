#!/usr/bin/env bash
# Installs the build under a fresh prefix as the README says (stripped) and runs the installed program
# headless: it must find its resources under ../share/talvex (a picture of them shows) and say its
# version; both desktop entries must pass desktop-file-validate when that is installed, and the manual
# pages are compressed and open with their program's usage.
# usage: install_test.sh BUILD_DIR
set -euo pipefail

build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" --strip >"$prefix/install.log" || fail "install: $(cat "$prefix/install.log")"
for file in bin/talvex bin/talvex-demo bin/talvex-demo-server share/applications/talvex.desktop \
    share/applications/talvex-demo.desktop share/doc/talvex/copyright share/doc/talvex/changelog.gz \
    share/icons/hicolor/48x48/apps/talvex.png share/icons/hicolor/256x256/apps/talvex.png \
    share/icons/hicolor/scalable/apps/talvex.svg share/talvex/settings.json share/talvex/talvex-icon.png; do
    [ -f "$prefix/$file" ] || fail "$file was not installed"
done
[ -e "$prefix/share/talvex/pictures" ] && fail "the picture sources were installed"
for program in talvex talvex-demo-server; do
    file "$prefix/bin/$program" | grep -q ', stripped' || fail "$program was installed with its symbols"
done
for page in talvex talvex-demo talvex-demo-server; do
    gzip -t "$prefix/share/man/man1/$page.1.gz" || fail "no compressed manual page of $page"
done
# Each page opens with its program's usage (and says it only there), and what packaging/PROGRAM.h2m adds makes no stray section.
if command -v man >/dev/null; then
    for entry in "talvex:talvex [options]" "talvex-demo:talvex-demo [talvex options]" \
        "talvex-demo-server:talvex-demo-server --port N --data DIR --log FILE [options]"; do
        page=${entry%%:*}
        text=$(MANWIDTH=200 man -l "$prefix/share/man/man1/$page.1.gz" 2>/dev/null)
        grep -A1 '^SYNOPSIS$' <<<"$text" | grep -qxF "       ${entry#*:}" || fail "the synopsis of $page is not its usage: $text"
        [ "$(grep -cF "${entry#*:}" <<<"$text")" -eq 1 ] || fail "the usage of $page is repeated beyond its synopsis: $text"
        stray=$(grep -E '^[A-Z]' <<<"$text" | grep -vE '^([A-Z-]+\(1\) |NAME|SYNOPSIS|DESCRIPTION|CONTENT|KEYS|ENVIRONMENT|FILES|SEE ALSO)' || true)
        [ -z "$stray" ] || fail "the manual page of $page has a stray section: $stray"
    done
fi
if command -v desktop-file-validate >/dev/null; then
    for entry in talvex talvex-demo; do
        desktop-file-validate "$prefix/share/applications/$entry.desktop" || fail "the desktop entry $entry is not valid"
    done
fi
"$prefix/bin/talvex" --version | grep -Eq '^talvex [0-9]+\.[0-9]+\.[0-9]+$' || fail "no version"
status=0
printf 'waitimage catalogbtn 20\nquit\n' |
    timeout 60 "$prefix/bin/talvex" --headless --home "$prefix/home" --script - >"$prefix/out.txt" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the installed program did not show its pictures: $(cat "$prefix/out.txt")"
echo "the installed program found its resources"
