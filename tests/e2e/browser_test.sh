#!/usr/bin/env bash
# The program against the demo server, headless: a thumbnail of a category opens the full-screen
# browser, swiping to the end of the first page asks for the second, the overlay's share item shows the
# server's description, its download item stores the picture in the album, and the back item closes
# the browser onto the grid again.
# usage: browser_test.sh PROGRAM DEMO_SERVER SETTINGS
source "$(dirname "$0")/demo_server.sh"
start_demo_server --access-log "$work/access.log"

# The first opening shows the slide-down hint: a downward swipe closes only the hint. A tap on the
# picture fans out the overlay's items: share shows the details, download saves, back closes.
{
    open_from_category thumb/
    printf 'swipe down\nwait 1.5\n'
    for _ in $(seq 30); do
        printf 'swipe left\nwait 0.5\n'
    done
    cat <<SCRIPT
wait 2
tap 160 284
wait 1
tapon 分享
wait 3
dump $work/details.json
swipe down
wait 1.5
tap 160 284
wait 1
tapon 下载
wait 3
tap 160 284
wait 1
tapon 返回
wait 2
dump $work/closed.json
quit
SCRIPT
} >"$work/script.txt"

status=0
timeout 150 "$program" --headless --home "$work/home" --settings "$work/settings.json" --pictures "$work/pictures" \
    --script "$work/script.txt" >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" -eq 0 ] || fail "the script ended with status $status: $(cat "$work/err.txt")"

python3 - "$work" "$port" <<'CHECK' || fail "see above"
import json, sys, urllib.request
from pathlib import Path
work, port = sys.argv[1], sys.argv[2]

requests = [json.loads(line) for line in open(f"{work}/access.log")]
def asked(path, **query):
    return [r for r in requests if r["path"] == path and all(r["query"].get(k) == v for k, v in query.items())]

if not asked("/wallpapers.php", cate_id="2", p="2"):
    sys.exit("swiping to the end of the first page did not ask for wallpapers.php?cate_id=2&p=2")

# Shown views, skipping hidden and transparent ones.
def shown(node):
    if node.get("hidden") or node.get("alpha", 1) == 0:
        return
    yield node
    for child in node.get("subviews", []):
        yield from shown(child)
def views(name):
    return [v for window in json.load(open(f"{work}/{name}"))["windows"] for v in shown(window)]

details = asked("/get_detail_iphone.php")
if not details:
    sys.exit("the share item did not ask for the picture's details")
picture = details[-1]["query"]["id"]
with urllib.request.urlopen(f"http://127.0.0.1:{port}/get_detail_iphone.php?id={picture}") as answer:
    description = json.loads(answer.read())["1"]
texts = [v.get("text", "") for v in views("details.json")]
if description not in texts:
    sys.exit(f"the details do not show the server's description {description!r}; texts: {texts}")

album = Path(work, "pictures", "Talvex壁纸")
saved = list(album.iterdir()) if album.is_dir() else []
if len(saved) != 1 or not saved[0].read_bytes().startswith((b"\xff\xd8", b"\x89PNG")):
    sys.exit(f"the album does not hold the saved picture: {saved}")

closed = views("closed.json")
if any(v["class"] == "ZBTapDetectingImageView" for v in closed):
    sys.exit("the browser still shows after the back item")
if not any(v["class"] == "CollectionViewCell" and any(f"/thumb/{picture}.jpg" in c.get("image", "") for c in shown(v))
           for v in closed):
    sys.exit(f"the grid does not show the thumbnail of the picture {picture} the browser closed on")
CHECK

echo "the browser paged into the next page, showed the details, saved and closed against the demo server"
