#!/usr/bin/env bash
# The program against the demo server, headless: the cover fades, a swipe opens the category menu with
# the server's categories, and a tap on one is reported and switches the list to it (its name arrives
# GB 18030-escaped and shows decoded).
# usage: frame_test.sh PROGRAM DEMO_SERVER SETTINGS
source "$(dirname "$0")/demo_server.sh"
# The server's version is the program's.
[ "$("$demo_server" --version | cut -d' ' -f2)" = "$("$program" --version | cut -d' ' -f2)" ] ||
    fail "the demo server's version is not the program's"
start_demo_server

cat >"$work/script.txt" <<SCRIPT
waitfor 每日精选 15
wait 2
dump $work/cover.json
swipe left
waitfor 风景 5
waitfor 萌宠 5
waitfor 动漫 5
tapon 动漫
wait 1.5
dump $work/list.json
quit
SCRIPT

status=0
timeout 90 "$program" --headless --home "$work/home" --settings "$work/settings.json" --script "$work/script.txt" \
    >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" -eq 0 ] || fail "the script ended with status $status: $(cat "$work/err.txt")"

python3 - "$work" <<'CHECK' || fail "see above"
import json, sys
work = sys.argv[1]

cover = json.load(open(f"{work}/cover.json"))["windows"][0]["subviews"][-1]
if cover["alpha"] != 0:
    sys.exit(f"the cover still shows (alpha {cover['alpha']})")

# Texts of labels and text fields (the list's title is a text field in its top bar).
def texts(node, in_row=False):
    in_row = in_row or node.get("class") == "CatalogTableViewCell"
    if node.get("class") in ("Label", "TextField") and node.get("text") and not node.get("hidden"):
        yield node["text"], in_row
    for child in node.get("subviews", []):
        yield from texts(child, in_row)

shown = [text for window in json.load(open(f"{work}/list.json"))["windows"] for text, in_row in texts(window)
         if not in_row]
if "动漫" not in shown:
    sys.exit(f"the list does not show the category's name; texts outside the menu: {shown}")

reports = [json.loads(line) for line in open(f"{work}/ping.log")]
if not any(r["path"] == "/cate.gif" and r["query"].get("cate_id") == "2" for r in reports):
    sys.exit("no cate.gif?cate_id=2 in the ping log: " + ", ".join(r["path"] for r in reports))
CHECK

echo "the program opened the menu and switched the list against the demo server"
