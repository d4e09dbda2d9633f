# Sourced by the end-to-end scripts, called as SCRIPT PROGRAM DEMO_SERVER SETTINGS: a work folder removed
# at exit, fail, and start_demo_server [SERVER OPTIONS...], which starts the demo server on a free port
# (its ping log in $work/ping.log) and writes $work/settings.json pointing the program at it, and
# open_from_category OPENER, the script lines that open the full-screen browser on a category's
# thumbnail (thumb/) or banner (banner/); ended_cleanly and runs_cleanly check how the program ended.
set -euo pipefail

program=$1
demo_server=$2
settings=$3
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

start_demo_server() {
    "$demo_server" --port 0 --data "$work/data" --log "$work/ping.log" "$@" >"$work/server.out" 2>&1 &
    server=$!
    for _ in $(seq 100); do
        grep -q '^listening on' "$work/server.out" && break
        kill -0 "$server" 2>/dev/null || fail "the demo server did not start: $(cat "$work/server.out")"
        sleep 0.1
    done
    port=$(sed -n 's/^listening on //p' "$work/server.out")
    [ -n "$port" ] || fail "the demo server did not listen within 10 s"
    sed "s/127\.0\.0\.1:8765/127.0.0.1:$port/g" "$settings" >"$work/settings.json"
}

open_from_category() {
    cat <<SCRIPT
waitfor 每日精选 20
wait 2
swipe left
waitfor 动漫 5
tapon 动漫
waitimage $1 10
wait 1
tapimage $1
wait 2
SCRIPT
}

# ended_cleanly WHAT STATUS: the program (its standard error in $work/err.txt) ended with status 0 and
# the sanitisers found nothing.
ended_cleanly() {
    [ "$2" -eq 0 ] || fail "$1 ended with status $2: $(cat "$work/err.txt")"
    ! grep -q 'Sanitizer\|runtime error' "$work/err.txt" || fail "$1: $(cat "$work/err.txt")"
}

# runs_cleanly WHAT SECONDS HOME SCRIPT: the program, headless against the demo server, runs SCRIPT
# within SECONDS and ends cleanly.
runs_cleanly() {
    local status=0
    timeout "$2" "$program" --headless --home "$3" --settings "$work/settings.json" --script "$4" \
        >"$work/out.txt" 2>"$work/err.txt" || status=$?
    ended_cleanly "$1" "$status"
}
