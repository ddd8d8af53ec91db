#!/usr/bin/python3
"""Reads the password dialog of a running Nachtwache as a screen reader does, through the
AT-SPI registry, and checks that its boxes, buttons and picture are told apart by name.
Then listens as a screen reader does while a user types, deletes, pastes and moves the
caret in the boxes with xdotool, and checks that no event and no question about the text
gives away a typed character, and that the strength's line speaks words alone. The boxes end
up holding "geheim". Encrypting makes a SHA container (the stored choice 3).

Usage: atspi_password_dialog.py encrypt|decrypt WINDOW FILE [de|en]   (the program's language)
Prints one "ok:" or "FAILED:" line for each check; exits with the number of failures."""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

mode, window, file_name = sys.argv[1], sys.argv[2], sys.argv[3]
language = sys.argv[4] if len(sys.argv) > 4 else "de"
failures = 0

# What a screen reader reads, in the program's two languages.
WORDS = {
    "de": {"password": "Passwort", "repeat": "Passwort wiederholen", "password label": "Passwort:",
           "repeat label": "Wiederholung:", "cancel": "Abbrechen", "key": "Schlüssel",
           "encrypt frame": "Verschlüsselung", "decrypt frame": "Entschlüsselung",
           "encrypt prompt": "Bitte geben Sie das Passwort zum Verschlüsseln der Datei ein:",
           "decrypt prompt": "Bitte geben Sie das Passwort zum Entschlüsseln der Datei ein:",
           "kind": "SHA – Format 0100", "strength": "Stärke: "},
    "en": {"password": "Password", "repeat": "Repeat password", "password label": "Password:",
           "repeat label": "Repeat:", "cancel": "Cancel", "key": "Key",
           "encrypt frame": "Encryption", "decrypt frame": "Decryption",
           "encrypt prompt": "Please enter the password to encrypt the file:",
           "decrypt prompt": "Please enter the password to decrypt the file:",
           "kind": "SHA – format 0100", "strength": "Strength: "},
}[language]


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
expected_boxes = [WORDS["password"], WORDS["repeat"]] if mode == "encrypt" else [WORDS["password"]]
check(f"the password boxes are named {expected_boxes}", [box.name for box in boxes] == expected_boxes)
expected_labels = {WORDS["password"]: [WORDS["password label"]],
                   WORDS["repeat"]: [WORDS["repeat label"]]}
for box in boxes:
    check(f'"{box.name}" is labelled by {expected_labels.get(box.name)}',
          set(expected_labels.get(box.name, [])) <= set(labels_of(box)))

buttons = sorted(node.name for node in shown if node.getRole() == pyatspi.ROLE_PUSH_BUTTON)
check(f'the buttons are named {WORDS["cancel"]} and OK', buttons == sorted([WORDS["cancel"], "OK"]))

pictures = [node.name for node in shown if node.getRole() == pyatspi.ROLE_IMAGE]
check(f'the key picture is named {WORDS["key"]}', pictures == [WORDS["key"]])

frame = WORDS[f"{mode} frame"]
check(f'no box, button or picture takes the frame\'s title "{frame}"',
      all(node.name != frame for node in shown
          if node.getRole() in (pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_PUSH_BUTTON,
                                pyatspi.ROLE_IMAGE)))
# Encrypting names the kind of container made after the file.
file_line = f'{file_name} · {WORDS["kind"]}' if mode == "encrypt" else file_name
check("the dialog describes what to type, for which file",
      dialog.description
      == f'{WORDS[f"{mode} prompt"]} {file_line}')
file_lines = [node.name for node in shown
              if node.getRole() == pyatspi.ROLE_LABEL and node.name == file_line]
check(f"a line says {file_line}", len(file_lines) == 1)
strength_lines = [node for node in shown if node.getRole() == pyatspi.ROLE_LABEL
                  and node.name.startswith(WORDS["strength"])]
check(f"{'one line' if mode == 'encrypt' else 'no line'} tells the password's strength",
      len(strength_lines) == (1 if mode == "encrypt" else 0))

# Listening as a screen reader does: the toolkit sends these events only while someone
# listens, so the listeners come first and the bridge gets a moment to learn of them.
events = []


def heard(event):
    texts = []
    if isinstance(event.any_data, str):
        texts.append(event.any_data)
    try:
        text = event.source.queryText()
        texts.append(text.getText(0, -1))
        for offset in range(text.characterCount + 1):
            for boundary in (pyatspi.TEXT_BOUNDARY_CHAR, pyatspi.TEXT_BOUNDARY_WORD_START,
                             pyatspi.TEXT_BOUNDARY_LINE_START):
                texts.append(text.getTextAtOffset(offset, boundary)[0])
                texts.append(text.getTextBeforeOffset(offset, boundary)[0])
    except NotImplementedError:
        pass
    events.append((event.type, event.source.name, event.source.getRole(), event.detail1, texts))


EVENT_TYPES = ["object:text-changed", "object:text-caret-moved", "object:state-changed:focused",
               "object:property-change:accessible-name"]
pyatspi.Registry.registerEventListener(heard, *EVENT_TYPES)


def pump(seconds):
    context = GLib.MainContext.default()
    end = time.time() + seconds
    while time.time() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True)
    pump(0.3)


def to_clipboard(text, selection):
    # xclip stays in the background to serve the selection until another takes it.
    subprocess.run(["xclip", "-selection", selection], input=text.encode(), check=True)
    pump(0.2)


def type_text(text):
    xdotool("type", "--delay", "60", text)


pump(1.0)
xdotool("windowfocus", "--sync", window)
pump(0.5)
first = next(box for box in boxes if box.name == WORDS["password"])
# Where to click to put the caret behind the text: the box's right end.
x, y, width, height = first.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
events.clear()

# Every way text comes and goes, ending with "geheim".
type_text("Grüße")                     # Grüße
xdotool("key", "BackSpace")            # Grüß
xdotool("key", "Home", "Delete")       # rüß
xdotool("key", "shift+End")
type_text("gä")                        # gä, typed over the selection
xdotool("key", "Left", "Delete", "End")  # g
to_clipboard("eh\n", "clipboard")
xdotool("key", "ctrl+v")               # geh
to_clipboard("ei", "clipboard")
xdotool("key", "shift+Insert")         # gehei
to_clipboard("m", "primary")
xdotool("mousemove", str(x + width - 4), str(y + height // 2), "click", "2")  # geheim
xdotool("key", "Left", "Right", "Home", "End")
xdotool("key", "Tab")
pump(0.5)
second_focused = [name for (kind, name, role, detail, texts) in events
                  if kind == "object:state-changed:focused" and detail == 1]
expected_focus = WORDS["repeat"] if mode == "encrypt" else "OK"
check(f'the first Tab announces "{expected_focus}"', second_focused[:1] == [expected_focus])
if mode == "encrypt":
    type_text("geheimö")
    xdotool("key", "BackSpace")
xdotool("key", "shift+Tab")
pump(0.5)
focused = [name for (kind, name, role, detail, texts) in events
           if kind == "object:state-changed:focused" and detail == 1]
check(f'going back announces "{WORDS["password"]}"', focused[-1:] == [WORDS["password"]])

from_boxes = [event for event in events if event[2] == pyatspi.ROLE_PASSWORD_TEXT]
changes = [event for event in from_boxes if event[0].startswith("object:text-changed")]
inserts = [event for event in changes if event[0] == "object:text-changed:insert"]
deletes = [event for event in changes if event[0] == "object:text-changed:delete"]
print(f"heard {len(inserts)} insertions, {len(deletes)} deletions, "
      f"{sum(event[0] == 'object:text-caret-moved' for event in from_boxes)} caret moves")
check("typing is heard: a text-changed insert for each typed or pasted piece",
      len(inserts) >= 5 + 2 + 3 + (7 if mode == "encrypt" else 0))
check("deleting is heard", len(deletes) >= 3 + (1 if mode == "encrypt" else 0))
check("caret moves are heard",
      any(event[0] == "object:text-caret-moved" for event in from_boxes))
leaks = sorted({text for event in from_boxes for text in event[4] if set(text) - {"*"}})
check(f"no event and no text query gives away a typed character {leaks}", not leaks)
check("inserted text is one * for each character",
      all(event[4][0] == "*" * len(event[4][0]) for event in inserts))

# The strength's line as the reader hears it change: whole lines of words, each naming the
# strength, never a typed piece or a "*".
from_strength = [event for event in events if event[2] == pyatspi.ROLE_LABEL
                 and event[0] == "object:property-change:accessible-name"]
heard_lines = sorted({text for event in from_strength for text in [event[1], *event[4]] if text})
print(f"heard the strength's line as {heard_lines}")
if mode == "encrypt":
    check("the strength's line is heard changing while the password is typed",
          len(heard_lines) >= 2)
check("the strength's line speaks words: every text it gives is a whole line",
      all(text.startswith(WORDS["strength"]) for text in heard_lines))
check("and none holds a typed piece or a *",
      not any(piece in text for text in heard_lines
              for piece in ("*", "geheim", "Grüß", "rüß", "gehei")))

pyatspi.Registry.deregisterEventListener(heard, *EVENT_TYPES)
xdotool("key", "Return")
sys.exit(failures)
