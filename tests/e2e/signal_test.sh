#!/usr/bin/env bash
# The program against the demo server: SIGTERM (a session's logout) and SIGINT (Ctrl-C) end it as closing
# its window does, headless under a script and with a window (SDL's dummy driver), in the program's own
# order: status 0, and the sanitisers' checks at exit find nothing.
# usage: signal_test.sh PROGRAM DEMO_SERVER SETTINGS
source "$(dirname "$0")/demo_server.sh"
start_demo_server
# Job control: a background job of a script would otherwise start with SIGINT ignored.
set -m
# timeout hands a signal it gets on to the program; but for --foreground, twice (to the program and to
# its process group), and a second signal is the program's "end at once": one request is the test here.

# Waits until FILE holds TEXT (the program is up and watching), then sends SIGNAL and waits for the end.
signal_when_ready() {
    local pid=$1 file=$2 text=$3 signal=$4 what=$5
    for _ in $(seq 300); do
        grep -qs "$text" "$file" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    grep -qs "$text" "$file" || fail "$what: the program did not come up: $(cat "$work/err.txt")"
    kill "-$signal" "$pid"
    local status=0
    wait "$pid" || status=$?
    ended_cleanly "$what: $signal" "$status"
}

runs=0
for signal in TERM INT; do
    # At the very start: the script is a pipe nobody writes to yet, so the program waits in its opening,
    # before the display connects and before the launch; the signal comes once main has begun (its first
    # line on standard error). It ends at once, with nothing of the program written.
    rm -rf "$work/early" && mkdir -p "$work/early"
    mkfifo "$work/early/script"
    SDL_VIDEODRIVER=dummy timeout --foreground 60 "$program" --verbose --home "$work/early/home" \
        --settings "$work/settings.json" --script "$work/early/script" >"$work/out.txt" 2>"$work/err.txt" &
    signal_when_ready $! "$work/err.txt" 'resources in' "$signal" "before the display connects"
    left=$(find "$work/early/home" -type f 2>/dev/null)
    [ -z "$left" ] || fail "a signal at the start left files: $left"
    runs=$((runs + 1))

    # Headless: the signal comes during a long wait of the script.
    rm -f "$work/ready.json"
    printf 'waitfor 每日精选 20\ndefaults %s\nwait 600\n' "$work/ready.json" >"$work/script.txt"
    timeout --foreground 60 "$program" --headless --home "$work/home" --settings "$work/settings.json" \
        --script "$work/script.txt" >"$work/out.txt" 2>"$work/err.txt" &
    signal_when_ready $! "$work/ready.json" '{' "$signal" "headless"
    runs=$((runs + 1))

    # A window: the first frame is drawn once the program watches for the signals.
    rm -f "$work/timeline.txt"
    SDL_VIDEODRIVER=dummy timeout --foreground 60 "$program" --home "$work/home" --settings "$work/settings.json" \
        --timeline "$work/timeline.txt" >"$work/out.txt" 2>"$work/err.txt" &
    signal_when_ready $! "$work/timeline.txt" first-frame "$signal" "with a window"
    runs=$((runs + 1))
done
echo "$runs signals ended the program in order"
