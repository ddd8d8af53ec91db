#!/usr/bin/python3
"""What a core of either program holds mid-run: no password, key or check value.

    secret_cores.py TWIN DESKTOP WORK

Each case runs a real program on a large file on tmpfs, stops it (SIGSTOP) once it has
written a few MiB, takes a core with gdb's gcore (which leaves out what the program
excluded from dumps, as the kernel's core does, and holds every thread's registers), lets
it go on and end, then searches the core for the password (UTF-8 and UTF-16LE, NFC and
NFD, Windows-1252), the key (format 0100: the hash's first 5 bytes and 11 zeros, and the
whole hash; format 0200: Argon2id's stream key, from the finished container's salt) and
the check value outside copies of the container's head, where it belongs. The desktop
program runs in the X server $DISPLAY names, typed into with xdotool.

Prints one line per case and ends with status 1 when any core held a secret.
"""
import hashlib
import os
import pty
import select
import signal
import subprocess
import sys
import time
import unicodedata

import nacl.bindings

TWIN, DESKTOP, WORK = (os.path.abspath(argument) for argument in sys.argv[1:4])
PASSWORD = "Wächterpaß-Ölmühle-Straße-9417"
LARGE = 256 * 1024 * 1024
STOP_AFTER = 8 * 1024 * 1024
HEAD_LENGTH = 104
locking = (0, 0)


def password_forms():
    forms = {}
    for form in ("NFC", "NFD"):
        text = unicodedata.normalize(form, PASSWORD)
        forms[f"password UTF-8 {form}"] = text.encode("utf-8")
        forms[f"password UTF-16LE {form}"] = text.encode("utf-16-le")
    forms["password Windows-1252"] = PASSWORD.encode("cp1252")
    # A vector register holds 16, 32 or 64 bytes of a longer password, in pieces of 16.
    for name, value in list(forms.items()):
        for start in sorted({*range(0, len(value) - 15, 16), len(value) - 16}):
            forms[f"{name}, bytes {start} to {start + 15}"] = value[start:start + 16]
    return forms


def md2(data):
    table = [41, 46, 67, 201, 162, 216, 124, 1, 61, 54, 84, 161, 236, 240, 6, 19, 98, 167, 5,
             243, 192, 199, 115, 140, 152, 147, 43, 217, 188, 76, 130, 202, 30, 155, 87, 60,
             253, 212, 224, 22, 103, 66, 111, 24, 138, 23, 229, 18, 190, 78, 196, 214, 218,
             158, 222, 73, 160, 251, 245, 142, 187, 47, 238, 122, 169, 104, 121, 145, 21, 178,
             7, 63, 148, 194, 16, 137, 11, 34, 95, 33, 128, 127, 93, 154, 90, 144, 50, 39, 53,
             62, 204, 231, 191, 247, 151, 3, 255, 25, 48, 179, 72, 165, 181, 209, 215, 94, 146,
             42, 172, 86, 170, 198, 79, 184, 56, 210, 150, 164, 125, 182, 118, 252, 107, 226,
             156, 116, 4, 241, 69, 157, 112, 89, 100, 113, 135, 32, 134, 91, 207, 101, 230, 45,
             168, 2, 27, 96, 37, 173, 174, 176, 185, 246, 28, 70, 97, 105, 52, 64, 126, 15, 85,
             71, 163, 35, 221, 81, 175, 58, 195, 92, 249, 206, 186, 197, 234, 38, 44, 83, 13,
             110, 133, 40, 132, 9, 211, 223, 205, 244, 65, 129, 77, 82, 106, 220, 55, 200, 108,
             193, 171, 250, 36, 225, 123, 8, 12, 189, 177, 74, 120, 136, 149, 139, 227, 99,
             232, 109, 233, 203, 213, 254, 59, 0, 29, 57, 242, 239, 183, 14, 102, 88, 208, 228,
             166, 119, 114, 248, 235, 117, 75, 10, 49, 68, 80, 180, 143, 237, 31, 26, 219, 153,
             141, 51, 159, 17, 131, 20]
    pad = 16 - len(data) % 16
    data = data + bytes([pad]) * pad
    checksum = bytearray(16)
    last = 0
    for block in range(0, len(data), 16):
        for index in range(16):
            checksum[index] ^= table[data[block + index] ^ last]
            last = checksum[index]
    data += bytes(checksum)
    state = bytearray(48)
    for block in range(0, len(data), 16):
        for index in range(16):
            state[16 + index] = data[block + index]
            state[32 + index] = state[16 + index] ^ state[index]
        t = 0
        for round_ in range(18):
            for index in range(48):
                state[index] ^= table[t]
                t = state[index]
            t = (t + round_) % 256
    return bytes(state[:16])


HASHES = {1: md2, 2: lambda data: hashlib.md5(data).digest(),
          3: lambda data: hashlib.sha1(data).digest()}


def secrets_of(container):
    """The key and check value the finished container was made with, by name."""
    with open(container, "rb") as file:
        head = file.read(HEAD_LENGTH)
    if head[16:20] == b"0200":
        passes = int.from_bytes(head[24:28], "little")
        memory = int.from_bytes(head[28:32], "little") * 1024
        output = nacl.bindings.crypto_pwhash_alg(
            64, unicodedata.normalize("NFC", PASSWORD).encode(), head[32:48], passes, memory,
            nacl.bindings.crypto_pwhash_ALG_ARGON2ID13)
        return {"stream key": output[:32], "stream key, first half": output[:16],
                "stream key, second half": output[16:32]}, output[32:], head
    return None, None, head


def old_secrets(algorithm):
    digest = HASHES[algorithm](PASSWORD.encode("cp1252"))
    return {"RC4 key": digest[:5] + bytes(11), "hash": digest[:16]}


def count(haystack, needle):
    found, start = 0, 0
    while (start := haystack.find(needle, start)) >= 0:
        found += 1
        start += 1
    return found


def search(core, secrets, check, head):
    with open(core, "rb") as file:
        data = file.read()
    found = {name: count(data, value) for name, value in secrets.items()}
    if check is not None:
        # The check value is part of the container's head, which the program holds; only
        # a copy outside the head counts. A copy of the head may come in pieces: one made
        # 32 bytes at a time leaves its stream header's first 16 bytes before the check.
        copies = (count(data, check) - count(data, head[48:104]) -
                  count(data, head[48:64] + check))
        found["check value"] = copies
    return {name: number for name, number in found.items() if number}


def written(pid):
    try:
        with open(f"/proc/{pid}/io") as io:
            for line in io:
                if line.startswith("wchar:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return -1


def libsodium_locking(pid):
    """How many of libsodium's secret mappings (between two guard pages, left out of dumps)
    are locked, of how many."""
    mappings = []
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            fields = line.split()
            if "-" in fields[0] and len(fields) >= 5:
                start, end = (int(value, 16) for value in fields[0].split("-"))
                mappings.append({"start": start, "end": end, "permissions": fields[1]})
            elif fields[0] == "VmFlags:":
                mappings[-1]["flags"] = fields[1:]
    locked = total = 0
    for before, mapping, after in zip(mappings, mappings[1:], mappings[2:]):
        # libsodium's guard pages are dumped (they hold nothing); ours are not.
        guarded = before["permissions"] == after["permissions"] == "---p" and \
            before["end"] == mapping["start"] and mapping["end"] == after["start"] and \
            "dd" not in before.get("flags", []) + after.get("flags", [])
        if guarded and "dd" in mapping.get("flags", []):
            total += 1
            locked += "lo" in mapping["flags"]
    return locked, total


def freeze_and_dump(pid, core, at_once=False):
    """Stops the process once it is well into the file (or at once); returns the core's
    path."""
    deadline = time.monotonic() + 60
    while not at_once and written(pid) < STOP_AFTER:
        if written(pid) < 0 or time.monotonic() > deadline:
            return None
        time.sleep(0.002)
    os.kill(pid, signal.SIGSTOP)
    global locking
    locking = libsodium_locking(pid)
    subprocess.run(["gcore", "-o", core, str(pid)], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    os.kill(pid, signal.SIGCONT)
    path = f"{core}.{pid}"
    return path if os.path.exists(path) else None


def twin_typed(arguments, folder, encrypting, doubt=False):
    pid, terminal = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.execv(TWIN, [TWIN, *arguments])
    shown = bytearray()

    def expect(wanted):
        deadline = time.monotonic() + 30
        while wanted not in shown and time.monotonic() < deadline:
            if not select.select([terminal], [], [], 0.1)[0]:
                continue
            try:
                shown.extend(os.read(terminal, 4096))
            except OSError:
                return

    expect(b"Passwort")
    os.write(terminal, PASSWORD.encode() + b"\n")
    if encrypting:
        expect(b"wiederholen")
        os.write(terminal, PASSWORD.encode() + b"\n")
    if doubt:
        expect(b"Bitte noch einmal")
    return pid, terminal


def desktop_typed(path, encrypting):
    process = subprocess.Popen([DESKTOP, path], cwd=os.path.dirname(path),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                             str(process.pid), "--name", "Nachtwache"],
                            capture_output=True, text=True, timeout=30).stdout.split()
    subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], check=False)
    time.sleep(0.5)
    steps = [["type", "--delay", "40", PASSWORD]]
    if encrypting:
        steps += [["key", "Tab"], ["type", "--delay", "40", PASSWORD]]
    steps += [["key", "Return"]]
    for step in steps:
        subprocess.run(["xdotool", *step], check=False)
    return process


def wait_pid(pid, terminal=None):
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        if terminal is not None and select.select([terminal], [], [], 0)[0]:
            try:
                os.read(terminal, 4096)
            except OSError:
                pass
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return os.waitstatus_to_exitcode(status)
        time.sleep(0.05)
    os.kill(pid, signal.SIGKILL)
    return -1


def prepare(folder, plain, container_hash):
    os.makedirs(folder)
    path = os.path.join(folder, "Bericht.txt")
    with open(path, "wb") as file:
        file.write(plain)
    if container_hash is None:
        return path
    with open(os.path.join(WORK, "password"), "wb") as file:
        file.write(PASSWORD.encode() + b"\n")
    subprocess.run([TWIN, "-q", "--hash", container_hash, "--password-file",
                    os.path.join(WORK, "password"), "-e", path], check=True)
    os.unlink(path)
    return path + ".nachtwache"


HASH_NUMBERS = {"md2": 1, "md5": 2, "sha1": 3}


def run_case(number, program, way, direction, hash_name, plain):
    folder = os.path.join(WORK, f"case{number}")
    encrypting = direction == "encrypt"
    # Random bytes under a text's name: the judge doubts the password, and the terminal
    # asks for it again; stopped there, after a key was made and dropped. Ctrl-D ends it.
    doubt = direction == "doubt"
    if doubt:
        direction, plain = "decrypt", os.urandom(1024 * 1024)
    source = prepare(folder, plain, None if encrypting else hash_name)
    core = os.path.join(WORK, f"core{number}")
    terminal = None
    if program == "twin":
        # Typed, the progress is drawn and a helper thread does the work; from a file,
        # quietly, the main thread does it.
        arguments = ["-j", "1", "--hash", hash_name, "-e" if encrypting else "-d",
                     os.path.basename(source)]
        if way == "file":
            arguments.insert(0, "-q")
        if way == "file":
            with open(os.path.join(WORK, "password"), "wb") as file:
                nfd = unicodedata.normalize("NFD", PASSWORD) if hash_name == "argon2id" \
                    else PASSWORD
                file.write(nfd.encode() + b"\n")
            pid = subprocess.Popen([TWIN, "--password-file", os.path.join(WORK, "password"),
                                    *arguments], cwd=folder, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL).pid
        else:
            pid, terminal = twin_typed(arguments, folder, encrypting, doubt)
    else:
        settings = os.path.join(os.environ["XDG_CONFIG_HOME"], "Feldhaus Software.conf")
        with open(settings, "w") as file:
            file.write(f"[Nachtwache]\n6242-7724={HASH_NUMBERS.get(hash_name, 4)}\n")
        pid = desktop_typed(source, encrypting).pid
    dumped = freeze_and_dump(pid, core, at_once=doubt)
    if doubt:
        os.write(terminal, b"\x04")
    status = wait_pid(pid, terminal)
    if doubt and status == 2:
        status = 0
    container = source + ".nachtwache" if encrypting else source
    row = f"{program} {way} {'asked again after a doubt' if doubt else direction} {hash_name}:"
    if dumped is None or status != 0 or not os.path.exists(container):
        print(f"{row} FAILED: no core or no run (status {status})")
        return False
    secrets, check, head = secrets_of(container)
    if secrets is None:
        secrets = old_secrets(HASH_NUMBERS[hash_name])
    secrets.update(password_forms())
    found = search(dumped, secrets, check, head)
    size = os.path.getsize(dumped)
    os.unlink(dumped)
    subprocess.run(["rm", "-rf", folder], check=False)
    locked, total = locking
    print(f"{row} core of {size // 1024} KiB, " +
          (", ".join(f"{name} {copies}x" for name, copies in found.items()) or "0 copies") +
          f"; libsodium's secret pages locked: {locked} of {total}")
    return not found and locked == total


def main():
    cases = []
    for hash_name in ("md5", "argon2id"):
        for direction in ("encrypt", "decrypt"):
            for way in ("typed", "file"):
                cases.append(("twin", way, direction, hash_name))
            if os.environ.get("DISPLAY"):
                cases.append(("desktop", "typed", direction, hash_name))
    cases.append(("twin", "typed", "doubt", "md5"))
    only = os.environ.get("SECRET_CORES_ONLY")
    plain = (b"Ein Bericht, Zeile fuer Zeile, damit er wie Text aussieht.\n" * 
             (LARGE // 59 + 1))[:LARGE]
    good = True
    for number, case in enumerate(cases):
        if only and only not in " ".join(case):
            continue
        good = run_case(number, *case, plain) and good
    return 0 if good else 1


if __name__ == "__main__":
    sys.exit(main())
