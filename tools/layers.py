#!/usr/bin/env python3
"""The drawing of the includes, and its check: every #include "..." of the program's code and of the
Win32 layer points down the drawing below or across a row, never back up, and no two folders include
each other round a loop. Prints the drawing (each folder with the folders it includes), then every
arrow that runs back up; fails when there is one.

The layer below the program is also kept from knowing the program some other way than through an
include: no file of platform/ (sources and build files alike) spells the program's name (the
top CMakeLists.txt's project name, in any case) or one of its resource identifiers (the names
resources/resource.h defines), and the layer's build links none of the program's own libraries
(those its build files outside platform/ and tests/ define). What the layer needs of the program,
the program registers with it at start-up. A file may name the program only where EXEMPT says why.

    python3 tools/layers.py [SOURCE_ROOT]
"""
import os
import re
import sys

# Top first. A row holds folders (or single files) side by side; the program stands above the layer.
ROWS = [
    ["app"],                                   # start-up, dialogs, commands: the top
    ["outputs", "verify/verdict"],             # the report and lookup; the verdict: judging, marks, line
    ["verify/expect"],                         # what is expected: lists, names, sums lines, copied text
    ["analysis", "verify/verify.h"],           # the pass and its table; the verification's messages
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

# The layer's files that may name the program, and why (each says so in a comment too).
EXEMPT = {
    # Compiled into the Windows build's executable beside the program's code, not part of the layer
    # over Qt: the name of the shared objects by which the program's copies find each other is the
    # program's own, so that no other program's copies are counted among them.
    "platform/windows/place.cpp": "the Windows build's own extension, whose shared object names are the program's",
}
LAYER = "platform"
PROJECT = re.compile(r"^\s*project\s*\(\s*([A-Za-z0-9_.+-]+)", re.MULTILINE | re.IGNORECASE)
DEFINE = re.compile(r"^\s*#\s*define\s+([A-Za-z_][A-Za-z0-9_]*)", re.MULTILINE)
TARGET = re.compile(r"\badd_(?:library|executable)\s*\(\s*([A-Za-z0-9_.+-]+)", re.IGNORECASE)
LINKS = re.compile(r"\btarget_link_libraries\s*\(([^)]*)\)", re.IGNORECASE)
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


def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        return f.read()


def build_files(root, top):
    """The CMake files under top (a folder of root, or "" for the whole tree but tests/)."""
    for folder, dirs, files in os.walk(os.path.join(root, top)):
        rel = os.path.relpath(folder, root).replace(os.sep, "/")
        if top == "":
            dirs[:] = [d for d in dirs if not (rel == "." and d in ("tests", LAYER, ".git"))
                       and not d.startswith("build")]
        for name in sorted(files):
            if name == "CMakeLists.txt" or name.endswith(".cmake"):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def program_names(root):
    """The program's name (from the top CMakeLists.txt), its resource identifiers and its targets."""
    top = os.path.join(root, "CMakeLists.txt")
    name = None
    if os.path.isfile(top):
        found = PROJECT.search(read(root, "CMakeLists.txt"))
        name = found.group(1) if found else None
    identifiers = set()
    if os.path.isfile(os.path.join(root, "resources/resource.h")):
        identifiers = set(DEFINE.findall(read(root, "resources/resource.h"))) - {"RESOURCE_H"}
        identifiers = {i for i in identifiers if not i.endswith("_H")}
    targets = set()
    for path in build_files(root, ""):
        targets |= set(TARGET.findall(read(root, path)))
    return name, identifiers, targets


def layer_files(root):
    base = os.path.join(root, LAYER)
    for folder, _, files in os.walk(base):
        for name in sorted(files):
            if SOURCES.search(name) or name == "CMakeLists.txt" or name.endswith(".cmake"):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def layer_knowing_program(root):
    """Every place where the layer names the program, one of its identifiers, or links its code."""
    name, identifiers, targets = program_names(root)
    faults = []
    word = re.compile(r"\b(" + "|".join(sorted(map(re.escape, identifiers))) + r")\b") if identifiers else None
    for path in layer_files(root):
        if path in EXEMPT:
            continue
        text = read(root, path)
        for number, line in enumerate(text.splitlines(), 1):
            if name and name.lower() in line.lower():
                faults.append(f"{path}:{number}: the layer names the program ({name}): {line.strip()}")
            elif word and word.search(line):
                faults.append(f"{path}:{number}: the layer names the program's {word.search(line).group(1)}: {line.strip()}")
        if path.endswith("CMakeLists.txt") or path.endswith(".cmake"):
            for links in LINKS.findall(text):
                for item in links.split():
                    if item in targets:
                        faults.append(f"{path}: the layer links {item}, the program's own")
    return faults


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
    faults += layer_knowing_program(root)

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
