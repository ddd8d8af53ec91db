#!/usr/bin/env bash
# The terminal twin as users and scripts call it, with no display of any kind: the
# original program's containers in both directions with the password from a file, from a
# descriptor and typed on a terminal; calls it must refuse; twenty files at once; Ctrl-C
# midway.
# Usage: cli_test.sh PROGRAM TEST_DATA_FOLDER
set -uo pipefail
program=$(realpath "$1")
data=$(realpath "$2")
support=$(realpath "$(dirname "$0")/support")
source "$(dirname "$0")/checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
# A settings folder of its own: no stored hash choice, so new containers are strong ones.
export XDG_CONFIG_HOME=$work/config
printf 'geheim\n' >"$work/password"

# Runs the program on a terminal of its own: pty_session.py STEP... -- ARGUMENTS; the
# transcript is left in $work/transcript.
on_terminal() {
    local steps=()
    while [ "$1" != -- ]; do steps+=("$1"); shift; done
    shift
    python3 "$support/pty_session.py" "$work/transcript" "${steps[@]}" -- "$program" "$@"
    local status=$?
    cat "$work/transcript" >>"$work/transcripts"
    return "$status"
}

# Everything in a folder, names and contents, to see that nothing changed.
snapshot() { (cd "$1" && find . -printf '%p %y %s\n' | sort && find . -type f -exec md5sum {} + | sort); }

# A fresh folder with the letter and the three containers; its path is left in $folder.
fresh_folder() {
    folder=$work/$1
    mkdir -p "$folder"
    cp "$data"/Brief.txt "$data"/Brief-*.txt.nachtwache "$folder"
}

# Runs the program in $folder with the password given the way $1 says: file, fd or
# terminal (typed twice when encrypting, which -e or --hash tells).
with_password() {
    local way=$1
    shift
    case $way in
        file) (cd "$folder" && "$program" -q --password-file "$work/password" "$@") ;;
        fd) (cd "$folder" && "$program" -q --password-fd 3 "$@" 3<"$work/password") ;;
        terminal)
            local steps=(expect:Passwort type:'geheim\n')
            [[ " $* " == *" --hash "* ]] && steps+=(expect:wiederholen type:'geheim\n')
            (cd "$folder" && on_terminal "${steps[@]}" -- "$@")
            ;;
    esac
}

echo "== the original program's containers, both directions"
for way in file fd terminal; do
    for hash in md2 md5 sha1; do
        fresh_folder "$way-$hash"
        with_password "$way" -d "Brief-$hash.txt.nachtwache"
        check "$way, $hash: decrypts, status 0" is "$?" 0
        check "$way, $hash: into the letter" same "$folder/Brief-$hash.txt" "$data/Brief.txt"
        with_password "$way" --hash "$hash" Brief.txt
        check "$way, $hash: encrypts, status 0" is "$?" 0
        check "$way, $hash: into the original's container" \
            same "$folder/Brief.txt.nachtwache" "$data/Brief-$hash.txt.nachtwache"
    done
done

fresh_folder once
on_terminal expect:Entschlüsseln type:'geheim\n' -- -j 2 \
    "$folder"/Brief-md2.txt.nachtwache "$folder"/Brief-md5.txt.nachtwache \
    "$folder"/Brief-sha1.txt.nachtwache
check "three containers with one typed password, status 0" is "$?" 0
check "the password is asked once for all" is "$(grep -c Passwort "$work/transcript")" 1
check "all three decrypted" sh -c "cmp -s '$folder/Brief-md2.txt' '$data/Brief.txt' &&
    cmp -s '$folder/Brief-md5.txt' '$data/Brief.txt' && cmp -s '$folder/Brief-sha1.txt' '$data/Brief.txt'"

fresh_folder cancelled
before=$(snapshot "$folder")
(cd "$folder" && on_terminal expect:Verschlüsseln type:gehe ctrl-c -- Brief.txt)
check "Ctrl-C at the prompt ends by the signal, as the shell expects" is "$?" 130
check "and writes nothing" is "$(snapshot "$folder")" "$before"
check "no typed password was ever echoed" sh -c "! grep -q gehe '$work/transcripts'"

echo "== a password that seems wrong"
printf 'falsch\n' >"$work/wrong"
fresh_folder doubt
before=$(snapshot "$folder")
(cd "$folder" && setsid -w "$program" --password-file "$work/wrong" -d Brief-md5.txt.nachtwache) \
    </dev/null 2>"$work/stderr"
check "without a terminal a doubtful password writes nothing, status 1" is "$?" 1
check "and says why, naming the file" \
    grep -q "^nachtwache-cli: Brief-md5.txt.nachtwache: Das Passwort ist vermutlich falsch" "$work/stderr"
check "nothing came of it" is "$(snapshot "$folder")" "$before"
(cd "$folder" && setsid -w "$program" --force --password-file "$work/wrong" -d \
    Brief-md5.txt.nachtwache) </dev/null 2>"$work/stderr"
check "--force decrypts all the same, status 0" is "$?" 0
check "--force writes a file of the letter's length" \
    is "$(stat -c %s "$folder/Brief-md5.txt")" "$(stat -c %s "$data/Brief.txt")"
rm "$folder/Brief-md5.txt"
(cd "$folder" && on_terminal expect:Entschlüsseln type:'falsch\n' expect:'noch einmal' \
    expect:Entschlüsseln type:'geheim\n' -- -d Brief-md5.txt.nachtwache)
check "on a terminal, a single file's password is asked again: status 0" is "$?" 0
check "and the right one gives the letter" same "$folder/Brief-md5.txt" "$data/Brief.txt"
rm "$folder/Brief-md5.txt"
wrong_four_times="expect:Entschlüsseln type:falsch\n expect:Entschlüsseln type:falsch\n"
wrong_four_times="$wrong_four_times expect:Entschlüsseln type:falsch\n expect:Entschlüsseln type:falsch\n"
# shellcheck disable=SC2086
(cd "$folder" && on_terminal $wrong_four_times expect:'[j/N]' type:'\n' -- \
    -d Brief-md5.txt.nachtwache)
check "after three more tries, No leaves the file alone, status 1" is "$?" 1
check "and writes nothing" is "$(snapshot "$folder")" "$before"
# shellcheck disable=SC2086
(cd "$folder" && on_terminal $wrong_four_times expect:'[j/N]' type:'j\n' -- \
    -d Brief-md5.txt.nachtwache)
check "Yes decrypts all the same, status 0" is "$?" 0
check "into a file of the letter's length" \
    is "$(stat -c %s "$folder/Brief-md5.txt")" "$(stat -c %s "$data/Brief.txt")"

echo "== the strong container"
fresh_folder strong
printf 'Schl\xc3\xbcssel-\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c\n' >"$work/strong-password"
(cd "$folder" && "$program" -q --hash argon2id --password-file "$work/strong-password" Brief.txt)
check "--hash argon2id takes a password beyond Windows-1252, status 0" is "$?" 0
check "and writes the strong container" is "$(head -c 24 "$folder/Brief.txt.nachtwache")" \
    "NACHTWACHE_by_QX02000001"
mv "$folder/Brief.txt" "$folder/Brief.txt.original"
before=$(snapshot "$folder")
(cd "$folder" && setsid -w "$program" --password-file "$work/wrong" Brief.txt.nachtwache) \
    </dev/null 2>"$work/stderr"
check "a wrong password without a terminal: status 1" is "$?" 1
check "is said for certain" grep -q "Brief.txt.nachtwache: Das Passwort ist falsch. Es wurde nichts" \
    "$work/stderr"
check "and writes nothing" is "$(snapshot "$folder")" "$before"
(cd "$folder" && on_terminal expect:Entschlüsseln type:'falsch\n' expect:'ist falsch. Bitte noch einmal' \
    expect:Entschlüsseln type:'Schlüssel-пароль\n' -- Brief.txt.nachtwache)
check "on a terminal it is asked again, and the right one opens it: status 0" is "$?" 0
check "to the letter" same "$folder/Brief.txt" "$data/Brief.txt"
rm "$folder/Brief.txt"
head -c -1 "$folder/Brief.txt.nachtwache" >"$folder/Kurz.txt.nachtwache"
before=$(snapshot "$folder")
(cd "$folder" && "$program" -q --password-file "$work/strong-password" Kurz.txt.nachtwache) \
    2>"$work/stderr"
check "a container one byte short: status 1" is "$?" 1
check "is damaged, never a wrong password" grep -q "ist beschädigt oder unvollständig" "$work/stderr"
check "and nothing came of it" is "$(snapshot "$folder")" "$before"

# On tmpfs the new file's pages are allocated while the key is derived and trimmed to what
# was written: both ways give the exact bytes and lengths. Larger than a file done on the
# calling thread, so that the helper runs.
if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ]; then
    memory=$(mktemp -d /dev/shm/nachtwache-cli-test.XXXXXX)
    head -c $((9 * 1024 * 1024 + 17)) /dev/urandom >"$memory/gross.bin"
    "$program" -q --hash argon2id --password-file "$work/password" "$memory/gross.bin" &&
        mv "$memory/gross.bin" "$memory/gross.original" &&
        "$program" -q --password-file "$work/password" "$memory/gross.bin.nachtwache"
    check "on tmpfs a strong container of 9 MiB there and back: status 0" is "$?" 0
    check "the container has its length" is "$(stat -c %s "$memory/gross.bin.nachtwache")" \
        $((104 + 9 * 1024 * 1024 + 17 + 17 * (9 * 16 + 1)))
    check "and the file comes back to the byte" same "$memory/gross.bin" "$memory/gross.original"
    rm -rf "$memory"
fi

echo "== the desktop program's stored hash choice"
settings="$XDG_CONFIG_HOME/Feldhaus Software.conf"
mkdir -p "$XDG_CONFIG_HOME"
while IFS='|' read -r stored desktop <&4; do
    [[ $stored == \#* ]] && continue
    # The table says what the desktop makes of it; the twin takes a choice of 1 to 4, and
    # makes the strong container where nothing usable is stored.
    case $stored in 1 | 2 | 3 | 4) algorithm=$desktop ;; *) algorithm=4 ;; esac
    rm -f "$settings"
    [ "$stored" = - ] || printf '[Nachtwache]\n6242-7724=%s\n' "$stored" >"$settings"
    cp "$settings" "$work/settings.before" 2>/dev/null || rm -f "$work/settings.before"
    "$program" -e -q --password-file "$work/password" - <"$data/Brief.txt" >"$work/piped"
    if [ "$algorithm" = 4 ]; then
        # The strong container: a salt of its own each time, so its head and a round trip tell.
        check "stored '$stored': new containers are strong ones" \
            is "$(head -c 24 "$work/piped")" "NACHTWACHE_by_QX02000001"
        "$program" -d -q --password-file "$work/password" - <"$work/piped" >"$work/back"
        check "and open again to the letter" same "$work/back" "$data/Brief.txt"
    else
        check "stored '$stored': new containers take algorithm $algorithm" \
            same "$work/piped" "$data/Brief-$(sed -n "${algorithm}p" <<<$'md2\nmd5\nsha1').txt.nachtwache"
    fi
    if [ "$stored" = - ]; then
        check "and nothing is stored" absent "$settings"
    else
        check "and the setting is left alone" same "$settings" "$work/settings.before"
    fi
done 4<"$data/stored-choices.txt"
printf '[Nachtwache]\n6242-7724=3\n' >"$settings"
"$program" -e -q --hash md5 --password-file "$work/password" - <"$data/Brief.txt" >"$work/piped"
check "--hash wins over the stored choice" same "$work/piped" "$data/Brief-md5.txt.nachtwache"
printf 'neu\n' >"$work/stored-new-password"
cp "$data/Brief-md2.txt.nachtwache" "$work/stored.nachtwache"
"$program" -q --convert --password-file "$work/password" \
    --new-password-file "$work/stored-new-password" "$work/stored.nachtwache"
check "--convert takes no stored choice: the strong container" \
    is "$(head -c 24 "$work/stored.nachtwache")" "NACHTWACHE_by_QX02000001"
rm "$settings" "$work/stored.nachtwache"

echo "== the twin's default, read from the container's head"
fresh_folder default
(cd "$folder" && "$program" -q --password-file "$work/password" Brief.txt)
(cd "$folder" && "$program" --info Brief.txt.nachtwache) >"$work/stdout"
check "nothing stored, no --hash: the strong container" \
    grep -q "^Brief.txt.nachtwache: 0200; Argon2id" "$work/stdout"
rm "$folder/Brief.txt.nachtwache"
for choice in 1:MD2 2:MD5 3:SHA-1 4:Argon2id; do
    printf '[Nachtwache]\n6242-7724=%s\n' "${choice%%:*}" >"$settings"
    (cd "$folder" && "$program" -q --password-file "$work/password" Brief.txt &&
        "$program" --info Brief.txt.nachtwache) >"$work/stdout"
    check "stored ${choice%%:*}, no --hash: ${choice#*:}" \
        grep -qE "^Brief.txt.nachtwache: 0[12]00; ${choice#*:}[ ;]" "$work/stdout"
    rm "$folder/Brief.txt.nachtwache"
done
rm "$settings"

echo "== the kind made, and a new password's strength"
# One line per container of the original's kind; none for the strong one, none with -q.
kind_line() {  # file, hash: the line on standard error
    declare -A name_of=([md2]=MD2 [md5]=MD5 [sha1]=SHA)
    echo "nachtwache-cli: $1: ${name_of[$2]} – Format 0100 (40-Bit-Schlüssel, hält nur Neugierige ab)"
}
fresh_folder kinds
printf 'Kupfer Wolke rennt leise Tapete\n' >"$work/strong-phrase"
for hash in md2 md5 sha1; do
    (cd "$folder" && "$program" --hash "$hash" --password-file "$work/password" Brief.txt) \
        2>"$work/stderr"
    check "$hash: status 0" is "$?" 0
    check "$hash: the kind is named once, for the new container" \
        is "$(grep -c "Format 0100" "$work/stderr")" 1
    check "$hash: in these words" grep -qxF "$(kind_line Brief.txt.nachtwache "$hash")" "$work/stderr"
    rm "$folder/Brief.txt.nachtwache"
done
(cd "$folder" && "$program" --hash md5 --password-file "$work/password" -q Brief.txt) \
    2>"$work/stderr"
check "-q: no word on the kind" is "$(cat "$work/stderr")" ""
rm "$folder/Brief.txt.nachtwache"
(cd "$folder" && "$program" --password-file "$work/strong-phrase" Brief.txt) 2>"$work/stderr"
check "the strong container: its password's strength, and no word on its kind" \
    is "$(cat "$work/stderr")" "nachtwache-cli: Stärke: stark – in Jahrhunderten erraten"
rm "$folder/Brief.txt.nachtwache"
cp "$folder/Brief.txt" "$folder/Zweiter.txt"
(cd "$folder" && "$program" -j 2 --hash sha1 --password-file "$work/password" Brief.txt Zweiter.txt) \
    2>"$work/stderr"
check "two files of the original's kind: one line each" is \
    "$(grep "Format 0100" "$work/stderr" | sort)" \
    "$(kind_line Brief.txt.nachtwache sha1; kind_line Zweiter.txt.nachtwache sha1)"
check "and the password's strength once for the call" is "$(grep -c "Stärke" "$work/stderr")" 1
(cd "$folder" && "$program" --password-file "$work/password" Brief.txt.nachtwache) 2>"$work/stderr"
check "decrypting: neither the kind nor a strength, status 0" \
    is "$?:$(cat "$work/stderr")" "0:"
(cd "$folder" && "$program" --convert --hash md5 --password-file "$work/password" \
    --new-password-file "$work/strong-phrase" Zweiter.txt.nachtwache) 2>"$work/stderr"
check "converting into md5: the new password's strength, capped by the key" \
    grep -qx "nachtwache-cli: Stärke: begrenzt – Schlüssel nur 40 Bit" "$work/stderr"
check "and the converted container's kind" \
    grep -qxF "$(kind_line Zweiter.txt.nachtwache md5)" "$work/stderr"
(cd "$folder" && "$program" --convert --password-file "$work/strong-phrase" \
    --new-password-file "$work/password" Zweiter.txt.nachtwache) 2>"$work/stderr"
check "converting into the strong container with a weak password: status 0" is "$?" 0
check "warned of, naming no kind" is "$(cat "$work/stderr")" \
    "$(printf '%s\n' "nachtwache-cli: Stärke: schwach – sofort erraten" \
        "nachtwache-cli: Warnung: Dieses Passwort ist schwach: Wer die Datei bekommt, kann es sofort erraten.")"

# From a file, for the strong container: the line; a weak one is warned of, even with -q,
# and used, since nobody can be asked.
printf 'Zebra!42\n' >"$work/fair-password"
printf 'Sommer2019!\n' >"$work/middling-password"
while IFS='|' read -r password quiet expected; do
    rm -f "$folder/Brief.txt.nachtwache"
    # shellcheck disable=SC2086
    (cd "$folder" && setsid -w "$program" $quiet --password-file "$work/$password" Brief.txt) \
        </dev/null 2>"$work/stderr"
    check "$password $quiet: status 0" is "$?" 0
    check "$password $quiet: says on standard error" is "$(cat "$work/stderr")" \
        "$(printf '%b' "$expected")"
    "$program" -q --test --password-file "$work/$password" "$folder/Brief.txt.nachtwache" >/dev/null
    check "$password $quiet: the container takes it" is "$?" 0
done <<'ROWS'
password||nachtwache-cli: Stärke: schwach – sofort erraten\nnachtwache-cli: Warnung: Dieses Passwort ist schwach: Wer die Datei bekommt, kann es sofort erraten.
middling-password||nachtwache-cli: Stärke: mäßig – in Minuten erraten\nnachtwache-cli: Warnung: Dieses Passwort ist mäßig: Wer die Datei bekommt, kann es in Minuten erraten.
fair-password||nachtwache-cli: Stärke: gut – in Stunden erraten
strong-phrase||nachtwache-cli: Stärke: stark – in Jahrhunderten erraten
password|-q|nachtwache-cli: Warnung: Dieses Passwort ist schwach: Wer die Datei bekommt, kann es sofort erraten.
fair-password|-q|
ROWS
rm "$folder/Brief.txt.nachtwache"

# Typed on a terminal: a weak password is asked about, No the default; No asks for another.
(cd "$folder" && on_terminal expect:Verschlüsseln type:'geheim\n' expect:wiederholen \
    type:'geheim\n' expect:'[j/N]' type:'\n' expect:Verschlüsseln \
    type:'Kupfer Wolke rennt leise Tapete\n' expect:wiederholen \
    type:'Kupfer Wolke rennt leise Tapete\n' -- Brief.txt)
check "a weak password, then No: another is asked for, status 0" is "$?" 0
check "the question says what an attacker needs" \
    grep -q "Dieses Passwort ist schwach: Wer die Datei bekommt, kann es sofort erraten" \
    "$work/transcript"
check "each password's strength was said" is "$(grep -c "Stärke:" "$work/transcript")" 2
"$program" -q --test --password-file "$work/strong-phrase" "$folder/Brief.txt.nachtwache" >/dev/null
check "the container takes the second password" is "$?" 0
rm "$folder/Brief.txt.nachtwache"
(cd "$folder" && on_terminal expect:Verschlüsseln type:'geheim\n' expect:wiederholen \
    type:'geheim\n' expect:'[j/N]' type:'j\n' -- Brief.txt)
check "a weak password, then Yes: status 0" is "$?" 0
"$program" -q --test --password-file "$work/password" "$folder/Brief.txt.nachtwache" >/dev/null
check "the container takes the weak password" is "$?" 0
rm "$folder/Brief.txt.nachtwache"
before=$(snapshot "$folder")
(cd "$folder" && on_terminal expect:Verschlüsseln type:'geheim\n' expect:wiederholen \
    type:'geheim\n' expect:'[j/N]' ctrl-c -- Brief.txt)
check "Ctrl-C at the question ends by the signal" is "$?" 130
check "and writes nothing" is "$(snapshot "$folder")" "$before"
(cd "$folder" && on_terminal expect:Verschlüsseln type:'Zebra!42\n' expect:wiederholen \
    type:'Zebra!42\n' -- Brief.txt)
check "a fair password typed: no question, status 0" is "$?" 0
check "no question was asked" sh -c "! grep -qF '[j/N]' '$work/transcript'"
rm "$folder/Brief.txt.nachtwache"
(cd "$folder" && on_terminal expect:Verschlüsseln type:'geheim\n' expect:wiederholen \
    type:'geheim\n' -- --hash md5 Brief.txt)
check "md5: a weak password is not asked about, status 0" is "$?" 0
check "md5: no question was asked" sh -c "! grep -qF '[j/N]' '$work/transcript'"

echo "== pipes"
fresh_folder pipes
(cd "$folder" && "$program" -d -o - --password-file "$work/password" Brief-md5.txt.nachtwache) \
    >"$work/piped"
check "a container decrypts into a pipe" same "$work/piped" "$data/Brief.txt"
"$program" -e --hash sha1 --password-file "$work/password" - <"$data/Brief.txt" >"$work/piped"
check "standard input encrypts to standard output" \
    same "$work/piped" "$data/Brief-sha1.txt.nachtwache"
(printf 'geheim\n' && cat "$data/Brief-md2.txt.nachtwache") |
    "$program" -d --password-fd 0 - >"$work/piped"
check "the password's line and the container share standard input" \
    same "$work/piped" "$data/Brief.txt"
head -c 8M /dev/urandom >"$folder/gross.bin"
"$program" -e --password-file "$work/password" -o - "$folder/gross.bin" 2>"$work/stderr" |
    head -c 10 >/dev/null
check "a pipe closed midway fails with status 1" is "${PIPESTATUS[0]}" 1
check "and says the output is incomplete" grep -q unvollständig "$work/stderr"

echo "== calls that are refused"
fresh_folder refused
printf 'bleibt\n' >"$folder/vorhanden.txt"
mkdir "$folder/Ordner"
cp "$data/Brief-md2.txt.nachtwache" "$folder/Ablage.bin"
before=$(snapshot "$folder")
refused() {  # description, a text the message holds, then the arguments
    local description=$1 text=$2
    shift 2
    (cd "$folder" && "$program" --password-file "$work/password" "$@") \
        </dev/null >/dev/null 2>"$work/stderr"
    check "$description: status 1" is "$?" 1
    check "$description: says \"$text\"" grep -qF -- "$text" "$work/stderr"
    check "$description: changes nothing" is "$(snapshot "$folder")" "$before"
}
refused "two files with -o" "-o geht nur mit genau einer Datei" -o x Brief.txt Brief-md2.txt.nachtwache
refused "-o naming an existing file" "gibt es schon" -o vorhanden.txt Brief.txt
refused "-o naming a folder" "gibt es schon" -d -o Ordner Brief-md2.txt.nachtwache
refused "- without a direction" "bitte -e oder -d" -
refused "an unknown hash" 'Unbekannter Hash "sha256"' --hash sha256 Brief.txt
refused "an unknown option" "Unbekannte Option: --passwort" --passwort geheim Brief.txt
refused "-e with -d" "schließen einander aus" -e -d Brief.txt
refused "no jobs" "-j verlangt eine Zahl ab 1" -j 0 Brief.txt
refused "a folder" "Ordner ist ein Ordner" -d Ordner
refused "a name that is no file" "gibt es nicht" fehlt.txt
refused "a renamed container without a direction or a terminal" \
    "Ablage.bin ist bereits mit Nachtwache verschlüsselt" Ablage.bin
(cd "$folder" && "$program" -q -d --password-file "$work/password" Ablage.bin)
check "-d decrypts a renamed container beside it, numbered" same "$folder/Ablage(1).bin" "$data/Brief.txt"
rm "$folder/Ablage(1).bin"
(cd "$folder" && setsid -w "$program" Brief.txt </dev/null >/dev/null 2>"$work/stderr")
check "no terminal and no password option: status 1" is "$?" 1
check "no terminal and no password option: says what to do" grep -q -- "--password-fd" "$work/stderr"
check "no terminal and no password option: changes nothing" is "$(snapshot "$folder")" "$before"
(cd "$folder" && on_terminal -- -d -o - --password-file "$work/password" Brief-md2.txt.nachtwache)
check "a decrypted file is not written to a terminal" is "$?" 1
check "which it says" grep -q "Standardausgabe ist ein Terminal" "$work/transcript"
(cd "$folder" && on_terminal -- -e --password-file "$work/password" -o neu.nachtwache -)
check "standard input from a terminal is refused" is "$?" 1
check "nothing was written for either" is "$(snapshot "$folder")" "$before"

fresh_folder mixed
printf 'kein Container' >"$folder/kaputt.txt.nachtwache"
(cd "$folder" && "$program" -q -j 2 --password-file "$work/password" Brief-md2.txt.nachtwache \
    kaputt.txt.nachtwache Brief-sha1.txt.nachtwache) 2>"$work/stderr"
check "a bad container among good ones: status 1" is "$?" 1
check "the good ones are done" sh -c "cmp -s '$folder/Brief-md2.txt' '$data/Brief.txt' &&
    cmp -s '$folder/Brief-sha1.txt' '$data/Brief.txt'"
check "the bad one is named in one line" is "$(grep -c '^nachtwache-cli: kaputt.txt.nachtwache: ' "$work/stderr")" 1
check "the summary counts it" grep -q "2 von 3 Dateien fertig, 1 nicht bearbeitet" "$work/stderr"
check "and nothing came of it" absent "$folder/kaputt.txt"

echo "== converting and testing"
fresh_folder convert
rm "$folder/Brief.txt"
printf 'neu\n' >"$work/new-password"
before=$(snapshot "$folder")
(cd "$folder" && "$program" -q -j 2 --test --password-file "$work/password" \
    Brief-md2.txt.nachtwache Brief-md5.txt.nachtwache Brief-sha1.txt.nachtwache) >"$work/stdout"
check "--test of the original's containers, status 0" is "$?" 0
check "each looks right, no more: format 0100 cannot prove it" is "$(sort "$work/stdout")" \
    "$(for hash in md2 md5 sha1; do
        echo "Brief-$hash.txt.nachtwache: sieht richtig aus (Format 0100 kann es nicht beweisen)"
    done)"
check "and writes nothing" is "$(snapshot "$folder")" "$before"
(cd "$folder" && "$program" --convert --password-file "$work/password" \
    --new-password-file "$work/password" Brief-md5.txt.nachtwache) 2>"$work/stderr"
check "the given-away password as the new one: status 1" is "$?" 1
check "is refused, said why" grep -q "Brief-md5.txt.nachtwache: Das neue Passwort ist das bisherige" \
    "$work/stderr"
check "and changes nothing" is "$(snapshot "$folder")" "$before"
(cd "$folder" && "$program" -q -j 2 --convert --password-file "$work/password" \
    --new-password-file "$work/new-password" \
    Brief-md2.txt.nachtwache Brief-md5.txt.nachtwache Brief-sha1.txt.nachtwache)
check "--convert of the three with -j 2, status 0" is "$?" 0
check "leaves the same names, and no others" is "$(ls -A "$folder" | tr '\n' ' ')" \
    "Brief-md2.txt.nachtwache Brief-md5.txt.nachtwache Brief-sha1.txt.nachtwache "
check "each now the strong container" is \
    "$(head -qc 24 "$folder"/*.nachtwache)" "$(printf 'NACHTWACHE_by_QX02000001%.0s' 1 2 3)"
(cd "$folder" && "$program" -j 2 --test --password-file "$work/new-password" - \
    Brief-md2.txt.nachtwache Brief-sha1.txt.nachtwache <"$folder/Brief-md5.txt.nachtwache") \
    >"$work/stdout" 2>/dev/null
check "--test with the new password, a pipe among them: status 0" is "$?" 0
check "each in order, said so" is "$(sort "$work/stdout" | tr '\n' '|')" \
    "-: in Ordnung|Brief-md2.txt.nachtwache: in Ordnung|Brief-sha1.txt.nachtwache: in Ordnung|"
(cd "$folder" && "$program" --test --password-file "$work/password" Brief-md2.txt.nachtwache) \
    >"$work/stdout" 2>"$work/stderr"
check "--test with the old password: status 1" is "$?" 1
check "nothing on standard output" is "$(cat "$work/stdout")" ""
check "the wrong password on standard error" grep -q "Das Passwort ist falsch" "$work/stderr"
(cd "$folder" && on_terminal expect:'Bisheriges Passwort' type:'neu\n' \
    expect:'Neues Passwort' type:'anders\n' expect:wiederholen type:'anders\n' \
    -- --convert --hash md5 Brief-md5.txt.nachtwache)
check "typed on a terminal, back to md5: status 0" is "$?" 0
printf 'anders\n' >"$work/other-password"
(cd "$folder" && "$program" -q -d --password-file "$work/other-password" -o - \
    Brief-md5.txt.nachtwache) >"$work/stdout"
check "which opens with the typed password to the letter" same "$work/stdout" "$data/Brief.txt"
check "and is the original's md5 container" is "$(head -c 24 "$folder/Brief-md5.txt.nachtwache")" \
    "$(head -c 24 "$data/Brief-md5.txt.nachtwache")"
before=$(snapshot "$folder")
(cd "$folder" && "$program" --convert --password-file "$work/new-password" --new-password-fd 3 \
    Brief-sha1.txt.nachtwache 3<&-) 2>"$work/stderr"
check "--new-password-fd of a closed descriptor: status 1" is "$?" 1
check "is said" grep -q "Der Dateideskriptor 3 ist nicht geöffnet" "$work/stderr"
check "and changes nothing" is "$(snapshot "$folder")" "$before"
(cd "$folder" && "$program" -q --convert --password-file "$work/new-password" \
    --new-password-fd 1500 Brief-sha1.txt.nachtwache 1500<"$work/other-password")
check "--new-password-fd beyond the first 1024 descriptors: status 0" is "$?" 0
(cd "$folder" && "$program" --test --password-file "$work/other-password" Brief-sha1.txt.nachtwache) \
    >"$work/stdout"
check "the new password opens it" is "$(cat "$work/stdout")" "Brief-sha1.txt.nachtwache: in Ordnung"
printf '\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c\n' >"$work/cyrillic-password"
before=$(snapshot "$folder")
(cd "$folder" && "$program" --convert --hash md5 --password-file "$work/other-password" \
    --new-password-file "$work/cyrillic-password" Brief-sha1.txt.nachtwache) 2>"$work/stderr"
check "a new password beyond Windows-1252 for md5: status 1" is "$?" 1
check "is refused by the rule, which names the strong container" grep -q -- "--hash argon2id" \
    "$work/stderr"
check "and changes nothing" is "$(snapshot "$folder")" "$before"
(cd "$folder" && "$program" --test --password-file "$work/other-password" \
    Brief-sha1.txt.nachtwache >&-) 2>"$work/stderr"
check "--test with standard output closed: status 1, its verdict would be lost" is "$?" 1
check "which it says" grep -q "Standardausgabe (Dateideskriptor 1) ist nicht geöffnet; --test" \
    "$work/stderr"
(cd "$folder" && on_terminal -- --convert --password-file "$work/password" -)
check "--convert from standard input: status 1" is "$?" 1
check "is refused, said why" grep -q "die Standardeingabe (-) hat keinen" "$work/transcript"

echo "== twenty files at once"
mkdir -p "$work/twenty" "$work/single"
sizes=(0 1 23 24 25 1000 65536 1048575 1048576 1048577 2097152 3000001 5 77 4095 4096 4097 999999 1500000 131072)
for index in "${!sizes[@]}"; do
    # Content of its own kind: random bytes would raise the doubt of a wrong password.
    yes "Zeile $index von zwanzig Dateien" | head -c "${sizes[$index]}" >"$work/twenty/datei$index.bin"
done
cp "$work"/twenty/* "$work/single"
"$program" -q -j 2 --hash md5 --password-file "$work/password" "$work"/twenty/*.bin
check "twenty files with -j 2, status 0" is "$?" 0
for file in "$work"/single/*.bin; do
    "$program" -q -j 1 --hash md5 --password-file "$work/password" "$file" || echo "single run failed: $file"
done
identical() {
    for file in "$work"/single/*.nachtwache; do
        cmp -s "$file" "$work/twenty/$(basename "$file")" || return 1
    done
    [ "$(ls "$work"/twenty/*.nachtwache | wc -l)" -eq 20 ]
}
check "all twenty byte-identical to single runs" identical
mkdir "$work/twenty/plain"
mv "$work"/twenty/*.bin "$work/twenty/plain"
"$program" -q -j 2 --password-file "$work/password" "$work"/twenty/*.nachtwache
check "and back with -j 2, status 0" is "$?" 0
check "into the files they came from" sh -c "for f in '$work'/twenty/plain/*; do
    cmp -s \"\$f\" '$work/twenty/'\"\$(basename \"\$f\")\" || exit 1; done"

echo "== Ctrl-C midway"
mkdir -p "$work/interrupted"
head -c 16M /dev/urandom >"$work/interrupted/vorlage"
# The original's kind, so that a complete output is the reference to the byte.
"$program" -q --hash md2 --password-file "$work/password" -o "$work/reference" "$work/interrupted/vorlage"
for index in $(seq -w 1 20); do cp "$work/interrupted/vorlage" "$work/interrupted/datei$index.bin"; done
rm "$work/interrupted/vorlage"
"$program" -q -j 2 --hash md2 --password-file "$work/password" "$work"/interrupted/*.bin &
pid=$!
for _ in $(seq 400); do
    compgen -G "$work/interrupted/*.nachtwache" >/dev/null && break
    sleep 0.05
done
kill -INT "$pid"
wait "$pid"
check "SIGINT midway ends by the signal once all is cleaned up" is "$?" 130
complete_only() {
    local written=0
    for file in "$work"/interrupted/*; do
        case $file in
            *.bin) ;;
            *.bin.nachtwache) cmp -s "$file" "$work/reference" || return 1; written=$((written + 1)) ;;
            *) echo "unexpected: $file"; return 1 ;;
        esac
    done
    echo "$written of 20 were complete before the interruption"
    [ "$written" -ge 1 ] && [ "$written" -lt 20 ]
}
check "only complete outputs are left, and not all of them" complete_only
check "no hidden leftovers" is "$(find "$work/interrupted" -name '.*' | wc -l)" 0

echo "== Ctrl-C stops a shell loop"
mkdir -p "$work/loop"
for name in a b c; do head -c 256M /dev/zero >"$work/loop/$name.bin"; done
# A background job ignores SIGINT; the loop gets it back, as it has in a terminal.
setsid env --default-signal=INT bash -c 'for f in "$1"/*.bin; do "$2" -q --password-file "$3" "$f"; done' loop \
    "$work/loop" "$program" "$work/password" &
loop=$!
for _ in $(seq 200); do pgrep -g "$loop" -x nachtwache-cli >/dev/null && break; sleep 0.02; done
sleep 0.2
kill -INT -- "-$loop"
wait "$loop"
check "one Ctrl-C to the loop's process group ends the loop by the signal" is "$?" 130
check "the loop went no further than the first file" \
    is "$(find "$work/loop" -name '*.nachtwache' -newer "$work/loop/c.bin" | wc -l)" 0
check "and left nothing partial" is "$(ls -A "$work/loop" | tr '\n' ' ')" "a.bin b.bin c.bin "
rm -rf "$work/loop"

finish
