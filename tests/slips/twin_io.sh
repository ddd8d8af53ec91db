# Rows of the twin's password sources, its standard output and its waits: the bytes a
# password file holds, how long a password may be, the source as its own output, signals
# while it waits, and key derivations under a limit on memory.

# A password file in $folder: the name, then the bytes as printf writes them.
password_file() { printf "$2" >"$folder/$1"; }

# The twin in $folder in the background, standard input /dev/null, standard output to $1;
# its process in $twin_pid.
start_twin() {
    local output=$1
    shift
    (cd "$folder" && exec "$cli" "$@") </dev/null >"$output" 2>"$said_file" &
    twin_pid=$!
}

# After $2 seconds sends signal $1 to the twin and waits at most five seconds for its end:
# $status (or "hung"), $took from the signal to the end, which the table shows too.
signal_twin() {
    local signal=$1 after=$2 sent
    sleep "$after"
    sent=$(now_ms)
    kill -s "$signal" "$twin_pid"
    for _ in $(seq 100); do
        kill -0 "$twin_pid" 2>/dev/null || break
        sleep 0.02
    done
    if kill -0 "$twin_pid" 2>/dev/null; then
        kill -KILL "$twin_pid"
        wait "$twin_pid"
        status=hung
    else
        wait "$twin_pid"
        status=$?
    fi
    took=$(($(now_ms) - sent))
    echo "[ended ${took} ms after the signal]" >>"$said_file"
}

# A status that came later than a second after its cause is no status: the row fails.
within_a_second() {
    [ "$took" -le 1000 ] || status="$status after ${took} ms"
}

# --- The password's bytes ---

begin_row "twin: a password file of a byte-order mark and a line end is the empty password"
cp "$data/Brief.txt" "$folder/"
password_file pw '\357\273\277\n'
twin --password-file pw -e Brief.txt
end_row 1 "Brief.txt pw" "Das Passwort ist leer"

begin_row "twin: a password file of a byte-order mark and CR LF is the empty password"
cp "$data/Brief.txt" "$folder/"
password_file pw '\357\273\277\r\n'
twin --password-file pw --hash argon2id -e Brief.txt
end_row 1 "Brief.txt pw" "Das Passwort ist leer"

begin_row "twin: a byte-order mark and CR LF around a password are not part of it"
cp "$data/Brief.txt" "$folder/"
password_file marked '\357\273\277geheim\r\n'
password_file plain 'geheim'
twin --password-file marked --hash argon2id -e Brief.txt
rm "$folder/Brief.txt"
twin --password-file plain -d Brief.txt.nachtwache
cmp -s "$data/Brief.txt" "$folder/Brief.txt" || status="$status, not the plain file"
end_row 0 "Brief.txt Brief.txt.nachtwache marked plain" ""

begin_row "twin: a lone CR at the end of a password file stays part of the password"
cp "$data/Brief.txt" "$folder/"
password_file carriage 'geheim\r'
password_file plain 'geheim\n'
twin --password-file carriage --hash argon2id -e Brief.txt
rm "$folder/Brief.txt"
twin --password-file plain -d Brief.txt.nachtwache
end_row 1 "Brief.txt.nachtwache carriage plain" "Passwort ist falsch"

# --- 64 KiB at most ---

begin_row "twin: /dev/zero as the password file is refused, not read without end"
cp "$data/Brief.txt" "$folder/"
# A reading without end is stopped after twenty seconds, and fails the row.
started=$(now_ms)
(cd "$folder" && exec timeout -s KILL 20 "$cli" --password-file /dev/zero -e Brief.txt) \
    </dev/null 2>"$said_file"
status=$?
took=$(($(now_ms) - started))
within_a_second
end_row 1 "Brief.txt" "mehr als 64 KiB"

begin_row "twin: a password of 64 KiB through a descriptor is taken"
cp "$data/Brief.txt" "$folder/"
head -c 65536 /dev/zero | tr '\0' x >"$folder/long"
echo >>"$folder/long"
twin --password-fd 3 -e Brief.txt 3<"$folder/long"
end_row 0 "Brief.txt Brief.txt.nachtwache long" ""

begin_row "twin: a password of 64 KiB and one byte through a descriptor is refused"
cp "$data/Brief.txt" "$folder/"
head -c 65537 /dev/zero | tr '\0' x >"$folder/long"
twin --password-fd 3 -e Brief.txt 3<"$folder/long"
end_row 1 "Brief.txt long" "Dateideskriptor 3 enthält eine Zeile von mehr als 64 KiB"

# --- The source as its own output ---

# A twin that read its own output would fill the disk: a limit of 4 MiB on the size of a
# file ends it with EFBIG instead.
begin_row "twin: -o - FILE >> FILE is refused before anything is read"
cp "$data/Brief.txt" "$folder/"
printf 'geheim\n' >"$folder/pw"
(cd "$folder" && exec prlimit --fsize=4194304 "$cli" --password-file pw -e -o - Brief.txt) \
    </dev/null >>"$folder/Brief.txt" 2>"$said_file"
status=$?
cmp -s "$data/Brief.txt" "$folder/Brief.txt" || status="$status, the source grew"
end_row 1 "Brief.txt pw" "Brief.txt: Die Eingabedatei ist die Standardausgabe selbst"

begin_row "twin: - < FILE >> FILE is refused before anything is read"
cp "$data/Brief.txt" "$folder/"
printf 'geheim\n' >"$folder/pw"
(cd "$folder" && exec prlimit --fsize=4194304 "$cli" --password-file pw -e -) \
    <"$folder/Brief.txt" >>"$folder/Brief.txt" 2>"$said_file"
status=$?
cmp -s "$data/Brief.txt" "$folder/Brief.txt" || status="$status, the source grew"
end_row 1 "Brief.txt pw" "Die Eingabedatei ist die Standardausgabe selbst"

# --- Signals while the twin waits ---

# Standard output is a FIFO whose reader never reads: the twin stalls in its writing.
stalled=$work/stalled
mkfifo "$stalled"
for signal in TERM:143 INT:130 HUP:129; do
    begin_row "twin: SIG${signal%:*} while standard output is a stalled pipe ends it"
    head -c 8000000 /dev/urandom >"$folder/gross.bin"
    printf 'geheim\n' >"$folder/pw"
    exec 8<>"$stalled"
    start_twin "$stalled" --password-file pw -q -e -o - gross.bin
    signal_twin "${signal%:*}" 1.5
    exec 8<&-
    within_a_second
    end_row "${signal#*:}" "gross.bin pw" "unvollständig"
done

# Without /proc the pipe cannot be opened a second time, non-blocking: the writing waits
# for room in the pipe instead, where the signal ends it as well.
if [ "$(id -u)" = 0 ] && unshare -m true 2>/dev/null; then
    begin_row "twin: SIGTERM while standard output is a stalled pipe ends it, without /proc"
    head -c 8000000 /dev/urandom >"$folder/gross.bin"
    printf 'geheim\n' >"$folder/pw"
    exec 8<>"$stalled"
    (cd "$folder" && exec unshare -m sh -c 'umount -l /proc && exec "$0" "$@"' "$cli" \
        --password-file pw -q -e -o - gross.bin) </dev/null >"$stalled" 2>"$said_file" &
    twin_pid=$!
    signal_twin TERM 1.5
    exec 8<&-
    within_a_second
    end_row 143 "gross.bin pw" "unvollständig"
fi

begin_row "twin: SIGTERM while a password FIFO stays silent ends it"
cp "$data/Brief.txt" "$folder/"
mkfifo "$folder/pw"
start_twin /dev/null --password-file pw -e Brief.txt
signal_twin TERM 1
within_a_second
end_row 143 "Brief.txt pw" ""

begin_row "twin: SIGINT at the terminal's password prompt ends it"
cp "$data/Brief.txt" "$folder/"
# script gives the twin a terminal of its own; the shell it starts notes the twin's status.
# Its input is a FIFO that stays silent: at the end of its input script would end the
# twin's input too.
mkfifo "$folder.silent"
exec 9<>"$folder.silent"
(cd "$folder" && exec script -qc "'$cli' -e Brief.txt; echo \$? >'$folder.status'" /dev/null) \
    <"$folder.silent" >"$folder.typescript" 2>&1 &
script_pid=$!
for _ in $(seq 200); do
    shell_pid=$(pgrep -P "$script_pid" | head -n 1)
    twin_pid=$([ -n "$shell_pid" ] && pgrep -P "$shell_pid" | head -n 1)
    [ -n "$twin_pid" ] && grep -q "Passwort" "$folder.typescript" && break
    sleep 0.05
done
sleep 0.2
sent=$(now_ms)
kill -s INT "$twin_pid"
for _ in $(seq 100); do
    kill -0 "$twin_pid" 2>/dev/null || break
    sleep 0.02
done
took=$(($(now_ms) - sent))
kill -0 "$twin_pid" 2>/dev/null && kill -KILL "$twin_pid"
wait "$script_pid"
exec 9<&-
status=$(cat "$folder.status" 2>/dev/null || echo none)
tr -d '\r' <"$folder.typescript" >"$said_file"
echo "[ended ${took} ms after the signal]" >>"$said_file"
within_a_second
end_row 130 "Brief.txt" "Passwort zum Verschlüsseln"

begin_row "twin: SIGINT while files wait for a key derivation ends the run"
for name in eins zwei drei vier; do echo "$name" >"$folder/$name.txt"; done
printf 'geheim\n' >"$folder/pw"
(cd "$folder" && "$cli" --password-file pw --hash argon2id -q -e eins.txt zwei.txt drei.txt \
    vier.txt && rm eins.txt zwei.txt drei.txt vier.txt) </dev/null 2>/dev/null
start_twin /dev/null --password-file pw -j 4 -d eins.txt.nachtwache zwei.txt.nachtwache \
    drei.txt.nachtwache vier.txt.nachtwache
signal_twin INT 0.3
within_a_second
end_row 130 "drei.txt.nachtwache eins.txt.nachtwache pw vier.txt.nachtwache zwei.txt.nachtwache" ""

# --- Key derivations under a limit on memory ---

# The smallest limit on the address space (in steps of 8 MiB) under which -j 1 decrypts
# two strong containers; with 16 MiB more -j 2 must decrypt both as well. A sanitized
# build reserves its shadow memory and cannot run under such a limit.
if command -v prlimit >/dev/null && ! ldd "$cli" 2>/dev/null | grep -q libasan; then
    begin_row "twin: -j 2 decrypts two strong containers where -j 1 does"
    echo eins >"$folder/a.txt"
    echo zwei >"$folder/b.txt"
    printf 'geheim\n' >"$folder/pw"
    (cd "$folder" && "$cli" --password-file pw --hash argon2id -q -e a.txt b.txt) </dev/null
    lone=
    for mebibytes in $(seq 280 8 1024); do
        rm -f "$folder/a.txt" "$folder/b.txt"
        if (cd "$folder" && exec prlimit --as=$((mebibytes << 20)) "$cli" --password-file pw \
            -j 1 -d a.txt.nachtwache b.txt.nachtwache) </dev/null 2>/dev/null; then
            lone=$mebibytes
            break
        fi
    done
    rm -f "$folder/a.txt" "$folder/b.txt"
    twin_limited() { (cd "$folder" && exec prlimit --as=$(((lone + 16) << 20)) "$cli" "$@") \
        </dev/null 2>"$said_file"; }
    twin_limited --password-file pw -j 2 -d a.txt.nachtwache b.txt.nachtwache
    status=$?
    echo "[-j 1 needs ${lone:-more than 1024} MiB; -j 2 under $((lone + 16)) MiB]" >>"$said_file"
    end_row 0 "a.txt a.txt.nachtwache b.txt b.txt.nachtwache pw" "2 von 2 Dateien fertig"
fi
