#!/usr/bin/env python3
"""The drawing of the includes, and its check: every #include "..." of the program's code and of the
Win32 layer points down the drawing below or across a row, never back up, and no two folders include
each other round a loop. Prints the drawing (each folder with the folders it includes), then every
arrow that runs back up; fails when there is one.

    python3 tools/layers.py [SOURCE_ROOT]
"""
import os
import re
import sys

# Top first. A row holds folders (or single files) side by side; the program stands above the layer.
ROWS = [
    ["app"],                                   # start-up, dialogs, commands: the top
    ["analysis", "outputs", "verify"],         # the subsystems
    ["state"],                                 # the program's shared state
    ["resources"],                             # the resource script and its identifiers
    ["platform/main.cpp"],                     # the Linux start-up, which installs a view
    ["platform/view"],                         # the views' implementations
    ["platform/comdlg32", "platform/comctl32"],  # services over the window model
    ["platform/user32"],                       # the window model, which owns the view's interface
    ["platform/openpgp"],                      # the OpenPGP signature check, over kernel32's files
    ["platform/kernel32", "platform/advapi32", "platform/shell32", "platform/crt"],
    ["platform/common", "platform/testing.h"],  # what every service shares, and the test seams
    # win32.h and openpgp.h: what the program sees of the platform
    ["platform/linux", "platform/windows", "platform/openpgp/openpgp.h"],
]

# Where a quoted include is looked for, after the including file's own folder: the program's one
# include root, the layer's, and the folders of win32.h and openpgp.h.
SEARCH = ["", "platform", "platform/linux", "platform/openpgp"]

SOURCES = re.compile(r"\.(c|cc|cpp|h|hpp|rc)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def unit_of(path):
    """The row and the folder (or file) of the drawing that holds path, or None."""
    best = None
    for row, units in enumerate(ROWS):
        for unit in units:
            if path == unit or path.startswith(unit + "/"):
                if best is None or len(unit) > len(best[1]):
                    best = (row, unit)
    return best


def resolve(root, including, name):
    for folder in [os.path.dirname(including)] + SEARCH:
        candidate = os.path.normpath(os.path.join(folder, name))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate.replace(os.sep, "/")
    return None  # a header of the system's or of a library's


def sources(root):
    tops = sorted({unit.split("/")[0] for units in ROWS for unit in units})
    for top in tops:
        base = os.path.join(root, top)
        for folder, _, files in os.walk(base):
            for name in sorted(files):
                if SOURCES.search(name):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def find_loops(arrows):
    """Folders that reach each other through their includes (Tarjan's strongly connected parts)."""
    index, low, stack, on_stack, loops = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for target in sorted(arrows.get(node, ())):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            part = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                part.append(member)
                if member == node:
                    break
            if len(part) > 1:
                loops.append(sorted(part))

    for node in sorted(arrows):
        if node not in index:
            visit(node)
    return loops


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    faults = []
    arrows = {}  # unit -> units it includes
    for path in sources(root):
        here = unit_of(path)
        if here is None:
            faults.append(f"{path}: in no row of the drawing (place its folder in tools/layers.py)")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for name in INCLUDE.findall(text):
            target = resolve(root, path, name)
            if target is None:
                continue
            there = unit_of(target)
            if there is None:
                faults.append(f'{path}: includes "{name}" ({target}), which is outside the drawing')
                continue
            if there[1] != here[1]:
                arrows.setdefault(here[1], set()).add(there[1])
            if there[0] < here[0]:
                faults.append(f'{path}: includes "{name}": {here[1]} points back up to {there[1]}')
    for loop in find_loops(arrows):
        faults.append("these include each other round a loop: " + ", ".join(loop))

    for row, units in enumerate(ROWS):
        for unit in units:
            if os.path.exists(os.path.join(root, unit)):
                print(f"{row:2}  {unit:22} -> {', '.join(sorted(arrows.get(unit, ()))) or '(nothing)'}")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} arrows against the drawing" if faults else "every arrow points down or across")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
