#!/usr/bin/env bash
# Orca itself, the screen reader our users have, with the real program in Xvfb: Tab from
# "Passwort" to the repeat box must be announced, in German and in English, also into a box
# that holds text with its caret at the start. What Orca hears and says comes from its
# debug log: its speech goes there with the synthesizer off (Orca hung at times trying to
# start speech-dispatcher in a bare session), and the log is whole once Orca has ended.
# Usage: screen_reader_xvfb.sh PATH/TO/nachtwache PATH/TO/tests/data
set -uo pipefail

if ! command -v orca >/dev/null; then
    echo "orca is not installed (scripts/install-deps installs it)" >&2
    exit 77
fi
if [ -z "${NACHTWACHE_OWN_SESSION_BUS:-}" ]; then
    NACHTWACHE_OWN_SESSION_BUS=1 exec dbus-run-session -- "$0" "$@" 2> >(grep -v '^dbus-daemon' >&2)
fi

program=$1
data=$2
here=$(dirname "$0")
source "$here/xvfb_user.sh"
dbus-update-activation-environment XDG_RUNTIME_DIR XDG_CONFIG_HOME

log=$work/orca.log
# Orca refuses to start beside another of the same user's.
if pgrep -u "$(id -u)" -x orca >/dev/null; then
    echo "another Orca runs for this user; this test needs its own" >&2
    exit 77
fi

# The accessibility bus comes up, as on a desktop, before Orca starts; Orca's own settings
# stay in this run's folder.
dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status \
    string:ScreenReaderEnabled variant:boolean:true >/dev/null
orca --disable speech --disable braille --debug-file "$log" --user-prefs "$work/orca" >"$work/orca.out" 2>&1 &
orca_pid=$!
sleep 3
check "Orca starts" kill -0 "$orca_pid"

# Types into the first box, then plays the steps, the last a Tab into the repeat box; then
# closes the dialog. Orca's log is read at the end.
tab_into_repeat_box() {  # language (de or en), steps...
    local language=$1
    shift
    local locale=de_DE.UTF-8
    [ "$language" = en ] && locale=en_US.UTF-8
    cp "$data/Brief.txt" "$work/files/Brief.txt"
    (cd "$work/files" && LANG=$locale exec "$program" Brief.txt) >"$work/stdout" 2>"$work/stderr" &
    local pid=$!
    local window
    window=$(find_window "$pid" Nachtwache)
    check "the dialog opens ($language: $*)" [ -n "$window" ]
    focus "$window"
    sleep 1
    xdotool type --delay 60 geheim
    play_steps "$@"
    sleep 1.5
    xdotool key Escape
    wait_for_exit "$pid"
    rm -f "$work/files/Brief.txt"
    scenarios+=("$language $*")
}

scenarios=()
for language in de en; do
    tab_into_repeat_box "$language" key:Tab
    # A box with text and its caret at the start: selecting all moves the caret.
    tab_into_repeat_box "$language" key:Tab type:geheim key:Home key:shift+Tab key:Tab
done

kill "$orca_pid"
wait "$orca_pid" 2>/dev/null
for dialog in "${!scenarios[@]}"; do
    if [ "${scenarios[dialog]%% *}" = en ]; then
        boxes=(Password "Repeat password" Repeat:)
    else
        boxes=(Passwort "Passwort wiederholen" Wiederholung:)
    fi
    /usr/bin/python3 "$here/orca_heard.py" "$log" "$dialog" "${boxes[@]}" geheim
    check "Orca announces \"${boxes[1]}\" on Tab (${scenarios[dialog]})" is "$?" 0
done
finish
