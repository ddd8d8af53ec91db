#!/usr/bin/env bash
# Cores of both programs taken mid-run hold no password, key or check value, with the
# usual lock limit and under a 64 KiB one (tests/secret_cores.py says how).
#   secret_cores_test.sh TWIN DESKTOP
twin=$1
program=$2
# gcore reads a non-dumpable process only with CAP_SYS_PTRACE.
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: needs root"
    exit 77
fi
# A sanitized build maps terabytes of shadow memory: its cores would fill the machine, and
# the sanitizer's own copies say nothing about the program's.
if ldd "$twin" | grep -q libasan; then
    echo "skipped: a sanitized build"
    exit 77
fi
source "$(dirname "$0")/xvfb_user.sh"
search=$(dirname "$0")/secret_cores.py

# On tmpfs: the files are large, and the run must not wait for a disk.
shm=$(mktemp -d -p /dev/shm)
trap 'rm -rf "$shm"; cleanup' EXIT

echo "== libsodium is started before its first use"
order=$(dirname "$0")/libsodium_order.gdb
head -c 100000 /dev/urandom >"$shm/Eins.bin"
cp "$shm/Eins.bin" "$shm/Zwei.bin"
cp "$shm/Eins.bin" "$shm/Start.bin"
printf 'Wächter-7\n' >"$shm/password"
gdb -batch -x "$order" --args "$twin" -q -j 2 --hash argon2id --password-file "$shm/password" \
    -e "$shm/Eins.bin" "$shm/Zwei.bin" >"$shm/twin-order" 2>&1 </dev/null
check "twin, two files at once: no libsodium call before sodium_init" \
    is "$(grep -c LIBSODIUM-BEFORE-INIT "$shm/twin-order")" 0
check "twin: both containers made" test -s "$shm/Zwei.bin.nachtwache" -a -s "$shm/Eins.bin.nachtwache"
printf '[Nachtwache]\n6242-7724=4\n' >"$XDG_CONFIG_HOME/Feldhaus Software.conf"
gdb -batch -x "$order" --args "$program" "$shm/Start.bin" >"$shm/desktop-order" 2>&1 </dev/null &
gdb_pid=$!
window=$(xdotool search --sync --onlyvisible --name '^Nachtwache' | head -1)
focus "$window"
play_steps type:Wächter-7 key:Tab type:Wächter-7 key:Return
wait_for_exit "$gdb_pid"
check "desktop: no libsodium call before sodium_init" \
    is "$(grep -c LIBSODIUM-BEFORE-INIT "$shm/desktop-order")" 0
check "desktop: the container was made" test -s "$shm/Start.bin.nachtwache"

echo "== libsodium that cannot start"
# gdb makes sodium_init fail as it would where libsodium finds no source of randomness.
fail_start() {
    gdb -batch -ex 'set breakpoint pending on' -ex 'break sodium_init' -ex run \
        -ex 'return (int)-1' -ex continue --args "$@" 2>&1 </dev/null
}
rm -f "$shm/Eins.bin.nachtwache"
said=$(fail_start "$twin" -q --password-file "$shm/password" -e "$shm/Eins.bin")
check "twin: says so" grep -q "nachtwache-cli: Die Bibliothek libsodium lässt sich nicht starten." <<<"$said"
check "twin: status 1" grep -q "exited with code 01" <<<"$said"
check "twin: nothing written" absent "$shm/Eins.bin.nachtwache"
said=$(fail_start "$program" "$shm/Eins.bin")
check "desktop: says so" grep -q "Nachtwache: Die Bibliothek libsodium lässt sich nicht starten." <<<"$said"
check "desktop: status 1" grep -q "exited with code 01" <<<"$said"

echo "== the system's lock limit"
/usr/bin/python3 "$search" "$twin" "$program" "$shm"
check "no secret in any core" is "$?" 0

# Root may lock without limit; without CAP_IPC_LOCK the limit holds for it too.
echo "== a lock limit of 64 KiB"
(ulimit -l 64 && setpriv --inh-caps=-ipc_lock --bounding-set=-ipc_lock \
    /usr/bin/python3 "$search" "$twin" "$program" "$shm")
check "no secret in any core, libsodium's keys locked" is "$?" 0

finish
