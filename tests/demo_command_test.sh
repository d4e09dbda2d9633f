#!/usr/bin/env bash
# The installed talvex-demo: the program shows the demo server's grid, on the settings' port or, when
# that is taken, on another that the program learns; the server keeps its data under the user's
# XDG data folder and is gone whenever talvex-demo has returned: after the program ended, failed or
# was killed, after talvex-demo itself was stopped, and when the server could not start.
# usage: demo_command_test.sh BUILD_DIR
set -euo pipefail

build=$1
work=$(mktemp -d)
busy=
demo_pid=
program=
trap 'for pid in $busy $demo_pid $program; do kill "$pid" 2>/dev/null || true; done; rm -rf "$work"' EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "install: $(cat "$work/install.log")"
demo=$prefix/bin/talvex-demo
export HOME=$work/home XDG_DATA_HOME=$work/data
data=$XDG_DATA_HOME/talvex-demo

server_left() {
    pgrep -f -- "--data $data " >/dev/null
}

# Waits (bounded) until the talvex-demo of pid $1 runs the program, and prints the program's pid.
program_of() {
    for _ in $(seq 300); do
        pgrep -P "$1" -x talvex && return 0
        sleep 0.1
    done
    fail "talvex-demo did not start the program"
}

# Waits (bounded) until pid $1 has ended, and gives its status.
ended() {
    for _ in $(seq 300); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$1" 2>/dev/null && return 124
    wait "$1"
}

# A server of the test's own holds the installed settings' port.
"$prefix/bin/talvex-demo-server" --port 0 --data "$work/busy" --log "$work/busy.log" \
    --access-log "$work/busy-access.log" >"$work/busy.out" &
busy=$!
for _ in $(seq 100); do
    grep -q '^listening on' "$work/busy.out" && break
    sleep 0.1
done
port=$(sed -n 's/^listening on //p' "$work/busy.out")
[ -n "$port" ] || fail "the test's own server did not start"
sed -i "s/127\.0\.0\.1:8765/127.0.0.1:$port/g" "$prefix/share/talvex/settings.json"

grid=$(printf 'waitimage thumb/ 30\ndump %s\nquit\n' "$work/grid.json")

# The port is taken: the demo runs on another, and the program asks the test's server nothing.
status=0
timeout 120 "$demo" --headless --home "$work/taken" --script - <<<"$grid" >"$work/out.txt" 2>"$work/err.txt" ||
    status=$?
[ "$status" -eq 0 ] || fail "with the port taken, the demo ended with status $status: $(cat "$work/err.txt")"
grep -q "port $port is taken" "$work/err.txt" || fail "the taken port was not said: $(cat "$work/err.txt")"
[ -s "$work/busy-access.log" ] && fail "the program asked the server on the taken port: $(head -n 1 "$work/busy-access.log")"
grep -q "127.0.0.1:$port/" "$work/grid.json" && fail "the program showed pictures from the taken port"
compgen -G "$data/settings-*.json" >/dev/null && fail "the program's copy of the settings was left behind"
server_left && fail "the demo server still runs after the program ended"
[ -f "$data/ping.log" ] || fail "the demo server kept no ping log in $data"

# The port is free: the demo server takes it.
kill "$busy"
wait "$busy" || true
busy=
status=0
timeout 120 "$demo" --headless --home "$work/free" --script - <<<"$grid" >"$work/out.txt" 2>"$work/err.txt" ||
    status=$?
[ "$status" -eq 0 ] || fail "with the port free, the demo ended with status $status: $(cat "$work/err.txt")"
grep -q "127.0.0.1:$port/" "$work/grid.json" || fail "the program did not show pictures from the settings' port"
server_left && fail "the demo server still runs after the program ended"

# The program fails at once: its status is the demo's.
status=0
timeout 60 "$demo" --no-such-option >"$work/out.txt" 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "a refused option ended the demo with status $status: $(cat "$work/out.txt")"
server_left && fail "the demo server still runs after the program failed"

# The program is killed, and talvex-demo is stopped: either way both end.
printf 'waitimage thumb/ 30\nwait 600\nquit\n' >"$work/long.txt"
for target in program demo; do
    "$demo" --headless --home "$work/$target" --script "$work/long.txt" >"$work/out.txt" 2>&1 &
    demo_pid=$!
    program=$(program_of "$demo_pid")
    if [ "$target" = program ]; then
        kill -KILL "$program"
    else
        kill -TERM "$demo_pid"
    fi
    status=0
    ended "$demo_pid" || status=$?
    [ "$status" -ne 124 ] || fail "talvex-demo did not end after the $target was stopped"
    [ "$target" = demo ] || [ "$status" -eq 137 ] || fail "the killed program's status was not the demo's: $status"
    kill -0 "$program" 2>/dev/null && fail "the program still runs after the $target was stopped"
    server_left && fail "the demo server still runs after the $target was stopped"
    demo_pid= program=
done

# The server cannot start (its data folder cannot be made): the program does not run.
touch "$work/file"
status=0
XDG_DATA_HOME=$work/file timeout 60 "$demo" --headless --home "$work/none" --script - <<<"$grid" \
    >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" -eq 1 ] || fail "a server that could not start ended the demo with status $status"
grep -q "did not start" "$work/err.txt" || fail "a server that could not start was not said: $(cat "$work/err.txt")"
[ -e "$work/none" ] && fail "the program ran without a server"
echo "talvex-demo ran the program against the demo server and stopped it every time"
