# Nautilus (through python3-nautilus): "Encrypt / decrypt with Nachtwache" ("Mit Nachtwache
# ver- / entschlüsseln") in the context menu of exactly one selected file. The program takes
# one file per start and works on local files only, so a selection of several, a folder or a
# remote file gets no item.

import os
import re
import subprocess
import threading

from gi.repository import GObject, Nautilus

# The item in the program's two languages: label and tooltip.
TEXTS = {
    "en": ("Encrypt / decrypt with Nachtwache", "Encrypts the file, or decrypts a .nachtwache file"),
    "de": ("Mit Nachtwache ver- / entschlüsseln", "Verschlüsselt die Datei oder entschlüsselt eine .nachtwache-Datei"),
}


def _is_plain(locale):
    return locale == "" or re.split(r"[_.@-]", locale, maxsplit=1)[0] == "C" or locale == "POSIX"


def _language(environment):
    """As the program decides, so that the item speaks the language of the windows it opens:
    the first language of LANGUAGE unless the locale is C, else LC_ALL, LC_MESSAGES, LANG;
    German for de and for C, POSIX or nothing set, English otherwise."""
    locale = next((environment[n] for n in ("LC_ALL", "LC_MESSAGES", "LANG") if environment.get(n)), "")
    if _is_plain(locale):
        return "de"
    listed = next((entry for entry in environment.get("LANGUAGE", "").split(":") if entry), "")
    chosen = listed or locale
    return "de" if _is_plain(chosen) or re.split(r"[_.@-]", chosen, maxsplit=1)[0] == "de" else "en"


def _local_path(file_info):
    if file_info.get_uri_scheme() != "file" or file_info.is_directory():
        return None
    location = file_info.get_location()
    return location.get_path() if location is not None else None


class NachtwacheMenuProvider(GObject.GObject, Nautilus.MenuProvider):
    # python3-nautilus 4 calls get_file_items(files), older ones get_file_items(window, files).
    def get_file_items(self, *arguments):
        files = arguments[-1]
        if len(files) != 1:
            return []
        path = _local_path(files[0])
        if path is None:
            return []
        label, tip = TEXTS[_language(os.environ)]
        item = Nautilus.MenuItem(
            name="NachtwacheMenuProvider::Crypt",
            label=label,
            tip=tip,
            icon="nachtwache",
        )
        item.connect("activate", self._start, path)
        return [item]

    @staticmethod
    def _start(_item, path):
        # The path as one argument, never through a shell: a name may hold any character.
        program = subprocess.Popen(["nachtwache", path], stdin=subprocess.DEVNULL, start_new_session=True)
        # Reaped when it ends, so that Nautilus keeps no zombie.
        threading.Thread(target=program.wait, daemon=True).start()
