#!/usr/bin/env bash
# One table of the ways a run can slip, through the real programs: a cancel that must
# cancel, signals during every wait, passwords from files, names and messages that must be
# true. Each row drives the terminal twin (or the desktop program in Xvfb) and records its
# status, what exists afterwards and what was said; the rows live in tests/slips/*.sh.
# Usage: slips_test.sh CLI_PROGRAM DESKTOP_PROGRAM TEST_DATA
set -uo pipefail
program=$(realpath "$1")
export program_desktop
program_desktop=$(realpath "$2")
data=$(realpath "$3")
here=$(dirname "$(realpath "$0")")

# The desktop rows need an X server; xvfb_user.sh makes $work, the XDG folders and checks.
program=$program_desktop source "$here/xvfb_user.sh"
cli=$program
program=$program_desktop
chmod 0755 "$work"
table=$work/table

# A fresh world-writable folder for one row, in $folder; the row's name in $row.
begin_row() {
    row=$1
    folder=$work/rows/$(printf '%s' "$row" | tr -c 'A-Za-z0-9' '_')
    rm -rf "$folder"
    mkdir -p "$folder"
    chmod 0777 "$folder"
    said_file=$folder.err
    : >"$said_file"
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Runs the twin in $folder without standard input; standard error in $said_file, the
# status in $status, the time in $took (ms).
twin() {
    local started
    started=$(now_ms)
    (cd "$folder" && exec "$cli" "$@") </dev/null 2>"$said_file"
    status=$?
    took=$(($(now_ms) - started))
}

# What the row's folder holds afterwards, sorted, one line.
listing() { (cd "$folder" && ls -A | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'); }

# Ends the row: the expected status, the expected listing of $folder, and an extended
# regular expression that what was said ($said_file) must match (empty: anything).
end_row() {
    local expected_status=$1 expected_listing=$2 expected_said=$3
    local exists said verdict=ok
    exists=$(listing)
    said=$(tr '\n' ' ' <"$said_file" | cut -c1-110)
    [ "$status" = "$expected_status" ] || verdict="FAILED (status $status, not $expected_status)"
    [ "$exists" = "$expected_listing" ] || verdict="FAILED (holds '$exists', not '$expected_listing')"
    if [ -n "$expected_said" ] && ! grep -Eq -- "$expected_said" "$said_file"; then
        verdict="FAILED (said nothing matching '$expected_said')"
    fi
    printf '| %s | %s | %s | %s | %s |\n' "$row" "$status" "${exists:-nothing}" "$said" \
        "$verdict" >>"$table"
    check "$row" test "$verdict" = ok
}

for rows in "$here"/slips/*.sh; do
    [ -e "$rows" ] && source "$rows"
done

echo
echo "| row | status | exists afterwards | said | verdict |"
echo "|---|---|---|---|---|"
cat "$table" 2>/dev/null
finish
