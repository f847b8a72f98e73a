"""Uses the dialog of a running Tallyvane through the accessibility bus, as a screen reader does.

Usage: accessibility-probe.py PID REQUEST_LOG GATE BOX_ICON_NAME
The test server logs each request to REQUEST_LOG and holds its answer back until the file GATE
exists. This script reads the dialog's tree: a dialog described by its text, as a screen reader
reads it when it opens, with Run focused and the default button. It presses Run through the
button's action, waits for the request and creates GATE; it then reads the box from the tree
(its icon named BOX_ICON_NAME, in the user's language), closes it and presses Exit, each through
its action. The box's lookup is the point: the application must answer the bus
while its box is up. Exit status: 0 when everything held, 1 on a failure, 77 when the
accessibility bus cannot be reached (the run is skipped).

It speaks the accessibility protocol over D-Bus itself, each call with its own time-out, rather
than through libatspi, whose client handles incoming events re-entrantly and can deadlock.
"""

import os
import sys
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

INSTRUCTION = (
    "現在、ご利用中の端末をQuillobar64を起動させる観点から調査いたします。"
    "端末のハードウエア情報の一部を開発メーカー側へ転送することに同意し、"
    "実行ボタンをクリックしてください。"
)
SENT_TEXT = "端末情報の送信に成功しました\n終了してください"

ROOT_PATH = "/org/a11y/atspi/accessible/root"
ACCESSIBLE = "org.a11y.atspi.Accessible"
ACTION = "org.a11y.atspi.Action"
# AtspiStateType and AtspiRelationType values (atspi-constants.h).
STATE_FOCUSED = 12
STATE_IS_DEFAULT = 39
RELATION_DESCRIPTION_FOR = 17
RELATION_DESCRIBED_BY = 18
# Generous, so that a loaded machine is never mistaken for an application that does not answer.
CALL_TIMEOUT_MS = 10000


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def skip(message):
    print(f"SKIP: {message}")
    sys.exit(77)


def call(bus, name, path, interface, method, args=None, reply="()"):
    result = bus.call_sync(
        name,
        path,
        interface,
        method,
        args,
        GLib.VariantType.new(reply),
        Gio.DBusCallFlags.NONE,
        CALL_TIMEOUT_MS,
        None,
    )
    return result.unpack()


class Node:
    """One accessible object: the application's bus name and the object's path."""

    def __init__(self, bus, name, path):
        self.bus, self.name, self.path = bus, name, path

    def _call(self, interface, method, args=None, reply="()"):
        return call(self.bus, self.name, self.path, interface, method, args, reply)

    def children(self):
        (found,) = self._call(ACCESSIBLE, "GetChildren", reply="(a(so))")
        return [Node(self.bus, name, path) for name, path in found]

    def descendants(self):
        for child in self.children():
            yield child
            yield from child.descendants()

    def role(self):
        return self._call(ACCESSIBLE, "GetRoleName", reply="(s)")[0]

    def _property(self, name):
        args = GLib.Variant("(ss)", (ACCESSIBLE, name))
        return self._call("org.freedesktop.DBus.Properties", "Get", args, "(v)")[0]

    def label(self):
        return self._property("Name")

    def description(self):
        return self._property("Description")

    def has_state(self, state):
        (words,) = self._call(ACCESSIBLE, "GetState", reply="(au)")
        return bool(words[state // 32] >> (state % 32) & 1)

    def related(self, relation):
        """The (bus name, path) of each object this one has the relation to."""
        (relations,) = self._call(ACCESSIBLE, "GetRelationSet", reply="(a(ua(so)))")
        return [tuple(target) for kind, targets in relations if kind == relation
                for target in targets]

    def key(self):
        return (self.name, self.path)

    def actions(self):
        args = GLib.Variant("(ss)", (ACTION, "NActions"))
        (count,) = self._call("org.freedesktop.DBus.Properties", "Get", args, "(v)")
        return [self._call(ACTION, "GetName", GLib.Variant("(i)", (i,)), "(s)")[0]
                for i in range(count)]

    def press(self):
        return self._call(ACTION, "DoAction", GLib.Variant("(i)", (0,)), "(b)")[0]

    def __str__(self):
        return f"{self.role()} {self.label()!r}"


def poll(what, find, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            found = find()
        except GLib.Error:
            found = None
        if found:
            return found
        time.sleep(0.1)
    fail(f"timed out waiting for {what}")


def accessibility_bus():
    try:
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        (address,) = call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                          reply="(s)")
        bus = Gio.DBusConnection.new_for_address_sync(
            address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None,
            None,
        )
        Node(bus, "org.a11y.atspi.Registry", ROOT_PATH).children()
        return bus
    except GLib.Error as error:
        skip(f"the accessibility bus did not start: {error.message}")


def application(bus, pid):
    for app in Node(bus, "org.a11y.atspi.Registry", ROOT_PATH).children():
        try:
            (owner,) = call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                            GLib.Variant("(s)", (app.name,)), "(u)")
        except GLib.Error:
            continue  # an application that has just gone
        if owner == pid:
            return app
    return None


def windows(app, role):
    return [window for window in app.children() if window.role() == role]


def main():
    pid, request_log, gate, box_icon = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    bus = accessibility_bus()

    app = poll("the application on the accessibility bus", lambda: application(bus, pid))
    dialog = poll("the dialog", lambda: windows(app, "dialog"))[0]
    if dialog.label() != "端末検査":
        fail(f"the dialog is {dialog}")
    if windows(app, "frame"):
        fail(f"a frame besides the dialog: {[str(w) for w in windows(app, 'frame')]}")
    controls = list(dialog.descendants())
    buttons = [c for c in controls if c.role() == "push button"]
    if [b.label() for b in buttons] != ["実行", "終了"]:
        fail(f"buttons: {[str(b) for b in buttons]}")
    labels = [c for c in controls if c.role() == "label"]
    if [label.label() for label in labels] != [INSTRUCTION]:
        fail(f"labels: {[str(label) for label in labels]}")
    # What a screen reader reads as the dialog opens: its description, the text it is
    # described by.
    if dialog.description() != INSTRUCTION:
        fail(f"the dialog's description: {dialog.description()!r}")
    if dialog.related(RELATION_DESCRIBED_BY) != [labels[0].key()]:
        fail(f"the dialog is described by {dialog.related(RELATION_DESCRIBED_BY)}")
    if labels[0].related(RELATION_DESCRIPTION_FOR) != [dialog.key()]:
        fail(f"the text describes {labels[0].related(RELATION_DESCRIPTION_FOR)}")
    run, exit_button = buttons
    if not (run.has_state(STATE_FOCUSED) and run.has_state(STATE_IS_DEFAULT)):
        fail("Run is not the focused default button")
    if exit_button.has_state(STATE_IS_DEFAULT):
        fail("Exit is a default button too")
    if run.actions() != ["click"]:
        fail(f"Run's actions: {run.actions()}")

    # The run cannot end before GATE exists, so this returns before the run has ended.
    try:
        pressed = run.press()
    except GLib.Error as error:
        fail(f"pressing Run through its action did not return: {error.message}")
    if not pressed:
        fail("pressing Run through its action was refused")
    # Only the request log now: the application deliberately answers nothing while it runs.
    poll("the run's request", lambda: os.path.getsize(request_log) > 0)
    open(gate, "w").close()

    box = poll("the message box on the accessibility bus", lambda: windows(app, "alert"))[0]
    if box.label() != "Tallyvane":
        fail(f"the box is {box}, not named after its caption")
    box_controls = list(box.descendants())
    if SENT_TEXT not in [c.label() for c in box_controls if c.role() == "label"]:
        fail(f"the box does not read {SENT_TEXT!r}")
    icons = [c.label() for c in box_controls if c.role() == "icon"]
    if icons != [box_icon]:
        fail(f"the box's icon is named {icons}, not [{box_icon!r}]")
    ok = [c for c in box_controls if c.role() == "push button"]
    if len(ok) != 1 or not ok[0].press():
        fail(f"the box's button: {[str(c) for c in ok]}")
    poll("the box to close", lambda: not windows(app, "alert"))

    if not exit_button.press():
        fail("pressing Exit through its action was refused")
    print("ok: the dialog through the accessibility bus")


if __name__ == "__main__":
    main()
