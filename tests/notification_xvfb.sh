#!/usr/bin/env bash
# The notice of a written file as a desktop receives it: the real program in Xvfb on a
# session bus of its own, with a stand-in notification service and file manager
# (tools/fake_notifications.py) that record every call, and dbus-monitor reading the
# calls on the wire. The password is typed with xdotool as a user types it.
# Usage: notification_xvfb.sh PATH/TO/nachtwache PATH/TO/tests/data
set -uo pipefail

if [ -z "${NACHTWACHE_OWN_SESSION_BUS:-}" ]; then
    services=$(mktemp -d)
    sed "s|SERVICES|$services|" "$(dirname "$0")/notification_bus.conf" >"$services/bus.conf"
    NACHTWACHE_OWN_SESSION_BUS=$services exec dbus-run-session --config-file="$services/bus.conf" \
        -- "$0" "$@" 2> >(grep -v '^dbus-daemon' >&2)
fi

program=$1
data=$2
here=$(dirname "$0")
services=$NACHTWACHE_OWN_SESSION_BUS
source "$here/xvfb_user.sh"
trap 'cleanup; rm -rf "$services"' EXIT
files=$work/files
printf '[Nachtwache]\n6242-7724=3\n' >"$XDG_CONFIG_HOME/Feldhaus Software.conf"

dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications'" \
    "type='method_call',interface='org.freedesktop.FileManager1'" >"$work/monitor" 2>&1 &
monitor_pid=$!

start_service() {
    /usr/bin/python3 "$here/tools/fake_notifications.py" "$work/calls" "$work/control" \
        >"$work/service" &
    service_pid=$!
    wait_until grep -q ready "$work/service"
}
stop_service() { kill "$service_pid"; wait "$service_pid" 2>/dev/null; }
answers() { echo "$*" >"$work/control"; }  # how the service answers, then what it offers

# A field of the last recorded call of that name, as JSON; null when there was none.
last() {  # call, field
    /usr/bin/python3 - "$work/calls" "$1" "$2" <<'PY'
import json, sys
calls = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
named = [c for c in calls if c["call"] == sys.argv[2]]
print(json.dumps(named[-1][sys.argv[3]] if named else None, ensure_ascii=False))
PY
}
calls_made() { grep -c . "$work/calls"; }
# Whether the process ends within ten seconds; one that does not is ended, so that the
# script goes on.
ends_by_itself() {
    for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
    kill "$1"
    return 1
}
quiet() { [ ! -s "$work/stdout" ] && [ ! -s "$work/stderr" ]; }
elapsed_below() { [ $(( ($(date +%s%N) - started) / 1000000 )) -lt "$1" ]; }
: >"$work/calls"
start_service

# Encrypting into a numbered name; the user invokes "Im Ordner zeigen".
cp "$data/Brief.txt" "$files/Brief.txt"
echo schon da >"$files/Brief.txt.nachtwache"
answers invoke actions body-markup
started=$(date +%s%N)
run_as_user Brief.txt type:geheim key:Tab type:geheim key:Return
check "after the action the program ends by itself" elapsed_below 8000
check "encrypting exits 0" is "$status" 0
check "and says nothing" quiet
check "the numbered container is written" same "$files/Brief.txt(1).nachtwache" "$data/Brief-sha1.txt.nachtwache"
check "app_name" is "$(last Notify app_name)" '"Nachtwache"'
check "app_icon" is "$(last Notify app_icon)" '"nachtwache"'
check "summary says what happened" is "$(last Notify summary)" '"Verschlüsselt"'
check "body names the numbered name" is "$(last Notify body)" '"Brief.txt(1).nachtwache"'
check "one action, Im Ordner zeigen" is "$(last Notify actions)" '["show-in-folder", "Im Ordner zeigen"]'
check "the desktop entry is named" is "$(last Notify hints)" '{"desktop-entry": "nachtwache"}'
check "the server's own timeout, no replaced notice" is "$(last Notify expire_timeout)/$(last Notify replaces_id)" "-1/0"
check "the action asks the file manager to show the file" is "$(last ShowItems uris)" \
    "[\"file://$files/Brief.txt%281%29.nachtwache\"]"
check "without a startup id" is "$(last ShowItems startup_id)" '""'
check "an answered notice is not closed by the program" is "$(last CloseNotification id)" null
rm "$files/Brief.txt(1).nachtwache" "$files/Brief.txt.nachtwache"

# Decrypting into a numbered name, in English; the user closes the notice.
: >"$work/calls"
cp "$data/Brief-md5.txt.nachtwache" "$files/Mein Bericht.txt.nachtwache"
echo schon da >"$files/Mein Bericht.txt"
answers close actions
LANG=en_US.UTF-8 run_as_user "Mein Bericht.txt.nachtwache" type:geheim key:Return
check "decrypting exits 0" is "$status" 0
check "into the numbered name" same "$files/Mein Bericht(1).txt" "$data/Brief.txt"
check "English summary" is "$(last Notify summary)" '"Decrypted"'
check "the numbered name as written" is "$(last Notify body)" '"Mein Bericht(1).txt"'
check "English action" is "$(last Notify actions)" '["show-in-folder", "Show in folder"]'
check "closing the notice shows nothing" is "$(last ShowItems uris)" null

# A name with a space, quotes, markup and a byte that is no UTF-8: shown as text, escaped
# for a server that reads markup, and every byte kept in the address.
: >"$work/calls"
name=$'B\xc3\xb6\'se "<b>fett" \xff.txt'
cp "$data/Brief.txt" "$files/$name"
answers invoke actions body-markup
run_as_user "$name" type:geheim key:Tab type:geheim key:Return
check "a hostile name encrypts: exit 0" is "$status" 0
check "its container is written" same "$files/$name.nachtwache" "$data/Brief-sha1.txt.nachtwache"
check "the body shows the name as text, markup escaped" is "$(last Notify body)" \
    '"Bö'"'"'se &quot;&lt;b&gt;fett&quot; \\xff.txt.nachtwache"'
check "the address keeps every byte" is "$(last ShowItems uris)" \
    "[\"file://$files/B%C3%B6%27se%20%22%3Cb%3Efett%22%20%FF.txt.nachtwache\"]"

# Unanswered, the program stays without a window until a signal, which ends it at once
# with the run's status and closes the notice.
: >"$work/calls"
cp "$data/Brief.txt" "$files/Bleibt.txt"
answers keep actions
(cd "$files" && exec "$program" Bleibt.txt) >"$work/stdout" 2>"$work/stderr" &
pid=$!
window=$(find_window "$pid" Nachtwache)
focus "$window"
play_steps type:geheim key:Tab type:geheim key:Return
wait_until [ -n "$(last Notify id | grep -v null)" ]
sleep 1
check "the unanswered program stays" kill -0 "$pid"
check "without a window" is "$(xdotool search --onlyvisible --pid "$pid" --name . 2>/dev/null)" ""
check "its file is complete meanwhile" same "$files/Bleibt.txt.nachtwache" "$data/Brief-sha1.txt.nachtwache"
started=$(date +%s%N)
kill -TERM "$pid"
wait "$pid"
status=$?
check "SIGTERM ends the stay within half a second" elapsed_below 500
check "with the run's status 0" is "$status" 0
check "and closes its notice" is "$(last CloseNotification id)" "$(last Notify id)"
check "having said nothing" quiet

# A service slow to answer: the windows are gone meanwhile, nobody waits for it.
: >"$work/calls"
cp "$data/Brief.txt" "$files/Langsam.txt"
answers slow actions
(cd "$files" && exec "$program" Langsam.txt) >"$work/stdout" 2>"$work/stderr" &
pid=$!
window=$(find_window "$pid" Nachtwache)
focus "$window"
play_steps type:geheim key:Tab type:geheim key:Return
sleep 0.5
check "while the service is slow, the program is still there" kill -0 "$pid"
check "but without a window" is "$(xdotool search --onlyvisible --pid "$pid" --name . 2>/dev/null)" ""
check "and its file is complete" same "$files/Langsam.txt.nachtwache" "$data/Brief-sha1.txt.nachtwache"
wait_for_exit "$pid"
check "the slow service's notice is closed by the user: exit 0" is "$status" 0
check "the slow service gets its notice" is "$(last Notify summary)" '"Verschlüsselt"'

# A SIGTERM that comes while the file is published (held 1.5 s after its link by strace)
# finds the work done: the notice comes, but the program does not stay for it.
: >"$work/calls"
cp "$data/Brief.txt" "$files/Spaet.txt"
answers keep actions
# The leak check cannot work under a tracer; a sanitized program goes without it here.
(cd "$files" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    exec strace -f -o /dev/null -e trace=linkat -e inject=linkat:delay_exit=1500000 \
    "$program" Spaet.txt) >"$work/stdout" 2>"$work/stderr" &
pid=$!
window=$(find_window "$pid" Nachtwache)
focus "$window"
play_steps type:geheim key:Tab type:geheim key:Return
wait_until [ -e "$files/Spaet.txt.nachtwache" ]
kill -TERM "$(pgrep -P "$pid")"
check "a late SIGTERM: the program ends without staying" ends_by_itself "$pid"
wait "$pid"
status=$?
check "a late SIGTERM: status" is "$status" 0
check "a late SIGTERM: the file is kept" same "$files/Spaet.txt.nachtwache" "$data/Brief-sha1.txt.nachtwache"
check "a late SIGTERM: the notice is closed at once" is "$(last CloseNotification id)" "$(last Notify id)"

# A service without actions: the notice alone, and no stay.
: >"$work/calls"
cp "$data/Brief.txt" "$files/Ohne.txt"
answers keep body-markup
started=$(date +%s%N)
run_as_user Ohne.txt type:geheim key:Tab type:geheim key:Return
check "without actions the run exits 0" is "$status" 0
check "a notice without actions" is "$(last Notify actions)" '[]'
check "and no stay (the typing takes 3 s)" elapsed_below 7000

# No notification service on the bus, then a bus that is not there, then none named: nothing
# shown or said, the run ends as before.
stop_service
: >"$work/calls"
session_bus=$DBUS_SESSION_BUS_ADDRESS
for bus in session gone unnamed; do
    cp "$data/Brief.txt" "$files/Still-$bus.txt"
    case $bus in
        gone) export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus ;;
        unnamed) unset DBUS_SESSION_BUS_ADDRESS ;;
    esac
    started=$(date +%s%N)
    run_as_user "Still-$bus.txt" type:geheim key:Tab type:geheim key:Return
    export DBUS_SESSION_BUS_ADDRESS=$session_bus
    check "without a service ($bus bus): exit 0" is "$status" 0
    check "without a service ($bus bus): nothing said" quiet
    check "without a service ($bus bus): the file is written" same "$files/Still-$bus.txt.nachtwache" "$data/Brief-sha1.txt.nachtwache"
    check "without a service ($bus bus): no wait" elapsed_below 7000
done
check "no call reached the stopped service" is "$(calls_made)" 0

# A real notification server, dunst, with the markup its packaged configuration turns on;
# a stand-in dmenu plays its context menu and picks our action, and a rule records what
# it received.
cat >"$work/dunstrc" <<CONFIG
[global]
    markup = full
    dmenu = $work/dmenu.sh
[record]
    appname = Nachtwache
    script = $work/record.sh
CONFIG
printf '#!/bin/sh\ntee "%s" | grep -m1 "Im Ordner zeigen"\n' "$work/menu" >"$work/dmenu.sh"
printf '#!/bin/sh\nenv | grep "^DUNST_" | sort >"%s"\n' "$work/received" >"$work/record.sh"
chmod +x "$work/dmenu.sh" "$work/record.sh"
# Not running, as on many desktops: the bus starts it for the first notice.
printf '[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=/bin/sh -c "exec dunst -config %s >%s 2>&1"\n' \
    "$work/dunstrc" "$work/dunst.log" >"$services/org.freedesktop.Notifications.service"
dbus-update-activation-environment DISPLAY XDG_RUNTIME_DIR XDG_CONFIG_HOME
dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.ReloadConfig >/dev/null
/usr/bin/python3 "$here/tools/fake_notifications.py" "$work/calls" "$work/control" \
    --file-manager-only >"$work/service" &
service_pid=$!
wait_until grep -q ready "$work/service"
received() { grep -a "^DUNST_$1=" "$work/received" | cut -d= -f2-; }

: >"$work/calls"
name=$'Echt <b>fett<i> & \xff.txt'
cp "$data/Brief.txt" "$files/$name"
(cd "$files" && exec "$program" "$name") >"$work/stdout" 2>"$work/stderr" &
pid=$!
window=$(find_window "$pid" Nachtwache)
focus "$window"
play_steps type:geheim key:Tab type:geheim key:Return
check "the notice starts dunst, which receives it" wait_until [ -s "$work/received" ]
check "dunst: app name" is "$(received APP_NAME)" Nachtwache
check "dunst: desktop entry" is "$(received DESKTOP_ENTRY)" nachtwache
check "dunst: summary" is "$(received SUMMARY)" Verschlüsselt
check "dunst: the name, escaped for its markup" is "$(received BODY)" \
    'Echt &lt;b&gt;fett&lt;i&gt; &amp; \xff.txt.nachtwache'
dunstctl context
check "dunst's menu offers our action" wait_until grep -q "^#Im Ordner zeigen (Verschlüsselt) \[[0-9]*,show-in-folder\]" "$work/menu"
check "after the action the program ends by itself" ends_by_itself "$pid"
wait "$pid"
check "with status 0" is "$?" 0
check "dunst's action reaches the file manager" is "$(last ShowItems uris)" \
    "[\"file://$files/Echt%20%3Cb%3Efett%3Ci%3E%20%26%20%FF.txt.nachtwache\"]"

: >"$work/calls"
rm "$work/received" "$files/$name"
(cd "$files" && exec "$program" "$name.nachtwache") >"$work/stdout" 2>"$work/stderr" &
pid=$!
window=$(find_window "$pid" Nachtwache)
focus "$window"
play_steps type:geheim key:Return
check "dunst receives the decryption's notice" wait_until [ -s "$work/received" ]
check "dunst: Entschlüsselt" is "$(received SUMMARY)" Entschlüsselt
check "the file is back" same "$files/$name" "$data/Brief.txt"
dunstctl close
check "closing the notice in dunst ends the program" ends_by_itself "$pid"
wait "$pid"
check "with status 0" is "$?" 0
check "closing shows nothing" is "$(last ShowItems uris)" null
stop_service
dunst_pid=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus \
    /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID \
    string:org.freedesktop.Notifications | awk '{print $2}')
kill "$dunst_pid"

# What went over the bus, as dbus-monitor saw it.
kill "$monitor_pid"
wait "$monitor_pid" 2>/dev/null
check "the wire: Notify" grep -q 'member=Notify$' "$work/monitor"
check "the wire: the summary" grep -q 'string "Verschlüsselt"' "$work/monitor"
check "the wire: the action" grep -q 'string "Im Ordner zeigen"' "$work/monitor"
check "the wire: ShowItems with the address" grep -q "string \"file://$files/Brief.txt%281%29.nachtwache\"" "$work/monitor"
finish
