#!/usr/bin/env bash
# The real program in a real X server, driven as a user drives it: the password is typed
# with xdotool into the dialog, and the files it leaves are compared byte for byte.
# Usage: end_to_end.sh PATH/TO/nachtwache PATH/TO/tests/data
set -uo pipefail

program=$1
data=$2
source "$(dirname "$0")/xvfb_user.sh"

choose_hash() {  # 1 MD2, 2 MD5, 3 SHA-1, as the main window stores it
    printf '[Nachtwache]\n6242-7724=%s\n' "$1" >"$XDG_CONFIG_HOME/Feldhaus Software.conf"
}

listing() { ls -A "$work/files" | sort | tr '\n' ' '; }

files=$work/files

# Encrypting the letter gives the original program's container.
cp "$data/Brief.txt" "$files/Brief.txt"
choose_hash 3
run_as_user Brief.txt type:geheim key:Tab type:geheim key:Return
check "encrypt exits 0" is "$status" 0
check "SHA-1 container equals the Windows one" same "$files/Brief.txt.nachtwache" "$data/Brief-sha1.txt.nachtwache"
check "source unchanged" same "$files/Brief.txt" "$data/Brief.txt"

# An MD5 container decrypts whatever the choice, and a taken name is numbered.
cp "$data/Brief-md5.txt.nachtwache" "$files/Brief-md5.txt.nachtwache"
cp "$data/Brief.txt" "$files/Brief-md5.txt"
run_as_user Brief-md5.txt.nachtwache type:geheim key:Return
check "decrypt exits 0" is "$status" 0
check "taken name numbered: Brief-md5(1).txt" same "$files/Brief-md5(1).txt" "$data/Brief.txt"

# A capitalised extension is recognised and dropped.
cp "$data/Brief-md2.txt.nachtwache" "$files/Gross.txt.NACHTWACHE"
run_as_user Gross.txt.NACHTWACHE type:geheim key:Return
check "capitalised extension decrypts to Gross.txt" same "$files/Gross.txt" "$data/Brief.txt"

# A non-ASCII password typed on the keyboard is hashed as its Windows-1252 bytes; the
# expected container is built independently from openssl and sha1sum.
printf 'bin\000\377\200\r\n\000Ende' >"$files/binär.dat"
run_as_user binär.dat type:Schlüssel€ key:Tab type:Schlüssel€ key:Return
key=$(printf 'Schlüssel€' | iconv -f UTF-8 -t WINDOWS-1252 | sha1sum | cut -c1-10)0000000000000000000000
{ printf 'NACHTWACHE_by_QX01000003'
  openssl enc -rc4 -K "$key" -provider legacy -provider default <"$files/binär.dat"; } >"$work/expected"
check "umlaut password gives the reference container" same "$files/binär.dat.nachtwache" "$work/expected"

# A wrong password on a PDF container: its decrypted start is no PDF, so the program asks
# before writing anything. "Nein" (Return, the default) brings the password dialog back
# empty; the right password then writes the file and nothing else. A wrong password alone
# would have written noise and ended at once, so only the question and the retry give
# the PDF back.
printf '%%PDF-1.4\n%%\342\343\317\323\n1 0 obj\n<< /Type /Catalog >>\nendobj\n' >"$work/Vertrag.pdf"
head -c 100000 /dev/urandom >>"$work/Vertrag.pdf"
cp "$work/Vertrag.pdf" "$files/Vertrag.pdf"
choose_hash 3
run_as_user Vertrag.pdf type:geheim key:Tab type:geheim key:Return
rm "$files/Vertrag.pdf"
before=$(listing)
run_as_user Vertrag.pdf.nachtwache type:falsch key:Return key:Return type:geheim key:Return
check "wrong password, 'Nein', right password: exit 0" is "$status" 0
check "the right password gives the PDF" same "$files/Vertrag.pdf" "$work/Vertrag.pdf"
rm "$files/Vertrag.pdf"
check "nothing else is written" is "$(listing)" "$before"

# The strong container: the fourth choice, a password beyond Windows-1252 typed into the
# real dialog; the terminal twin opens it, and a wrong password is said for certain.
cp "$data/Brief.txt" "$files/Stark.txt"
choose_hash 4
run_as_user Stark.txt type:Schlüssel-пароль key:Tab type:Schlüssel-пароль key:Return sleep:4
check "the fourth choice encrypts: exit 0" is "$status" 0
check "into the strong container" is "$(head -c 24 "$files/Stark.txt.nachtwache")" \
    "NACHTWACHE_by_QX02000001"
printf 'Schl\xc3\xbcssel-\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c\n' >"$work/strong-password"
"$(dirname "$program")/nachtwache-cli" -q -d -o - --password-file "$work/strong-password" \
    "$files/Stark.txt.nachtwache" >"$work/strong-plain"
check "the terminal twin opens it with the password as typed" same "$work/strong-plain" "$data/Brief.txt"
rm "$files/Stark.txt"
before=$(listing)
run_as_user Stark.txt.nachtwache type:falsch key:Return sleep:4 key:Return type:Schlüssel-пароль \
    key:Return sleep:4
check "wrong password said, right one typed: exit 0" is "$status" 0
check "gives the letter" same "$files/Stark.txt" "$data/Brief.txt"
rm "$files/Stark.txt"
check "and nothing else" is "$(listing)" "$before"

# A weak password for the strong container is asked about before it is used: "Nein" (Return,
# the default) goes back to the dialog with both entries kept and writes nothing; OK again,
# then "Ja" (Alt+J), encrypts with the kept password.
windows_of() { xdotool search --onlyvisible --pid "$1" --name . 2>/dev/null | wc -l; }
cp "$data/Brief.txt" "$files/Schwach.txt"
before=$(listing)
(cd "$files" && exec "$program" Schwach.txt) >"$work/stdout" 2>"$work/stderr" &
pid=$!
window=$(find_window "$pid" Nachtwache)
focus "$window"
play_steps type:Sonne123 key:Tab type:Sonne123 key:Return
check "OK with a weak password asks first" wait_until [ "$(windows_of "$pid")" = 2 ]
play_steps key:Return
check "'Nein' goes back to the dialog alone" wait_until [ "$(windows_of "$pid")" = 1 ]
check "and writes nothing" is "$(listing)" "$before"
play_steps key:Return
check "OK again asks again" wait_until [ "$(windows_of "$pid")" = 2 ]
play_steps key:alt+j sleep:4
wait_for_exit "$pid"
check "'Ja' encrypts: exit 0" is "$status" 0
check "into the strong container" is "$(head -c 24 "$files/Schwach.txt.nachtwache")" \
    "NACHTWACHE_by_QX02000001"
printf 'Sonne123\n' >"$work/weak-password"
"$(dirname "$program")/nachtwache-cli" -q -d -o - --password-file "$work/weak-password" \
    "$files/Schwach.txt.nachtwache" >"$work/weak-plain"
check "with the entries kept after 'Nein'" same "$work/weak-plain" "$data/Brief.txt"
rm "$files/Schwach.txt" "$files/Schwach.txt.nachtwache"
choose_hash 3

# Two files opened at once: two dialogs, each titled with its file, each answered for its own.
cp "$data/Brief.txt" "$files/Erste.txt"
cp "$data/Brief.txt" "$files/Zweite.txt"
(cd "$files" && exec "$program" Erste.txt) >/dev/null 2>&1 &
first=$!
(cd "$files" && exec "$program" Zweite.txt) >/dev/null 2>&1 &
second=$!
first_window=$(find_window "$first" "Nachtwache – Erste.txt")
second_window=$(find_window "$second" "Nachtwache – Zweite.txt")
check "two dialogs at once, each titled with its file" \
    test -n "$first_window" -a -n "$second_window"
focus "$second_window"
play_steps type:zwei key:Tab type:zwei key:Return
wait_for_exit "$second"
focus "$first_window"
play_steps type:geheim key:Tab type:geheim key:Return
wait_for_exit "$first"
check "each encrypts its own file with its own password" \
    same "$files/Erste.txt.nachtwache" "$data/Brief-sha1.txt.nachtwache"
check "and the other one too" test -s "$files/Zweite.txt.nachtwache"
rm "$files"/Erste.* "$files"/Zweite.*

# A container renamed without its extension, of either format: the program says what it is
# and, with "Ja" (the default), decrypts it beside itself under its own name, numbered.
cp "$files/Stark.txt.nachtwache" "$files/Umbenannt-stark.bin"
cp "$data/Brief-md5.txt.nachtwache" "$files/Umbenannt.bin"
run_as_user Umbenannt.bin key:Return sleep:1 type:geheim key:Return
check "a renamed container is decrypted after 'Ja': exit 0" is "$status" 0
check "beside itself, numbered" same "$files/Umbenannt(1).bin" "$data/Brief.txt"
run_as_user Umbenannt-stark.bin key:Return sleep:1 type:Schlüssel-пароль key:Return sleep:4
check "a renamed strong container too: exit 0" is "$status" 0
check "beside itself, numbered, too" same "$files/Umbenannt-stark(1).bin" "$data/Brief.txt"
rm "$files"/Umbenannt*

# "Nein" again and again, then cancelling the dialog: status 2, nothing written.
before=$(listing)
run_as_user Vertrag.pdf.nachtwache type:falsch key:Return key:Escape type:anders key:Return key:Escape key:Escape
check "wrong twice, then cancel: exit 2" is "$status" 2
check "cancelling after the question writes nothing" is "$(listing)" "$before"

# "Ja" decrypts with the wrong password all the same, as before the check: the bytes RC4
# gives under that key, built independently from openssl and sha1sum.
run_as_user Vertrag.pdf.nachtwache type:falsch key:Return key:alt+j
check "'Ja' exits 0" is "$status" 0
key=$(printf 'falsch' | sha1sum | cut -c1-10)0000000000000000000000
tail -c +25 "$files/Vertrag.pdf.nachtwache" |
    openssl enc -rc4 -K "$key" -provider legacy -provider default >"$work/expected"
check "'Ja' writes what the wrong password gives" same "$files/Vertrag.pdf" "$work/expected"
rm "$files/Vertrag.pdf" "$files/Vertrag.pdf.nachtwache"

# A password of characters without a Windows-1252 byte is refused while encrypting: a
# warning, then the dialog again, where Escape cancels and nothing is written.
before=$(listing)
run_as_user Brief.txt type:пароль key:Tab type:пароль key:Return key:Return key:Escape
check "a Cyrillic password is refused, then cancelled: exit 2" is "$status" 2
check "nothing written for it" is "$(listing)" "$before"

# Exactly the named file is processed, byte for byte; a name that only resembles an
# existing one gets the one-file message. Decoys stand beside each.
cp "$data/Brief.txt" "$files/Zitat\"1\".txt"
cp "$data/Brief.txt" "$files/Zitat1.txt"
cp "$data/Brief.txt" "$files/$(printf 'Gr\374\337e.txt')"
cp "$data/Brief.txt" "$files/a b"
for name in ' Brief.txt' 'Brief.txt ' ' Brief.txt.nachtwache'; do
    before=$(listing)
    run_as_user "$name" key:Return
    check "'$name' gets the one-file message: exit 1" is "$status" 1
    check "'$name' writes nothing" is "$(listing)" "$before"
done
before=$(listing)
run_with_arguments a b -- key:Return
check "two arguments get the one-file message: exit 1" is "$status" 1
check "two arguments write nothing, not even for 'a b'" is "$(listing)" "$before"
for name in 'Zitat"1".txt' "$(printf 'Gr\374\337e.txt')"; do
    run_as_user "$name" type:geheim key:Tab type:geheim key:Return
    check "the file named '$name' is encrypted" same "$files/$name.nachtwache" "$data/Brief-sha1.txt.nachtwache"
done
check "the decoy Zitat1.txt is left alone" absent "$files/Zitat1.txt.nachtwache"

# An empty password must be confirmed with "Ja"; an empty file gives a bare header.
: >"$files/leer.txt"
run_as_user leer.txt key:Return key:alt+j
check "empty password confirmed, exit 0" is "$status" 0
check "empty file gives the 24-byte header" is "$(cat "$files/leer.txt.nachtwache")" NACHTWACHE_by_QX01000003
run_as_user leer.txt.nachtwache key:Return
check "decrypting it gives an empty file" is "$(stat -c %s "$files/leer(1).txt")" 0

# Cancelling ends with status 2 and writes nothing.
before=$(listing)
run_as_user Brief.txt type:abc key:Escape
check "cancel exits 2" is "$status" 2
check "cancel writes nothing" is "$(listing)" "$before"

# A file that is no container is refused with a message, before any password.
printf 'NACHTWACHE_by_QX01000009kaputt' >"$files/kaputt.nachtwache"
before=$(listing)
run_as_user kaputt.nachtwache key:Return
check "incompatible container exits 1" is "$status" 1
check "incompatible container writes nothing" is "$(listing)" "$before"

# The stored choice decides the hash of every later file run; a file run stores nothing.
settings="$XDG_CONFIG_HOME/Feldhaus Software.conf"
row=0
while IFS='|' read -r stored algorithm <&4; do
    [[ $stored == \#* ]] && continue
    # The strong container's head says its format, 0200, and its method, 0001.
    field=000$algorithm
    [ "$algorithm" = 4 ] && field=0001
    row=$((row + 1))
    rm -f "$settings"
    [ "$stored" = - ] || choose_hash "$stored"
    cp "$settings" "$work/settings.before" 2>/dev/null || rm -f "$work/settings.before"
    cp "$data/Brief.txt" "$files/Wahl$row.txt"
    # "x" is weak: the strong container asks first, and "Ja" (Alt+J) takes it.
    weak_answer=()
    [ "$algorithm" = 4 ] && weak_answer=(key:alt+j sleep:2)
    run_as_user "Wahl$row.txt" type:x key:Tab type:x key:Return "${weak_answer[@]}"
    check "stored '$stored' encrypts with algorithm field $field" \
        is "$(head -c 24 "$files/Wahl$row.txt.nachtwache" | tail -c 4)" "$field"
    if [ "$stored" = - ]; then
        check "a file run creates no setting" absent "$settings"
    else
        check "a file run leaves the setting '$stored' alone" same "$settings" "$work/settings.before"
    fi
done 4<"$data/stored-choices.txt"

# The main window: a choice is stored at once and drives a file run started meanwhile.
rm -f "$settings"
(cd "$files" && exec "$program") >/dev/null 2>&1 &
main_pid=$!
main_window=$(find_window "$main_pid" Nachtwache)
check "the main window opens" [ -n "$main_window" ]
check "opening it stores nothing" absent "$settings"
focus "$main_window"
xdotool key Down
check "choosing MD5 stores 2 at once" wait_until grep -qx '6242-7724=2' "$settings"

cp "$data/Brief.txt" "$files/Offen.txt"
run_as_user Offen.txt type:geheim key:Tab type:geheim key:Return
check "a file run meanwhile encrypts with MD5" same "$files/Offen.txt.nachtwache" "$data/Brief-md5.txt.nachtwache"

"$program" >/dev/null 2>&1 &
wait_for_exit $!
check "a second main window is refused with status 0" is "$status" 0
check "the first main window keeps running" kill -0 "$main_pid"

focus "$main_window"
xdotool key alt+i
info_window=$(find_window "$main_pid" 'Info über Nachtwache')
check "Alt+I opens the info window" [ -n "$info_window" ]
focus "$main_window"
xdotool key alt+o
wait_for_exit "$main_pid"
check "Alt+O ends the program, info window and all, with status 0" is "$status" 0
check "no window is left" is "$(xdotool search --onlyvisible --name . | wc -l)" 0

# The new file grants no more than its source: a private file gives a private container.
cp "$data/Brief.txt" "$files/privat.txt"
chmod 0600 "$files/privat.txt"
run_as_user privat.txt type:geheim key:Tab type:geheim key:Return
check "a 0600 file gives a 0600 container" is "$(stat -c %a "$files/privat.txt.nachtwache")" 600

# A signal during a large run ends it as a cancel does: nothing left, status 128 + signal.
head -c $((512 << 20)) /dev/zero >"$files/gross.bin"
before=$(listing)
(cd "$files" && exec "$program" gross.bin) >/dev/null 2>&1 &
pid=$!
dialog=$(find_window "$pid" Nachtwache)
focus "$dialog"
xdotool type --delay 40 geheim
xdotool key Tab
xdotool type --delay 40 geheim
xdotool key Return
progress_shown() { [ -n "$(xdotool search --onlyvisible --pid "$pid" --name . 2>/dev/null)" ]; }
check "the progress window appears" wait_until progress_shown
kill -TERM "$pid"
wait_for_exit "$pid"
check "SIGTERM midway exits 143" is "$status" 143
check "SIGTERM midway leaves nothing behind" is "$(listing)" "$before"
rm -f "$files/gross.bin"

# A folder the user cannot write to is named before any password is asked.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    locked=$work/gesperrt
    mkdir -p "$locked" "$work/nobody-runtime"
    cp "$data/Brief.txt" "$locked/Brief.txt"
    chown nobody "$locked/Brief.txt" "$work/nobody-runtime"
    chmod 0755 "$locked" "$work"
    chmod 0700 "$work/nobody-runtime"
    (cd "$locked" && exec setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env XDG_RUNTIME_DIR="$work/nobody-runtime" XDG_CONFIG_HOME="$work/nobody-runtime" \
        "$program" Brief.txt) >/dev/null 2>&1 &
    pid=$!
    window=$(find_window "$pid" Nachtwache)
    check "the refusal comes as a message box" [ -n "$window" ]
    check "it names the folder's problem, not a password" is "$(xdotool search --onlyvisible --pid "$pid" --name . | wc -l)" 1
    [ -n "$window" ] && focus "$window" && xdotool key Return
    wait_for_exit "$pid"
    check "an unwritable folder exits 1 before the password" is "$status" 1
    check "nothing written there" is "$(ls -A "$locked")" Brief.txt
fi

# Without any display the program says so instead of crashing.
(cd "$files" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" Brief.txt) 2>"$work/stderr"
status=$?
check "no display exits 1" is "$status" 1
check "no display explains itself in German" grep -q "keine grafische Oberfläche" "$work/stderr"
check "and points to the terminal twin" grep -q "nachtwache-cli" "$work/stderr"

finish
