#!/usr/bin/env python3
"""A clipboard owner that never answers, for the end-to-end run.

    hold_clipboard.py READY_FILE
Takes the CLIPBOARD selection, writes READY_FILE once it holds it, then ignores every request
for its text until it is killed: a program that asks waits for an answer that never comes.
"""
import sys
import time

from Xlib import X, display


def main():
    d = display.Display()
    window = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    clipboard = d.intern_atom("CLIPBOARD")
    window.set_selection_owner(clipboard, X.CurrentTime)
    d.sync()
    if d.get_selection_owner(clipboard) != window:
        return 1
    open(sys.argv[1], "w").close()
    while True:
        # Requests are taken from the queue and dropped: no SelectionNotify ever goes back.
        while d.pending_events():
            d.next_event()
        time.sleep(0.05)


if __name__ == "__main__":
    sys.exit(main())
