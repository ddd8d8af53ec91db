#!/usr/bin/env bash
# nachtwache-cli --info as scripts call it: each row the call, what standard input is, the
# status, standard output exactly and what standard error says. No password is read and
# nothing is written.
# Usage: info_test.sh PROGRAM TEST_DATA_FOLDER
set -uo pipefail
program=$(realpath "$1")
data=$(realpath "$2")
support=$(realpath "$(dirname "$0")/support")
source "$(dirname "$0")/checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_CONFIG_HOME=$work/config

folder=$work/files
mkdir -p "$folder/Ordner"
cp "$data"/Brief.txt "$data"/Brief-*.txt.nachtwache "$data"/0200/*.nachtwache "$folder"
head -c 10 "$data/0200/one.nachtwache" >"$folder/kurz.nachtwache"
: >"$folder/leer.nachtwache"
cp "$data/0200/one.nachtwache" "$folder/Zeile"$'\n'"Umbruch.nachtwache"
snapshot() { (cd "$1" && find . -printf '%p %y %s %m\n' | sort && find . -type f -exec md5sum {} + | sort); }
before=$(snapshot "$folder")

weak="schwach (das Format des Originals, ohne Salz und Prüfwert)"
small="Argon2id (Durchgänge 1, Speicher 8 MiB)"

# row DESCRIPTION STATUS STDOUT STDERR-TEXT INPUT [LOCALE] -- ARGUMENTS: INPUT is a file for
# standard input, "pipe:FILE" for FILE through a pipe, or "none" for /dev/null; STDOUT is
# the exact output, lines joined by "|"; STDERR-TEXT a text standard error must hold, or ""
# for none at all.
row() {
    local description=$1 status=$2 expected=$3 said=$4 input=$5 locale="LANG=C"
    shift 5
    if [ "$1" != -- ]; then locale=$1; shift; fi
    shift
    local call=(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES "$locale" "$program")
    case $input in
        none) (cd "$folder" && "${call[@]}" "$@" </dev/null >"$work/out" 2>"$work/err") ;;
        pipe:*) (cd "$folder" && "${call[@]}" "$@" < <(cat "${input#pipe:}") >"$work/out" 2>"$work/err") ;;
        *) (cd "$folder" && "${call[@]}" "$@" <"$input" >"$work/out" 2>"$work/err") ;;
    esac
    check "$description: status $status" is "$?" "$status"
    check "$description: standard output" is "$(paste -sd'|' "$work/out")" "$expected"
    if [ -z "$said" ]; then
        check "$description: nothing on standard error" is "$(cat "$work/err")" ""
    else
        check "$description: says \"$said\"" grep -qF -- "$said" "$work/err"
    fi
    check "$description: no password asked" sh -c "! grep -q 'Passwort zum' '$work/err'"
}

echo "== containers"
row "the original's three" 0 \
    "Brief-md2.txt.nachtwache: 0100; MD2; 55 Bytes Klartext; $weak|Brief-md5.txt.nachtwache: 0100; MD5; 55 Bytes Klartext; $weak|Brief-sha1.txt.nachtwache: 0100; SHA-1; 55 Bytes Klartext; $weak" \
    "" none -- --info Brief-md2.txt.nachtwache Brief-md5.txt.nachtwache Brief-sha1.txt.nachtwache
row "0200, empty, one byte and written" 0 \
    "empty.nachtwache: 0200; $small; 0 Bytes Klartext|one.nachtwache: 0200; $small; 1 Byte Klartext|written-parameters.nachtwache: 0200; Argon2id (Durchgänge 3, Speicher 256 MiB); 1000 Bytes Klartext" \
    "" none -- --info empty.nachtwache one.nachtwache written-parameters.nachtwache
row "-q and -j change nothing" 0 "piece.nachtwache: 0200; $small; 65536 Bytes Klartext" "" none \
    -- --info -q -j 3 piece.nachtwache
row "a name with a line break stays one line" 0 \
    "Zeile\\nUmbruch.nachtwache: 0200; $small; 1 Byte Klartext" "" none -- --info "Zeile"$'\n'"Umbruch.nachtwache"
row "in English" 0 \
    "Brief-md5.txt.nachtwache: 0100; MD5; 55 bytes of plain text; weak (the original's format, without salt or check value)|one.nachtwache: 0200; Argon2id (passes 1, memory 8 MiB); 1 byte of plain text" \
    "" none LANG=en_US.UTF-8 -- --info Brief-md5.txt.nachtwache one.nachtwache

echo "== standard input"
row "a file on standard input" 0 "-: 0100; SHA-1; 55 Bytes Klartext; $weak" "" \
    "$data/Brief-sha1.txt.nachtwache" -- --info -
row "a short pipe tells its length" 0 "-: 0200; $small; 27 Bytes Klartext" "" \
    "pipe:$data/0200/crafted-record-after-final.nachtwache" -- --info -
row "a long pipe does not" 0 "-: 0200; $small; Klartextlänge unbekannt (ein Datenstrom)" "" \
    "pipe:$data/0200/three-pieces-plus-five.nachtwache" -- --info -
row "a pipe with files" 0 \
    "one.nachtwache: 0200; $small; 1 Byte Klartext|-: 0100; MD2; 55 Bytes Klartext; $weak" "" \
    "pipe:$data/Brief-md2.txt.nachtwache" -- --info one.nachtwache -

echo "== files that are none"
row "a plain text" 1 "Brief.txt: kein Nachtwache-Container (andere Kennung)" "" none -- --info Brief.txt
row "too short, empty" 1 \
    "kurz.nachtwache: kein Nachtwache-Container (zu kurz)|leer.nachtwache: kein Nachtwache-Container (zu kurz)" \
    "" none -- --info kurz.nachtwache leer.nachtwache
row "0200 of a length no plain text gives" 1 \
    "crafted-final-full.nachtwache: kein Nachtwache-Container (Format 0200, aber beschädigt oder unvollständig)" \
    "" none -- --info crafted-final-full.nachtwache
row "a missing file among containers" 1 \
    "one.nachtwache: 0200; $small; 1 Byte Klartext|empty.nachtwache: 0200; $small; 0 Bytes Klartext" \
    "nachtwache-cli: fehlt.nachtwache: Die Datei fehlt.nachtwache gibt es nicht." none \
    -- --info one.nachtwache fehlt.nachtwache empty.nachtwache
row "a folder" 1 "" "nachtwache-cli: Ordner: Ordner ist ein Ordner." none -- --info Ordner
row "an empty name" 1 "" 'Ein leerer Name ("") bezeichnet keine Datei.' none -- --info ""

echo "== calls that make no sense"
for option in -e -d "-o x" "--password-file $data/Brief.txt" "--password-fd 0" "--hash md5" --force; do
    shown=${option%% *}
    # shellcheck disable=SC2086
    row "--info with $shown" 1 "" "--info liest kein Passwort und schreibt keine Datei; $shown passt nicht dazu." \
        none -- --info $option one.nachtwache
done
row "standard input twice" 1 "" "lässt sich nur einmal lesen" none -- --info - -

echo "== on a terminal"
python3 "$support/pty_session.py" "$work/transcript" -- \
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=C "$program" --info "$folder/one.nachtwache"
check "on a terminal: status 0" is "$?" 0
check "on a terminal: the line, no question" sh -c \
    "grep -qF 'one.nachtwache: 0200; $small; 1 Byte Klartext' '$work/transcript' && ! grep -q 'Passwort zum' '$work/transcript'"
python3 "$support/pty_session.py" "$work/transcript" -- \
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=C "$program" --info -
check "standard input a terminal: status 1" is "$?" 1
check "standard input a terminal: refused" grep -qF "Die Standardeingabe ist ein Terminal" "$work/transcript"

echo "== standard output"
(cd "$folder" && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=C "$program" --info one.nachtwache \
    >/dev/full 2>"$work/err")
check "a full disk: status 1" is "$?" 1
check "a full disk: said" grep -qF "Die Standardausgabe ließ sich nicht schreiben" "$work/err"
(cd "$folder" && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=C "$program" --info one.nachtwache \
    >&- 2>"$work/err")
check "closed: status 1" is "$?" 1
check "closed: said" grep -qF "Die Standardausgabe (Dateideskriptor 1) ist nicht geöffnet" "$work/err"

check "nothing was written or changed" is "$(snapshot "$folder")" "$before"
finish
