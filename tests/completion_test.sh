#!/usr/bin/env bash
# The terminal twin's bash completion: the function called as bash calls it, against the
# options the built binary itself lists in --help, and then real readline in an
# interactive bash that loads the completion the way bash-completion does, by name.
# Usage: completion_test.sh NACHTWACHE_CLI COMPLETION_FILE
set -euo pipefail
cli=$1
completion=$(realpath "$2")
source "$(dirname "$0")/checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The options as --help lists them: "-e, --encrypt", "    --hash md2|md5|sha1" ...
help_options=$("$cli" --help | sed -n '/^Optionen:/,/^$/p' |
    grep -oE '^ +(-[[:alnum:]], )?--[[:alnum:]-]+' | grep -oE -- '--?[[:alnum:]-]+' | sort)

# The replies of the completion function for the words of a command line, the last being
# the one completed; sorted, one per line.
replies() {
    (cd "$work/files" && bash -c 'source "$1"; shift
        COMP_WORDS=(nachtwache-cli "$@"); COMP_CWORD=$#
        _nachtwache_cli
        printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@") | sed '/^$/d' | sort
}

mkdir -p "$work/files/Ordner"
touch "$work/files/Brief.txt" "$work/files/Brief.txt.nachtwache" "$work/files/Geheim.txt" \
    "$work/files/-x.txt"
numbers=$(seq 1 "$(nproc)" | sort)

check "-<Tab> offers every option of --help, and no other" is "$(replies -)" "$help_options"
check "--help lists options at all" test "$(wc -l <<<"$help_options")" -ge 10

# Readline splits "--hash=" at "=": the words are "--hash" and "=", then what follows.
# Without "=" in COMP_WORDBREAKS the option and value come as one word.
hashes=$(printf '%s\n' argon2id md2 md5 sha1)
files=$(printf '%s\n' -x.txt Brief.txt Brief.txt.nachtwache Geheim.txt Ordner)
cases=(
    # expected replies | words
    "--hash
--help|--h"
    "$hashes|--hash ''"
    "$hashes|--hash ="
    "argon2id|--hash = a"
    "$(sed 's/^/--hash=/' <<<"$hashes")|--hash="
    "--hash=md2
--hash=md5|--hash=md"
    "$files|--password-file ="
    "Geheim.txt|--password-file = Ge"
    "$(sed 's/^/--password-file=/' <<<"$files")|--password-file="
    "$files|-o ''"
    "$numbers|-j ''"
    "$numbers|--jobs ="
    "|--password-fd ''"
    "$files|-e ''"
    "Brief.txt.nachtwache|-d Br"
    "Brief.txt.nachtwache|--decrypt -q Br"
    "-x.txt|-- -"
    "--force|-d --f"
    "--info|--i"
    "$files|--info ''"
    "-j|--info -j"
    "|--info --pass"
    "--quiet|--info -j 2 --q"
    "--convert|--conv"
    "--test|--t"
    "--new-password-fd
--new-password-file|--new"
    "$files|--new-password-file ="
    "$(sed 's/^/--new-password-file=/' <<<"$files")|--new-password-file="
    "|--new-password-fd ''"
    "Brief.txt.nachtwache|--convert Br"
    "Brief.txt.nachtwache|--test -q Br"
    "--hash
--help|--convert --h"
    "--new-password-fd
--new-password-file|--convert --new"
    "--help|--test --h"
    "|--test --new"
    "|--test -o"
    "|--convert -o"
    "|--convert -e"
    "--force|--test --f"
)
for case in "${cases[@]}"; do
    expected=${case%%|*}
    words=()
    eval "words=(${case#*|})"
    check "nachtwache-cli ${case#*|}<Tab>" is "$(replies "${words[@]}")" "$(sort <<<"$expected")"
done

# Real readline: an interactive bash with bash-completion, which finds the completion under
# the command's name in XDG_DATA_DIRS. After Tab, Ctrl-A and a printf before the line
# print the words as completed.
mkdir -p "$work/share/bash-completion/completions"
cp "$completion" "$work/share/bash-completion/completions/nachtwache-cli"
typed() {  # what is typed, ending in a Tab
    (cd "$work/files" && XDG_DATA_DIRS=$work/share /usr/bin/python3 - "$1" <<'EOF'
import os, pty, re, select, sys, time

pid, fd = pty.fork()
if pid == 0:
    os.execvp("bash", ["bash", "--norc", "--noprofile", "-i"])


def read_for(seconds):
    out, end = b"", time.time() + seconds
    while time.time() < end:
        if select.select([fd], [], [], 0.05)[0]:
            try:
                out += os.read(fd, 4096)
            except OSError:
                break
    return out


os.write(fd, b"PS1='$ '; source /usr/share/bash-completion/bash_completion\n")
read_for(1.5)
os.write(fd, sys.argv[1].encode() + b"\x01printf '[%s]' \n")
out = read_for(1.5).decode(errors="replace")
os.write(fd, b"exit\n")
read_for(0.3)
printed = re.findall(r"\[nachtwache-cli\](?:\[[^]\x1b]*\])*", out)
print(printed[-1] if printed else repr(out))
EOF
    )
}
check "readline completes --hash=ar to --hash=argon2id" \
    is "$(typed $'nachtwache-cli --hash=ar\t')" "[nachtwache-cli][--hash=argon2id]"
check "and --password-file=Geh to the file" \
    is "$(typed $'nachtwache-cli --password-file=Geh\t')" "[nachtwache-cli][--password-file=Geheim.txt]"
check "and --pass to the common start of two options" \
    is "$(typed $'nachtwache-cli --pass\t')" "[nachtwache-cli][--password-f]"
check "and a name with a space as one word" \
    is "$(touch "$work/files/Mein Brief.pdf" && typed $'nachtwache-cli -e Mein\t')" \
    "[nachtwache-cli][-e][Mein Brief.pdf]"
finish
