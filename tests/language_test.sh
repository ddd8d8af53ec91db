#!/usr/bin/env bash
# The terminal twin's language, from the locale variables alone, whether or not that locale
# is installed: its --help, a refusal, and on a terminal the question and its answer.
# Usage: language_test.sh PROGRAM TEST_DATA_FOLDER
set -uo pipefail
program=$(realpath "$1")
data=$(realpath "$2")
support=$(realpath "$(dirname "$0")/support")
source "$(dirname "$0")/checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_CONFIG_HOME=$work/config
printf 'geheim\n' >"$work/password"

# Runs the program with exactly the given locale variables: in_locale "LANG=… LANGUAGE=…" ARGS
in_locale() {
    local variables=$1
    shift
    # shellcheck disable=SC2086
    env -u LANG -u LANGUAGE -u LC_ALL -u LC_MESSAGES $variables "$program" "$@"
}

echo "== --help and a refusal in each locale"
rows=(
    "German|LANG=de_DE.UTF-8"
    "German|LANG=de_AT.UTF-8"
    "German|LANG=C"
    "German|LANG=POSIX"
    "German|"
    "English|LANG=en_US.UTF-8"
    "English|LANG=fr_FR.UTF-8 LANGUAGE=fr"
    "German|LANG=en_US.UTF-8 LANGUAGE=de:en"
    "English|LC_ALL=pl_PL.UTF-8 LANG=de_DE.UTF-8"
    "German|LANG=C.UTF-8 LANGUAGE=en"
)
for row in "${rows[@]}"; do
    language=${row%%|*}
    variables=${row#*|}
    shown=${variables:-no locale variable}
    if [ "$language" = German ]; then
        usage="Aufruf: nachtwache-cli [OPTIONEN] DATEI..."
        missing="nachtwache-cli: $work/fehlt.txt: Die Datei $work/fehlt.txt gibt es nicht."
        clash="nachtwache-cli: -e und -d schließen einander aus."
    else
        usage="Usage: nachtwache-cli [OPTIONS] FILE..."
        missing="nachtwache-cli: $work/fehlt.txt: The file $work/fehlt.txt does not exist."
        clash="nachtwache-cli: -e and -d cannot be used together."
    fi
    check "$shown: --help in $language" \
        is "$(in_locale "$variables" --help | head -n 1)" "$usage"
    check "$shown: a missing file refused in $language" \
        is "$(in_locale "$variables" --password-file "$work/password" "$work/fehlt.txt" 2>&1)" \
        "$missing"
    check "$shown: a wrong call refused in $language" \
        is "$(in_locale "$variables" -e -d x 2>&1 | head -n 1)" "$clash"
done

echo "== the question on a terminal, in English"
folder=$work/english
mkdir -p "$folder"
cp "$data/Brief-md5.txt.nachtwache" "$folder"
before=$(cd "$folder" && ls -l)
on_terminal() {  # pty_session.py STEP... -- ARGUMENTS, in English
    local steps=()
    while [ "$1" != -- ]; do steps+=("$1"); shift; done
    shift
    (cd "$folder" && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8 \
        python3 "$support/pty_session.py" "$work/transcript" "${steps[@]}" -- "$program" "$@")
}
wrong="expect:decrypt: type:falsch\n"
# shellcheck disable=SC2086
on_terminal $wrong $wrong $wrong $wrong expect:'[y/N]' type:'j\n' -- -d Brief-md5.txt.nachtwache
check "the German yes is no answer in English: status 1" is "$?" 1
check "and nothing is written" is "$(cd "$folder" && ls -l)" "$before"
check "the prompt and the doubt were English" \
    grep -q "Password to decrypt: .*The password is probably wrong" \
    <(tr -d '\r\n' <"$work/transcript")
# shellcheck disable=SC2086
on_terminal $wrong $wrong $wrong $wrong expect:'[y/N]' type:'y\n' -- -d Brief-md5.txt.nachtwache
check "y decrypts all the same, status 0" is "$?" 0
check "into a file of the letter's length" \
    is "$(stat -c %s "$folder/Brief-md5.txt")" "$(stat -c %s "$data/Brief.txt")"

echo "== the kind and the strength, in English"
printf 'Hallo\n' >"$folder/Brief.txt"
on_terminal expect:encrypt: type:'geheim\n' expect:Repeat type:'geheim\n' \
    expect:'[y/N]' type:'y\n' -- Brief.txt
check "a weak password typed, then y: status 0" is "$?" 0
check "its strength and the question were English" \
    grep -q "Strength: weak – guessed at once.*This password is weak: whoever gets the file can guess it at once" \
    <(tr -d '\r\n' <"$work/transcript")
rm "$folder/Brief.txt.nachtwache"
(cd "$folder" && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8 \
    "$program" --hash md5 --password-file "$work/password" Brief.txt) 2>"$work/stderr"
check "the kind made and the strength, in English" is "$(cat "$work/stderr")" \
    "nachtwache-cli: Strength: weak – guessed at once
nachtwache-cli: Brief.txt.nachtwache: MD5 – format 0100 (40-bit key, keeps out only the curious)"

finish
