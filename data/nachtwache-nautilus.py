# Nautilus (through python3-nautilus): "Encrypt / decrypt with Nachtwache" ("Mit Nachtwache
# ver- / entschlüsseln") in the context menu of exactly one selected file, and for a
# container "Convert into a strong container" and "Test container" beside it. The program
# takes one file per start and works on local files only, so a selection of several, a
# folder or a remote file gets no item.

import os
import re
import subprocess
import threading

from gi.repository import GObject, Nautilus

# Each item in the program's two languages: label and tooltip.
TEXTS = {
    "en": ("Encrypt / decrypt with Nachtwache", "Encrypts the file, or decrypts a .nachtwache file"),
    "de": ("Mit Nachtwache ver- / entschlüsseln", "Verschlüsselt die Datei oder entschlüsselt eine .nachtwache-Datei"),
}
CONTAINER_ITEMS = [
    ("Convert", "--convert", {
        "en": ("Convert into a strong container",
               "Converts the container into a strong one (Argon2id) under the same name"),
        "de": ("In starken Container umwandeln",
               "Wandelt den Container unter demselben Namen in einen starken (Argon2id) um"),
    }),
    ("Test", "--test", {
        "en": ("Test container", "Reads the container to its end with its password and shows the result"),
        "de": ("Container prüfen", "Liest den Container mit seinem Passwort ganz und zeigt das Ergebnis"),
    }),
]
CONTAINER_TYPE = "application/x-nachtwache"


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


def _is_container(file_info, path):
    """By its type, which Nautilus knows by name and by content, or by its extension where
    the type database lacks ours."""
    return file_info.get_mime_type() == CONTAINER_TYPE or path.lower().endswith(".nachtwache")


class NachtwacheMenuProvider(GObject.GObject, Nautilus.MenuProvider):
    # python3-nautilus 4 calls get_file_items(files), older ones get_file_items(window, files).
    def get_file_items(self, *arguments):
        files = arguments[-1]
        if len(files) != 1:
            return []
        path = _local_path(files[0])
        if path is None:
            return []
        language = _language(os.environ)
        items = [self._item("Crypt", TEXTS[language], [path])]
        if _is_container(files[0], path):
            items += [self._item(name, texts[language], [option, path]) for name, option, texts in CONTAINER_ITEMS]
        return items

    def _item(self, name, texts, arguments):
        label, tip = texts
        item = Nautilus.MenuItem(
            name="NachtwacheMenuProvider::" + name,
            label=label,
            tip=tip,
            icon="nachtwache",
        )
        item.connect("activate", self._start, arguments)
        return item

    @staticmethod
    def _start(_item, arguments):
        # The path as one argument, never through a shell: a name may hold any character.
        program = subprocess.Popen(["nachtwache"] + arguments, stdin=subprocess.DEVNULL, start_new_session=True)
        # Reaped when it ends, so that Nautilus keeps no zombie.
        threading.Thread(target=program.wait, daemon=True).start()
