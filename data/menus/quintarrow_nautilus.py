# "Identify with Quintarrow" in the context menu of GNOME Files, for nautilus-python's 4.0 API.
# Offered when every selected item is a file with a local path; each file is analysed in a copy of
# its own, started with an argument vector (never through a shell) and "--", so that a name
# beginning with "-" is a file.
import gi

gi.require_version("Nautilus", "4.0")
from gi.repository import GLib, GObject, Nautilus  # noqa: E402


def local_file_paths(files):
    """The local paths of the selected files, or None when an item is a folder or has no path."""
    paths = []
    for item in files:
        if item.is_directory():
            return None
        location = item.get_location()
        path = location.get_path() if location is not None else None
        if not path:
            return None
        paths.append(path)
    return paths or None


class QuintarrowMenu(GObject.GObject, Nautilus.MenuProvider):
    def get_file_items(self, files):
        paths = local_file_paths(files)
        if paths is None:
            return []
        item = Nautilus.MenuItem(
            name="Quintarrow::Identify",
            label="Identify with Quintarrow",
            tip="Show the file's size, checksums and digests",
            icon="io.github.quintarrow.Quintarrow",
        )
        item.connect("activate", self.identify, paths)
        return [item]

    def identify(self, _item, paths):
        for path in paths:
            # GLib reaps the child itself: no flag asks to keep it.
            GLib.spawn_async(["quintarrow", "--", path], flags=GLib.SpawnFlags.SEARCH_PATH)
