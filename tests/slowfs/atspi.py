#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Asks the running program over the accessibility bus (AT-SPI) what a screen reader asks, the
way the desktop does to tell a window that answers from one that hangs. Each call must be
answered within a second, or the command fails.

Usage (DBUS_SESSION_BUS_ADDRESS names a session bus with the accessibility bus launcher):
  atspi.py watch STOPFILE   asks the program about every tenth of a second until STOPFILE
                            exists; prints the slowest answer and each value the progress
                            display of "SHOW NAMES" showed, in turn
  atspi.py progress-name    prints the name of that progress display
  atspi.py rows TITLE       prints the number of rows of the list in the window TITLE
Needs python3-gi (Debian).
"""

import os
import sys
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

ANSWER_WITHIN_MS = 1000
ACCESSIBLE = "org.a11y.atspi.Accessible"
REGISTRY_ROOT = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")


class NoAnswer(Exception):
    pass


class Gone(Exception):
    """The object asked about is no more: its window has closed."""


class A11yBus:
    def __init__(self):
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                    None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000,
                                    None).unpack()[0]
        flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
                 Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        self.bus = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
        self.slowest = 0.0

    def call(self, obj, interface, method, args=None):
        start = time.monotonic()
        try:
            reply = self.bus.call_sync(obj[0], obj[1], interface, method, args, None,
                                       Gio.DBusCallFlags.NONE, ANSWER_WITHIN_MS, None)
        except GLib.Error as e:
            what = f"{interface}.{method} on {obj[1]}: {e.message}"
            if e.matches(Gio.io_error_quark(), Gio.IOErrorEnum.TIMED_OUT):
                raise NoAnswer(what) from e
            raise Gone(what) from e
        self.slowest = max(self.slowest, time.monotonic() - start)
        return reply.unpack()

    def prop(self, obj, interface, name):
        return self.call(obj, "org.freedesktop.DBus.Properties", "Get",
                         GLib.Variant("(ss)", (interface, name)))[0]

    def name(self, obj):
        return self.prop(obj, ACCESSIBLE, "Name")

    def role(self, obj):
        return self.call(obj, ACCESSIBLE, "GetRoleName")[0]

    def children(self, obj):
        return [tuple(child) for child in self.call(obj, ACCESSIBLE, "GetChildren")[0]]

    def app(self):
        for obj in self.children(REGISTRY_ROOT):
            if self.name(obj) == "quorbix":
                return obj
        return None

    def window(self, app, title):
        for obj in self.children(app):
            if self.name(obj) == title:
                return obj
        return None

    # The first object of `role` in the window, not looking into lists, whose rows are many.
    def find(self, under, role):
        for obj in self.children(under):
            kind = self.role(obj)
            if kind == role:
                return obj
            if kind != "list":
                found = self.find(obj, role)
                if found:
                    return found
        return None

    def progress_bar(self, app):
        window = self.window(app, "SHOW NAMES")
        return self.find(window, "progress bar") if window else None


def wait_for_app(a11y):
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        app = a11y.app()
        if app:
            return app
        time.sleep(0.1)
    raise NoAnswer("the program never showed itself on the accessibility bus")


def watch(a11y, stopfile):
    app = wait_for_app(a11y)
    values = []
    bar = None
    while not os.path.exists(stopfile):
        a11y.name(app)
        if bar is None:
            bar = a11y.progress_bar(app)
        if bar is not None:
            try:
                value = a11y.prop(bar, "org.a11y.atspi.Value", "CurrentValue")
            except Gone:
                # The window went with its batch; the program itself is asked on.
                bar = None
                continue
            if not values or values[-1] != value:
                values.append(value)
        time.sleep(0.1)
    print(f"slowest_ms {int(a11y.slowest * 1000)}")
    print("values " + " ".join(str(int(v)) for v in values))


def main():
    a11y = A11yBus()
    try:
        if sys.argv[1] == "watch":
            watch(a11y, sys.argv[2])
        elif sys.argv[1] == "progress-name":
            bar = a11y.progress_bar(wait_for_app(a11y))
            print(a11y.name(bar) if bar else "")
        elif sys.argv[1] == "rows":
            window = a11y.window(wait_for_app(a11y), sys.argv[2])
            found = a11y.find(window, "list") if window else None
            print(a11y.prop(found, ACCESSIBLE, "ChildCount") if found else -1)
        else:
            sys.exit(__doc__)
    except NoAnswer as e:
        print(f"no answer within {ANSWER_WITHIN_MS} ms: {e}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
