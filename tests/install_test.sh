#!/usr/bin/env bash
# Installs into a temporary prefix and checks what the desktop sees there: a valid menu
# entry, the file type by name and by content, Nachtwache as its default program, and the
# installed program, started through its link, opening the help page of its language; and
# beside it the terminal twin with its man pages in both languages and completion.
# Usage: install_test.sh BUILD_FOLDER TEST_DATA_FOLDER
set -uo pipefail
build=$1
data=$2
prefix=$(mktemp -d)
program=$prefix/bin/nachtwache
source "$(dirname "$0")/xvfb_user.sh"
trap 'cleanup; rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
check "installs" test -x "$prefix/lib/nachtwache/nachtwache"
check "bin/nachtwache is a relative link" is "$(readlink "$program")" ../lib/nachtwache/nachtwache
check "German help pages lie beside the program" test -f "$prefix/lib/nachtwache/hilfe/index.html"
check "English help pages lie beside the program" test -f "$prefix/lib/nachtwache/help/index.html"
check "the terminal twin lies beside it" test -x "$prefix/lib/nachtwache/nachtwache-cli"
check "bin/nachtwache-cli is a relative link" \
    is "$(readlink "$prefix/bin/nachtwache-cli")" ../lib/nachtwache/nachtwache-cli
version=$("$prefix/bin/nachtwache-cli" --version | cut -d' ' -f2)
# man takes the English page from man1/ and the German one from de/man1/.
for row in "English en man1" "German de de/man1"; do
    read -r language code folder <<<"$row"
    for page in nachtwache nachtwache-cli; do
        check "$language man page $page, compressed, of this version" sh -c \
            "zcat '$prefix/share/man/$folder/$page.1.gz' | grep -q '^.TH .* \"Nachtwache $version\"'"
        check "man -L $code finds the $language $page" \
            is "$(MANPATH=$prefix/share/man man -L "$code" -w "$page")" "$prefix/share/man/$folder/$page.1.gz"
    done
done
completion=$prefix/share/bash-completion/completions/nachtwache-cli
check "bash completes the values of --hash" is "$(bash -c "source '$completion'
    COMP_WORDS=(nachtwache-cli --hash m) COMP_CWORD=2; _nachtwache_cli; echo \"\${COMPREPLY[*]}\"")" "md2 md5"
check "and the options" is "$(bash -c "source '$completion'
    COMP_WORDS=(nachtwache-cli --pass) COMP_CWORD=1; _nachtwache_cli; echo \"\${COMPREPLY[*]}\"")" \
    "--password-file --password-fd"
printf 'geheim\n' >"$work/password"
check "the installed twin decrypts without a display" sh -c "env -u DISPLAY -u WAYLAND_DISPLAY \
    '$prefix/bin/nachtwache-cli' -d -o - --password-file '$work/password' \
    '$data/Brief-sha1.txt.nachtwache' | cmp -s - '$data/Brief.txt'"
check "the desktop entry validates" desktop-file-validate "$prefix/share/applications/nachtwache.desktop"
check "the Dolphin action is executable" test -x "$prefix/share/kio/servicemenus/nachtwache.desktop"
check "the Nemo action is where Nemo looks" test -f "$prefix/share/nemo/actions/nachtwache.nemo_action"
for action in convert test; do
    check "the Nemo action $action is where Nemo looks" \
        test -f "$prefix/share/nemo/actions/nachtwache-$action.nemo_action"
done
check "the Dolphin actions for containers are executable" \
    test -x "$prefix/share/kio/servicemenus/nachtwache-container.desktop"
check "the installed menu entry offers converting and testing" sh -c \
    "grep -qx 'Actions=convert;test;' '$prefix/share/applications/nachtwache.desktop'"
check "Thunar's Send To entry validates where Thunar looks" \
    desktop-file-validate "$prefix/share/Thunar/sendto/nachtwache.desktop"
check "the Nautilus extension is where nautilus-python looks, and compiles" \
    /usr/bin/python3 -c "import ast, sys; ast.parse(open(sys.argv[1]).read())" \
    "$prefix/share/nautilus-python/extensions/nachtwache.py"
check "icons from 16 to 256 pixels and scalable" test -f "$prefix/share/icons/hicolor/256x256/apps/nachtwache.png" -a \
    -f "$prefix/share/icons/hicolor/16x16/mimetypes/application-x-nachtwache.png" -a \
    -f "$prefix/share/icons/hicolor/scalable/apps/nachtwache.svg"
check "a direct install updates the MIME cache" test -f "$prefix/share/mime/mime.cache"

export XDG_DATA_HOME=$prefix/share XDG_DATA_DIRS=$prefix/share:/usr/share
cp "$data/Brief-md5.txt.nachtwache" "$work/files/Brief.txt.NACHTWACHE"
cp "$data/Brief-md5.txt.nachtwache" "$work/files/umbenannt.dat"
check "a container is application/x-nachtwache" \
    is "$(xdg-mime query filetype "$work/files/Brief.txt.NACHTWACHE")" application/x-nachtwache
check "a renamed container is known by its magic" \
    is "$(xdg-mime query filetype "$work/files/umbenannt.dat")" application/x-nachtwache
check "Nachtwache opens it" is "$(xdg-mime query default application/x-nachtwache)" nachtwache.desktop

staged=$(mktemp -d)
DESTDIR=$staged cmake --install "$build" --prefix /usr >/dev/null
check "a DESTDIR install leaves the caches alone" absent "$staged/usr/share/mime/mime.cache"
rm -rf "$staged"

# The desktop hands the help page to xdg-open; a stand-in records what it was given. The
# page is the one of the language the desktop's locale chooses.
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "$@" >>"%s/opened"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
for row in "German de_DE.UTF-8 hilfe" "English en_US.UTF-8 help"; do
    read -r language locale folder <<<"$row"
    rm -f "$work/opened"
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="$locale" PATH="$work/bin:$PATH" \
        "$program" >"$work/help.log" 2>&1 &
    main_pid=$!
    main_window=$(find_window "$main_pid" Nachtwache)
    focus "$main_window"
    xdotool key alt+h
    for _ in $(seq 200); do [ -s "$work/opened" ] && break; sleep 0.1; done
    check "Help under $locale opens the installed $language help page" \
        is "$(cat "$work/opened" 2>/dev/null)" "file://$prefix/lib/nachtwache/$folder/index.html"
    focus "$main_window"
    xdotool key alt+o
    wait_for_exit "$main_pid"
done
finish
