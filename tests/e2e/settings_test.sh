#!/usr/bin/env bash
# The program against the demo server, headless: the settings screen opened from the category menu binds
# a microblog account through the sign-in page and shows its name, unbinds it, sends feedback whose texts
# hold "&" and "#" (the ping log shows both texts whole) and clears the picture cache once the list's
# pictures have loaded.
# usage: settings_test.sh PROGRAM DEMO_SERVER SETTINGS
source "$(dirname "$0")/demo_server.sh"
start_demo_server --settings "$settings"

# Points on the 320 x 568 screen of system 7: the feedback text, the contact field, the send button.
cat >"$work/script.txt" <<'SCRIPT'
waitfor 每日精选 15
wait 4
swipe left
waitfor 风景 5
tapimage setting-btn_7
waitexact 新浪微博绑定 5
waitexact 未绑定 5
wait 1
tapon 新浪微博绑定
waitexact 壁纸控小薇 15
tapon 新浪微博绑定
alert 1
waitexact 未绑定 5
wait 1
tapon 意见反馈
waitfor 请输入反馈信息 5
wait 1
tap 160 170
type "好看 a&b=c#d"
tap 160 320
type "qq#1&2=3"
tap 293 48
waitfor 提交成功 10
waitgone 请输入反馈信息 5
wait 1
tapon 清除缓存
waitexact "0 KB" 10
dump WORK/settings.json
quit
SCRIPT
sed -i "s|WORK|$work|" "$work/script.txt"

# Quitting while the sign-in page shows ends cleanly (the sanitisers check what goes at exit).
printf 'waitfor 每日精选 15\nwait 4\nswipe left\nwaitfor 风景 5\ntapimage setting-btn_7\nwaitexact 未绑定 5\nwait 1\ntapon 新浪微博绑定\nquit\n' \
    >"$work/quit.txt"
timeout 60 "$program" --headless --home "$work/home2" --settings "$work/settings.json" --script "$work/quit.txt" \
    >"$work/out2.txt" 2>"$work/err2.txt" || fail "quitting with the sign-in page open: $(cat "$work/err2.txt")"

status=0
timeout 120 "$program" --headless --home "$work/home" --settings "$work/settings.json" --script "$work/script.txt" \
    >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" -eq 0 ] || fail "the script ended with status $status: $(cat "$work/err.txt")"

python3 - "$work" <<'CHECK' || fail "see above"
import json, sys
work = sys.argv[1]
reports = [json.loads(line) for line in open(f"{work}/ping.log")]
paths = [r["path"] for r in reports]
feedback = [r["query"] for r in reports if r["path"] == "/feedback.gif"]
if len(feedback) != 1:
    sys.exit(f"expected one feedback report, found {len(feedback)}: {paths}")
if feedback[0].get("reason") != "好看 a&b=c#d" or feedback[0].get("message") != "qq#1&2=3":
    sys.exit(f"the feedback's texts did not arrive whole: {feedback[0]}")
for path in ["/setconfig.gif", "/configsina.gif", "/configfeedback.gif", "/feedbackreturn.gif", "/clearcache.gif"]:
    if path not in paths:
        sys.exit(f"no {path} in the ping log: {paths}")
CHECK

echo "the settings screen bound and unbound the account, sent feedback and cleared the cache against the demo server"
