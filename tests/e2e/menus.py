#!/usr/bin/env python3
"""The file managers' "Identify with Quintarrow" entries, read by the rules of each one's format and
run as that file manager runs them.

Usage: menus.py FORMAT ENTRY PATH...
  FORMAT is desktop (the application's desktop entry), dolphin (a KDE service menu), nemo (a Nemo
  action), caja (a file-manager action, as caja-actions reads it) or nautilus (a nautilus-python
  extension). The entry is checked, then its command is started for the PATHs as if they were
  selected, and menus.py ends without waiting for what it started. A fault in the entry is printed
  and makes the exit code 1.

The desktop entry's and the service menu's Exec lines follow the desktop entry rules, which GLib
implements: they are started through `gio launch`, which, as Dolphin does, starts a command with a
single-file field code once for each file. Nemo and caja-actions put each selected path into the
command line as one shell word (quoted, never expanded) and split the line into an argument
vector without a shell; that is modelled with shlex.
"""
import os
import shlex
import subprocess
import sys
import tempfile
import types


class EntryError(Exception):
    pass


def read_key_file(path):
    """Groups of key=value lines, as the desktop entry rules and the file managers read them."""
    groups = {}
    current = None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            if line.startswith("["):
                if not line.endswith("]"):
                    raise EntryError(f"line {number}: a group header without ']'")
                current = line[1:-1]
                if current in groups:
                    raise EntryError(f"line {number}: group [{current}] twice")
                groups[current] = {}
                continue
            if current is None or "=" not in line:
                raise EntryError(f"line {number}: not a key in a group: {line!r}")
            key, value = (part.strip() for part in line.split("=", 1))
            if key in groups[current]:
                raise EntryError(f"line {number}: key {key} twice in [{current}]")
            groups[current][key] = value
    return groups


def need(group, name, key):
    if key not in group:
        raise EntryError(f"[{name}] has no {key}")
    return group[key]


def listed(value):
    return [item for item in value.split(";") if item]


def expand(template, tokens):
    """The template with each %X replaced by tokens[X]; %% is a percent sign."""
    out = []
    i = 0
    while i < len(template):
        c = template[i]
        if c != "%":
            out.append(c)
            i += 1
            continue
        if i + 1 >= len(template):
            raise EntryError(f"a lone % ends {template!r}")
        code = template[i + 1]
        if code == "%":
            out.append("%")
        elif code in tokens:
            out.append(tokens[code])
        else:
            raise EntryError(f"%{code} in {template!r} is not a token this entry may use")
        i += 2
    return "".join(out)


def start(argv):
    subprocess.Popen(argv, start_new_session=True, stdin=subprocess.DEVNULL)


def launch_desktop_exec(exec_line, paths):
    """Exec run by the desktop entry rules through GLib's own launcher."""
    with tempfile.TemporaryDirectory() as folder:
        entry = os.path.join(folder, "identify.desktop")
        with open(entry, "w", encoding="utf-8") as f:
            f.write(f"[Desktop Entry]\nType=Application\nName=Identify\nExec={exec_line}\n")
        subprocess.run(["gio", "launch", entry, *paths], check=True, stdin=subprocess.DEVNULL)


def run_desktop(path, paths):
    entry = read_key_file(path).get("Desktop Entry")
    if entry is None:
        raise EntryError("no [Desktop Entry]")
    # A claim of application/octet-stream makes the program the opener of every unknown file.
    if "MimeType" in entry:
        raise EntryError("the desktop entry claims MIME types; the context menus give the reach")
    launch_desktop_exec(need(entry, "Desktop Entry", "Exec"), paths)


def run_dolphin(path, paths):
    groups = read_key_file(path)
    main = groups.get("Desktop Entry")
    if main is None:
        raise EntryError("no [Desktop Entry]")
    if need(main, "Desktop Entry", "Type") != "Service":
        raise EntryError("a service menu is of Type=Service")
    types_ = listed(need(main, "Desktop Entry", "MimeType"))
    if "all/allfiles" not in types_ or {"all/all", "inode/directory"} & set(types_):
        raise EntryError(f"offered for {types_}, not for files alone (all/allfiles)")
    actions = listed(need(main, "Desktop Entry", "Actions"))
    if not actions:
        raise EntryError("no action listed")
    for action in actions:
        name = f"Desktop Action {action}"
        group = groups.get(name)
        if group is None:
            raise EntryError(f"[{name}] is missing")
        need(group, name, "Name")
        exec_line = need(group, name, "Exec")
        if "%f" not in exec_line:
            raise EntryError(f"{exec_line!r}: the program takes one file, so the action needs %f")
        launch_desktop_exec(exec_line, paths)


def run_nemo(path, paths):
    groups = read_key_file(path)
    name = "Nemo Action"
    action = groups.get(name)
    if action is None:
        raise EntryError(f"no [{name}]")
    if action.get("Active", "true").lower() != "true":
        raise EntryError("the action is not active")
    need(action, name, "Name")
    if need(action, name, "Selection").lower() != "notnone":
        raise EntryError("the action is for any number of selected files (Selection=notnone)")
    if listed(need(action, name, "Extensions")) != ["nodirs"] or "Mimetypes" in action:
        raise EntryError("the action is for files, not folders (Extensions=nodirs;)")
    if "Quote" in action:
        raise EntryError("Quote would put the file manager's quotes around already quoted paths")
    for program in listed(action.get("Dependencies", "")):
        if subprocess.run(["sh", "-c", 'command -v "$1"', "sh", program], stdout=subprocess.DEVNULL).returncode:
            raise EntryError(f"{program} is not on PATH: Nemo would hide the action")
    exec_line = need(action, name, "Exec")
    if exec_line.startswith("<"):
        raise EntryError("the program is the installed one, not one in the actions folder")
    # %F: every selected path at once, each one word, separated by spaces.
    line = expand(exec_line, {"F": " ".join(shlex.quote(p) for p in paths)})
    start(shlex.split(line))


def run_caja(path, paths):
    groups = read_key_file(path)
    main = groups.get("Desktop Entry")
    if main is None:
        raise EntryError("no [Desktop Entry]")
    if need(main, "Desktop Entry", "Type") != "Action":
        raise EntryError("a file-manager action is of Type=Action")
    need(main, "Desktop Entry", "Name")
    if main.get("Enabled", "true").lower() != "true" or main.get("TargetContext", "true").lower() != "true":
        raise EntryError("the action is not enabled in the context menu")
    profiles = listed(need(main, "Desktop Entry", "Profiles"))
    if not profiles:
        raise EntryError("no profile listed")
    for profile in profiles:
        name = f"X-Action-Profile {profile}"
        group = groups.get(name)
        if group is None:
            raise EntryError(f"[{name}] is missing")
        mimetypes = listed(need(group, name, "MimeTypes"))
        if mimetypes != ["all/allfiles"]:
            raise EntryError(f"offered for {mimetypes}, not for files alone (all/allfiles)")
        if group.get("SelectionCount", ">0") != ">0":
            raise EntryError("the action is for any number of selected files (SelectionCount=>0)")
        exec_line = need(group, name, "Exec")
        # A singular parameter (%f) runs the command once for each selected file.
        if "%f" not in exec_line or "%F" in exec_line:
            raise EntryError(f"{exec_line!r}: the program takes one file, so the command needs %f")
        for p in paths:
            start(shlex.split(expand(exec_line, {"f": shlex.quote(p)})))


def nautilus_stub():
    """gi.repository.Nautilus as far as an extension of the 4.0 API uses it: a menu provider
    interface and menu items whose activation calls what was connected to it."""
    module = types.ModuleType("gi.repository.Nautilus")

    class MenuProvider:
        pass

    class MenuItem:
        def __init__(self, name, label, tip="", icon=None):
            self.name, self.label, self.tip, self.icon = name, label, tip, icon
            self.handlers = []

        def connect(self, signal, handler, *data):
            if signal != "activate":
                raise EntryError(f"a menu item has no signal {signal!r}")
            self.handlers.append((handler, data))

        def activate(self):
            for handler, data in self.handlers:
                handler(self, *data)

    module.MenuProvider = MenuProvider
    module.MenuItem = MenuItem
    return module


class FileInfo:
    """A selected item as Nautilus hands it to get_file_items."""

    def __init__(self, path):
        from gi.repository import Gio

        self.path = path
        self.location = Gio.File.new_for_path(path)

    def is_directory(self):
        return os.path.isdir(self.path)

    def get_location(self):
        return self.location

    def get_uri(self):
        return self.location.get_uri()


def run_nautilus(path, paths):
    import gi
    import gi.repository

    real_require = gi.require_version
    gi.require_version = lambda name, version: (
        None if (name, version) == ("Nautilus", "4.0") else real_require(name, version))
    sys.modules["gi.repository.Nautilus"] = gi.repository.Nautilus = nautilus_stub()
    namespace = {"__name__": "quintarrow_extension"}
    with open(path, encoding="utf-8") as f:
        exec(compile(f.read(), path, "exec"), namespace)
    providers = [v for v in namespace.values()
                 if isinstance(v, type) and issubclass(v, gi.repository.Nautilus.MenuProvider)]
    if len(providers) != 1:
        raise EntryError("the extension has no one menu provider")
    provider = providers[0]()
    # Folders, alone or among files, get no entry.
    folder = os.path.dirname(os.path.abspath(paths[0]))
    for selection in ([folder], [paths[0], folder]):
        if provider.get_file_items([FileInfo(p) for p in selection]):
            raise EntryError(f"an entry is offered for {selection}, which holds a folder")
    items = provider.get_file_items([FileInfo(p) for p in paths])
    if len(items) != 1 or items[0].label != "Identify with Quintarrow":
        raise EntryError(f"the files get {[i.label for i in items]}, not the one entry")
    items[0].activate()


FORMATS = {"desktop": run_desktop, "dolphin": run_dolphin, "nemo": run_nemo, "caja": run_caja,
           "nautilus": run_nautilus}


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in FORMATS:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    try:
        FORMATS[sys.argv[1]](sys.argv[2], [os.path.abspath(p) for p in sys.argv[3:]])
    except EntryError as e:
        print(f"{sys.argv[2]}: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
