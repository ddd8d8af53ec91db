#!/usr/bin/python3
"""Reads the box that a running Nachtwache shows at the end of a run as a screen reader reads
it, through the AT-SPI registry: its role (an alert) and its text, one line a paragraph.
Waits up to WAIT seconds for the box to show. Prints the role and the text on standard
output; exits 1 when no box showed.

Usage: atspi_result_box.py PID WAIT"""
import sys
import time

import pyatspi

pid, wait = int(sys.argv[1]), float(sys.argv[2])


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def children(node):
    return [c for c in (node.getChildAtIndex(i) for i in range(node.childCount)) if c is not None]


def descendants(node):
    for child in children(node):
        yield child
        yield from descendants(child)


def shown_box():
    for application in children(pyatspi.Registry.getDesktop(0)):
        if application.get_process_id() != pid:
            continue
        for window in children(application):
            if window.getRole() == pyatspi.ROLE_ALERT and showing(window):
                return window
    return None


deadline = time.time() + wait
box = shown_box()
while box is None and time.time() < deadline:
    time.sleep(0.1)
    box = shown_box()
if box is None:
    sys.exit(1)
# The sentence is the box's one label with text beyond the buttons' words.
labels = [node.name for node in descendants(box)
          if node.getRole() == pyatspi.ROLE_LABEL and node.name and showing(node)]
print(box.getRoleName())
for label in labels:
    print(label)
