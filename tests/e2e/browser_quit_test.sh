#!/usr/bin/env bash
# The program against the demo server, headless: quitting after the full-screen browser was opened,
# from a thumbnail or from the category's banner, and whether it is still showing or was closed again,
# ends in order with nothing left alive (the list keeps its browser for re-use, so a strong hold back
# from the browser would keep every screen alive past the end, which the leak checker reports).
# usage: browser_quit_test.sh PROGRAM DEMO_SERVER SETTINGS
source "$(dirname "$0")/demo_server.sh"
start_demo_server

runs=0
for opener in thumb/ banner/; do
    for ending in open closed; do
        {
            open_from_category "$opener"
            # The first opening shows the slide-down hint: a downward swipe closes only the hint, the
            # overlay's back item then closes the browser.
            [ "$ending" = open ] || printf 'swipe down\nwait 1.5\ntap 160 284\nwait 1\ntapon 返回\nwait 2\n'
            printf 'dump %s\nquit\n' "$work/screen.json"
        } >"$work/script.txt"
        runs_cleanly "quitting with the browser $ending (opened on $opener)" 90 "$work/home-$runs" "$work/script.txt"
        # The browser was really opened (and closed again where asked): its picture view is in the dump.
        shown=closed
        grep -q 'ZBTapDetectingImageView' "$work/screen.json" && shown=open
        [ "$shown" = "$ending" ] || fail "the browser opened on $opener was $shown before quitting, not $ending"
        runs=$((runs + 1))
    done
done
echo "$runs quits after opening the browser, nothing left alive"
