# Nautilus (through python3-nautilus): "Mit Nachtwache ver- / entschlüsseln" in the
# context menu of exactly one selected file. The program takes one file per start and
# works on local files only, so a selection of several, a folder or a remote file gets
# no item.

import subprocess
import threading

from gi.repository import GObject, Nautilus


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
        item = Nautilus.MenuItem(
            name="NachtwacheMenuProvider::Crypt",
            label="Mit Nachtwache ver- / entschlüsseln",
            tip="Verschlüsselt die Datei oder entschlüsselt eine .nachtwache-Datei",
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
