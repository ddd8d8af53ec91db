#!/usr/bin/python3
"""Reads what Orca heard and said after the last Tab in one dialog, from its debug log (whole
once Orca has ended): the events it was sent about the box the focus moved to, in order,
whether it moved there with a word, and what it spoke. Checks that the box's focus came
before its caret and selection (else Orca moves there silently), that Orca announced the
box by its label, and that nothing it said in the dialog gives away a typed character.

Usage: orca_heard.py LOG DIALOG LEFT_BOX BOX LABEL TYPED
(DIALOG: 0 for the first dialog Orca met, 1 for the next...; the boxes by accessible name.)
Prints one "ok:" or "FAILED:" line for each check; exits with the number of failures."""
import re
import sys

log_file, dialog, left_box, box, label, typed = sys.argv[1:7]
with open(log_file, encoding="utf-8", errors="replace") as log:
    whole = log.read().splitlines()
starts = [index for index, line in enumerate(whole)
          if "Changing locusOfFocus from None to [dialog | " in line] + [len(whole)]
lines = whole[starts[int(dialog)]:starts[int(dialog) + 1]] if int(dialog) + 1 < len(starts) else []
tabs = [index for index, line in enumerate(lines)
        if "PROCESS ATSPI_KEY_PRESSED_EVENT: 'Tab'" in line]
after = lines[tabs[-1]:] if tabs else []
failures = 0


def check(description, holds):
    global failures
    print(("ok: " if holds else "FAILED: ") + description)
    failures += 0 if holds else 1


def spoken(some_lines):
    return [match.group(1) for line in some_lines
            if (match := re.search(r"SPEECH OUTPUT: '(.*)'\s*\{", line))]


# The events as they reached Orca, before it queued them.
about_box = re.compile(r"EVENT MANAGER: (object:text-caret-moved|object:text-selection-changed"
                       r"|object:state-changed:focused) for \[password text \| "
                       + re.escape(box) + r"\] in .* \((\d+),")
arrived = [(match.group(1), match.group(2)) for line in after if (match := about_box.search(line))]
print(f"events about {box}: {arrived[:4]}")
check(f'"{box}" is told it has the focus before its caret or selection moves',
      arrived[:1] == [("object:state-changed:focused", "1")])

moved = f"Changing locusOfFocus from [password text | {left_box}] to [password text | {box}]. " \
        "Notify: True"
check(f'Orca moves from "{left_box}" to "{box}" to announce it', any(moved in line for line in after))

# The box left may lose its selection before the focus leaves it; Orca says so first.
words = [utterance for utterance in spoken(after) if utterance != "unselected"]
print(f"spoken after the key: {words[:4]}")
check(f'the first words are the box\'s label and role: "{label} password text."',
      words[:1] == [f"{label} password text."])

check("Orca heard the Tab", bool(tabs))
everything = spoken(lines)
leaks = sorted({utterance for utterance in everything
                if typed in utterance or (len(utterance) == 1 and utterance in typed)})
check(f"no utterance gives away a typed character {leaks}", not leaks)
check("typing is echoed, as '*'", "*" in everything)
sys.exit(failures)
