#!/usr/bin/python3
"""Reads the file's line of a running Nachtwache's password dialog as a screen reader does,
through the AT-SPI registry, checks that it says the expected words, and closes the dialog
with Escape.

Usage: atspi_file_line.py WINDOW LINE
Prints one "ok:" or "FAILED:" line; exits with the number of failures."""
import subprocess
import sys
import time

import pyatspi

window, expected = sys.argv[1], sys.argv[2]


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def descendants(node):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield child
            yield from descendants(child)


def shown_labels():
    """The names of the shown labels of the program's password dialog; waits up to twenty
    seconds for the program to join the registry."""
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(200):
        for application in descendants_of(desktop):
            if application.name != "Nachtwache":
                continue
            for dialog in descendants_of(application):
                if dialog.getRole() == pyatspi.ROLE_DIALOG and showing(dialog):
                    return [node.name for node in descendants(dialog)
                            if node.getRole() == pyatspi.ROLE_LABEL and showing(node)]
        time.sleep(0.1)
    return []


def descendants_of(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)
            if node.getChildAtIndex(i) is not None]


labels = shown_labels()
holds = expected in labels
print(("ok: " if holds else "FAILED: ") + f'a screen reader reads "{expected}" ({labels})')
subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "Escape"], check=False)
sys.exit(0 if holds else 1)
