#!/usr/bin/env python3
"""Runs a program on a pseudo-terminal of its own, as a user at a terminal would.

    pty_session.py TRANSCRIPT STEP... -- PROGRAM [ARGUMENT...]

Steps, in order:
    expect:TEXT   waits (up to 20 s) until TEXT appears in the output after the last match
    type:TEXT     types TEXT; "\\n" stands for Enter, "\\x04" for Ctrl-D
    ctrl-c        presses Ctrl-C, which the terminal turns into SIGINT

Everything the terminal showed is written to TRANSCRIPT. Exits with the program's status,
or 124 when an expected text never came.
"""
import os
import pty
import select
import sys
import time


def main():
    separator = sys.argv.index("--")
    transcript_path, steps, command = sys.argv[1], sys.argv[2:separator], sys.argv[separator + 1:]
    child, terminal = pty.fork()
    if child == 0:
        os.execvp(command[0], command)

    shown = bytearray()
    matched = 0

    def read_some(timeout):
        readable, _, _ = select.select([terminal], [], [], timeout)
        if not readable:
            return True
        try:
            data = os.read(terminal, 4096)
        except OSError:  # the program ended and the terminal closed
            return False
        shown.extend(data)
        return bool(data)

    status = None
    for step in steps:
        kind, _, text = step.partition(":")
        if kind == "expect":
            wanted = text.encode()
            deadline = time.monotonic() + 20
            while shown.find(wanted, matched) < 0 and time.monotonic() < deadline:
                if not read_some(0.1):
                    break
            found = shown.find(wanted, matched)
            if found < 0:
                status = 124
                break
            matched = found + len(wanted)
        elif kind == "type":
            os.write(terminal, text.replace("\\n", "\n").replace("\\x04", "\x04").encode())
        elif kind == "ctrl-c":
            os.write(terminal, b"\x03")

    if status == 124:
        os.kill(child, 9)
    while read_some(0.1):
        pass
    _, wait_status = os.waitpid(child, 0)
    with open(transcript_path, "wb") as transcript:
        transcript.write(shown)
    # As a shell reports it: 128 + the signal for a program that a signal ended.
    code = os.waitstatus_to_exitcode(wait_status)
    sys.exit(status if status is not None else (128 - code if code < 0 else code))


if __name__ == "__main__":
    main()
