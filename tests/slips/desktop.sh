# Rows of the desktop program in Xvfb, typed as a user would: a cancel while the strong
# container's key is derived, the question about a renamed container, a mismatched new
# password typed again.

# Starts the desktop program on a file in $folder: its pid in $desktop_pid, what it says on
# standard error in $said_file.
start_desktop() {
    (cd "$folder" && exec "$program" "$1") </dev/null >/dev/null 2>"$said_file" &
    desktop_pid=$!
}

# The program's first window, focused; the password dialog adds the file's name to its
# title.
focus_first_window() {
    local window
    window=$(find_window "$desktop_pid" Nachtwache) && focus "$window"
}

# The window titled exactly "Nachtwache" (the progress window, a question), focused.
focus_plain_window() {
    local window
    for _ in $(seq 100); do
        window=$(find_window "$desktop_pid" Nachtwache) || return 1
        if [ "$(xdotool getwindowname "$window")" = Nachtwache ]; then
            focus "$window"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Presses a key in the focused window and waits for the program's end: its status in
# $status, the milliseconds from the key to the end added to the row's name. An end later
# than a second after the key is no end the row expects.
key_then_end() {
    local pressed took
    xdotool key "$1"
    pressed=$(now_ms)
    wait_for_exit "$desktop_pid"
    took=$(($(now_ms) - pressed))
    row="$row, ended $took ms after the key"
    [ "$took" -le 1000 ] || status="$status, over a second after the key"
}

# A strong container whose key takes seconds (16 passes of 256 MiB), of about 20 MB, made
# apart from our own code; slow.nachtwache in $work.
make_slow_container() {
    [ -e "$work/slow.nachtwache" ] ||
        /usr/bin/python3 "$here/tools/make_0200_vectors.py" slow "$work/slow.nachtwache" \
            geheim 20000000 16 262144
}

if make_slow_container; then
    for way in Escape "Abbrechen (the focused button, Return)"; do
        begin_row "desktop: $way in the progress window while a slow key is derived"
        cp "$work/slow.nachtwache" "$folder/Akte.pdf.nachtwache"
        start_desktop Akte.pdf.nachtwache
        focus_first_window
        # The progress window comes after half a second; the key about 1.2 s after Return,
        # seconds before the derivation could end.
        play_steps type:geheim key:Return
        focus_plain_window
        key_then_end "$([ "$way" = Escape ] && echo Escape || echo Return)"
        end_row 2 "Akte.pdf.nachtwache" ""
    done
else
    begin_row "desktop: a slow strong container (PyNaCl missing: python3-nacl)"
    status=none
    end_row 2 "" ""
fi

begin_row "desktop: Escape at the renamed container's question"
cp "$data/Brief-md5.txt.nachtwache" "$folder/Brief.bin"
start_desktop Brief.bin
focus_plain_window
key_then_end Escape
end_row 2 "Brief.bin" ""

begin_row "desktop: Nein at the renamed container's question encrypts it again"
cp "$data/Brief-md5.txt.nachtwache" "$folder/Brief.bin"
start_desktop Brief.bin
focus_plain_window
play_steps key:n
focus_first_window
play_steps type:geheim key:Tab type:geheim key:Return
wait_for_exit "$desktop_pid"
end_row 0 "Brief.bin Brief.bin.nachtwache" ""

begin_row "desktop: a mismatch, then the password typed again over the kept one"
cp "$data/Brief.txt" "$folder/Brief.txt"
start_desktop Brief.txt
focus_first_window
# The warning takes the keyboard; Return closes it and the first box has it again.
play_steps type:Sonne key:Tab type:Sonnr key:Return key:Return \
    type:Mond key:Tab type:Mond key:Return
wait_for_exit "$desktop_pid"
printf 'Mond\n' >"$work/retyped"
check "$row: opens with the password typed again" \
    bash -c '"$0" -d -q --password-file "$1" -o - "$2" | cmp -s - "$3"' \
    "$cli" "$work/retyped" "$folder/Brief.txt.nachtwache" "$data/Brief.txt"
end_row 0 "Brief.txt Brief.txt.nachtwache" ""
