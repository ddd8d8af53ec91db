# Rows of the twin's plain calls. Each row: begin_row NAME; run; end_row STATUS LISTING SAID.
# The twin here speaks German and has no terminal (setsid), whatever the caller has.
german() { env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 "$@"; }
override=$'\xe2\x80\xae'  # U+202E RIGHT-TO-LEFT OVERRIDE

# Like twin, in German, without a controlling terminal.
detached_twin() {
    local started
    started=$(now_ms)
    (cd "$folder" && exec env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 \
        setsid -w "$cli" "$@") </dev/null 2>"$said_file"
    status=$?
    took=$(($(now_ms) - started))
}

# Fails the row's check when what was said matches the expression.
never_said() { check "$row: does not say '$1'" not grep -Eq -- "$1" "$said_file"; }
not() { ! "$@"; }

# A byte string written at an offset of a file: patch FILE OFFSET '\xNN...'.
patch() { printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

slips_password=$work/slips-password
printf 'geheim\n' >"$slips_password"

# --- The files first, then the password's source -------------------------------------------
begin_row "twin: a missing file is named"
twin nosuchfile
end_row 1 "" "nosuchfile"

begin_row "twin, no terminal: a missing file is named, not the terminal"
detached_twin nosuchfile
end_row 1 "" "nosuchfile gibt es nicht"
never_said "Terminal"

begin_row "twin, no terminal: -d on a plain file names the file, not the terminal"
cp "$data/Brief.txt" "$folder/Brief.txt"
detached_twin -d Brief.txt
end_row 1 "Brief.txt" "Brief.txt ist kein Nachtwache-Container"
never_said "Terminal"

begin_row "twin, no terminal: a good file, then the missing terminal"
cp "$data/Brief.txt" "$folder/Brief.txt"
detached_twin Brief.txt
end_row 1 "Brief.txt" "Kein Terminal für die Passworteingabe"

begin_row "twin, no terminal: a missing file and a good one, both said"
cp "$data/Brief.txt" "$folder/Brief.txt"
detached_twin -j 1 fehlt.txt Brief.txt
end_row 1 "Brief.txt" "fehlt.txt gibt es nicht"
check "$row: then the missing terminal" grep -q "Kein Terminal" "$said_file"

begin_row "twin, no terminal: after the missing terminal, each further file's fault is named"
cp "$data/Brief.txt" "$folder/Brief.txt"
cp "$data/Brief.txt" "$folder/Notiz.txt"
detached_twin -j 1 Brief.txt .. fehlt.txt Notiz.txt
end_row 1 "Brief.txt Notiz.txt" "Kein Terminal"
check "$row: the folder is named" grep -q "\.\. ist ein Ordner" "$said_file"
check "$row: the missing file is named" grep -q "fehlt.txt gibt es nicht" "$said_file"
check "$row: the terminal is said once" test "$(grep -c "Kein Terminal" "$said_file")" = 1
check "$row: the totals" grep -q "0 von 4 Dateien fertig, 4 nicht bearbeitet" "$said_file"

# --- Every refusal names the real reason ---------------------------------------------------
begin_row "twin: an empty name names no file"
detached_twin --password-file "$slips_password" ""
end_row 1 "" 'Ein leerer Name \(""\) bezeichnet keine Datei'
never_said "nur jeweils eine Datei"

begin_row "twin: . is a folder"
detached_twin --password-file "$slips_password" .
end_row 1 "" "\. ist ein Ordner\."
never_said "nur jeweils eine Datei"

begin_row "twin: /dev/null is a device"
detached_twin --password-file "$slips_password" -e /dev/null
end_row 1 "" "/dev/null ist keine gewöhnliche Datei \(zeichenorientiertes Gerät\); für eine Pipe: -"

begin_row "twin: a FIFO is no regular file"
mkfifo "$folder/Rohr"
detached_twin --password-file "$slips_password" -e Rohr
end_row 1 "Rohr" "Rohr ist keine gewöhnliche Datei \(FIFO\); für eine Pipe: -"

begin_row "twin: a process substitution is a FIFO"
detached_twin --password-file "$slips_password" -e <(printf 'Inhalt')
end_row 1 "" "/dev/fd/[0-9]+ ist keine gewöhnliche Datei \(FIFO\); für eine Pipe: -"

begin_row "twin: -d on a plain file is no container"
cp "$data/Brief.txt" "$folder/Brief.txt"
detached_twin --password-file "$slips_password" -d Brief.txt
end_row 1 "Brief.txt" "Brief.txt ist kein Nachtwache-Container\."
never_said "Nachtwache2|kompatibel"

begin_row "twin: a container of an unknown version is said to be one"
printf 'NACHTWACHE_by_QX03000001 und mehr' >"$folder/neu.nachtwache"
detached_twin --password-file "$slips_password" neu.nachtwache
end_row 1 "neu.nachtwache" "neu.nachtwache ist ein Nachtwache-Container einer Version, die"

begin_row "twin: a strong container with no pass asks too little"
cp "$data/0200/one.nachtwache" "$folder/schwach.nachtwache"
patch "$folder/schwach.nachtwache" 24 '\x00\x00\x00\x00'
detached_twin --password-file "$slips_password" schwach.nachtwache
end_row 1 "schwach.nachtwache" "verlangt für ihren Schlüssel weniger Speicher oder Rechenzeit"

begin_row "twin: a strong container under 8 MiB asks too little"
cp "$data/0200/one.nachtwache" "$folder/schwach.nachtwache"
patch "$folder/schwach.nachtwache" 28 '\xff\x1f\x00\x00'
detached_twin --password-file "$slips_password" schwach.nachtwache
end_row 1 "schwach.nachtwache" "verlangt für ihren Schlüssel weniger Speicher oder Rechenzeit"

begin_row "twin: a strong container over 1 GiB asks too much"
cp "$data/0200/one.nachtwache" "$folder/gierig.nachtwache"
patch "$folder/gierig.nachtwache" 28 '\x00\x00\x20\x00'
detached_twin --password-file "$slips_password" gierig.nachtwache
end_row 1 "gierig.nachtwache" "verlangt für ihren Schlüssel mehr Speicher oder Rechenzeit"

# 1 GiB for the key, under a limit of about 600 MiB of address space; a sanitizer's
# shadow memory alone takes more than that.
if ldd "$cli" 2>/dev/null | grep -q libasan; then
    echo "skip: twin: the memory a 1 GiB container asks is named (sanitized build)"
else
    begin_row "twin: the memory a 1 GiB container asks is named"
    cp "$data/0200/one.nachtwache" "$folder/gross.nachtwache"
    patch "$folder/gross.nachtwache" 28 '\x00\x00\x10\x00'
    (ulimit -v 600000 && detached_twin -j 1 --password-file "$slips_password" gross.nachtwache &&
        exit "$status")
    status=$?
    end_row 1 "gross.nachtwache" "fehlt der Arbeitsspeicher: er verlangt 1024 MiB"
    never_said "256 MB"
fi

begin_row "twin: a reader that went away is said in German"
cp "$data/Brief.txt" "$folder/Brief.txt"
head -c 4M /dev/urandom >"$folder/gross.bin"
(cd "$folder" && german "$cli" -e --password-file "$slips_password" -o - gross.bin \
    2>"$said_file" </dev/null | head -c 10 >/dev/null
    exit "${PIPESTATUS[0]}")
status=$?
end_row 1 "Brief.txt gross.bin" "Der Leser der Pipe hat sie geschlossen"
never_said "Systemfehler"

begin_row "twin: standard output open for reading only is said in German"
cp "$data/Brief.txt" "$folder/Brief.txt"
(cd "$folder" && german "$cli" -e --password-file "$slips_password" -o - Brief.txt \
    2>"$said_file" </dev/null 1<"$slips_password")
status=$?
end_row 1 "Brief.txt" "Ungültiger Dateideskriptor"
never_said "Systemfehler"

# --- Names ---------------------------------------------------------------------------------
for name in .nachtwache ..nachtwache ...nachtwache; do
    begin_row "twin: $name gives no name to decrypt to"
    cp "$data/Brief-md2.txt.nachtwache" "$folder/$name"
    detached_twin --password-file "$slips_password" "$name"
    end_row 1 "$name" "kein Name für die entschlüsselte Datei"
done

begin_row "twin: a right-to-left override in a name is shown escaped"
detached_twin --password-file "$slips_password" "Rechnung${override}fdp.exe"
end_row 1 "" 'Rechnung\\u202efdp\.exe'
check "$row: the override itself is never shown" not grep -q "$override" "$said_file"

# --- The renamed container's question ------------------------------------------------------
begin_row "twin: 'j' to decrypt a renamed container asks for the password once"
cp "$data/Brief-md2.txt.nachtwache" "$folder/Ablage.bin"
(cd "$folder" && german python3 "$here/support/pty_session.py" "$said_file" \
    "expect:Jetzt entschlüsseln? [j/N]" "type:j\n" \
    "expect:Passwort zum Entschlüsseln: " "type:geheim\n" -- "$cli" -q Ablage.bin)
status=$?
end_row 0 "Ablage(1).bin Ablage.bin" "Passwort zum Entschlüsseln"
never_said "Passwort wiederholen|Passwort zum Verschlüsseln"
check "$row: the decrypted file is the letter" cmp -s "$folder/Ablage(1).bin" "$data/Brief.txt"

begin_row "twin: Ctrl-D at the renamed container's question cancels, as at the prompt"
cp "$data/Brief-md2.txt.nachtwache" "$folder/Ablage.bin"
(cd "$folder" && german python3 "$here/support/pty_session.py" "$said_file" \
    "expect:Jetzt entschlüsseln? [j/N]" "type:\x04" -- "$cli" -q Ablage.bin)
status=$?
end_row 2 "Ablage.bin" ""
never_said "Passwort"

# --- The same sentences in English ---------------------------------------------------------
begin_row "twin, English: a FIFO is no regular file"
mkfifo "$folder/pipe"
(cd "$folder" && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8 \
    setsid -w "$cli" --password-file "$slips_password" -e pipe 2>"$said_file" </dev/null)
status=$?
end_row 1 "pipe" "pipe is not a regular file \(FIFO\); for a pipe: -"

begin_row "twin, English: -d on a plain file is no container"
cp "$data/Brief.txt" "$folder/Letter.txt"
(cd "$folder" && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8 \
    setsid -w "$cli" --password-file "$slips_password" -d Letter.txt 2>"$said_file" </dev/null)
status=$?
end_row 1 "Letter.txt" "Letter.txt is not a Nachtwache container\."
