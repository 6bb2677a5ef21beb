#!/usr/bin/env python3
"""A small window-manager stand-in for the end-to-end run.

    wmclient.py ping WINDOW      sends _NET_WM_PING and waits (10 s) for the program's answer
    wmclient.py close WINDOW     sends WM_DELETE_WINDOW, the close request of a close box
Exits 0 when the ping was answered (or the close request sent), 1 otherwise.
"""
import sys
import time

from Xlib import X, display, protocol


def main():
    action, window_id = sys.argv[1], int(sys.argv[2], 0)
    d = display.Display()
    root = d.screen().root
    window = d.create_resource_object("window", window_id)
    protocols = d.intern_atom("WM_PROTOCOLS")
    if action == "close":
        message = d.intern_atom("WM_DELETE_WINDOW")
        data = [message, X.CurrentTime, 0, 0, 0]
        window.send_event(protocol.event.ClientMessage(window=window, client_type=protocols, data=(32, data)))
        # A round trip, so that the server has sent the request on before this client goes: a
        # client that only flushes and ends can see the server close its connection first and
        # drop the request unsent (a trace of a loaded server showed it never reached the program).
        d.sync()
        d.close()
        return 0
    ping = d.intern_atom("_NET_WM_PING")
    # A client answers a ping by sending it on to the root window, where we listen for it.
    root.change_attributes(event_mask=X.SubstructureNotifyMask | X.StructureNotifyMask)
    d.sync()  # listening before the ping goes out
    stamp = 12345
    data = [ping, stamp, window_id, 0, 0]
    window.send_event(protocol.event.ClientMessage(window=window, client_type=protocols, data=(32, data)),
                      event_mask=0)
    d.flush()
    # A window that is blocked never answers; one that is merely slow on a loaded machine does.
    deadline = time.time() + 10
    while time.time() < deadline:
        while d.pending_events():
            event = d.next_event()
            if (event.type == X.ClientMessage and event.client_type == protocols
                    and event.data[1][0] == ping and event.data[1][1] == stamp):
                return 0
        time.sleep(0.02)
    return 1


if __name__ == "__main__":
    sys.exit(main())
