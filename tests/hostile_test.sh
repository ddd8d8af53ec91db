#!/usr/bin/env bash
# The terminal twin (and the desktop program, where it matters) in hostile surroundings:
# files rewritten while read, silent pipes and FIFOs, closed standard descriptors, other
# PID namespaces, no /proc, names full of control bytes, read-only containers, too few
# threads, core dumps, job control at the prompt, refused passwords, an English locale and
# a Wayland compositor without a seat. After each row: the status, what exists, and what
# standard error or the terminal got.
# Usage: hostile_test.sh CLI_PROGRAM DESKTOP_PROGRAM
set -uo pipefail
program=$(realpath "$1")
desktop=$(realpath "$2")
support=$(realpath "$(dirname "$0")/support")
source "$(dirname "$0")/checks.sh"
work=$(mktemp -d)
# Rows that drop to nobody need to reach their folders.
chmod 0755 "$work"
background=()
cleanup() {
    for pid in "${background[@]}"; do kill -9 "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_CONFIG_HOME=$work/config
printf 'geheim\n' >"$work/password"
chmod 0644 "$work/password"
root=false
[ "$(id -u)" -eq 0 ] && root=true

# A fresh world-writable folder for one row, left in $folder.
row_folder() {
    folder=$work/$1
    mkdir -p "$folder"
    chmod 0777 "$folder"
}

# Runs the twin in $folder with standard error in $folder.err; status in $status.
twin() {
    (cd "$folder" && "$program" "$@") 2>"$folder.err"
    status=$?
}

# Milliseconds since an arbitrary start.
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Waits until process $1 has read at least $2 bytes (its rchar).
wait_read() {
    local tries=0
    while [ "$(awk '/^rchar/ {print $2}' "/proc/$1/io" 2>/dev/null || echo 0)" -lt "$2" ]; do
        tries=$((tries + 1))
        [ "$tries" -gt 400 ] && return 1
        sleep 0.02
    done
}

# Sends $2 to process $1 and waits up to 5 s for it to end (then kills it); leaves its
# status in $status and how long the end took in $took (ms).
signal_and_wait() {
    local started tries=0
    started=$(now_ms)
    kill "-$2" "$1"
    # Ended: gone (bash reaps its children as they end) or a zombie.
    local state
    while state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) && [ -n "$state" ] &&
        [ "$state" != Z ] && [ "$tries" -lt 250 ]; do
        tries=$((tries + 1))
        sleep 0.02
    done
    took=$(($(now_ms) - started))
    kill -9 "$1" 2>/dev/null
    wait "$1"
    status=$?
}

# No byte below 0x20 but the line feed, no DEL, and valid UTF-8.
clean_lines() {
    ! LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$1" && iconv -f UTF-8 -t UTF-8 "$1" >/dev/null 2>&1
}

# Only these names in the folder (sorted, one per argument).
only() {
    local folder=$1
    shift
    [ "$(cd "$folder" && ls -A | LC_ALL=C sort)" = "$(printf '%s\n' "$@" | LC_ALL=C sort)" ]
}

echo "== a file rewritten in place while it is read"
row_folder rewrite
head -c $((256 << 20)) /dev/urandom >"$folder/Gross.bin"
(cd "$folder" && exec "$program" -q -e --password-file "$work/password" Gross.bin) 2>"$folder.err" &
pid=$!
background+=("$pid")
wait_read "$pid" $((4 << 20))
dd if=/dev/zero of="$folder/Gross.bin" bs=4096 count=1 conv=notrunc status=none
wait "$pid"
status=$?
check "rewritten: refused, status 1" is "$status" 1
check "rewritten: nothing written" only "$folder" Gross.bin
check "rewritten: the message says it changed" grep -q 'verändert' "$folder.err"

echo "== SIGTERM while waiting on a silent pipe"
# A FIFO that this script holds open for reading and writing: a pipe that never speaks
# and never ends.
mkfifo "$work/silent"
exec 7<>"$work/silent"
for direction in -e -d; do
    row_folder "silent$direction"
    (cd "$folder" && exec "$program" -q "$direction" -o aus --password-file "$work/password" \
        - <"$work/silent") 2>"$folder.err" &
    pid=$!
    background+=("$pid")
    sleep 0.5
    signal_and_wait "$pid" TERM
    check "silent pipe, $direction: ends by SIGTERM (status 143)" is "$status" 143
    check "silent pipe, $direction: within a second ($took ms)" test "$took" -lt 1000
    check "silent pipe, $direction: nothing written" only "$folder"
done
exec 7>&-

echo "== SIGTERM while waiting on a FIFO as the password file"
row_folder fifo
mkfifo "$work/password-fifo"
printf 'Brief\n' >"$folder/Brief.txt"
(cd "$folder" && exec "$program" -q -e --password-file "$work/password-fifo" Brief.txt) \
    2>"$folder.err" </dev/null &
pid=$!
background+=("$pid")
sleep 0.5
signal_and_wait "$pid" TERM
check "FIFO: ends by SIGTERM (status 143)" is "$status" 143
check "FIFO: within a second ($took ms)" test "$took" -lt 1000
check "FIFO: nothing written" only "$folder" Brief.txt
check "FIFO: says it was cancelled" grep -q 'Abgebrochen' "$folder.err"
# The same FIFO with a writer that comes late: opened without waiting, it is still read.
(sleep 1 && printf 'geheim\n' >"$work/password-fifo") &
twin -q -e --password-file "$work/password-fifo" Brief.txt </dev/null
check "FIFO written late: status 0" is "$status" 0
check "FIFO written late: the container" only "$folder" Brief.txt Brief.txt.nachtwache

echo "== descriptors closed at the start"
row_folder closed
printf 'Brief\n' >"$folder/Brief.txt"
twin -q -e --password-fd 3 Brief.txt 3<&-
check "--password-fd 3 unopened: status 1" is "$status" 1
check "--password-fd 3 unopened: named" grep -q 'Der Dateideskriptor 3 ist nicht geöffnet' \
    "$folder.err"
# With 0 to 2 closed too, the program's own descriptors would take 3 at once.
twin -q -e --password-fd 3 Brief.txt 0<&- 1>&- 3<&-
check "--password-fd 3 unopened, 0 and 1 closed too: refused by name" grep -q \
    'Der Dateideskriptor 3 ist nicht geöffnet' "$folder.err"
twin -q -e -o aus --password-file "$work/password" - 0<&-
check "'-' with standard input closed: status 1" is "$status" 1
check "'-' with standard input closed: named" grep -q 'Standardeingabe.*nicht geöffnet' \
    "$folder.err"
(cd "$folder" && "$program" -q -e -o - --password-file "$work/password" Brief.txt 1>&- \
    2>"$folder.err")
status=$?
check "'-o -' with standard output closed: status 1" is "$status" 1
check "'-o -' with standard output closed: named" grep -q 'Standardausgabe.*nicht geöffnet' \
    "$folder.err"
(cd "$folder" && "$program" -q -e --password-file "$work/password" Brief.txt 2>&-)
check "standard error closed: the run still works" is "$?" 0
check "closed descriptors: only the container of the last row" only "$folder" Brief.txt \
    Brief.txt.nachtwache

# AddressSanitizer's runtime reads /proc itself before the program starts: the rows without
# /proc are for the ordinary build.
sanitized=false
ldd "$program" 2>/dev/null | grep -q libasan && sanitized=true

echo "== a second run in another PID namespace while the first writes a named temporary"
if $root && ! $sanitized && unshare -m -p -f --mount-proc true 2>/dev/null; then
    row_folder namespaces
    head -c $((256 << 20)) /dev/urandom >"$folder/Gross.bin"
    printf 'Brief\n' >"$folder/Brief.txt"
    # Without /proc the output cannot be linked from an unnamed file: a named one it is. The
    # original's kind, whose whole length is the plain text's and its head's.
    (cd "$folder" && exec unshare -m sh -c 'mount -t tmpfs none /proc && exec "$0" "$@"' \
        "$program" -q -e --hash md2 --password-file "$work/password" Gross.bin) 2>"$folder.err" &
    pid=$!
    background+=("$pid")
    tries=0
    until ls -A "$folder" | grep -q '^\.nachtwache-.*\.part$' || [ "$tries" -gt 200 ]; do
        tries=$((tries + 1))
        sleep 0.02
    done
    check "namespaces: the first writes a named temporary" test "$tries" -le 200
    (cd "$folder" && unshare -p -f --mount-proc "$program" -q -e --password-file \
        "$work/password" Brief.txt) 2>>"$folder.err"
    check "namespaces: the second run succeeds" is "$?" 0
    wait "$pid"
    check "namespaces: the first run succeeds" is "$?" 0
    check "namespaces: both containers complete, no temporary left" only "$folder" Brief.txt \
        Brief.txt.nachtwache Gross.bin Gross.bin.nachtwache
    check "namespaces: the large container is whole" is \
        "$(stat -c %s "$folder/Gross.bin.nachtwache")" $(((256 << 20) + 24))
else
    echo "skipped: needs root and unshare"
fi

echo "== no /proc, umask 077"
if $root && ! $sanitized && unshare -m true 2>/dev/null; then
    row_folder noproc
    printf 'Brief\n' >"$folder/Brief.txt"
    chmod 0644 "$folder/Brief.txt"
    (cd "$folder" && umask 077 && exec unshare -m sh -c \
        'mount -t tmpfs none /proc && exec "$0" "$@"' "$program" -q -e \
        --password-file "$work/password" Brief.txt) 2>"$folder.err"
    check "no /proc: status 0" is "$?" 0
    check "no /proc: the container and nothing else" only "$folder" Brief.txt Brief.txt.nachtwache
    check "no /proc: mode 0600" is "$(stat -c %a "$folder/Brief.txt.nachtwache")" 600
else
    echo "skipped: needs root and unshare"
fi

echo "== names with ESC, BEL, a line feed and invalid UTF-8"
row_folder names
evil=$'Rot\e[31m\aZeile\nzwei\xff.txt'
printf 'Brief\n' >"$folder/$evil"
# The original's kind, so that each new container's name is said with its kind.
twin -e --hash md5 --password-file "$work/password" "$evil" "fehlt$evil" "$evil"
check "names: status 1 (one missing)" is "$status" 1
check "names: no raw control byte, valid UTF-8" clean_lines "$folder.err"
# The password's strength, the kind of the two containers, the missing file, and the
# summary of the call.
check "names: one line per message" is "$(grep -c '' "$folder.err")" 5
check "names: the kind line shows the name escaped" \
    grep -qF 'Rot\e[31m\x07Zeile\nzwei\xff.txt.nachtwache: MD5 – Format 0100' "$folder.err"
check "names: shown escaped" grep -qF 'fehltRot\e[31m\x07Zeile\nzwei\xff.txt' "$folder.err"
# The lines "A → B" go to a terminal only.
rm -f "$folder/$evil.nachtwache" "$folder/$evil(1).nachtwache"
(cd "$folder" && python3 "$support/job_session.py" "$folder.terminal" -- "$program" -e \
    --password-file "$work/password" "$evil") >/dev/null
check "names on a terminal: status 0" is "$?" 0
check "names on a terminal: the line 'A → B' escaped" \
    grep -qF 'Rot\e[31m\x07Zeile\nzwei\xff.txt → Rot\e[31m\x07Zeile\nzwei\xff.txt.nachtwache' \
    "$folder.terminal"
check "names on a terminal: no ESC, BEL or invalid UTF-8" sh -c \
    "! LC_ALL=C grep -q \$'[\\x07\\x1b\\xff]' '$folder.terminal'"

echo "== a read-only container decrypts to the umask's mode"
row_folder readonly
printf 'Brief\n' >"$folder/Brief.txt"
twin -q -e --password-file "$work/password" Brief.txt
chmod 0444 "$folder/Brief.txt.nachtwache"
for case in 022:644 077:600; do
    mask=${case%%:*}
    rm -f "$folder/Brief.txt"
    (cd "$folder" && umask "$mask" && exec "$program" -q -d --password-file "$work/password" \
        Brief.txt.nachtwache) 2>"$folder.err"
    check "0444 container, umask $mask: status 0" is "$?" 0
    check "0444 container, umask $mask: mode ${case##*:}" is \
        "$(stat -c %a "$folder/Brief.txt")" "${case##*:}"
done

echo "== -j 9999 under a low process limit"
if $root && command -v setpriv >/dev/null; then
    row_folder threads
    for number in $(seq 1 40); do head -c 300000 /dev/urandom >"$folder/Datei$number.bin"; done
    chmod 0666 "$folder"/*
    running=$(ps -u nobody -L --no-headers 2>/dev/null | wc -l)
    (cd "$folder" && exec setpriv --reuid=nobody --regid=nogroup --clear-groups \
        bash -c 'ulimit -u "$1" && shift && exec "$@"' bash $((running + 4)) \
        "$program" -q -e -j 9999 --password-file "$work/password" -- Datei*.bin) 2>"$folder.err"
    status=$?
    check "-j 9999: goes on and finishes, status 0 (not an abort)" is "$status" 0
    check "-j 9999: all 40 containers" is "$(ls "$folder"/*.nachtwache | wc -l)" 40
else
    echo "skipped: needs root (root ignores the process limit itself) and setpriv"
fi

echo "== core dumps: none while a password is held"
row_folder cores
printf 'Brief\n' >"$folder/Brief.txt"
chmod 0666 "$folder/Brief.txt"
as_user=()
$root && command -v setpriv >/dev/null &&
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
(cd "$folder" && ulimit -c unlimited && python3 "$support/job_session.py" "$folder.terminal" \
    expect:Passwort "status:$work/cores-status" key:QUIT -- "${as_user[@]}" "$program" -e \
    Brief.txt) >/dev/null
check "Ctrl-\\ at the prompt: ends by SIGQUIT (status 131)" is "$?" 131
check "at the prompt: the core limit is 0" grep -Eq 'core file size +0 +0' "$work/cores-status"
if [ ${#as_user[@]} -gt 0 ] || ! $root; then
    # Not dumpable: /proc/PID belongs to root, not to the user who runs the program.
    check "at the prompt: not dumpable" sh -c "grep -q '^Owner:	0\$' '$work/cores-status' &&
        ! grep -q '^Uid:	0	' '$work/cores-status'"
fi
head -c $((256 << 20)) /dev/zero >"$folder/Gross.bin"
chmod 0666 "$folder/Gross.bin"
(cd "$folder" && ulimit -c unlimited && exec "${as_user[@]}" "$program" -q -e --password-file \
    "$work/password" Gross.bin) 2>"$folder.err" &
pid=$!
background+=("$pid")
wait_read "$pid" $((4 << 20))
limits=$(cat "/proc/$pid/limits" 2>/dev/null)
owner=$(stat -c %u "/proc/$pid/status" 2>/dev/null)
signal_and_wait "$pid" QUIT
check "SIGQUIT midway: ends by it (status 131)" is "$status" 131
check "midway: the core limit was 0" sh -c "printf '%s\n' '$limits' | grep -Eq 'core file size +0 +0'"
if [ ${#as_user[@]} -gt 0 ] || ! $root; then
    check "midway: not dumpable (/proc/PID/status belongs to root)" is "$owner" 0
fi
check "SIGQUIT: no core file, no container" only "$folder" Brief.txt Gross.bin

echo "== the password on a pseudo-terminal"
row_folder terminal
printf 'Brief\n' >"$folder/Brief.txt"
(cd "$folder" && python3 "$support/job_session.py" "$folder.terminal" echo:off \
    'type:geheim\n' -- "$program" -q -e --password-fd 0 Brief.txt) >/dev/null
check "--password-fd 0 on a terminal: status 0" is "$?" 0
check "--password-fd 0 on a terminal: not echoed" sh -c "! grep -q geheim '$folder.terminal'"
(cd "$folder" && "$program" -q -d -o - --password-file "$work/password" \
    Brief.txt.nachtwache >"$folder/back")
check "--password-fd 0 on a terminal: the password was the line typed" same "$folder/back" \
    "$folder/Brief.txt"
rm -f "$folder/back" "$folder/Brief.txt.nachtwache"
(cd "$folder" && python3 "$support/job_session.py" "$folder.terminal" expect:Passwort \
    type:ge ctrl-z 'type:geheim\n' expect:wiederholen 'type:geheim\n' expect:'[j/N]' \
    'type:j\n' -- "$program" -q -e Brief.txt) >/dev/null
check "Ctrl-Z and fg at the prompt: stops, echo back for the shell and off again, status 0" \
    is "$?" 0
check "Ctrl-Z and fg at the prompt: nothing echoed" sh -c "! grep -q geheim '$folder.terminal'"

echo "== a refused password names no character of it"
row_folder refused
printf 'Brief\n' >"$folder/Brief.txt"
printf 'пароль\n' >"$work/cyrillic"
# Format 0100's rule: the strong container takes any character.
twin -q -e --hash md5 --password-file "$work/cyrillic" Brief.txt
check "Cyrillic password for a new container: status 1" is "$status" 1
check "Cyrillic password: nothing written" only "$folder" Brief.txt
check "Cyrillic password: the message names no character of it" sh -c \
    "! grep -q '[пароль]' '$folder.err'"

echo "== LANG=C: the messages stay German"
row_folder english
printf '%%PDF-1.5\n%%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n%s\n' \
    "$(head -c 3000 /dev/zero | tr '\0' 'x')" >"$folder/Bericht.pdf"
printf 'falsch\n' >"$work/wrong"
# Format 0100, whose wrong password only the judge doubts.
(cd "$folder" && LANG=C LC_ALL=C LANGUAGE=C "$program" -q -e --hash md5 --password-file \
    "$work/password" Bericht.pdf && rm Bericht.pdf &&
    LANG=C LC_ALL=C LANGUAGE=C "$program" -q -d --password-file "$work/wrong" \
    Bericht.pdf.nachtwache) 2>"$folder.err" </dev/null
check "LANG=C, wrong password: status 1" is "$?" 1
check "LANG=C: the doubt names the type in German" grep -q 'vom Typ PDF-Dokument' "$folder.err"
(cd "$folder" && LANG=C LC_ALL=C "$program" -q -e --password-file "$work/fehlt" \
    Bericht.pdf.nachtwache) 2>"$folder.err"
check "LANG=C: the system's reason in German" grep -q 'Datei oder Ordner nicht vorhanden' \
    "$folder.err"

echo "== the desktop program on a Wayland compositor without a seat, and with one"
# Starts weston with the given backend on socket $1 in $runtime; true once it listens.
start_weston() {
    local socket=$1
    shift
    XDG_RUNTIME_DIR=$runtime weston --socket="$socket" --idle-time=0 "$@" \
        >"$work/weston-$socket.log" 2>&1 &
    background+=("$!")
    local tries=0
    until [ -S "$runtime/$socket" ] || [ "$tries" -gt 100 ]; do
        tries=$((tries + 1))
        sleep 0.05
    done
    [ -S "$runtime/$socket" ]
}
# Starts the desktop program on Wayland socket $1, no X, QT_QPA_PLATFORM unset; after 3 s
# it is either still up (then SIGTERM ends it) or has ended; status in $status.
desktop_on() {
    (cd "$folder" && XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$1 timeout -s KILL 20 \
        "$desktop" Brief.txt) >"$folder.out" 2>"$folder.err" </dev/null &
    local pid=$!
    sleep 3
    kill -0 "$pid" 2>/dev/null && kill -TERM "$pid"
    wait "$pid"
    status=$?
}
runtime=$work/runtime
mkdir -m 0700 "$runtime"
if command -v weston >/dev/null && start_weston wl-test --backend=headless-backend.so; then
    row_folder wayland
    printf 'Brief\n' >"$folder/Brief.txt"
    desktop_on wl-test
    check "Wayland without a seat: status 1, no crash ($status)" is "$status" 1
    check "Wayland without a seat: says why" grep -q 'Nachtwache:.*keinen "Seat"' "$folder.err"
    check "Wayland without a seat: nothing written" only "$folder" Brief.txt
else
    echo "skipped: weston's headless backend did not start"
fi
# weston on an X server of its own gives a seat: there the password dialog comes up.
if command -v weston >/dev/null && command -v Xvfb >/dev/null; then
    Xvfb :97 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    background+=("$!")
    sleep 1
    if DISPLAY=:97 start_weston wl-seat --backend=x11-backend.so; then
        row_folder wayland-seat
        printf 'Brief\n' >"$folder/Brief.txt"
        desktop_on wl-seat
        check "Wayland with a seat: the dialog stays up until SIGTERM ($status)" is "$status" 143
        check "Wayland with a seat: nothing written" only "$folder" Brief.txt
    else
        echo "skipped: weston's X11 backend did not start"
    fi
fi

finish
