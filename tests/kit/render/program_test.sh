#!/usr/bin/env bash
# Runs the program itself through a script, headless or with its window on a virtual display (Xvfb):
# it must end with status 0 after writing its snapshot, view dump, user defaults and list of opened
# addresses, and a waitfor that cannot succeed must fail the run and say what was on screen.
# usage: program_test.sh PROGRAM headless|window
# Exit status 77 (skipped) when the window is asked for and xvfb-run is missing.
set -euo pipefail

program=$1
mode=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every run is bounded, whatever hangs; the bound leaves room for a loaded machine under the sanitizers.
limit=(timeout 150)
case $mode in
    headless)
        run=("${limit[@]}" "$program" --headless --device iphone4)
        expected_size=640x960
        ;;
    window)
        if ! command -v xvfb-run >/dev/null; then
            echo "xvfb-run is missing (scripts/setup installs xvfb): skipped"
            exit 77
        fi
        # The window shows its frames through its own surface and loads no OpenGL: Mesa's software GL
        # leaks a little and is unloaded before the leak check runs, so loading it would fail this run.
        run=(xvfb-run -a "${limit[@]}" "$program" --scale 1.5)
        expected_size=640x1136
        ;;
    *)
        echo "usage: $0 PROGRAM headless|window" >&2
        exit 2
        ;;
esac
run+=(--home "$work/home" --pictures "$work/pictures")

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# The width x height of a PNG file, from its header.
png_size() {
    local bytes
    read -ra bytes < <(od -An -tu1 -v -N24 "$1" | tr '\n' ' ')
    [ "${bytes[*]:0:8}" = "137 80 78 71 13 10 26 10" ] || return 1
    local width=$((bytes[16] << 24 | bytes[17] << 16 | bytes[18] << 8 | bytes[19]))
    local height=$((bytes[20] << 24 | bytes[21] << 16 | bytes[22] << 8 | bytes[23]))
    echo "${width}x${height}"
}

cat >"$work/round.txt" <<EOF
wait 0.2
tap 160 284
drag 160 400 160 200 0.2
swipe left
background
foreground
push {"acForza0": "cate", "acForza1": "5"}
inactive
push {"acForza0": "search", "acForza2": "星空"}
inactive
network wwan
openurl wx0000://pay?ret=0
shot $work/screen.png
dump $work/views.json
active
network none
defaults $work/defaults.json
opened $work/opened.txt
quit
EOF

status=0
"${run[@]}" --script "$work/round.txt" >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" -eq 0 ] || fail "the script ended with status $status: $(cat "$work/err.txt")"
size=$(png_size "$work/screen.png") || fail "no snapshot written"
[ "$size" = "$expected_size" ] || fail "the snapshot is $size, not $expected_size"
grep -q '"windows"' "$work/views.json" || fail "no view dump written: $(cat "$work/views.json")"
grep -q '"state": "inactive"' "$work/views.json" || fail "the dump does not show the inactive state"
[ "$(head -c1 "$work/defaults.json")" = "{" ] || fail "no user defaults written: $(cat "$work/defaults.json")"
[ -f "$work/opened.txt" ] || fail "no list of opened addresses written"

# A script on standard input whose waitfor times out.
status=0
printf 'waitfor 壁纸列表 0.2\nquit\n' | "${run[@]}" --script - >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" -eq 1 ] || fail "a waitfor that timed out ended with status $status: $(cat "$work/err.txt")"
grep -q 'did not show' "$work/err.txt" || fail "a waitfor that timed out did not say so: $(cat "$work/err.txt")"
grep -q 'on screen:' "$work/err.txt" || fail "a waitfor that timed out did not show the screen"

if [ "$mode" = headless ]; then
    # One version for the program, and options abbreviated or with their value after "=".
    version=$("$program" --vers) || fail "--vers failed"
    [[ $version =~ ^talvex\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version said: $version"
    # Without a display, a window is refused at once, in one line, rather than drawn where nobody sees it.
    status=0
    printf 'quit\n' | env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "${limit[@]}" "$program" \
        --home="$work/home" --script - >"$work/out.txt" 2>"$work/err.txt" || status=$?
    [ "$status" -eq 1 ] || fail "without a display the program ended with status $status: $(cat "$work/err.txt")"
    grep -q '^talvex: no display for the window' "$work/err.txt" || fail "no display, but: $(cat "$work/err.txt")"
fi

echo "the program ran its scripts ($mode)"
