#!/usr/bin/env bash
# The real program encrypting one file in a private X server, as a user runs it: started
# on the file, the password typed twice into its dialog, then Enter. Prints one line for
# bench_run: seconds from the start to the dialog on screen, seconds from the last Enter
# to the program's exit, its peak resident size in KiB, and its exit status.
# Usage: real_run.sh PATH/TO/nachtwache FILE
set -uo pipefail
export LC_ALL=C  # a decimal point in the figures

program=$1
file=$2
source "$(dirname "$0")/../tests/xvfb_user.sh"

printf '[Nachtwache]\n6242-7724=3\n' >"$XDG_CONFIG_HOME/Feldhaus Software.conf"  # SHA-1

started=$EPOCHREALTIME
/usr/bin/time -f %M -o "$work/peak" "$program" "$file" >"$work/stdout" 2>"$work/stderr" &
pid=$!
# Polled finely: the time to the dialog is a figure of its own.
window=
until [ -n "$window" ]; do
    kill -0 "$pid" 2>/dev/null || break
    window=$(xdotool search --onlyvisible --name '^Nachtwache$' 2>/dev/null | head -n 1)
    [ -n "$window" ] || sleep 0.002
done
shown=$EPOCHREALTIME
if [ -z "$window" ]; then
    echo "real_run.sh: no password dialog for $file:" >&2
    cat "$work/stderr" >&2
    exit 1
fi

focus "$window"
xdotool type --delay 20 Kennwort
xdotool key Tab
xdotool type --delay 20 Kennwort
sleep 0.3
pressed=$EPOCHREALTIME
xdotool key Return
wait "$pid"
status=$?
ended=$EPOCHREALTIME

awk -v started="$started" -v shown="$shown" -v pressed="$pressed" -v ended="$ended" \
    -v peak="$(tail -n 1 "$work/peak")" -v status="$status" \
    'BEGIN { printf "%.4f %.4f %s %s\n", shown - started, ended - pressed, peak, status }'
