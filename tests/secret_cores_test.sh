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
source "$(dirname "$0")/xvfb_user.sh"
search=$(dirname "$0")/secret_cores.py

# On tmpfs: the files are large, and the run must not wait for a disk.
shm=$(mktemp -d -p /dev/shm)
trap 'rm -rf "$shm"; cleanup' EXIT

echo "== the system's lock limit"
/usr/bin/python3 "$search" "$twin" "$program" "$shm"
check "no secret in any core" is "$?" 0

# Root may lock without limit; without CAP_IPC_LOCK the limit holds for it too.
echo "== a lock limit of 64 KiB"
(ulimit -l 64 && setpriv --inh-caps=-ipc_lock --bounding-set=-ipc_lock \
    /usr/bin/python3 "$search" "$twin" "$program" "$shm")
check "no secret in any core, libsodium's keys locked" is "$?" 0

finish
