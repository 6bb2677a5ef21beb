#!/usr/bin/env python3
"""A window of a running program as a screen reader finds it on the accessibility bus (AT-SPI).

  atspi.py dump PID TITLE OUT [--order FILE] [--editable NAME]... [--value NAME=TEXT]...
               [--description NAME=TEXT]...
      Writes the window's children to OUT, one a line in the order a screen reader reads them:
      role, name, description, states, relations. Then checks them and prints "ok: ..." or
      "FAILED: ..." for each check: the order of roles and names is FILE's ("role name" a line);
      every text field is read-only, unless it is named with --editable, which is editable; every
      text field is labelled by one label whose caption is its name, and that label says it labels
      the field; a field named with --value holds that text, one named with --description is
      described so.
  atspi.py watch PID EVENT ROLE NAME SECONDS [once] [focus] -- COMMAND...
      Listens for EVENT (e.g. object:text-changed:insert) from the program's object of that role
      and name, runs COMMAND, and prints "ok: ..." once the event came within SECONDS, else
      "FAILED: ...". A state change counts when the state comes on (object:state-changed:showing
      of an object that shows, not of one that goes). With "once", it listens a second longer and
      checks that the event came once (a screen reader would say it twice). With "focus", it
      checks that the control that had the focus before COMMAND has it when the event comes.
  atspi.py name PID TITLE ROLE
      Prints the name of the window's first child of that role (the status line's is its text),
      as a screen reader would read it now; fails when the window or such a child is not there.
"""
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import Gio, GLib


def application(pid, seconds=30):
    """The program's application object on the bus, once it is there."""
    end = time.time() + seconds
    while time.time() < end:
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:  # an application that went meanwhile
                pass
        time.sleep(0.2)
    return None


def window(pid, title, seconds=30):
    end = time.time() + seconds
    while time.time() < end:
        app = application(pid, max(1, end - time.time()))
        for w in app or []:
            if w is not None and w.name == title:
                return w
        time.sleep(0.2)
    return None


def states(obj):
    return sorted(pyatspi.stateToString(s) for s in obj.getState().getStates())


def relations(obj):
    """(relation name, [targets]) of the object, e.g. ("labelled by", [label])."""
    out = []
    for r in obj.getRelationSet():
        name = r.getRelationType().value_nick.replace("-", " ")
        out.append((name, [r.getTarget(i) for i in range(r.getNTargets())]))
    return out


def text_of(obj):
    try:
        t = obj.queryText()
    except NotImplementedError:
        return None
    return t.getText(0, t.characterCount)


def describe(obj):
    try:
        return '%s "%s"' % (obj.getRoleName(), obj.name)
    except GLib.Error:  # an object that went meanwhile
        return "an object that is gone"


def line_of(index, obj):
    parts = ["%2d. %s" % (index, describe(obj))]
    if obj.description:
        parts.append('description "%s"' % obj.description)
    text = text_of(obj)
    if text:
        parts.append('text "%s"' % text)
    parts.append("[%s]" % ", ".join(states(obj)))
    for name, targets in relations(obj):
        parts.append("%s: %s" % (name, ", ".join(describe(t) for t in targets)))
    return "  ".join(parts)


passed = failed = 0


def check(name, ok, detail=""):
    global passed, failed
    if ok:
        passed += 1
        print("ok: " + name)
    else:
        failed += 1
        print("FAILED: " + name + (" (" + detail + ")" if detail else ""))


def dump(args):
    pid, title, out = int(args[0]), args[1], args[2]
    order_file, editable, values, descriptions = None, set(), {}, {}
    rest = args[3:]
    while rest:
        option, value, rest = rest[0], rest[1], rest[2:]
        if option == "--order":
            order_file = value
        elif option == "--editable":
            editable.add(value)
        elif option in ("--value", "--description"):
            name, _, text = value.partition("=")
            (values if option == "--value" else descriptions)[name] = text
        else:
            sys.exit("unknown option " + option)

    w = window(pid, title)
    check('the window "%s" is on the accessibility bus' % title, w is not None)
    if w is None:
        return
    # A hidden control (a verdict mark with nothing to say) is passed over, as a screen reader does.
    children = [c for c in (w.getChildAtIndex(i) for i in range(w.childCount))
                if c is not None and c.getState().contains(pyatspi.STATE_VISIBLE)]
    with open(out, "w") as f:
        f.write("%s [%s]\n" % (describe(w), ", ".join(states(w))))
        for i, c in enumerate(children):
            f.write(line_of(i + 1, c) + "\n")

    if order_file:
        with open(order_file) as f:
            want = [line.rstrip("\n") for line in f if line.strip()]
        got = [("%s %s" % (c.getRoleName(), c.name.strip())).strip() for c in children]
        first = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
        check("%s: the controls are read in the order on screen" % title, got == want,
              "from item %d: %s, not %s" % (first + 1, got[first:first + 3], want[first:first + 3]))

    fields = [c for c in children if c.getRoleName() == "text"]
    for field in fields:
        s = states(field)
        if field.name in editable:
            check('%s: "%s" is editable text' % (title, field.name), "editable" in s and "read only" not in s, str(s))
        else:
            check('%s: "%s" is read-only text' % (title, field.name), "read only" in s and "editable" not in s, str(s))
        labels = [t for name, targets in relations(field) if name == "labelled by" for t in targets]
        label = labels[0] if len(labels) == 1 else None
        check('%s: "%s" is labelled by its label' % (title, field.name),
              label is not None and re.sub(r"[\s:]+$", "", label.name) == field.name,
              "labelled by " + ", ".join(describe(t) for t in labels))
        if label is not None:
            back = [t for name, targets in relations(label) if name == "label for" for t in targets]
            check('%s: %s says it labels "%s"' % (title, describe(label), field.name),
                  any(t == field for t in back), "label for " + ", ".join(describe(t) for t in back))
    for name, text in values.items():
        field = next((c for c in fields if c.name == name), None)
        got = text_of(field) if field is not None else None
        check('%s: a screen reader reads "%s" as %s' % (title, name, text), got == text, "reads %r" % got)
    for name, text in descriptions.items():
        field = next((c for c in fields if c.name == name), None)
        got = field.description if field is not None else None
        check('%s: "%s" is described as "%s"' % (title, name, text), got == text, "described as %r" % got)


def round_trip(pid):
    """Asks the program something on the accessibility bus and waits for the answer. The program
    answers from its window thread, which takes the bus's messages in the order they came: once it
    has answered, it has heard of every listener registered before the question was asked."""
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 10000, None).unpack()[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)

    def daemon(method, *args):
        return bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
                             GLib.Variant("(s)", args) if args else None, None, Gio.DBusCallFlags.NONE, 10000,
                             None).unpack()[0]

    names = []
    for name in daemon("ListNames"):
        try:
            if name.startswith(":") and daemon("GetConnectionUnixProcessID", name) == pid:
                names.append(name)
        except GLib.Error:  # a connection that went meanwhile
            pass
    for name in names:
        # An error is an answer too: it comes from the same thread.
        try:
            bus.call_sync(name, "/org/a11y/atspi/accessible/root", "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", ("org.a11y.atspi.Application", "ToolkitName")), None,
                          Gio.DBusCallFlags.NONE, 10000, None)
        except GLib.Error:
            pass
    bus.close_sync(None)
    return bool(names)


def focused_in(app):
    """The control of the program's active window that has the focus, or None."""
    for w in app or []:
        if w is None or not w.getState().contains(pyatspi.STATE_ACTIVE):
            continue
        found = pyatspi.findDescendant(w, lambda o: o is not None and o.getState().contains(pyatspi.STATE_FOCUSED))
        if found is not None:
            return found
    return None


def watch(args):
    pid, event, role, name, seconds = int(args[0]), args[1], args[2], args[3], float(args[4])
    options = args[5:args.index("--")]
    once, focus = "once" in options, "focus" in options
    command = args[args.index("--") + 1:]
    app = application(pid)
    seen, focus_then = [], []
    focus_before = focused_in(app) if focus else None
    if focus:
        check("a control has the focus before the change", focus_before is not None)

    def heard(e):
        try:
            if e.type.startswith("object:state-changed:") and not e.detail1:
                return
            if e.source.getRoleName() == role and e.source.name == name and e.host_application == app:
                seen.append("%s %s (%s)" % (e.type, describe(e.source), e.any_data))
                if focus:
                    focus_then.append(focused_in(app))
                if not once:
                    pyatspi.Registry.stop()
                elif len(seen) == 1:
                    # That it comes only once is seen by nothing more coming for a second.
                    GLib.timeout_add(1000, lambda: pyatspi.Registry.stop() or False)
        except Exception:
            pass

    pyatspi.Registry.registerEventListener(heard, event)
    # The registry tells the program of the new listener, and only then does it send such events
    # at all: the command runs once the program has answered a question asked after that.
    if not round_trip(pid):
        check("the program is on the accessibility bus", False)
    GLib.idle_add(lambda: subprocess.call(command) and False)
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop() or False)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(heard, event)
    check('%s %s "%s" is heard when the program changes it' % (event, role, name), bool(seen))
    if once:
        check('%s %s "%s" is heard once' % (event, role, name), len(seen) == 1, "%d times" % len(seen))
    if focus and focus_before is not None:
        check("the focus stays on %s" % describe(focus_before), bool(focus_then) and all(f == focus_before for f in focus_then),
              "focus on " + ", ".join(describe(f) if f is not None else "nothing" for f in focus_then))
    for s in seen:
        print("  heard: " + s)


def name(args):
    pid, title, role = int(args[0]), args[1], args[2]
    w = window(pid, title)
    child = next((c for c in (w.getChildAtIndex(i) for i in range(w.childCount)) if c is not None
                  and c.getRoleName() == role), None) if w is not None else None
    if child is None:
        sys.exit(1)
    print(child.name)


if __name__ == "__main__":
    {"dump": dump, "watch": watch, "name": name}[sys.argv[1]](sys.argv[2:])
    sys.exit(1 if failed else 0)
