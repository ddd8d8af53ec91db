#!/usr/bin/env bash
# The real program in a real X server, driven as a user drives it: the password is typed
# with xdotool into the dialog, and the files it leaves are compared byte for byte.
# Usage: end_to_end.sh PATH/TO/nachtwache PATH/TO/tests/data
set -uo pipefail

program=$1
data=$2
work=$(mktemp -d)
failures=0
checks=0

cleanup() {
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

check() {  # description, then a command that must succeed
    local description=$1
    shift
    checks=$((checks + 1))
    if "$@"; then
        echo "ok: $description"
    else
        echo "FAILED: $description"
        failures=$((failures + 1))
    fi
}

export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$work/files"
chmod 700 "$XDG_RUNTIME_DIR"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")

choose_hash() {  # 1 MD2, 2 MD5, 3 SHA-1, as the main window stores it
    printf '[Nachtwache]\n6242-7724=%s\n' "$1" >"$XDG_CONFIG_HOME/Feldhaus Software.conf"
}

# Starts the program on a file, then plays the steps into its first window:
# "type:TEXT" types TEXT, "key:NAME" presses a key. Leaves the exit status in $status.
run_as_user() {
    local file=$1
    shift
    (cd "$work/files" && exec "$program" "$file") >"$work/stdout" 2>"$work/stderr" &
    local pid=$!
    local window
    window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Nachtwache$' | head -n 1)
    if [ -n "$window" ]; then
        xdotool windowfocus --sync "$window"
        sleep 0.2
        for step in "$@"; do
            case $step in
                type:*) xdotool type --delay 40 "${step#type:}" ;;
                key:*) xdotool key --delay 40 "${step#key:}"; sleep 0.3 ;;
            esac
        done
    fi
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill "$pid" 2>/dev/null
    wait "$pid"
    status=$?
}

same() { cmp -s "$1" "$2"; }
is() { [ "$1" = "$2" ]; }
absent() { [ ! -e "$1" ]; }
listing() { ls -A "$work/files" | sort | tr '\n' ' '; }

files=$work/files

# Encrypting the letter gives the original program's container.
cp "$data/Brief.txt" "$files/Brief.txt"
choose_hash 3
run_as_user Brief.txt type:geheim key:Tab type:geheim key:Return
check "encrypt exits 0" is "$status" 0
check "SHA-1 container equals the Windows one" same "$files/Brief.txt.nachtwache" "$data/Brief-sha1.txt.nachtwache"
check "source unchanged" same "$files/Brief.txt" "$data/Brief.txt"

# An MD5 container decrypts whatever the choice, and a taken name is numbered.
cp "$data/Brief-md5.txt.nachtwache" "$files/Brief-md5.txt.nachtwache"
cp "$data/Brief.txt" "$files/Brief-md5.txt"
run_as_user Brief-md5.txt.nachtwache type:geheim key:Return
check "decrypt exits 0" is "$status" 0
check "taken name numbered: Brief-md5(1).txt" same "$files/Brief-md5(1).txt" "$data/Brief.txt"

# A capitalised extension is recognised and dropped.
cp "$data/Brief-md2.txt.nachtwache" "$files/Gross.txt.NACHTWACHE"
run_as_user Gross.txt.NACHTWACHE type:geheim key:Return
check "capitalised extension decrypts to Gross.txt" same "$files/Gross.txt" "$data/Brief.txt"

# A non-ASCII password typed on the keyboard is hashed as its Windows-1252 bytes; the
# expected container is built independently from openssl and sha1sum.
printf 'bin\000\377\200\r\n\000Ende' >"$files/binär.dat"
run_as_user binär.dat type:Schlüssel key:Tab type:Schlüssel key:Return
key=$(printf 'Schlüssel' | iconv -f UTF-8 -t WINDOWS-1252 | sha1sum | cut -c1-10)0000000000000000000000
{ printf 'NACHTWACHE_by_QX01000003'
  openssl enc -rc4 -K "$key" -provider legacy -provider default <"$files/binär.dat"; } >"$work/expected"
check "umlaut password gives the reference container" same "$files/binär.dat.nachtwache" "$work/expected"

# An empty password must be confirmed with "Ja"; an empty file gives a bare header.
: >"$files/leer.txt"
run_as_user leer.txt key:Return key:alt+j
check "empty password confirmed, exit 0" is "$status" 0
check "empty file gives the 24-byte header" is "$(cat "$files/leer.txt.nachtwache")" NACHTWACHE_by_QX01000003
run_as_user leer.txt.nachtwache key:Return
check "decrypting it gives an empty file" is "$(stat -c %s "$files/leer(1).txt")" 0

# Cancelling ends with status 2 and writes nothing.
before=$(listing)
run_as_user Brief.txt type:abc key:Escape
check "cancel exits 2" is "$status" 2
check "cancel writes nothing" is "$(listing)" "$before"

# A file that is no container is refused with a message, before any password.
printf 'NACHTWACHE_by_QX01000009kaputt' >"$files/kaputt.nachtwache"
before=$(listing)
run_as_user kaputt.nachtwache key:Return
check "incompatible container exits 1" is "$status" 1
check "incompatible container writes nothing" is "$(listing)" "$before"

# Without any display the program says so instead of crashing.
(cd "$files" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" Brief.txt) 2>"$work/stderr"
status=$?
check "no display exits 1" is "$status" 1
check "no display explains itself in German" grep -q "keine grafische Oberfläche" "$work/stderr"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
