#!/usr/bin/env python3
"""A notification service and a file manager on the session bus, for the tests.

Owns org.freedesktop.Notifications and org.freedesktop.FileManager1 and writes each call
it receives to LOG as one JSON line. How it answers a notice is read from CONTROL at each
Notify: its first word is "invoke" (the action is invoked 0.3 s later), "close" (the user
closes the notice 0.3 s later), "slow" (as "close", but its capabilities come only after
1.5 s) or "keep" (nothing); the other words are the capabilities
it offers. Prints "ready" once it owns its names. With --file-manager-only it leaves the
notices to a real notification service and plays only the file manager.

Usage: fake_notifications.py LOG CONTROL [--file-manager-only]
"""
import json
import sys
import time

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NOTIFICATIONS = "org.freedesktop.Notifications"
FILE_MANAGER = "org.freedesktop.FileManager1"
log = open(sys.argv[1], "a", buffering=1, encoding="utf-8")
control = sys.argv[2]
file_manager_only = sys.argv[3:] == ["--file-manager-only"]


def record(**call):
    log.write(json.dumps(call, ensure_ascii=False) + "\n")


def wish():
    with open(control, encoding="utf-8") as f:
        words = f.read().split()
    return words[0], words[1:]


class Notifications(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.last_id = 0

    @dbus.service.method(NOTIFICATIONS, in_signature="", out_signature="as")
    def GetCapabilities(self):
        answer, capabilities = wish()
        if answer == "slow":
            time.sleep(1.5)
        return capabilities

    @dbus.service.method(NOTIFICATIONS, in_signature="susssasa{sv}i", out_signature="u",
                         sender_keyword="sender")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints,
               expire_timeout, sender=None):
        self.last_id += 1
        number = self.last_id
        record(call="Notify", id=number, sender=str(sender), app_name=str(app_name),
               replaces_id=int(replaces_id), app_icon=str(app_icon), summary=str(summary),
               body=str(body), actions=[str(a) for a in actions],
               hints={str(k): str(v) for k, v in hints.items()},
               expire_timeout=int(expire_timeout))
        answer = wish()[0]
        if answer == "invoke" and len(actions) >= 2:
            GLib.timeout_add(300, self.invoke, number, str(actions[0]))
        elif answer in ("close", "slow"):
            GLib.timeout_add(300, self.close, number, 2)
        return number

    def invoke(self, number, key):
        record(call="ActionInvoked", id=number, key=key)
        self.ActionInvoked(number, key)
        self.NotificationClosed(number, 2)
        return False

    def close(self, number, reason):
        self.NotificationClosed(number, reason)
        return False

    @dbus.service.method(NOTIFICATIONS, in_signature="u", out_signature="")
    def CloseNotification(self, number):
        record(call="CloseNotification", id=int(number))
        self.NotificationClosed(number, 3)

    @dbus.service.method(NOTIFICATIONS, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return "fake", "nachtwache tests", "1", "1.2"

    @dbus.service.signal(NOTIFICATIONS, signature="us")
    def ActionInvoked(self, number, key):
        pass

    @dbus.service.signal(NOTIFICATIONS, signature="uu")
    def NotificationClosed(self, number, reason):
        pass


class FileManager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/FileManager1")

    @dbus.service.method(FILE_MANAGER, in_signature="ass", out_signature="")
    def ShowItems(self, uris, startup_id):
        record(call="ShowItems", uris=[str(u) for u in uris], startup_id=str(startup_id))


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    names = [dbus.service.BusName(FILE_MANAGER, bus, do_not_queue=True)]
    objects = [FileManager(bus)]
    if not file_manager_only:
        names.append(dbus.service.BusName(NOTIFICATIONS, bus, do_not_queue=True))
        objects.append(Notifications(bus))
    print("ready", flush=True)
    GLib.MainLoop().run()
    del names, objects


if __name__ == "__main__":
    main()
