#!/usr/bin/env bash
# The man pages as built for the package, English and German, read by man and groff
# themselves: no warning, every option the built terminal twin knows described, no claim
# that a wrong password goes unnoticed, and each page telling its own language's questions
# and how the language is chosen; the twin's page tells how old containers move across and
# what a test of each format proves, in the twin's own words.
# Usage: man_pages_test.sh MAN_FOLDER NACHTWACHE_CLI
set -euo pipefail
folder=$1
cli=$2
source "$(dirname "$0")/checks.sh"
not() { ! "$@"; }
export LC_ALL=C.UTF-8

# The page as a reader sees it, one paragraph a line, so that a sentence is never split.
rendered() { MANWIDTH=10000 man -l "$1" 2>/dev/null | sed 's/^ *//'; }
# The lines of one section, its heading included.
section() { rendered "$1" | sed -n "/^$2\$/,/^[[:upper:]Ü][[:upper:]Ü -]*\$/p"; }

options=$("$cli" --help | sed -n '/^Optionen:/,/^$/p' |
    grep -oE '^ +(-[[:alnum:]], )?--[[:alnum:]-]+' | grep -oE -- '--?[[:alnum:]-]+')
check "the twin's help lists its options" test -n "$options"

# language | folder | sections | options section | doubt question | yes/no of the twin
# | the other language's yes/no | what --test says of a 0100 container that passes
# | words that would say a wrong password goes unnoticed
while IFS='|' read -r language subfolder sections options_section doubt yes_no other_yes_no \
    looks_right unnoticed; do
    for page in nachtwache nachtwache-cli; do
        file=$folder/$subfolder/$page.1.gz
        name="$language $page"
        check "$name.1.gz is there" test -s "$file"
        check "man renders $name without a warning" \
            is "$(man --warnings -l "$file" 2>&1 >/dev/null)" ""
        check "groff reads $name without a warning" \
            is "$(zcat "$file" | groff -k -ww -z -man -Tutf8 2>&1)" ""
        check "$name carries the version" grep -q '^\.TH .*"Nachtwache [0-9]' <(zcat "$file")
        check "$name does not say a wrong password goes unnoticed" \
            not grep -qiE "$unnoticed" <(rendered "$file")
        check "$name describes the doubt about a password" grep -qF "$doubt" <(rendered "$file")
        check "$name describes the strong container" grep -qF 'Argon2id' <(rendered "$file")
        for heading in $sections; do
            check "$name has the section ${heading//_/ }" grep -qx "${heading//_/ }" <(rendered "$file")
        done
        environment=$(section "$file" "${sections##* }")
        for variable in LANGUAGE LC_ALL LC_MESSAGES LANG; do
            check "$name says that $variable chooses the language" \
                grep -qE "(^|[ ,])$variable([ ,]|\$)" <<<"$environment"
        done
        check "$name says that C speaks German" grep -qE 'C und POSIX|C and POSIX' <<<"$environment"
    done
    desktop_page=$folder/$subfolder/nachtwache.1.gz
    desktop_options=$(section "$desktop_page" "$options_section")
    synopsis=$(section "$desktop_page" "$(cut -d' ' -f2 <<<"$sections")")
    for option in --convert --test --help --version; do
        check "the $language nachtwache page describes $option" \
            grep -qE -- "^$option( |\$)" <<<"$desktop_options"
        check "the $language nachtwache synopsis names $option" \
            grep -qF -- "$option" <<<"$synopsis"
    done
    cli_page=$folder/$subfolder/nachtwache-cli.1.gz
    check "$language nachtwache-cli asks its questions with $yes_no" \
        grep -qF "? $yes_no" <(rendered "$cli_page")
    check "$language nachtwache-cli asks no question with $other_yes_no" \
        not grep -qF "? $other_yes_no" <(rendered "$cli_page")
    check "$language nachtwache-cli shows how old containers move across" \
        grep -qxF 'nachtwache-cli --convert *.nachtwache' <(rendered "$cli_page")
    check "$language nachtwache-cli quotes what --test says of format 0100" \
        grep -qF ": $looks_right" <(rendered "$cli_page")
    described=$(section "$cli_page" "$options_section")
    for option in $options; do
        check "the $language man page describes $option" \
            grep -qE -- "(^|[ ,])$option([ ,]|\$)" <<<"$described"
    done
done <<'TABLE'
English|en|NAME SYNOPSIS DESCRIPTION EXIT_STATUS FILES ENVIRONMENT|OPTIONS|Decrypt anyway?|[y/N]|[j/N]|looks right (format 0100 cannot prove it)|not recogni[sz]ed|goes unnoticed|not noticed
German|de|NAME ÜBERSICHT BESCHREIBUNG RÜCKGABEWERT DATEIEN UMGEBUNG|OPTIONEN|Trotzdem entschlüsseln?|[j/N]|[y/N]|sieht richtig aus (Format 0100 kann es nicht beweisen)|nicht erkannt|nicht bemerkt|merkt nicht
TABLE
finish
