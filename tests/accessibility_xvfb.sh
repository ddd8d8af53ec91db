#!/usr/bin/env bash
# The password dialog of the real program as a screen reader sees it: Xvfb, a session bus of
# its own with the AT-SPI registry, a screen reader announced on it, and the tree read with
# pyatspi, which then listens to the events a screen reader hears while the password is
# typed, edited and pasted with xdotool.
# Usage: accessibility_xvfb.sh PATH/TO/nachtwache PATH/TO/tests/data
set -uo pipefail

if [ -z "${NACHTWACHE_OWN_SESSION_BUS:-}" ]; then
    NACHTWACHE_OWN_SESSION_BUS=1 exec dbus-run-session -- "$0" "$@" 2> >(grep -v '^dbus-daemon' >&2)
fi

program=$1
data=$2
here=$(dirname "$0")
source "$here/xvfb_user.sh"

# The accessibility bus and registry start on demand from the session bus; with these
# folders they keep their sockets and settings in this run's own.
dbus-update-activation-environment XDG_RUNTIME_DIR XDG_CONFIG_HOME

# What Orca does on starting: the toolkits then join the accessibility bus.
announce_screen_reader() {
    dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
        org.freedesktop.DBus.Properties.Set string:org.a11y.Status \
        string:ScreenReaderEnabled variant:boolean:true >/dev/null
}
accessibility_bus_in_this_run() {
    dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress | grep -q "$XDG_RUNTIME_DIR"
}
check "a screen reader is announced on the session bus" announce_screen_reader
check "the accessibility bus belongs to this run" accessibility_bus_in_this_run

# Starts the program on the file; the reader reads its dialog in the given mode, then types
# "geheim" into it the long way round.
read_then_type() {  # file, mode[, language: de or en]
    local file=$1 mode=$2 language=${3:-de}
    local locale=C.UTF-8
    [ "$language" = en ] && locale=en_US.UTF-8
    (cd "$work/files" && LANG=$locale exec "$program" "$file") >"$work/stdout" 2>"$work/stderr" &
    local pid=$!
    local window
    window=$(find_window "$pid" Nachtwache)
    check "the $mode dialog opens" [ -n "$window" ]
    timeout 120 /usr/bin/python3 "$here/atspi_password_dialog.py" "$mode" "$window" "$file" \
        "$language"
    check "a screen reader tells every control of the $mode dialog apart and hears no password" \
        is "$?" 0
    wait_for_exit "$pid"
}

cp "$data/Brief.txt" "$work/files/Brief.txt"
printf '[Nachtwache]\n6242-7724=3\n' >"$XDG_CONFIG_HOME/Feldhaus Software.conf"
read_then_type Brief.txt encrypt
check "with the bridge running, encrypting exits 0" is "$status" 0
check "and gives the original's container" same "$work/files/Brief.txt.nachtwache" "$data/Brief-sha1.txt.nachtwache"

cp "$data/Brief-md5.txt.nachtwache" "$work/files/Alt.txt.nachtwache"
read_then_type Alt.txt.nachtwache decrypt
check "with the bridge running, decrypting exits 0" is "$status" 0
check "and gives the letter back" same "$work/files/Alt.txt" "$data/Brief.txt"

# On a desktop that is not German the reader hears English.
cp "$data/Brief.txt" "$work/files/Letter.txt"
read_then_type Letter.txt encrypt en
check "in English, encrypting exits 0" is "$status" 0
check "and gives the same container" same "$work/files/Letter.txt.nachtwache" "$data/Brief-sha1.txt.nachtwache"

# The kind of container each stored choice makes, after the file's name, in both languages.
line_for_choice() {  # stored choice, file, expected line[, language]
    printf '[Nachtwache]\n6242-7724=%s\n' "$1" >"$XDG_CONFIG_HOME/Feldhaus Software.conf"
    local locale=C.UTF-8
    [ "${4:-de}" = en ] && locale=en_US.UTF-8
    (cd "$work/files" && LANG=$locale exec "$program" "$2") >"$work/stdout" 2>"$work/stderr" &
    local pid=$!
    local window
    window=$(find_window "$pid" Nachtwache)
    timeout 60 /usr/bin/python3 "$here/atspi_file_line.py" "$window" "$3"
    check "stored choice $1 ($locale): the dialog says \"$3\"" is "$?" 0
    wait_for_exit "$pid"
    check "and Escape cancels it: status 2" is "$status" 2
}
cp "$data/Brief.txt" "$work/files/Neu.txt"
line_for_choice 1 Neu.txt "Neu.txt · MD2 – Format 0100"
line_for_choice 2 Neu.txt "Neu.txt · MD5 – Format 0100"
line_for_choice 3 Neu.txt "Neu.txt · SHA – Format 0100"
line_for_choice 4 Neu.txt "Neu.txt · Argon2id (256 Bit)"
line_for_choice 1 Neu.txt "Neu.txt · MD2 – format 0100" en
line_for_choice 4 Neu.txt "Neu.txt · Argon2id (256 Bit)" en
check "nothing was written" absent "$work/files/Neu.txt.nachtwache"
cp "$data/Brief-md5.txt.nachtwache" "$work/files/Alt2.txt.nachtwache"
line_for_choice 4 Alt2.txt.nachtwache "Alt2.txt.nachtwache"

finish
