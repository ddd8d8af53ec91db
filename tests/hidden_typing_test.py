#!/usr/bin/env python3
"""A password typed at a pseudo-terminal is never shown, however it reaches the program.

    hidden_typing_test.py PROBE

PROBE is secret_line_probe. It runs in a process group of its own in the terminal's
foreground, under a small shell of ours, so that Ctrl-Z really stops it as in a shell.
"""
import os
import pty
import select
import signal
import sys
import termios
import time

PROBE = sys.argv[1]


class Session:
    def __init__(self, mode):
        self.shown = bytearray()
        shell, self.terminal = pty.fork()
        if shell == 0:
            self._be_the_shell(mode)
        self.shell = shell
        text = self.expect(b"bereit ")
        self.pid = int(self.expect(b"\n", after=text).split()[-1])

    @staticmethod
    def _be_the_shell(mode):
        child = os.fork()
        if child == 0:
            os.setpgid(0, 0)
            signal.signal(signal.SIGTTOU, signal.SIG_IGN)
            os.tcsetpgrp(0, os.getpid())
            signal.signal(signal.SIGTTOU, signal.SIG_DFL)
            os.execv(PROBE, [PROBE, mode])
        _, status = os.waitpid(child, 0)
        os._exit(os.waitstatus_to_exitcode(status) & 0xFF)

    def read_some(self, timeout):
        readable, _, _ = select.select([self.terminal], [], [], timeout)
        if not readable:
            return True
        try:
            data = os.read(self.terminal, 4096)
        except OSError:
            return False
        self.shown.extend(data)
        return bool(data)

    def expect(self, wanted, after=b""):
        start = self.shown.find(after) + len(after) if after else 0
        deadline = time.monotonic() + 20
        while self.shown.find(wanted, start) < 0 and time.monotonic() < deadline:
            if not self.read_some(0.1):
                break
        found = self.shown.find(wanted, start)
        if found < 0:
            fail(f"never saw {wanted!r}; the terminal showed {bytes(self.shown)!r}")
        return bytes(self.shown[start:found + len(wanted)])

    def type(self, text):
        os.write(self.terminal, text)

    def echo_is_on(self):
        return bool(termios.tcgetattr(self.terminal)[3] & termios.ECHO)

    def wait_for_echo(self, on, why):
        deadline = time.monotonic() + 5
        while self.echo_is_on() != on and time.monotonic() < deadline:
            self.read_some(0.05)
        if self.echo_is_on() != on:
            fail(f"echo is {'off' if on else 'on'} {why}")

    def set_echo(self, on):
        attributes = termios.tcgetattr(self.terminal)
        attributes[3] = attributes[3] | termios.ECHO if on else attributes[3] & ~termios.ECHO
        termios.tcsetattr(self.terminal, termios.TCSANOW, attributes)

    def wait_stopped(self, stopped):
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            with open(f"/proc/{self.pid}/stat") as stat:
                state = stat.read().rsplit(")", 1)[1].split()[0]
            if (state == "T") == stopped:
                return
            time.sleep(0.02)
        fail(f"the probe is {'not ' if stopped else ''}stopped")

    def finish(self):
        while self.read_some(0.1):
            pass
        _, status = os.waitpid(self.shell, 0)
        return os.waitstatus_to_exitcode(status)


failures = []


def fail(message):
    raise AssertionError(message)


def secret(text):
    return b"gelesen:" + text.hex().encode() + b":ende"


def check(name, mode, steps, line, status=0):
    session = Session(mode)
    try:
        session.wait_for_echo(False, "while the password is asked for")
        steps(session)
        if line is not None:
            session.expect(secret(line))
        got = session.finish()
        if got != status:
            fail(f"exit status {got}, not {status}")
        for word in (b"eins", b"zwei", b"geheim"):
            if word in session.shown:
                fail(f"{word!r} was echoed: {bytes(session.shown)!r}")
        if not session.echo_is_on():
            fail("echo stays off after the program ended")
        print(f"ok   {mode}: {name}")
    except AssertionError as error:
        failures.append(f"{mode}: {name}: {error}")
        print(f"FAIL {mode}: {name}: {error}")
        try:
            os.killpg(session.pid, signal.SIGKILL)
        except OSError:
            pass


def typed(session):
    session.type(b"geheim\n")


def ctrl_z_and_fg(session):
    session.type(b"eins")
    session.type(b"\x1a")  # Ctrl-Z; like Ctrl-C, it throws away the half-typed line
    session.wait_stopped(True)
    session.wait_for_echo(True, "for the shell while the program is stopped")
    os.kill(session.pid, signal.SIGCONT)
    session.wait_stopped(False)
    session.wait_for_echo(False, "after the program went on")
    session.type(b"zwei\n")


def tstp_and_cont(session):
    session.type(b"eins")
    os.kill(session.pid, signal.SIGTSTP)
    session.wait_stopped(True)
    session.wait_for_echo(True, "for the shell while the program is stopped")
    os.kill(session.pid, signal.SIGCONT)
    session.wait_for_echo(False, "after SIGCONT")
    session.type(b"zwei\n")


def stop_echo_on_and_cont(session):
    # SIGSTOP cannot be caught; a shell that then turns the echo on must not win.
    os.kill(session.pid, signal.SIGSTOP)
    session.wait_stopped(True)
    session.set_echo(True)
    os.kill(session.pid, signal.SIGCONT)
    session.wait_for_echo(False, "after SIGCONT")
    session.type(b"geheim\n")


def ctrl_c(session):
    session.type(b"eins\x03")
    session.expect(b"abgebrochen")


def longest_terminal_line(session):
    session.type(b"a" * 4094 + b"\n")


def beyond_the_terminal_line(session):
    # The terminal keeps 4095 bytes of a line and drops the rest without a word: a line
    # that long is refused, or the password would differ from the one pasted.
    session.type(b"a" * 5000 + b"\n")


for mode in ("descriptor", "terminal"):
    check("typed without echo", mode, typed, b"geheim")
    check("4094 bytes, all the terminal surely keeps", mode, longest_terminal_line, b"a" * 4094)
    check("a line the terminal may have cut is refused", mode, beyond_the_terminal_line, b"",
          status=1)
    check("Ctrl-Z and fg", mode, ctrl_z_and_fg, b"zwei")
    check("SIGTSTP and SIGCONT", mode, tstp_and_cont, b"einszwei")
    check("SIGSTOP, echo turned on meanwhile, SIGCONT", mode, stop_echo_on_and_cont, b"geheim")
    check("Ctrl-C", mode, ctrl_c, None, status=130)

if failures:
    sys.exit(1)
