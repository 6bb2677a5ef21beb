#!/usr/bin/env python3
"""The pointer's cursor as the X server shows it now (XFIXES), as one word: its size, hot spot
and a checksum of its pixels. Two cursors that look alike give the same word.

    cursor.py
"""
import zlib

from Xlib import display


def main():
    d = display.Display()
    if not d.has_extension("XFIXES"):
        raise SystemExit("cursor.py: the X server has no XFIXES")
    d.xfixes_query_version()
    image = d.xfixes_get_cursor_image(d.screen().root)
    pixels = zlib.crc32(b"".join(p.to_bytes(4, "little") for p in image.cursor_image))
    print("%dx%d+%d+%d:%08x" % (image.width, image.height, image.xhot, image.yhot, pixels))


if __name__ == "__main__":
    main()
