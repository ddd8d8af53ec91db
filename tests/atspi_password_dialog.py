#!/usr/bin/python3
"""Reads the password dialog of a running Nachtwache as a screen reader does, through the
AT-SPI registry, and checks that its boxes, buttons and picture are told apart by name.

Usage: atspi_password_dialog.py encrypt|decrypt
Prints one "ok:" or "FAILED:" line for each check; exits with the number of failures."""
import sys
import time

import pyatspi

mode = sys.argv[1]
failures = 0


def check(description, holds):
    global failures
    print(("ok: " if holds else "FAILED: ") + description)
    failures += 0 if holds else 1


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def descendants(node):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield child
            yield from descendants(child)


def password_dialog():
    """The shown dialog titled "Nachtwache – FILE" of the application of that name; waits up to
    twenty seconds for the program to join the registry."""
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(200):
        for application in descendants_of_desktop(desktop):
            if application.name == "Nachtwache":
                for window in (application.getChildAtIndex(i) for i in range(application.childCount)):
                    if window is not None and window.getRole() == pyatspi.ROLE_DIALOG \
                            and window.name.startswith("Nachtwache – ") and showing(window):
                        return window
        time.sleep(0.1)
    return None


def descendants_of_desktop(desktop):
    return [desktop.getChildAtIndex(i) for i in range(desktop.childCount)
            if desktop.getChildAtIndex(i) is not None]


def print_tree(node, depth=0):
    print("  " * depth + f'{node.getRoleName()} "{node.name}"'
          + (f' ({node.description})' if node.description else ""))
    for child in (node.getChildAtIndex(i) for i in range(node.childCount)):
        if child is not None and showing(child):
            print_tree(child, depth + 1)


def labels_of(node):
    return [target.name
            for relation in node.getRelationSet()
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
            for target in (relation.getTarget(i) for i in range(relation.getNTargets()))]


dialog = password_dialog()
check("the password dialog is in the registry (the accessibility bridge runs)", dialog is not None)
if dialog is None:
    sys.exit(failures)
print_tree(dialog)
shown = [node for node in descendants(dialog) if showing(node)]

boxes = [node for node in shown if node.getRole() == pyatspi.ROLE_PASSWORD_TEXT]
expected_boxes = ["Passwort", "Passwort wiederholen"] if mode == "encrypt" else ["Passwort"]
check(f"the password boxes are named {expected_boxes}", [box.name for box in boxes] == expected_boxes)
expected_labels = {"Passwort": ["Passwort:"], "Passwort wiederholen": ["Wiederholung:"]}
for box in boxes:
    check(f'"{box.name}" is labelled by {expected_labels.get(box.name)}',
          set(expected_labels.get(box.name, [])) <= set(labels_of(box)))

buttons = sorted(node.name for node in shown if node.getRole() == pyatspi.ROLE_PUSH_BUTTON)
check("the buttons are named Abbrechen and OK", buttons == ["Abbrechen", "OK"])

pictures = [node.name for node in shown if node.getRole() == pyatspi.ROLE_IMAGE]
check("the key picture is named Schlüssel", pictures == ["Schlüssel"])

frame = "Verschlüsselung" if mode == "encrypt" else "Entschlüsselung"
check(f'no box, button or picture takes the frame\'s title "{frame}"',
      all(node.name != frame for node in shown
          if node.getRole() in (pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_PUSH_BUTTON,
                                pyatspi.ROLE_IMAGE)))
check("the dialog describes what to type",
      dialog.description == f"Bitte geben Sie das Passwort zum {frame[:3]}schlüsseln der Datei ein:")
sys.exit(failures)
