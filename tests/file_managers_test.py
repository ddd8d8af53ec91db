#!/usr/bin/python3
# The menu entry and the file managers' context-menu entries, read as each reader reads
# them: GLib's desktop-entry code (the menu, Thunar's "Send To") launching a stand-in
# program, GLib's key files and argument splitting (Nemo, Dolphin), and the Nautilus
# extension imported against stand-in gi modules; each in English and German, as GLib shows
# them in a process started under that locale. Usage: file_managers_test.py DATA_FOLDER
import importlib.util
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import types
import unittest
from pathlib import Path
from unittest import mock

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

DATA = Path(sys.argv.pop(1)).resolve() if len(sys.argv) > 1 else Path(__file__).parent.parent / "data"
TEST_DATA = Path(__file__).parent / "data"

# Names a shell or a careless split would break up or act on.
AWKWARD_NAMES = ["Brief an Anna.txt", "Rechnung 'März'.pdf", 'Er sagte "ja".txt',
                 "$(touch getroffen).txt", "-n.txt", "a\\b;c&d.txt"]


def key_file(name):
    keyfile = GLib.KeyFile()
    keyfile.load_from_file(str(DATA / name), GLib.KeyFileFlags.KEEP_TRANSLATIONS)
    return keyfile


class StandIn:
    """A "nachtwache" on PATH that records the arguments of each start, one file per start."""

    def __init__(self):
        self.folder = Path(tempfile.mkdtemp())
        self.starts = self.folder / "starts"
        self.starts.mkdir()
        program = self.folder / "bin" / "nachtwache"
        program.parent.mkdir()
        program.write_text('#!/bin/sh\nprintf \'%s\\0\' "$@" >"' + str(self.starts) + '/$$"\n')
        program.chmod(0o755)
        self.old_path = os.environ["PATH"]
        os.environ["PATH"] = f"{program.parent}:{self.old_path}"
        # Started programs run here, so a name run as a command would leave its trace here.
        self.files = self.folder / "files"
        self.files.mkdir()
        self.old_folder = os.getcwd()
        os.chdir(self.files)

    def close(self):
        os.chdir(self.old_folder)
        os.environ["PATH"] = self.old_path
        shutil.rmtree(self.folder)

    def file(self, name):
        path = self.files / name
        path.write_text("x")
        return str(path)

    def arguments(self, count):
        """The argument lists of the first count starts, waiting up to ten seconds for them."""
        deadline = time.time() + 10
        while time.time() < deadline:
            done = [f for f in self.starts.iterdir() if f.stat().st_size > 0]
            if len(done) >= count:
                time.sleep(0.2)  # a start too many would show up now
                break
            time.sleep(0.05)
        return sorted(f.read_bytes().decode().split("\0")[:-1] for f in self.starts.iterdir())


class DesktopEntries(unittest.TestCase):
    """The menu entry and Thunar's "Send To" entry: both go through GLib's GDesktopAppInfo."""

    def setUp(self):
        self.stand_in = StandIn()
        self.addCleanup(self.stand_in.close)

    def entries(self):
        # Thunar builds its "Send To" targets from the key file, as here.
        keyfile = GLib.KeyFile()
        keyfile.load_from_file(str(DATA / "nachtwache-thunar-sendto.desktop"), GLib.KeyFileFlags.NONE)
        return [
            ("menu entry", DATA / "nachtwache.desktop",
             Gio.DesktopAppInfo.new_from_filename(str(DATA / "nachtwache.desktop"))),
            ("Thunar Send To", DATA / "nachtwache-thunar-sendto.desktop",
             Gio.DesktopAppInfo.new_from_keyfile(keyfile)),
        ]

    def test_valid_for_the_desktop_tools(self):
        for name, path, _ in self.entries():
            with self.subTest(name):
                result = subprocess.run(["desktop-file-validate", str(path)], capture_output=True, text=True)
                self.assertEqual(result.stdout + result.stderr, "")
                self.assertEqual(result.returncode, 0)

    def test_one_start_per_local_file_with_its_path_as_the_only_argument(self):
        for name, _, app in self.entries():
            with self.subTest(name):
                self.assertIsNotNone(app, "GLib refuses the entry, or finds no nachtwache on PATH")
                # Without URIs, Thunar offers the entry for local files only.
                self.assertTrue(app.supports_files())
                self.assertFalse(app.supports_uris())
                for started in self.stand_in.starts.iterdir():
                    started.unlink()
                paths = [self.stand_in.file(n) for n in AWKWARD_NAMES]
                self.assertTrue(app.launch([Gio.File.new_for_path(p) for p in paths], None))
                self.assertEqual(self.stand_in.arguments(len(paths)), sorted([p] for p in paths))
                self.assertFalse((self.stand_in.files / "getroffen").exists())

    def test_menu_entry_opens_containers(self):
        app = Gio.DesktopAppInfo.new_from_filename(str(DATA / "nachtwache.desktop"))
        self.assertIn("application/x-nachtwache", app.get_supported_types())

    def test_menu_entry_actions_convert_and_test_with_the_path_as_one_argument(self):
        app = Gio.DesktopAppInfo.new_from_filename(str(DATA / "nachtwache.desktop"))
        self.assertEqual(app.list_actions(), ["convert", "test"])
        keyfile = key_file("nachtwache.desktop")
        for action, option in (("convert", "--convert"), ("test", "--test")):
            exec_line = keyfile.get_string("Desktop Action " + action, "Exec")
            for name in AWKWARD_NAMES:
                # %f as GLib fills it (g_shell_quote), and as KDE does (single quotes, its
                # own quotes as '\''); each line then split as a shell would.
                path = "/home/anna/" + name
                for quoted in (GLib.shell_quote(path), "'" + path.replace("'", "'\\''") + "'"):
                    with self.subTest(action, name=name, quoted=quoted):
                        line = exec_line.replace("%f", quoted)
                        self.assertEqual(GLib.shell_parse_argv(line)[1], ["nachtwache", option, path])

    def test_send_to_is_offered_for_every_file_type(self):
        # Thunar compares types exactly: any MimeType list would hide the entry for others.
        keyfile = key_file("nachtwache-thunar-sendto.desktop")
        self.assertNotIn("MimeType", keyfile.get_keys("Desktop Entry")[0])
        self.assertEqual(keyfile.get_locale_string("Desktop Entry", "Name", "de"),
                         "Nachtwache (ver- / entschlüsseln)")


class NemoAction(unittest.TestCase):
    def setUp(self):
        self.keyfile = key_file("nachtwache.nemo_action")

    def value(self, key):
        return self.keyfile.get_string("Nemo Action", key)

    def test_container_actions_are_offered_for_exactly_one_container(self):
        for name, option, german in (("nachtwache-convert.nemo_action", "--convert", "In starken Container umwandeln"),
                                     ("nachtwache-test.nemo_action", "--test", "Container prüfen")):
            with self.subTest(name):
                keyfile = key_file(name)
                self.assertEqual(keyfile.get_string("Nemo Action", "Selection").lower(), "s")
                self.assertEqual(keyfile.get_string_list("Nemo Action", "Mimetypes"), ["application/x-nachtwache"])
                self.assertNotIn("Extensions", keyfile.get_keys("Nemo Action")[0])
                self.assertEqual(keyfile.get_locale_string("Nemo Action", "Name", "de"), german)
                self.assertEqual(keyfile.get_string("Nemo Action", "Quote"), "single")
                for awkward in AWKWARD_NAMES:
                    path = "/home/anna/" + awkward
                    quoted = "'" + path.replace("'", "'\\''") + "'"
                    line = keyfile.get_string("Nemo Action", "Exec").replace("%F", quoted)
                    self.assertEqual(GLib.shell_parse_argv(line)[1], ["nachtwache", option, path])

    def test_offered_for_exactly_one_file_and_no_folder(self):
        self.assertEqual(self.value("Selection").lower(), "s")
        self.assertEqual(self.keyfile.get_string_list("Nemo Action", "Extensions"), ["nodirs"])
        self.assertEqual(self.keyfile.get_locale_string("Nemo Action", "Name", "de"),
                         "Mit Nachtwache ver- / entschlüsseln")

    def test_the_path_reaches_the_program_as_one_argument(self):
        # Nemo with Quote=single: the path in single quotes, its own quotes as '\'', the
        # line then split by g_shell_parse_argv (g_spawn_command_line_async).
        self.assertEqual(self.value("Quote"), "single")
        for name in AWKWARD_NAMES:
            with self.subTest(name):
                path = "/home/anna/" + name
                quoted = "'" + path.replace("'", "'\\''") + "'"
                line = self.value("Exec").replace("%F", quoted)
                self.assertEqual(GLib.shell_parse_argv(line)[1], ["nachtwache", path])


class DolphinServiceMenu(unittest.TestCase):
    def test_one_action_for_any_file_starting_the_program_per_file(self):
        keyfile = key_file("nachtwache-dolphin.desktop")
        self.assertEqual(keyfile.get_string("Desktop Entry", "Type"), "Service")
        self.assertIn("all/allfiles", keyfile.get_string_list("Desktop Entry", "MimeType"))
        actions = keyfile.get_string_list("Desktop Entry", "Actions")
        self.assertEqual(len(actions), 1)
        group = "Desktop Action " + actions[0]
        self.assertEqual(GLib.shell_parse_argv(keyfile.get_string(group, "Exec"))[1], ["nachtwache", "%f"])
        self.assertEqual(keyfile.get_locale_string(group, "Name", "de"), "Mit Nachtwache ver- / entschlüsseln")

    def test_converting_and_testing_are_offered_for_containers_alone(self):
        # Dolphin shows a service menu's actions for the types of its whole file: the
        # container's actions have a file of their own.
        keyfile = key_file("nachtwache-dolphin-container.desktop")
        self.assertEqual(keyfile.get_string("Desktop Entry", "Type"), "Service")
        self.assertEqual(keyfile.get_string_list("Desktop Entry", "MimeType"), ["application/x-nachtwache"])
        self.assertEqual(keyfile.get_string_list("Desktop Entry", "Actions"), ["convert", "test"])
        for action, option, german in (("convert", "--convert", "In starken Container umwandeln"),
                                       ("test", "--test", "Container prüfen")):
            group = "Desktop Action " + action
            self.assertEqual(GLib.shell_parse_argv(keyfile.get_string(group, "Exec"))[1],
                             ["nachtwache", option, "%f"])
            self.assertEqual(keyfile.get_locale_string(group, "Name", "de"), german)


# The variables that choose the language; each locale below sets LANG alone.
LANGUAGE_VARIABLES = ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")

# The texts read by GLib in a fresh process, as a desktop under that locale reads them.
SHOWN_TEXTS = """
import json, sys
from gi.repository import Gio, GLib
data = sys.argv[1]
def key_file(name):
    keyfile = GLib.KeyFile()
    keyfile.load_from_file(data + "/" + name, GLib.KeyFileFlags.KEEP_TRANSLATIONS)
    return keyfile
menu = Gio.DesktopAppInfo.new_from_filename(data + "/nachtwache.desktop")
send_to = Gio.DesktopAppInfo.new_from_keyfile(key_file("nachtwache-thunar-sendto.desktop"))
nemo = key_file("nachtwache.nemo_action")
dolphin = key_file("nachtwache-dolphin.desktop")
nemo_convert = key_file("nachtwache-convert.nemo_action")
nemo_test = key_file("nachtwache-test.nemo_action")
dolphin_container = key_file("nachtwache-dolphin-container.desktop")
print(json.dumps({
    "menu name": menu.get_name(),
    "menu generic name": menu.get_generic_name(),
    "menu comment": menu.get_description(),
    "menu keywords": menu.get_keywords(),
    "Thunar name": send_to.get_name(),
    "Thunar comment": send_to.get_description(),
    "Nemo name": nemo.get_locale_string("Nemo Action", "Name", None),
    "Nemo comment": nemo.get_locale_string("Nemo Action", "Comment", None),
    "Dolphin name": dolphin.get_locale_string("Desktop Action nachtwache", "Name", None),
    "menu convert": menu.get_action_name("convert"),
    "menu test": menu.get_action_name("test"),
    "Nemo convert": nemo_convert.get_locale_string("Nemo Action", "Name", None),
    "Nemo test": nemo_test.get_locale_string("Nemo Action", "Name", None),
    "Dolphin convert": dolphin_container.get_locale_string("Desktop Action convert", "Name", None),
    "Dolphin test": dolphin_container.get_locale_string("Desktop Action test", "Name", None),
    "file type": Gio.content_type_get_description("application/x-nachtwache"),
}))
"""

SHOWN = {
    "en_US.UTF-8": {
        "menu name": "Nachtwache",
        "menu generic name": "File Encryption",
        "menu comment": "Encrypt and decrypt single files with a password",
        # The German words too: a C desktop searches this list, and the program speaks German there.
        "menu keywords": ["encrypt", "decrypt", "password", "verschlüsseln", "entschlüsseln", "Passwort"],
        "Thunar name": "Nachtwache (encrypt / decrypt)",
        "Thunar comment": "Encrypts a file, or decrypts a .nachtwache file",
        "Nemo name": "Encrypt / decrypt with Nachtwache",
        "Nemo comment": "Encrypts a file, or decrypts a .nachtwache file",
        "Dolphin name": "Encrypt / decrypt with Nachtwache",
        "menu convert": "Convert into a strong container",
        "menu test": "Test container",
        "Nemo convert": "Convert into a strong container",
        "Nemo test": "Test container",
        "Dolphin convert": "Convert into a strong container",
        "Dolphin test": "Test container",
        "file type": "Nachtwache encrypted file",
    },
    "de_DE.UTF-8": {
        "menu name": "Nachtwache",
        "menu generic name": "Dateiverschlüsselung",
        "menu comment": "Einzelne Dateien mit einem Passwort ver- und entschlüsseln",
        "menu keywords": ["verschlüsseln", "entschlüsseln", "Passwort", "encrypt", "decrypt", "password"],
        "Thunar name": "Nachtwache (ver- / entschlüsseln)",
        "Thunar comment": "Verschlüsselt eine Datei oder entschlüsselt eine .nachtwache-Datei",
        "Nemo name": "Mit Nachtwache ver- / entschlüsseln",
        "Nemo comment": "Verschlüsselt eine Datei oder entschlüsselt eine .nachtwache-Datei",
        "Dolphin name": "Mit Nachtwache ver- / entschlüsseln",
        "menu convert": "In starken Container umwandeln",
        "menu test": "Container prüfen",
        "Nemo convert": "In starken Container umwandeln",
        "Nemo test": "Container prüfen",
        "Dolphin convert": "In starken Container umwandeln",
        "Dolphin test": "Container prüfen",
        "file type": "Mit Nachtwache verschlüsselte Datei",
    },
}


class Languages(unittest.TestCase):
    """Every text a desktop shows, in English by default and in German with [de]."""

    SHOWN_KEYS = ("Name", "GenericName", "Comment", "Keywords")

    def test_every_shown_text_has_english_and_german(self):
        for name in ("nachtwache.desktop", "nachtwache-thunar-sendto.desktop", "nachtwache-dolphin.desktop",
                     "nachtwache-dolphin-container.desktop", "nachtwache.nemo_action",
                     "nachtwache-convert.nemo_action", "nachtwache-test.nemo_action"):
            keyfile = key_file(name)
            for group in keyfile.get_groups()[0]:
                keys = keyfile.get_keys(group)[0]
                for key in [k for k in self.SHOWN_KEYS if k in keys]:
                    with self.subTest(name, group=group, key=key):
                        self.assertIn(key + "[de]", keys)
                        # The German must be German; only the program's name stays as it is.
                        english = keyfile.get_string(group, key)
                        if english != "Nachtwache":
                            self.assertNotEqual(keyfile.get_locale_string(group, key, "de"), english)

    def test_each_desktop_shows_its_language(self):
        # GLib takes an entry only when its program is on PATH.
        stand_in = StandIn()
        self.addCleanup(stand_in.close)
        mime = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, mime)
        (mime / "mime" / "packages").mkdir(parents=True)
        shutil.copy(DATA / "nachtwache-mime.xml", mime / "mime" / "packages")
        subprocess.run(["update-mime-database", str(mime / "mime")], check=True, capture_output=True)
        for locale, expected in SHOWN.items():
            with self.subTest(locale):
                environment = {k: v for k, v in os.environ.items() if k not in LANGUAGE_VARIABLES}
                environment.update(LANG=locale, XDG_DATA_DIRS=str(mime), XDG_DATA_HOME=str(mime / "none"))
                result = subprocess.run([sys.executable, "-c", SHOWN_TEXTS, str(DATA)], env=environment,
                                        capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(json.loads(result.stdout), expected)


def ui_languages():
    """The table that the program's help test reads too: (line, environment, language)."""
    rows = []
    for line in (TEST_DATA / "ui-languages.txt").read_text().splitlines():
        if line.startswith("#") or "|" not in line:
            continue
        assignments, language = line.split("|")
        environment = dict(a.split("=", 1) for a in assignments.split() if "=" in a)
        rows.append((line, environment, language))
    return rows


class FakeFileInfo:
    """What Nautilus hands an extension for a selected item (Nautilus.FileInfo)."""

    def __init__(self, path, scheme="file", folder=False, mime=None):
        self.path, self.scheme, self.folder = path, scheme, folder
        # As shared-mime-info decides it: by the extension unless told otherwise.
        self.mime = mime or ("application/x-nachtwache" if path.lower().endswith(".nachtwache") else "text/plain")

    def get_mime_type(self):
        return self.mime

    def get_uri_scheme(self):
        return self.scheme

    def is_directory(self):
        return self.folder

    def get_location(self):
        # A remote file has no local path.
        return types.SimpleNamespace(get_path=lambda: self.path if self.scheme == "file" else None)


class FakeMenuItem:
    def __init__(self, **properties):
        self.properties = properties
        self.handlers = []

    def connect(self, signal, handler, *data):
        self.handlers.append((signal, handler, data))

    def activate(self):
        for signal, handler, data in self.handlers:
            if signal == "activate":
                handler(self, *data)


def load_nautilus_extension():
    """The extension as nautilus-python loads it, with gi.repository's Nautilus and GObject
    standing in; nothing else of gi is offered to it."""
    repository = types.ModuleType("gi.repository")
    repository.Nautilus = types.SimpleNamespace(MenuProvider=type("MenuProvider", (), {}),
                                                MenuItem=FakeMenuItem)
    repository.GObject = types.SimpleNamespace(GObject=type("GObject", (), {}))
    fake_gi = types.ModuleType("gi")
    fake_gi.repository = repository
    saved = {name: sys.modules.get(name) for name in ("gi", "gi.repository")}
    sys.modules.update({"gi": fake_gi, "gi.repository": repository})
    try:
        found = importlib.util.spec_from_file_location("nachtwache_nautilus", DATA / "nachtwache-nautilus.py")
        module = importlib.util.module_from_spec(found)
        found.loader.exec_module(module)
    finally:
        for name, old in saved.items():
            sys.modules[name] = old
    providers = [c for c in vars(module).values()
                 if isinstance(c, type) and issubclass(c, repository.Nautilus.MenuProvider)
                 and c is not repository.Nautilus.MenuProvider]
    assert len(providers) == 1, providers
    return providers[0]()


class NautilusExtension(unittest.TestCase):
    def setUp(self):
        # A German desktop, whatever the one running the tests.
        self.in_environment({"LANG": "de_DE.UTF-8"})
        self.provider = load_nautilus_extension()
        self.stand_in = StandIn()
        self.addCleanup(self.stand_in.close)

    def test_offered_for_exactly_one_local_file(self):
        one = FakeFileInfo("/home/anna/Brief.txt")
        cases = [
            ("one file", [one], 1),
            ("one container", [FakeFileInfo("/home/anna/Brief.txt.nachtwache")], 3),
            # Where the type database lacks ours, the extension tells, in any case.
            ("a container by its capitalised extension alone",
             [FakeFileInfo("/home/anna/Brief.NACHTWACHE", mime="application/octet-stream")], 3),
            ("a renamed container, known by its content",
             [FakeFileInfo("/home/anna/umbenannt.dat", mime="application/x-nachtwache")], 3),
            ("two containers", [FakeFileInfo("/a.nachtwache"), FakeFileInfo("/b.nachtwache")], 0),
            ("two files", [one, FakeFileInfo("/home/anna/Rechnung.pdf")], 0),
            ("a folder", [FakeFileInfo("/home/anna/Archiv", folder=True)], 0),
            ("a remote file", [FakeFileInfo("/srv/Brief.txt", scheme="sftp")], 0),
            ("nothing", [], 0),
        ]
        for name, files, count in cases:
            # nautilus-python 4 passes the files alone, older ones the window first.
            for arguments in ([files], [object(), files]):
                with self.subTest(name, arguments=len(arguments)):
                    items = self.provider.get_file_items(*arguments)
                    self.assertEqual(len(items), count)
                    if items:
                        self.assertEqual(items[0].properties["label"], "Mit Nachtwache ver- / entschlüsseln")

    def in_environment(self, variables):
        patch = mock.patch.dict(os.environ)
        patch.start()
        self.addCleanup(patch.stop)
        for name in LANGUAGE_VARIABLES:
            os.environ.pop(name, None)
        os.environ.update(variables)

    def test_speaks_the_language_of_the_program(self):
        texts = {
            "en": {"label": "Encrypt / decrypt with Nachtwache",
                   "tip": "Encrypts the file, or decrypts a .nachtwache file"},
            "de": {"label": "Mit Nachtwache ver- / entschlüsseln",
                   "tip": "Verschlüsselt die Datei oder entschlüsselt eine .nachtwache-Datei"},
        }
        rows = ui_languages()
        self.assertGreater(len(rows), 10)
        for line, environment, language in rows:
            with self.subTest(line):
                self.in_environment(environment)
                (item,) = self.provider.get_file_items([FakeFileInfo("/home/anna/Brief.txt")])
                shown = {key: item.properties[key] for key in ("label", "tip")}
                self.assertEqual(shown, texts[language])

    def test_a_container_gets_converting_and_testing_beside_opening(self):
        texts = {
            "en": ["Encrypt / decrypt with Nachtwache", "Convert into a strong container", "Test container"],
            "de": ["Mit Nachtwache ver- / entschlüsseln", "In starken Container umwandeln", "Container prüfen"],
        }
        for language, locale in (("en", "en_US.UTF-8"), ("de", "de_DE.UTF-8")):
            with self.subTest(locale):
                self.in_environment({"LANG": locale})
                items = self.provider.get_file_items([FakeFileInfo("/home/anna/Brief.txt.nachtwache")])
                self.assertEqual([item.properties["label"] for item in items], texts[language])
                self.assertEqual(len({item.properties["name"] for item in items}), 3)

    def test_converting_and_testing_start_the_program_with_the_path_as_one_argument(self):
        for name in AWKWARD_NAMES:
            path = self.stand_in.file(name + ".nachtwache")
            _, convert, test = self.provider.get_file_items([FakeFileInfo(path)])
            for item, option in ((convert, "--convert"), (test, "--test")):
                with self.subTest(name, option=option):
                    for started in self.stand_in.starts.iterdir():
                        started.unlink()
                    item.activate()
                    self.assertEqual(self.stand_in.arguments(1), [[option, path]])
                    self.assertFalse((self.stand_in.files / "getroffen").exists())

    def test_activating_starts_the_program_with_the_path_as_one_argument(self):
        for name in AWKWARD_NAMES:
            with self.subTest(name):
                for started in self.stand_in.starts.iterdir():
                    started.unlink()
                path = self.stand_in.file(name)
                (item,) = self.provider.get_file_items([FakeFileInfo(path)])
                item.activate()
                self.assertEqual(self.stand_in.arguments(1), [[path]])
                self.assertFalse((self.stand_in.files / "getroffen").exists())


if __name__ == "__main__":
    unittest.main(verbosity=2)
