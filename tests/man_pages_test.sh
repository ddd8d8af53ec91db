#!/usr/bin/env bash
# The man pages as built for the package, read by man and groff themselves: no warning,
# every option the built terminal twin knows described, and no claim that a wrong
# password goes unnoticed.
# Usage: man_pages_test.sh MAN_FOLDER NACHTWACHE_CLI
set -euo pipefail
folder=$1
cli=$2
source "$(dirname "$0")/checks.sh"
not() { ! "$@"; }
export LC_ALL=C.UTF-8

# The page as a reader sees it, one paragraph a line, so that a sentence is never split.
rendered() { MANWIDTH=10000 man -l "$1" 2>/dev/null | sed 's/^ *//'; }
says_wrong_password_unnoticed() { grep -qiE 'nicht erkannt|nicht bemerkt|merkt nicht' <(rendered "$1"); }

for page in nachtwache nachtwache-cli; do
    file=$folder/$page.1.gz
    check "$page.1.gz is there" test -s "$file"
    check "man renders $page without a warning" \
        is "$(man --warnings -l "$file" 2>&1 >/dev/null)" ""
    check "groff reads $page without a warning" \
        is "$(zcat "$file" | groff -k -ww -z -man -Tutf8 2>&1)" ""
    check "$page carries the version" grep -q '^\.TH .*"Nachtwache [0-9]' <(zcat "$file")
    check "$page no longer says a wrong password is not recognised" \
        not says_wrong_password_unnoticed "$file"
    check "$page describes the doubt about a password" \
        grep -q 'Trotzdem entschlüsseln?' <(rendered "$file")
    for section in RÜCKGABEWERT UMGEBUNG DATEIEN; do
        check "$page has the section $section" grep -qx "$section" <(rendered "$file")
    done
done

options=$("$cli" --help | sed -n '/^Optionen:/,/^$/p' |
    grep -oE '^ +(-[[:alnum:]], )?--[[:alnum:]-]+' | grep -oE -- '--?[[:alnum:]-]+')
described=$(rendered "$folder/nachtwache-cli.1.gz" | sed -n '/^OPTIONEN$/,/^[[:upper:]Ü][[:upper:]Ü -]*$/p')
for option in $options; do
    check "the man page describes $option" grep -qE -- "(^|[ ,])$option([ ,]|\$)" <<<"$described"
done
finish
