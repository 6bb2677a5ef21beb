#!/usr/bin/env python3
"""An X11 selection owner that answers as badly as it is told to, for the selection reader's tests.

    selection_owner.py SELECTION MODE STATE_FILE [TEXT]

Takes SELECTION (PRIMARY or CLIPBOARD) and writes STATE_FILE once it holds it. Then, by MODE:
  never     drops every request: no answer ever comes.
  prompt    answers every request at once with TEXT.
  previous  answers each request only when the next one comes (or when it loses the selection),
            with TEXT followed by the request's number: always too late for the request it answers.
After each answer it sends, STATE_FILE holds the number of answers sent so far. It runs until killed.
"""
import os
import sys
import time

from Xlib import X, Xatom, display, error
from Xlib.protocol import event


def write_state(path, text):
    temporary = path + ".new"
    with open(temporary, "w") as f:
        f.write(text)
    os.replace(temporary, path)


def main():
    selection_name, mode, state = sys.argv[1], sys.argv[2], sys.argv[3]
    text = sys.argv[4] if len(sys.argv) > 4 else ""
    d = display.Display()
    window = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    selection = Xatom.PRIMARY if selection_name == "PRIMARY" else d.intern_atom(selection_name)
    utf8 = d.intern_atom("UTF8_STRING")
    window.set_selection_owner(selection, X.CurrentTime)
    d.sync()
    if d.get_selection_owner(selection) != window:
        return 1
    write_state(state, "0")

    held = None  # the request waiting for its late answer
    requests = 0
    answers = 0

    def answer(request, number):
        nonlocal answers
        # The requestor may be gone by now: the errors that brings are expected and ignored.
        catch = error.CatchError()
        property_atom = request.property if request.property != X.NONE else request.target
        request.requestor.change_property(property_atom, utf8, 8, (text + number).encode(), onerror=catch)
        notify = event.SelectionNotify(time=request.time, requestor=request.requestor, selection=request.selection,
                                       target=request.target, property=property_atom)
        request.requestor.send_event(notify, onerror=catch)
        d.sync()
        answers += 1
        write_state(state, str(answers))

    while True:
        while d.pending_events():
            e = d.next_event()
            if e.type == X.SelectionRequest:
                requests += 1
                if mode == "prompt":
                    answer(e, "")
                elif mode == "previous":
                    if held is not None:
                        answer(held[0], held[1])
                    held = (e, str(requests))
            elif e.type == X.SelectionClear and mode == "previous" and held is not None:
                answer(held[0], held[1])
                held = None
        time.sleep(0.01)


if __name__ == "__main__":
    sys.exit(main())
