#!/usr/bin/env bash
# nachtwache-cli --convert and --test through the real binary, one table of rows:
#   conversions: source format x target kind x one file or several with -j 2; the container
#     under its old name opens with the new password only, gives the original bytes (a new
#     strong one also through PyNaCl, apart from our code), its old bytes are gone, nothing
#     else is in the folder, and its mode is the old one's with the owner's write bit;
#   interruptions at the first, middle and last chunk (SIGINT, SIGKILL, a full disk), a
#     wrong current password, a refused new password: the old container byte for byte and
#     nothing else;
#   --test on every damaged container of the strong format's table, and on good ones;
#   strace: no plain text is written anywhere during a conversion.
# Usage: convert_test.sh PROGRAM TEST_DATA CORE_TESTS NACL_PYTHON
set -uo pipefail
program=$(realpath "$1")
data=$(realpath "$2")
core_tests=$3
nacl_python=$4
here=$(dirname "$(realpath "$0")")
vectors=$here/tools/make_0200_vectors.py
source "$here/checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM LANGUAGE LC_ALL LC_MESSAGES
export LANG=C
export XDG_CONFIG_HOME=$work/config
table=$work/table

# A twin without --convert has nothing to test here yet.
if ! "$program" --help 2>/dev/null | grep -q -- '--convert'; then
    echo "$program knows no --convert: skipped"
    exit 77
fi

have_strace=no
strace -V >/dev/null 2>&1 && have_strace=yes
# LeakSanitizer cannot work under a tracer: a sanitized twin checks its leaks in the rows
# that run untraced.
traced_asan="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# A sanitized twin's runtime writes too, so the n-th write of a thread is not the same
# chunk from run to run: holding or failing a chunk's write is left to the plain build.
sanitized=no
ldd "$program" 2>/dev/null | grep -q libasan && sanitized=yes
have_nacl=no
"$nacl_python" -c 'import nacl.bindings' 2>/dev/null && have_nacl=yes
echo "strace: $have_strace, PyNaCl: $have_nacl"
[ "$have_nacl" = yes ] ||
    printf '| strong containers read apart from our code | | PyNaCl is missing | skipped |\n' >>"$table"

# --- Passwords and plain files ---

secrets=$work/secrets
plain=$work/plain
made=$work/made
mkdir -p "$secrets" "$plain" "$made"
printf 'geheim\n' >"$secrets/old"
printf 'Neues-Passwort-7\n' >"$secrets/new"
printf 'falsch\n' >"$secrets/wrong"
printf '\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c\xf0\x9f\x94\x91\n' >"$secrets/vector"
printf 'Kennwort\n' >"$secrets/written"

cp "$data/Brief.txt" "$plain/Brief.txt"
# Text, so that the judge of format 0100 can tell a wrong password; 2.5 MiB: three chunks.
head -c 1966080 /dev/urandom | base64 >"$plain/Daten.txt"
# Six chunks, the last one short: first, middle and last chunk to interrupt at.
head -c 3932163 /dev/urandom | base64 >"$plain/Gross.txt"
: >"$plain/Leer.txt"
"$nacl_python" -c "import sys; sys.path.insert(0, '$here/tools'); import make_0200_vectors as v
sys.stdout.buffer.write(v.pattern(3 * 65536 + 5))" >"$plain/three-pieces-plus-five"
"$nacl_python" -c "import sys; sys.path.insert(0, '$here/tools'); import make_0200_vectors as v
sys.stdout.buffer.write(v.pattern(1000))" >"$plain/written-parameters"

# Containers the twin makes: CONTAINER-NAME PLAIN KIND.
make_container() {
    local name=$1 source=$2 kind=$3
    mkdir -p "$work/making"
    cp "$plain/$source" "$work/making/${name%.nachtwache}"
    (cd "$work/making" && "$program" -q --hash "$kind" --password-file "$secrets/old" \
        -e "${name%.nachtwache}") </dev/null
    check "made $name ($kind)" test -f "$work/making/$name"
    mv "$work/making/$name" "$made/$name"
    rm -rf "$work/making"
}
for kind in md2 md5 sha1; do
    make_container "Daten-$kind.txt.nachtwache" Daten.txt "$kind"
done
make_container Daten-stark.txt.nachtwache Daten.txt argon2id
make_container Leer-md5.txt.nachtwache Leer.txt md5
make_container Leer-stark.txt.nachtwache Leer.txt argon2id
make_container Gross-md5.txt.nachtwache Gross.txt md5
make_container Gross-stark.txt.nachtwache Gross.txt argon2id

# Sources: NAME -> "CONTAINER PLAIN PASSWORD-FILE", CONTAINER under $made or $data.
declare -A source_of=(
    [compat-md2]="$data/Brief-md2.txt.nachtwache Brief.txt old"
    [compat-md5]="$data/Brief-md5.txt.nachtwache Brief.txt old"
    [compat-sha1]="$data/Brief-sha1.txt.nachtwache Brief.txt old"
    [made-md2]="$made/Daten-md2.txt.nachtwache Daten.txt old"
    [made-md5]="$made/Daten-md5.txt.nachtwache Daten.txt old"
    [made-sha1]="$made/Daten-sha1.txt.nachtwache Daten.txt old"
    [made-md5-empty]="$made/Leer-md5.txt.nachtwache Leer.txt old"
    [made-0200]="$made/Daten-stark.txt.nachtwache Daten.txt old"
    [made-0200-empty]="$made/Leer-stark.txt.nachtwache Leer.txt old"
    [vector-0200]="$data/0200/three-pieces-plus-five.nachtwache three-pieces-plus-five vector"
    [vector-0200-written]="$data/0200/written-parameters.nachtwache written-parameters written"
)
declare -A kind_of=(
    [compat-md2]=md2 [compat-md5]=md5 [compat-sha1]=sha1 [made-md2]=md2 [made-md5]=md5
    [made-sha1]=sha1 [made-md5-empty]=md5 [made-0200]=argon2id [made-0200-empty]=argon2id
    [vector-0200]=argon2id [vector-0200-written]=argon2id
)
declare -A head_of=([md2]=01000001 [md5]=01000002 [sha1]=01000003 [argon2id]=02000001)

# --- Rows ---

# A fresh folder for one row, in $folder; the row's name in $row, its problems in $problems.
begin_row() {
    row=$1
    folder=$work/rows/$(printf '%s' "$row" | tr -c 'A-Za-z0-9' '_')
    rm -rf "$folder"
    mkdir -p "$folder"
    problems=""
    status=""
    said_file=$folder.err
    : >"$said_file"
}

# Notes a problem of the row when the command fails.
expect() {
    local description=$1
    shift
    "$@" || problems="$problems${problems:+; }$description"
}

# The twin in $folder without standard input; its status in $status, stderr in $said_file,
# stdout in $folder.out. Stopped after two minutes.
twin() {
    (cd "$folder" && exec timeout -s KILL 120 "$program" "$@") </dev/null \
        >"$folder.out" 2>"$said_file"
    status=$?
}

differs() { ! cmp -s "$@"; }

# Nothing said, or with several files the usual summary that all of them are done.
said_nothing_but_done() {
    [ ! -s "$said_file" ] ||
        { [ "$(wc -l <"$said_file")" = 1 ] &&
            grep -Eq '^nachtwache-cli: ([0-9]+) (von|of) \1 (Dateien fertig|files done)\.$' \
                "$said_file"; }
}

# What a conversion that went well says, and no more: the new password's strength once,
# each new container of format 0100 by its name and kind, and with several files the usual
# summary that all of them are done.
said_only_what_was_made() {  # the kind made, then the containers' names
    local kind=$1 name lines=1
    shift
    declare -A word_of=([md2]=MD2 [md5]=MD5 [sha1]=SHA)
    [ "$(grep -cE '^nachtwache-cli: (Stärke|Strength): ' "$said_file")" = 1 ] || return 1
    if [ "$kind" != argon2id ]; then
        for name in "$@"; do
            grep -qE "^nachtwache-cli: $name: ${word_of[$kind]} – [Ff]ormat 0100 \(40-(Bit-Schlüssel|bit key)" \
                "$said_file" || return 1
            lines=$((lines + 1))
        done
    fi
    if [ $# -gt 1 ]; then
        grep -Eq '^nachtwache-cli: ([0-9]+) (von|of) \1 (Dateien fertig|files done)\.$' \
            "$said_file" || return 1
        lines=$((lines + 1))
    fi
    [ "$(wc -l <"$said_file")" = "$lines" ]
}

listing() { (cd "$folder" && ls -A | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'); }

# Ends the row: its line in the table and one check.
end_row() {
    local said verdict=ok
    said=$(tr '\n' ' ' <"$said_file" | cut -c1-100 | sed 's/|/\\|/g')
    [ -z "$problems" ] || verdict="FAILED: $problems"
    printf '| %s | %s | %s | %s |\n' "${row//|/\\|}" "$status" "$said" "${verdict//|/\\|}" >>"$table"
    check "$row" test "$verdict" = ok
}

# Puts a source's container into $folder with MODE; its copy for comparing in
# $folder.old/NAME. Prints the container's name.
place() {
    local source=$1 mode=$2
    local container name
    read -r container _ _ <<<"${source_of[$source]}"
    name=$(basename "$container")
    mkdir -p "$folder.old"
    cp "$container" "$folder/$name"
    cp "$container" "$folder.old/$name"
    chmod "$mode" "$folder/$name"
    stat -c %i "$folder/$name" >"$folder.old/$name.inode"
    printf '%s' "$name"
}

# Whether NAME in $folder decrypts with the password file to exactly the plain file, written
# to standard output (so that nothing lands in the folder). --force: the judge of format 0100
# doubts even the right password where a plain text looks random.
opens_to() {
    local name=$1 password=$2 expected=$3
    (cd "$folder" && timeout -s KILL 120 "$program" -q --force -d -o - --password-file \
        "$password" "$name") </dev/null >"$folder.plain" 2>/dev/null &&
        cmp -s "$folder.plain" "$expected"
}
not_opens_to() { ! opens_to "$@"; }
independently_opens_to() {
    [ "$have_nacl" = no ] && return 0
    "$nacl_python" "$vectors" verify-file "$folder/$1" "$(head -n 1 "$2")" "$3" 2>>"$said_file"
}

# The checks of one converted container: NAME SOURCE TARGET-KIND MODE-BEFORE.
converted() {
    local name=$1 source=$2 target=$3 mode=$4
    local plain_file password
    read -r _ plain_file password <<<"${source_of[$source]}"
    local file=$folder/$name expected_mode
    expected_mode=$(printf '%o' $((8#$mode | 8#200)))
    expect "$name: not a $target container" \
        test "$(head -c 24 "$file" 2>/dev/null | tail -c 8)" = "${head_of[$target]}"
    # An empty plain text in format 0100 is the head alone, whatever the password.
    if [ "$target" = argon2id ] || [ -s "$plain/$plain_file" ] ||
        [ "$target" != "${kind_of[$source]}" ]; then
        expect "$name: the old bytes are still there" differs "$file" "$folder.old/$name"
    fi
    expect "$name: the same file, not a new one in its place" \
        test "$(stat -c %i "$file" 2>/dev/null)" != "$(cat "$folder.old/$name.inode")"
    expect "$name: the new password does not open it to the original" \
        opens_to "$name" "$secrets/new" "$plain/$plain_file"
    # An empty plain text in format 0100 is the head alone: any password opens it.
    if [ "$target" = argon2id ] || [ -s "$plain/$plain_file" ]; then
        expect "$name: the old password opens it to the original" \
            not_opens_to "$name" "$secrets/$password" "$plain/$plain_file"
    fi
    if [ "$target" = argon2id ]; then
        expect "$name: PyNaCl does not read it as the original" \
            independently_opens_to "$name" "$secrets/new" "$plain/$plain_file"
    fi
    expect "$name: mode $(stat -c %a "$file" 2>/dev/null), not $expected_mode" \
        test "$(stat -c %a "$file" 2>/dev/null)" = "$expected_mode"
}

# Converts SOURCES (space-separated) in one call: --hash TARGET unless "default" (argon2id),
# and the options after.
conversion_row() {
    local description=$1 sources=$2 target=$3
    shift 3
    begin_row "$description"
    local modes=(640 400 444 604 600 460) index=0 names=() source name
    declare -A mode_of=()
    for source in $sources; do
        name=$(place "$source" "${modes[index % 6]}")
        mode_of[$name]=${modes[index % 6]}
        names+=("$name")
        index=$((index + 1))
    done
    local before
    before=$(listing)
    local password
    read -r _ _ password <<<"${source_of[${sources%% *}]}"
    local hash=()
    [ "$target" = default ] || hash=(--hash "$target")
    twin --convert "${hash[@]}" --password-file "$secrets/$password" \
        --new-password-file "$secrets/new" "$@" "${names[@]}"
    expect "status $status" test "$status" = 0
    local kind=$target
    [ "$target" = default ] && kind=argon2id
    expect "said more or less than the strength and the kind made" \
        said_only_what_was_made "$kind" "${names[@]}"
    expect "wrote on standard output" test ! -s "$folder.out"
    expect "the folder holds '$(listing)'" test "$(listing)" = "$before"
    index=0
    for source in $sources; do
        converted "${names[index]}" "$source" "$kind" "${mode_of[${names[index]}]}"
        index=$((index + 1))
    done
    end_row
}

echo "== conversions, one file"
for source in compat-md2 compat-md5 compat-sha1 made-md2 made-md5 made-sha1 made-md5-empty \
    made-0200 made-0200-empty vector-0200 vector-0200-written; do
    same=${kind_of[$source]}
    case $same in md2) other=sha1 ;; md5) other=md2 ;; *) other=md5 ;; esac
    conversion_row "$source -> argon2id (default)" "$source" default
    conversion_row "$source -> $other (--hash)" "$source" "$other"
    conversion_row "$source -> $same (a new password)" "$source" "$same"
done

echo "== conversions, several files with -j 2"
conversion_row "0100 of each hash and the original's -> argon2id, -j 2" \
    "made-md2 made-md5 made-sha1 compat-md5 made-md5-empty" default -j 2
conversion_row "0100 and 0200 -> md5, -j 2" \
    "made-0200 made-sha1 compat-md2 compat-sha1 made-0200-empty" md5 -j 2
conversion_row "md5 -> md5 (a new password), -j 2" "made-md5 compat-md5 made-md5-empty" md5 -j 2
conversion_row "0200 -> argon2id (a new password), -j 2" "made-0200 made-0200-empty" argon2id -j 2

# With several files one that fails is reported and the others are converted.
begin_row "several with -j 2, one of them a plain file: the others converted, status 1"
good=$(place made-md5 640)
other=$(place made-0200 600)
cp "$plain/Brief.txt" "$folder/Brief.txt"
twin --convert -j 2 --password-file "$secrets/old" --new-password-file "$secrets/new" \
    "$good" Brief.txt "$other"
expect "status $status" test "$status" = 1
expect "said nothing of Brief.txt" grep -q "^nachtwache-cli: Brief.txt: " "$said_file"
expect "the folder holds '$(listing)'" test "$(listing)" = "Brief.txt $good $other"
expect "Brief.txt changed" cmp -s "$folder/Brief.txt" "$plain/Brief.txt"
converted "$good" made-md5 argon2id 640
converted "$other" made-0200 argon2id 600
end_row

# --- Interruptions ---

# The old container byte for byte and nothing else, status not 0.
untouched() {
    local name=$1
    expect "status $status" test "$status" != 0 -a "$status" != ""
    expect "the folder holds '$(listing)'" test "$(listing)" = "$name"
    expect "the old container changed" cmp -s "$folder/$name" "$folder.old/$name"
}

echo "== interruptions"
begin_row "a wrong current password, 0100"
name=$(place made-md5 640)
twin --convert --password-file "$secrets/wrong" --new-password-file "$secrets/new" "$name"
untouched "$name"
end_row

begin_row "a wrong current password, 0200"
name=$(place made-0200 640)
twin --convert --password-file "$secrets/wrong" --new-password-file "$secrets/new" "$name"
untouched "$name"
expect "not said for certain" grep -q "Passwort ist falsch" "$said_file"
end_row

for target in argon2id md5; do
    begin_row "a new password equal to the old one is refused for 0100 -> $target"
    name=$(place made-md5 640)
    twin --convert --hash "$target" --password-file "$secrets/old" \
        --new-password-file "$secrets/old" "$name"
    untouched "$name"
    end_row
done

# For format 0200 the old password kept no weakness: the same one again is a new salt.
begin_row "0200 -> argon2id with the same password: a new salt and stream header"
name=$(place made-0200 640)
twin --convert --password-file "$secrets/old" --new-password-file "$secrets/old" "$name"
expect "status $status" test "$status" = 0
expect "the same salt or stream header" differs -i 32 -n 40 "$folder/$name" "$folder.old/$name"
expect "the password does not open it" opens_to "$name" "$secrets/old" "$plain/Daten.txt"
end_row

begin_row "standard input is refused"
name=$(place made-md5 640)
(cd "$folder" && timeout -s KILL 60 "$program" --convert --password-file "$secrets/old" \
    --new-password-file "$secrets/new" -) <"$folder/$name" >"$folder.out" 2>"$said_file"
status=$?
untouched "$name"
end_row

begin_row "-o is refused"
name=$(place made-md5 640)
twin --convert -o anders.nachtwache --password-file "$secrets/old" \
    --new-password-file "$secrets/new" "$name"
untouched "$name"
end_row

# What a conversion of CONTAINER writes, from a dry run under strace: one line per write of
# the new container, "SYSCALL N FD" where N counts that system call in its thread (the count
# strace's when= uses); then "others M" , the most calls of that kind in any other thread.
write_calls() {
    local log=$1 within=$2
    "$nacl_python" - "$log" "$within" <<'EOF'
import re, sys
writes = ("write", "pwrite64", "writev", "pwritev", "pwritev2")
counts, outputs, opened, pending = {}, [], set(), {}
for line in open(sys.argv[1], errors="replace"):
    pid, _, rest = line.rstrip("\n").partition(" ")
    rest = rest.lstrip()
    resumed = re.match(r"<\.\.\. (\w+) resumed>(.*)", rest)
    if resumed:
        rest = pending.pop(pid, "") + resumed.group(2)
    elif rest.endswith("<unfinished ...>"):
        pending[pid] = rest[: -len("<unfinished ...>")]
    call = re.match(r"(\w+)\((\d+)?", rest)
    if not call:
        continue
    name = call.group(1)
    if name in writes and not resumed:
        counts[(pid, name)] = counts.get((pid, name), 0) + 1
        if call.group(2) in opened:
            outputs.append((pid, name, counts[(pid, name)], call.group(2)))
    result = re.search(r"= (\d+)$", rest)
    path = re.match(r'openat\([^,]*, "([^"]*)"', rest)
    inside = path and (path.group(1).startswith(sys.argv[2]) or not path.group(1).startswith("/"))
    if name == "openat" and result and inside and ("O_TMPFILE" in rest or "O_CREAT" in rest):
        opened.add(result.group(1))
    if name == "close" and call.group(2) in opened and not resumed:
        opened.discard(call.group(2))
for pid, name, number, fd in outputs:
    print(name, number, fd)
if outputs:
    pid, name = outputs[0][0], outputs[0][1]
    print("others", max([c for (p, n), c in counts.items() if n == name and p != pid] + [0]))
EOF
}

# The system call numbers /proc/TID/syscall shows (x86_64).
declare -A call_number=([write]=1 [pwrite64]=18 [writev]=20 [pwritev]=296 [pwritev2]=328
    [rename]=82 [renameat]=264 [linkat]=265 [renameat2]=316)

# The twin's process under timeout (PID) and strace, once it runs; at most 30 s.
twin_under() {
    local found
    for _ in $(seq 600); do
        found=$(pgrep -P "$(pgrep -P "$1" | head -n 1)" 2>/dev/null | head -n 1)
        if [ -n "$found" ] && grep -q '^nachtwache' "/proc/$found/comm" 2>/dev/null; then
            echo "$found"
            return
        fi
        sleep 0.05
    done
}

# Waits until a thread of PID has stayed stopped in SYSCALL on any descriptor but standard
# error's (where strace's delay holds it), then sends SIGNAL to the process. Fails when it
# never does. (The descriptor's number is not always the same from run to run.)
signal_when_held() {
    local pid=$1 call=$2 signal=$3 seen=""
    [ -n "$pid" ] || return 1
    local wanted
    wanted="${call_number[$call]} 0x"
    for _ in $(seq 1200); do
        local held=""
        for task in /proc/"$pid"/task/*; do
            [ "$(cut -d' ' -f3 "$task/stat" 2>/dev/null)" = t ] || continue
            case $(cat "$task/syscall" 2>/dev/null) in "${wanted}2 "*) ;; "$wanted"*) held=$task ;; esac
        done
        if [ -n "$held" ] && [ "$held" = "$seen" ]; then
            kill -s "$signal" "$pid"
            return 0
        fi
        seen=$held
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

if [ "$have_strace" = yes ]; then
    # Gross (5.3 MiB, six chunks) goes through the helper threads, Daten (2.5 MiB, three
    # chunks) on the calling thread alone.
    source_of[made-md5-big]="$made/Gross-md5.txt.nachtwache Gross.txt old"
    source_of[made-0200-big]="$made/Gross-stark.txt.nachtwache Gross.txt old"
    source_of[made-0200-small]="$made/Daten-stark.txt.nachtwache Daten.txt old"
    for source in made-md5-big made-0200-big made-0200-small; do
        # The dry run: which calls write the new container.
        begin_row "dry run of $source -> argon2id under strace"
        name=$(place "$source" 640)
        (cd "$folder" && timeout -s KILL 120 env ASAN_OPTIONS="$traced_asan" strace -f -qq -s 0 -o "$folder.log" \
            -e trace=openat,close,write,pwrite64,writev,pwritev,pwritev2 "$program" --convert \
            --password-file "$secrets/old" --new-password-file "$secrets/new" "$name") \
            </dev/null >"$folder.out" 2>"$said_file"
        status=$?
        write_calls "$folder.log" "$folder" >"$work/calls-$source"
        expect "status $status" test "$status" = 0
        expect "converted" converted "$name" "$source" argon2id 640
        mapfile -t calls < <(grep -v '^others' "$work/calls-$source")
        others=$(sed -n 's/^others //p' "$work/calls-$source")
        expect "no writes of a new container seen" test "${#calls[@]}" -ge 3
        echo "writes of the new container: ${calls[*]}; others: $others" >>"$said_file"
        end_row
        [ "${#calls[@]}" -ge 3 ] || continue
        last=$((${#calls[@]} - 1))
        if [ "$sanitized" = yes ]; then
            printf '| %s | | a sanitized build | skipped |\n' \
                "$source -> argon2id, signals and a full disk at each chunk" >>"$table"
            continue
        fi
        for at in "first:0" "middle:$((last / 2))" "last:$last"; do
            read -r call number _ <<<"${calls[${at#*:}]}"
            where="${at%%:*} chunk ($call no. $number of its thread)"
            [ "${others:-0}" -ge "$number" ] && where="$where, ambiguous: another thread has $others"

            for signal in INT KILL; do
                begin_row "$source -> argon2id, SIG$signal at the $where"
                name=$(place "$source" 640)
                (cd "$folder" && exec timeout -s KILL 120 env ASAN_OPTIONS="$traced_asan" strace -f -qq -o /dev/null \
                    -e trace="$call" -e inject="$call":delay_enter=1500000:when="$number" \
                    "$program" --convert --password-file "$secrets/old" \
                    --new-password-file "$secrets/new" "$name") \
                    </dev/null >"$folder.out" 2>"$said_file" &
                tracer=$!
                twin_pid=$(twin_under "$tracer")
                expect "the write was never held" signal_when_held "$twin_pid" "$call" "$signal"
                wait "$tracer"
                status=$?
                untouched "$name"
                end_row
            done

            begin_row "$source -> argon2id, a full disk at the $where"
            name=$(place "$source" 640)
            (cd "$folder" && exec timeout -s KILL 120 env ASAN_OPTIONS="$traced_asan" strace -f -qq -s 400 -o "$folder.log" \
                -e trace="$call" -e inject="$call":error=ENOSPC:when="$number" "$program" \
                --convert --password-file "$secrets/old" --new-password-file "$secrets/new" \
                "$name") </dev/null >"$folder.out" 2>"$said_file"
            status=$?
            # Into the new container's writing, not standard error's; at the first chunk the
            # main thread's first write, the message, fails as well: it is in the trace.
            expect "ENOSPC was not injected into the new container" \
                grep -Eq "$call\\(([013-9]|[0-9]{2,}), .*ENOSPC.*INJECTED" "$folder.log"
            expect "no reason given" grep -q "nachtwache-cli: $name: .*Platz" "$said_file" "$folder.log"
            untouched "$name"
            end_row
        done
    done
    # The folder's sync fails once the new container has the old one's name: a failure
    # then must not say that the old one is unchanged, for it is not.
    begin_row "made-0200 -> argon2id, the folder's sync fails after the rename"
    name=$(place made-0200 640)
    (cd "$folder" && exec timeout -s KILL 120 env ASAN_OPTIONS="$traced_asan" strace -f -qq -o /dev/null -e trace=fsync \
        -e inject=fsync:error=EIO "$program" --convert --password-file "$secrets/old" \
        --new-password-file "$secrets/new" "$name") </dev/null >"$folder.out" 2>"$said_file"
    status=$?
    expect "status $status" test "$status" != 0
    expect "the folder holds '$(listing)'" test "$(listing)" = "$name"
    if ! cmp -s "$folder/$name" "$folder.old/$name"; then
        expect "the new container is in place but the old one is said to be unchanged" \
            sh -c "! grep -q 'unverändert' '$said_file'"
        expect "the new container is in place but does not open" \
            opens_to "$name" "$secrets/new" "$plain/Daten.txt"
    fi
    end_row

    # Killed where the new container gets a name (linkat) and where it takes the old one's
    # (rename): held there by strace, the process killed.
    for call in linkat renameat renameat2 rename; do
        begin_row "made-0200 -> argon2id, SIGKILL held at $call, then the next conversion"
        name=$(place made-0200 640)
        (cd "$folder" && exec timeout -s KILL 120 env ASAN_OPTIONS="$traced_asan" strace -f -qq -o /dev/null -e trace="$call" \
            -e inject="$call":delay_enter=1500000 "$program" --convert \
            --password-file "$secrets/old" --new-password-file "$secrets/new" "$name") \
            </dev/null >"$folder.out" 2>"$said_file" &
        tracer=$!
        twin_pid=$(twin_under "$tracer")
        if signal_when_held "$twin_pid" "$call" KILL; then
            wait "$tracer"
            status=$?
            expect "status $status" test "$status" != 0
            expect "the old container changed" cmp -s "$folder/$name" "$folder.old/$name"
            # Between the new container's temporary name and the rename a kill leaves that
            # name behind; no rename can replace a file that has none. The next run in the
            # folder must take it away.
            leftover=$(listing)
            echo "(left: $leftover)" >>"$said_file"
            expect "the folder holds '$leftover'" \
                test "$(listing | sed 's/\.nachtwache-[0-9a-f]*\.part //')" = "$name"
            (cd "$folder" && timeout -s KILL 120 "$program" --convert --password-file \
                "$secrets/old" --new-password-file "$secrets/new" "$name") </dev/null \
                >/dev/null 2>>"$said_file"
            expect "the next conversion failed" test "$?" = 0
            expect "after the next conversion the folder holds '$(listing)'" \
                test "$(listing)" = "$name"
        else
            wait "$tracer"
            status=$?
            echo "($call not called)" >>"$said_file"
        fi
        end_row
    done

    # SIGINT where the new container is named or renamed: either the conversion stops and
    # the old container stays, or it is done and says so with status 0; never replaced
    # and said to be interrupted.
    for call in linkat renameat; do
        begin_row "made-0200 -> argon2id, SIGINT held at $call: one outcome or the other"
        name=$(place made-0200 640)
        (cd "$folder" && exec timeout -s KILL 120 env ASAN_OPTIONS="$traced_asan" strace -f -qq -o /dev/null -e trace="$call" \
            -e inject="$call":delay_enter=1500000 "$program" --convert \
            --password-file "$secrets/old" --new-password-file "$secrets/new" "$name") \
            </dev/null >"$folder.out" 2>"$said_file" &
        tracer=$!
        twin_pid=$(twin_under "$tracer")
        expect "$call was never held" signal_when_held "$twin_pid" "$call" INT
        wait "$tracer"
        status=$?
        if cmp -s "$folder/$name" "$folder.old/$name"; then
            echo "(the old container stayed)" >>"$said_file"
            untouched "$name"
        else
            echo "(converted)" >>"$said_file"
            expect "converted, but status $status" test "$status" = 0
            expect "the folder holds '$(listing)'" test "$(listing)" = "$name"
        fi
        end_row
    done
else
    echo "strace is missing: no interruptions at chunks"
    printf '| interruptions at chunks | | strace is missing | skipped |\n' >>"$table"
fi

# --- --test ---

echo "== --test"
# The whole folder, names, sizes, modes and times, to prove that nothing was written.
snapshot() { (cd "$folder" && find . -printf '%p %y %s %m %T@\n' | sort && md5sum ./* 2>/dev/null); }

# test_row DESCRIPTION STATUS STDOUT-LINES("|"-joined, sorted) STDERR-TEXT PASSWORD -- ARGS
test_row() {
    local description=$1 expected_status=$2 expected_out=$3 expected_said=$4 password=$5
    shift 6
    local before
    before=$(snapshot)
    twin --test --password-file "$secrets/$password" "$@"
    expect "status $status" test "$status" = "$expected_status"
    expect "said on stdout: $(paste -sd'|' "$folder.out")" \
        test "$(LC_ALL=C sort "$folder.out" | paste -sd'|')" = "$expected_out"
    if [ -z "$expected_said" ]; then
        expect "said something" said_nothing_but_done
    else
        expect "did not say \"$expected_said\"" grep -qF -- "$expected_said" "$said_file"
    fi
    expect "wrote something" test "$(snapshot)" = "$before"
}

good_0200="empty one piece-less-one piece piece-plus-one three-pieces-plus-five"
begin_row "--test: good 0200 containers, -j 2"
names=()
for name in $good_0200; do
    cp "$data/0200/$name.nachtwache" "$folder/"
    names+=("$name.nachtwache")
done
expected=$(for name in "${names[@]}"; do echo "$name: in Ordnung"; done | LC_ALL=C sort | paste -sd'|')
test_row "$row" 0 "$expected" "" vector -- -j 2 "${names[@]}"
end_row

begin_row "--test: the written parameters (256 MiB)"
cp "$data/0200/written-parameters.nachtwache" "$folder/"
test_row "$row" 0 "written-parameters.nachtwache: in Ordnung" "" written -- written-parameters.nachtwache
end_row

begin_row "--test: 0100 of the original and made ones, -j 2"
cp "$data"/Brief-*.txt.nachtwache "$made"/Daten-md*.txt.nachtwache "$made/Leer-md5.txt.nachtwache" "$folder/"
expected=$(cd "$folder" && for name in *; do
    echo "$name: sieht richtig aus (Format 0100 kann es nicht beweisen)"
done | LC_ALL=C sort | paste -sd'|')
mapfile -t names < <(cd "$folder" && ls)
test_row "$row" 0 "$expected" "" old -- -j 2 "${names[@]}"
end_row

begin_row "--test: 0100 and 0200 together, in English"
cp "$data/Brief-sha1.txt.nachtwache" "$made/Daten-stark.txt.nachtwache" "$folder/"
LANG=en_US.UTF-8 test_row "$row" 0 \
    "Brief-sha1.txt.nachtwache: looks right (format 0100 cannot prove it)|Daten-stark.txt.nachtwache: OK" \
    "" old -- Brief-sha1.txt.nachtwache Daten-stark.txt.nachtwache
end_row

begin_row "--test: standard input"
(cd "$folder" && timeout -s KILL 60 "$program" --test --password-file "$secrets/vector" -) \
    <"$data/0200/piece-plus-one.nachtwache" >"$folder.out" 2>"$said_file"
status=$?
expect "status $status" test "$status" = 0
expect "said on stdout: $(cat "$folder.out")" test "$(cat "$folder.out")" = "-: in Ordnung"
expect "wrote something" test "$(listing)" = ""
end_row

begin_row "--test: standard input, 0100 through a pipe"
(cd "$folder" && timeout -s KILL 60 "$program" --test --password-file "$secrets/old" -) \
    < <(cat "$made/Daten-md5.txt.nachtwache") >"$folder.out" 2>"$said_file"
status=$?
expect "status $status" test "$status" = 0
expect "said on stdout: $(cat "$folder.out")" \
    test "$(cat "$folder.out")" = "-: sieht richtig aus (Format 0100 kann es nicht beweisen)"
end_row

begin_row "--test: a wrong password, 0200"
cp "$made/Daten-stark.txt.nachtwache" "$folder/"
test_row "$row" 1 "" "Daten-stark.txt.nachtwache: " wrong -- Daten-stark.txt.nachtwache
expect "not said as wrong" grep -q "Passwort ist falsch" "$said_file"
end_row

begin_row "--test: a wrong password, 0100"
cp "$made/Daten-md5.txt.nachtwache" "$folder/"
test_row "$row" 1 "" "Daten-md5.txt.nachtwache: " wrong -- Daten-md5.txt.nachtwache
end_row

begin_row "--test: a plain file is no container"
cp "$plain/Brief.txt" "$folder/"
test_row "$row" 1 "" "nachtwache-cli: Brief.txt: " old -- Brief.txt
end_row

# The strong format's damaged containers, from its own table (tests/test_container0200.cpp).
damaged=$work/damaged
mkdir -p "$damaged"
if NACHTWACHE_DAMAGE_FOLDER=$damaged "$core_tests" --gtest_filter=Format0200.DamagedContainersAsFiles \
    >"$work/damage.log" 2>&1 && [ -s "$damaged/rows.tsv" ]; then
    # What the twin says for each of the table's verdicts.
    declare -A reason_of=(
        [incompatible]="ist (kein|ein) Nachtwache-Container"
        ["out of bounds"]="verlangt für ihren Schlüssel"
        ["wrong password"]="Das Passwort ist falsch"
    )
    while IFS=$'\t' read -r file damage verdict; do
        begin_row "--test: damaged, $damage ($verdict)"
        cp "$damaged/$file" "$folder/"
        test_row "$row" 1 "" "nachtwache-cli: $file: " vector -- "$file"
        reason=${reason_of[$verdict]:-"ist beschädigt oder unvollständig"}
        expect "not said why: $reason" grep -Eq "$reason" "$said_file"
        end_row
    done <"$damaged/rows.tsv"

    begin_row "--test: many files with -j 2, one damaged among them"
    for name in $good_0200; do cp "$data/0200/$name.nachtwache" "$folder/"; done
    cp "$damaged/damage-12.nachtwache" "$folder/"
    expected=$(for name in $good_0200; do echo "$name.nachtwache: in Ordnung"; done |
        LC_ALL=C sort | paste -sd'|')
    mapfile -t names < <(cd "$folder" && ls)
    test_row "$row" 1 "$expected" "damage-12.nachtwache: " vector -- -j 2 "${names[@]}"
    end_row
else
    check "the damaged containers were made by $core_tests" false
    cat "$work/damage.log"
fi

# --- No plain text written ---

echo "== strace: no plain text written"
# 64 random bytes repeated through the plain file: any piece of the plain text written
# anywhere holds the marker whole.
if [ "$have_strace" = yes ]; then
    head -c 64 /dev/urandom >"$work/marker"
    # 2.5 MiB run on the calling thread alone, 6.1 MiB through the helper threads.
    for count in 40000 100000; do
        "$nacl_python" -c "import sys; sys.stdout.buffer.write(open('$work/marker', 'rb').read() * $count)" \
            >"$plain/Marke-$count.bin"
    done
    marker=$(od -An -v -tx1 "$work/marker" | tr -d ' \n' | sed 's/\(..\)/\\x\1/g')
    for kind in md5 argon2id; do
        for count in 40000 100000; do
            make_container "Marke-$count-$kind.bin.nachtwache" "Marke-$count.bin" "$kind"
            source_of[marked-$count-$kind]="$made/Marke-$count-$kind.bin.nachtwache Marke-$count.bin old"
        done
    done
    traced() {
        (cd "$folder" && timeout -s KILL 300 env ASAN_OPTIONS="$traced_asan" strace -f -qq -xx -s 2000000 -o "$folder.log" \
            -e trace=write,pwrite64,writev,pwritev,pwritev2 "$program" "$@") \
            </dev/null >"$folder.out" 2>"$said_file"
        status=$?
    }
    for case in "marked-40000-md5 default" "marked-40000-argon2id default" \
        "marked-40000-md5 sha1" "marked-40000-argon2id argon2id" "marked-100000-md5 default" \
        "marked-100000-argon2id default" "marked-100000-md5 sha1" \
        "marked-100000-argon2id argon2id"; do
        read -r source target <<<"$case"
        begin_row "strace: no plain text written converting $source -> $target"
        name=$(place "$source" 640)
        hash=()
        [ "$target" = default ] || hash=(--hash "$target")
        traced --convert "${hash[@]}" --password-file "$secrets/old" \
            --new-password-file "$secrets/new" "$name"
        expect "status $status" test "$status" = 0
        expect "the trace saw no writing" grep -Eq 'write|pwrite' "$folder.log"
        expect "the plain text was written" sh -c "! grep -qF '$marker' '$folder.log'"
        end_row
    done
    # The new container is complete on the disk before it takes the old one's name, and
    # the name is on the disk before the run says it is done.
    for source in made-md5 made-0200; do
        begin_row "strace: $source synced before it takes the old one's place, the folder after"
        name=$(place "$source" 640)
        (cd "$folder" && timeout -s KILL 300 env ASAN_OPTIONS="$traced_asan" strace -f -qq -s 0 -o "$folder.log" \
            -e trace=openat,close,fsync,fdatasync,rename,renameat,renameat2,linkat "$program" \
            --convert --password-file "$secrets/old" --new-password-file "$secrets/new" \
            "$name") </dev/null >"$folder.out" 2>"$said_file"
        status=$?
        expect "status $status" test "$status" = 0
        "$nacl_python" - "$folder.log" "$name" >>"$said_file" <<'EOF'
import re, sys
name = sys.argv[2]
output, synced, replaced, folder_synced, order = None, False, False, False, []
for line in open(sys.argv[1], errors="replace"):
    rest = line.split(" ", 1)[1].strip() if " " in line else line
    call = re.match(r"(\w+)\((\d+)?", rest)
    result = re.search(r"= (\d+)", rest)
    if not call:
        continue
    what, fd = call.group(1), call.group(2)
    if what == "openat" and "O_TMPFILE" in rest and result:
        output = result.group(1)
    elif what in ("fdatasync", "fsync") and fd == output and not replaced:
        synced = True
    elif what.startswith("rename") and re.search(r'[/"]' + re.escape(name) + '"', rest.split(",", 2)[-1]):
        replaced = True
        order.append(f"{what} onto the old name, the new container {'synced' if synced else 'NOT synced'}")
    elif what == "fsync" and replaced and fd != output:
        folder_synced = True
print("; ".join(order) or "no rename onto the old name",
      "; the folder synced after" if folder_synced else "; the folder NOT synced after")
sys.exit(0 if order and all("NOT" not in o for o in order) and folder_synced else 1)
EOF
        expect "not synced in this order" test "$?" = 0
        end_row
    done

    # The search must find the marker where the plain text is written: decrypting.
    for source in marked-40000-md5 marked-100000-argon2id; do
        begin_row "strace: the marker is found when $source is decrypted (the search works)"
        name=$(place "$source" 640)
        traced -d --password-file "$secrets/old" "$name"
        expect "status $status" test "$status" = 0
        expect "the marker was not found" grep -qF "$marker" "$folder.log"
        end_row
    done
else
    printf '| no plain text written, synced before the rename | | strace is missing | skipped |\n' >>"$table"
fi

echo
echo "| row | status | said | verdict |"
echo "|---|---|---|---|"
cat "$table" 2>/dev/null
finish
