#!/usr/bin/env python3
"""Drops files on an X window as a file manager does, by the XDND protocol (version 5): enter,
position, drop, then hand over the text/uri-list when the target asks for it.
Usage: xdnd_drop.py WINDOW FILE... (the drop lands on the path field of the main dialog).
Exits 0 once the target has accepted and finished the drop."""
import sys
import time
import urllib.parse

from Xlib import X, display
from Xlib.protocol import event


def main():
    target_id = int(sys.argv[1], 0)
    files = sys.argv[2:]
    d = display.Display()
    root = d.screen().root
    atom = lambda name: d.intern_atom(name)
    uri_list = atom("text/uri-list")
    source = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    target = d.create_resource_object("window", target_id)

    # The target, or the top-level window that holds it, says which protocol version it speaks.
    aware = target.get_full_property(atom("XdndAware"), X.AnyPropertyType)
    if aware is None:
        print("the window is not XdndAware", file=sys.stderr)
        return 1
    version = min(5, aware.value[0])

    payload = "".join("file://" + urllib.parse.quote(path.encode()) + "\r\n" for path in files).encode()
    source.set_selection_owner(atom("XdndSelection"), X.CurrentTime)

    def send(name, data):
        ev = event.ClientMessage(window=target, client_type=atom(name), data=(32, data))
        target.send_event(ev, event_mask=0)
        d.flush()

    geometry = target.get_geometry()
    origin = target.translate_coords(root, 0, 0)
    # The path field's middle, in dialog units of the 309 x 256 main dialog.
    x = -origin.x + geometry.width * 125 // 309
    y = -origin.y + geometry.height * 98 // 256
    send("XdndEnter", [source.id, version << 24, uri_list, 0, 0])
    send("XdndPosition", [source.id, 0, (x << 16) | y, X.CurrentTime, atom("XdndActionCopy")])

    accepted = finished = dropped = False
    deadline = time.time() + 10
    while time.time() < deadline and not finished:
        if not d.pending_events():
            time.sleep(0.02)
            continue
        ev = d.next_event()
        if ev.type == X.ClientMessage and ev.client_type == atom("XdndStatus"):
            accepted = bool(ev.data[1][1] & 1)
            if not dropped:
                dropped = True
                if accepted:
                    send("XdndDrop", [source.id, 0, X.CurrentTime, 0, 0])
                else:
                    send("XdndLeave", [source.id, 0, 0, 0, 0])
                    break
        elif ev.type == X.SelectionRequest:
            requestor = ev.requestor
            prop = ev.property if ev.property != X.NONE else ev.target
            requestor.change_property(prop, ev.target, 8, payload)
            notify = event.SelectionNotify(time=ev.time, requestor=requestor, selection=ev.selection,
                                           target=ev.target, property=prop)
            requestor.send_event(notify)
            d.flush()
        elif ev.type == X.ClientMessage and ev.client_type == atom("XdndFinished"):
            finished = True
    if not (accepted and finished):
        print(f"accepted={accepted} finished={finished}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
