#!/usr/bin/env python3
"""Runs a program at a pseudo-terminal as an interactive shell runs a job: in a process
group of its own in the terminal's foreground, so that Ctrl-Z really stops it.

    job_session.py TRANSCRIPT STEP... -- PROGRAM [ARGUMENT...]

Steps, in order:
    expect:TEXT      waits (up to 20 s) until TEXT appears in the output after the last match
    type:TEXT        types TEXT; "\\n" stands for Enter
    echo:off         fails unless the terminal's echo is off now (waits up to 5 s)
    ctrl-z           presses Ctrl-Z; the program must stop and give the shell its echo back,
                     then goes on (fg) and must turn the echo off again
    ctrl-c           presses Ctrl-C
    key:QUIT         presses Ctrl-\\, which the terminal turns into SIGQUIT
    status:PATH      copies /proc/PID/status and /proc/PID/limits of the program to PATH,
                     with a line "Owner: UID" for the owner of /proc/PID/status (root
                     where the program is not dumpable)

Everything the terminal showed is written to TRANSCRIPT. Exits with the program's status
as a shell reports it (128 + the signal), 124 when an expected text never came, or 125
when a step's condition failed (the reason on standard error).
"""
import os
import pty
import select
import signal
import sys
import termios
import time


class StepFailed(Exception):
    pass


def main():
    separator = sys.argv.index("--")
    transcript_path, steps, command = sys.argv[1], sys.argv[2:separator], sys.argv[separator + 1:]
    job_pipe = os.pipe()
    shell, terminal = pty.fork()
    if shell == 0:
        os.close(job_pipe[0])
        job = os.fork()
        if job == 0:
            os.setpgid(0, 0)
            signal.signal(signal.SIGTTOU, signal.SIG_IGN)
            os.tcsetpgrp(0, os.getpid())
            signal.signal(signal.SIGTTOU, signal.SIG_DFL)
            os.execvp(command[0], command)
        os.write(job_pipe[1], f"{job}\n".encode())
        _, status = os.waitpid(job, 0)
        code = os.waitstatus_to_exitcode(status)
        os._exit(128 - code if code < 0 else code)
    os.close(job_pipe[1])
    job = int(os.read(job_pipe[0], 64).decode())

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

    def wait_until(condition, why):
        deadline = time.monotonic() + 5
        while not condition() and time.monotonic() < deadline:
            read_some(0.05)
        if not condition():
            raise StepFailed(why)

    def echo_on():
        return bool(termios.tcgetattr(terminal)[3] & termios.ECHO)

    def stopped():
        with open(f"/proc/{job}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "T"

    status = None
    try:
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
                os.write(terminal, text.replace("\\n", "\n").encode())
            elif kind == "echo":
                wait_until(lambda: not echo_on(), "the echo is on")
            elif kind == "ctrl-z":
                os.write(terminal, b"\x1a")
                wait_until(stopped, "Ctrl-Z did not stop the program")
                wait_until(echo_on, "the shell did not get its echo back")
                os.kill(job, signal.SIGCONT)
                wait_until(lambda: not stopped(), "the program did not go on")
                wait_until(lambda: not echo_on(), "the echo stayed on after fg")
            elif kind == "ctrl-c":
                os.write(terminal, b"\x03")
            elif kind == "key" and text == "QUIT":
                os.write(terminal, b"\x1c")
            elif kind == "status":
                with open(text, "w") as copy:
                    for name in ("status", "limits"):
                        with open(f"/proc/{job}/{name}") as source:
                            copy.write(source.read())
                    copy.write(f"Owner:\t{os.stat(f'/proc/{job}/status').st_uid}\n")
    except StepFailed as failure:
        print(f"job_session: {failure}", file=sys.stderr)
        status = 125

    if status is not None:
        os.kill(job, signal.SIGKILL)
    while read_some(0.1):
        pass
    _, wait_status = os.waitpid(shell, 0)
    with open(transcript_path, "wb") as transcript:
        transcript.write(shown)
    sys.exit(status if status is not None else os.waitstatus_to_exitcode(wait_status))


if __name__ == "__main__":
    main()
