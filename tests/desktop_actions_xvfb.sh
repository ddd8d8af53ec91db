#!/usr/bin/env bash
# Converting and testing from the desktop, through the real program in Xvfb: each started by
# the menu entry's action, its Exec line filled in as a file manager fills it, the passwords
# typed into the real dialogs; the terminal twin then says what the container holds. And
# --help and --version, which need no display, beside a file of that name.
# Usage: desktop_actions_xvfb.sh PATH/TO/nachtwache PATH/TO/tests/data PATH/TO/nachtwache.desktop
set -uo pipefail

# A session bus of its own, on which a screen reader reads the result boxes.
if [ -z "${NACHTWACHE_OWN_SESSION_BUS:-}" ]; then
    NACHTWACHE_OWN_SESSION_BUS=1 exec dbus-run-session -- "$0" "$@" 2> >(grep -v '^dbus-daemon' >&2)
fi

program=$1
data=$2
entry=$3
here=$(dirname "$0")
twin=$(dirname "$program")/nachtwache-cli
source "$here/xvfb_user.sh"

# As accessibility_xvfb.sh: the accessibility bus starts in this run's folders, and a screen
# reader is announced, so that the program joins it.
dbus-update-activation-environment XDG_RUNTIME_DIR XDG_CONFIG_HOME
dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status \
    string:ScreenReaderEnabled variant:boolean:true >/dev/null

files=$work/files
listing() { ls -A "$files" | sort | tr '\n' ' '; }

# The arguments after the program's name, as a file manager starts the action on path:
# %f replaced by the path in GLib's shell quoting, the line then split as a shell would
# (g_shell_parse_argv), which is what GLib's launcher does.
action_arguments() {  # action, path
    /usr/bin/python3 - "$entry" "$1" "$2" <<'EOF'
import sys
from gi.repository import GLib
entry, action, path = sys.argv[1:]
keyfile = GLib.KeyFile()
keyfile.load_from_file(entry, GLib.KeyFileFlags.NONE)
line = keyfile.get_string("Desktop Action " + action, "Exec").replace("%f", GLib.shell_quote(path))
arguments = GLib.shell_parse_argv(line)[1]
assert arguments[0] == "nachtwache", arguments
sys.stdout.write("".join(a + "\0" for a in arguments[1:]))
EOF
}

# Starts the action on path and plays the steps into its windows.
run_action() {  # action, path, steps...
    local action=$1 path=$2
    shift 2
    local arguments
    mapfile -d '' arguments < <(action_arguments "$action" "$path")
    run_with_arguments "${arguments[@]}" -- "$@"
}

password_file() {  # name, password
    printf '%s\n' "$2" >"$work/$1"
    echo "$work/$1"
}
old=$(password_file old geheim)
new=$(password_file new 'Neues Schloss 7')
# Whether the twin reads exactly the plain file from the container with this password.
opens_to() {  # container, password file, plain file
    "$twin" -q -d -o - --password-file "$2" "$1" 2>/dev/null | cmp -s - "$3"
}
# Whether the twin's test refuses the container with this password.
refused_with() {  # container, password file
    ! "$twin" -q --test --password-file "$2" "$1" >/dev/null 2>&1
}

# How long a strong key takes here and now, as the twin derives it: the windows wait that
# long, three times over, for the program's keys (4 seconds at least).
cp "$data/Brief.txt" "$work/Probe.txt"
"$twin" -q -e --hash argon2id --password-file "$old" "$work/Probe.txt"
began=$(date +%s.%N)
"$twin" -q --test --password-file "$old" "$work/Probe.txt.nachtwache" >/dev/null
key=$(awk -v began="$began" -v ended="$(date +%s.%N)" \
    'BEGIN { wait = 3 * (ended - began) + 1; printf "%.1f", wait < 4 ? 4 : wait }')
rm "$work/Probe.txt" "$work/Probe.txt.nachtwache"

# --- Converting ---------------------------------------------------------------------------

# A name with a space and a quote, as file managers hand them over.
container="$files/Akte 'März' 2.txt.nachtwache"
cp "$data/Brief-md5.txt.nachtwache" "$container"
run_action convert "$container" type:geheim key:Return sleep:1 \
    "type:Neues Schloss 7" key:Tab "type:Neues Schloss 7" key:Return sleep:$key
check "the convert action on an original container exits 0" is "$status" 0
check "a strong container took its name" is "$(head -c 24 "$container")" NACHTWACHE_by_QX02000001
check "and nothing else is in the folder" is "$(listing)" "Akte 'März' 2.txt.nachtwache "
check "the new password opens it to the letter" opens_to "$container" "$new" "$data/Brief.txt"
check "the twin's test passes it" is "$("$twin" --test --password-file "$new" "$container")" \
    "$container: in Ordnung"
check "the old password no longer opens it" refused_with "$container" "$old"

# A strong container; a wrong current password is said and asked again.
rm "$container"
cp "$data/Brief.txt" "$files/Stark 'A'.txt"
"$twin" -q -e --hash argon2id --password-file "$old" "$files/Stark 'A'.txt"
rm "$files/Stark 'A'.txt"
strong="$files/Stark 'A'.txt.nachtwache"
cp "$strong" "$work/strong-before"
run_action convert "$strong" type:falsch key:Return sleep:$key key:Return type:geheim key:Return \
    sleep:$key "type:Neues Schloss 7" key:Tab "type:Neues Schloss 7" key:Return sleep:$key
check "a wrong current password, then the right one: exit 0" is "$status" 0
check "the new password opens the converted container" opens_to "$strong" "$new" "$data/Brief.txt"
check "the old one no longer" refused_with "$strong" "$old"

# Cancelling the new password leaves the old container byte for byte: exit 2.
cp "$work/strong-before" "$strong"
run_action convert "$strong" type:geheim key:Return sleep:$key key:Escape
check "cancelling the new password exits 2" is "$status" 2
check "and leaves the old container as it was" same "$strong" "$work/strong-before"
check "and nothing beside it" is "$(listing)" "Stark 'A'.txt.nachtwache "

# SIGTERM midway through a large conversion: cleaned up, the old container byte for byte and
# nothing beside it, and the program ended by that very signal.
yes 'Eine Zeile Text, immer dieselbe, 0123456789' | head -c 300M >"$files/Gross 'B'.txt"
"$twin" -q -e --hash md5 --password-file "$old" "$files/Gross 'B'.txt"
rm "$files/Gross 'B'.txt"
large="$files/Gross 'B'.txt.nachtwache"
cp "$large" "$work/large-before"
before=$(listing)
mapfile -d '' arguments < <(action_arguments convert "$large")
(cd "$files" && exec "$program" "${arguments[@]}") >"$work/stdout" 2>"$work/stderr" &
pid=$!
focus "$(find_window "$pid" Nachtwache)"
play_steps type:geheim key:Return sleep:1 "type:Neues Schloss 7" key:Tab \
    "type:Neues Schloss 7" key:Return
# Midway: the old container read past its first 50 MB.
read_midway() {
    local descriptor
    for descriptor in /proc/"$pid"/fd/*; do
        [ "$(readlink "$descriptor")" = "$large" ] || continue
        [ "$(awk '/^pos:/ { print $2 }' "/proc/$pid/fdinfo/${descriptor##*/}")" -gt 50000000 ] && return 0
    done
    return 1
}
midway_within_30_seconds() {
    for _ in $(seq 600); do read_midway && return 0; sleep 0.05; done
    return 1
}
check "the conversion is seen midway" midway_within_30_seconds
kill -TERM "$pid"
wait_for_exit "$pid"
check "SIGTERM midway ends the conversion by that signal" is "$status" 143
check "and leaves the old container byte for byte" same "$large" "$work/large-before"
check "and nothing beside it" is "$(listing)" "$before"
rm "$large" "$work/large-before"

# --- Testing ------------------------------------------------------------------------------

# The result waits in a box until OK, and a screen reader reads it there: the program has
# not ended before it. Started as the action starts it; $work/read-box: what the reader read.
test_and_read_box() {  # container, password
    local arguments
    mapfile -d '' arguments < <(action_arguments test "$1")
    (cd "$files" && exec "$program" "${arguments[@]}") >"$work/stdout" 2>"$work/stderr" &
    pid=$!
    focus "$(find_window "$pid" Nachtwache)"
    play_steps "type:$2" key:Return
    timeout 60 /usr/bin/python3 "$here/atspi_result_box.py" "$pid" "$key" >"$work/read-box"
    play_steps key:Return
    wait_for_exit "$pid"
}
test_and_read_box "$strong" geheim
read_box=$(cat "$work/read-box")
check "the test action on a sound strong container exits 0 after its box" is "$status" 0
check "a screen reader reads that it is in order, naming the container" is "$read_box" \
    "$(printf "alert\nDer Container\nStark 'A'.txt.nachtwache\nist in Ordnung.")"
check "and writes nothing" is "$(listing)" "Stark 'A'.txt.nachtwache "
cp "$data/Brief-md5.txt.nachtwache" "$files/Alt.txt.nachtwache"
test_and_read_box "$files/Alt.txt.nachtwache" geheim
read_box=$(cat "$work/read-box")
check "the test action on an original container exits 0 after its box" is "$status" 0
check "a screen reader reads that it looks right, as far as format 0100 can tell" is "$read_box" \
    "$(printf "alert\nDer Container\nAlt.txt.nachtwache\nsieht richtig aus (Format 0100 kann es nicht beweisen).")"
rm "$files/Alt.txt.nachtwache"
cp "$strong" "$work/damaged"
printf 'X' | dd of="$work/damaged" bs=1 seek=200 conv=notrunc status=none
cp "$work/damaged" "$files/Kaputt.nachtwache"
test_and_read_box "$files/Kaputt.nachtwache" geheim
check "a screen reader reads the refusal, naming the file" is "$(cat "$work/read-box")" \
    "$(printf "alert\nDie Datei\n%s\nist beschädigt oder unvollständig.\n\nEs wurde nichts geschrieben." \
        "$files/Kaputt.nachtwache")"
check "the test action on a changed container exits 1 after the refusal" is "$status" 1
check "and leaves it as it was" same "$files/Kaputt.nachtwache" "$work/damaged"
rm "$files/Kaputt.nachtwache"

# --- Help and version ---------------------------------------------------------------------

(cd "$files" && env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help) >"$work/stdout" 2>"$work/stderr"
check "--help without a display exits 0" is "$?" 0
check "and prints the usage on standard output" grep -q '^Aufruf: nachtwache \[DATEI\]$' "$work/stdout"
check "naming converting and testing" grep -q -- '--convert DATEI' "$work/stdout"
check "and nothing on standard error" is "$(cat "$work/stderr")" ""
(cd "$files" && env -u DISPLAY LANG=en_US.UTF-8 "$program" --help) >"$work/stdout" 2>&1
check "in English under an English locale" grep -q '^Usage: nachtwache \[FILE\]$' "$work/stdout"
(cd "$files" && env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version) >"$work/stdout" 2>&1
check "--version without a display exits 0" is "$?" 0
check "and prints the twin's version" is "$(cat "$work/stdout")" \
    "nachtwache $("$twin" --version | cut -d' ' -f2)"

# A file named --help is a file as before: encrypted, byte for byte that name.
cp "$data/Brief.txt" "$files/--help"
printf '[Nachtwache]\n6242-7724=3\n' >"$XDG_CONFIG_HOME/Feldhaus Software.conf"
run_with_arguments --help -- type:geheim key:Tab type:geheim key:Return
check "beside a file named --help, --help encrypts it: exit 0" is "$status" 0
check "into the original's container" same "$files/--help.nachtwache" "$data/Brief-sha1.txt.nachtwache"
check "and prints no usage" is "$(cat "$work/stdout")" ""
rm "$files/--help" "$files/--help.nachtwache"

# --convert alone is a name too: there is no such file.
before=$(listing)
run_with_arguments --convert -- key:Return
check "--convert without a file is a file that is not there: exit 1" is "$status" 1
check "and writes nothing" is "$(listing)" "$before"

finish
