#!/usr/bin/env bash
# The program against the demo server, headless: quitting while list pages and pictures are still on
# their way ends cleanly, run after run and at many moments (every answer comes late): no transfer
# reports after the end, background work runs out and its threads are joined before anything
# process-wide goes, and the sanitisers find nothing at exit. So does quitting in the full-screen
# browser while a picture's details are on their way (their handler holds the detail panel's model) or
# while the overlay's items slide away (the animation's completion holds the overlay): nothing is left
# alive for the leak checker.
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
        runs_cleanly "quitting ($flow, after $pause s)" 60 "$work/home-$flow" "$work/quit.txt"
        runs=$((runs + 1))
    done
done

# The browser opened from a category, its slide-down hint closed, and its overlay fanned out.
browser_script() {
    open_from_category thumb/
    printf 'swipe down\nwait 1.5\ntap 160 284\nwait 1\n'
}
# Only the details come late now, so the browser opens as it does for a person.
curl -sf -d "mode=clear" "http://127.0.0.1:$port/_admin/fault" >/dev/null &&
    curl -sf -d "path=/get_detail_iphone.php&mode=delay:30" "http://127.0.0.1:$port/_admin/fault" >/dev/null ||
    fail "the demo server took no fault for the details"
# The share item asks for the details (which take 30 s) and closes the items (in 0.3 s); a tap beside
# the items closes them.
for run in "details 0.5" "details 2" "menu 0" "menu 0.1"; do
    read -r flow pause <<<"$run"
    {
        browser_script
        [ "$flow" = details ] && printf 'tapon 分享\n' || printf 'tap 160 284\n'
        printf 'wait %s\nquit\n' "$pause"
    } >"$work/quit.txt"
    runs_cleanly "quitting in the browser ($flow, after $pause s)" 90 "$work/home-$flow" "$work/quit.txt"
    runs=$((runs + 1))
done
echo "$runs quits during transfers and animations, all clean"
