#!/usr/bin/env bash
# The program against the demo server, headless: quitting while list pages and pictures are still on
# their way ends cleanly, run after run and at many moments (every answer comes late): no transfer
# reports after the end, background work runs out and its threads are joined before anything
# process-wide goes, and the sanitisers find nothing at exit.
# usage: quit_test.sh PROGRAM DEMO_SERVER SETTINGS
source "$(dirname "$0")/demo_server.sh"
start_demo_server --settings "$settings" --fault '/*=delay:0.08'

runs=0
for pause in 0 0.05 0.1 0.2 0.3 0.4 0.6 0.8; do
    for flow in start switch; do
        if [ "$flow" = start ]; then
            printf 'wait %s\nquit\n' "$pause" >"$work/quit.txt"
        else
            printf 'waitfor 每日精选 20\nswipe left\nwait 0.8\ntapon 城市\nwait %s\nquit\n' "$pause" >"$work/quit.txt"
        fi
        status=0
        timeout 60 "$program" --headless --home "$work/home-$flow" --settings "$work/settings.json" \
            --script "$work/quit.txt" >"$work/out.txt" 2>"$work/err.txt" || status=$?
        [ "$status" -eq 0 ] || fail "quitting ($flow, after $pause s) ended with status $status: $(cat "$work/err.txt")"
        ! grep -q 'Sanitizer\|runtime error' "$work/err.txt" || fail "quitting ($flow, after $pause s): $(cat "$work/err.txt")"
        runs=$((runs + 1))
    done
done
echo "$runs quits during transfers, all clean"
