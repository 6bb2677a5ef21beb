#!/usr/bin/env python3
"""The report Quintarrow should write for a file, computed independently of the program.

    expect.py FILE SHOWN_PATH UNITS ENCODING OUT    writes the expected report bytes to OUT
    expect.py --fields REPORT                       prints a report's ten entries, one a line

SHOWN_PATH is the path as the program's path field holds it on the platform; UNITS is the size
of the platform's wide character in bits (16 on Windows, 32 on Linux), which decides what "the last
three characters" are; ENCODING is the code page of the report's narrow text.
"""
import hashlib
import math
import sys
import zlib

HEADER = (b"Quintarrow - Show Hash info on any file.\n"
          b"Include MD5, SHA1, SHA256, SHA512 and more info on the file.\n")
LABELS = ["File Name", "File Size", "File Ext", "CRC32", "Entropy", "MD5", "SHA1", "SHA256", "SHA384", "SHA512"]
CHUNK = 1 << 24


def size_text(size):
    for shift, unit in ((0, "bytes"), (10, "KB"), (20, "MB")):
        if (size >> shift) < 1024:
            return "%d %s." % (size >> shift, unit)
    return "%d GB." % (size >> 30)


def last_three(path, units):
    if units == 32:
        return path[-3:]
    # Windows' wide characters are UTF-16 code units: a character outside the Basic Multilingual
    # Plane is two of them, and the cut may fall between the two halves.
    code_units = path.encode("utf-16-le", "surrogatepass")
    return code_units[-6:].decode("utf-16-le", "surrogatepass")


def narrow(text, encoding, units):
    # What GetDlgItemTextA gives: the system code page, with "?" for each wide character it cannot
    # hold; on Windows (as Wine converts) that is each UTF-16 unit, so two for one emoji.
    out = bytearray()
    for ch in text:
        try:
            out += ch.encode(encoding)
        except UnicodeEncodeError:
            out += b"?" * (2 if units == 16 and ord(ch) > 0xFFFF else 1)
    return bytes(out)


def analyse(path):
    digests = [hashlib.md5(), hashlib.sha1(), hashlib.sha256(), hashlib.sha384(), hashlib.sha512()]
    counts = [0] * 256
    crc = 0
    size = 0
    with open(path, "rb") as f:
        while True:
            block = f.read(CHUNK)
            if not block:
                break
            size += len(block)
            crc = zlib.crc32(block, crc)
            for d in digests:
                d.update(block)
            for value in range(256):
                n = block.count(bytes((value,)))
                if n:
                    counts[value] += n
    entropy = 0.0
    for n in counts:
        if n:
            p = n / size
            entropy -= (math.log(p) / math.log(2.0)) * p
    return size, crc, entropy, [d.hexdigest() for d in digests]


def expected_report(file, shown, units, encoding):
    size, crc, entropy, hexes = analyse(file)
    fields = [shown, size_text(size), last_three(shown, units), "0x%X" % crc, "%.2f" % entropy] + hexes
    out = bytearray(HEADER)
    for label, value in zip(LABELS, fields):
        out += b"\n" + label.encode() + b": " + narrow(value, encoding, units)
    return bytes(out)


def main(argv):
    if len(argv) == 3 and argv[1] == "--fields":
        body = open(argv[2], "rb").read()[len(HEADER):]
        for label, line in zip(LABELS, body.split(b"\n")[1:]):
            print(line.decode("utf-8", "backslashreplace"))
        return 0
    if len(argv) != 6:
        print(__doc__, file=sys.stderr)
        return 2
    file, shown, units, encoding, out = argv[1:]
    with open(out, "wb") as f:
        f.write(expected_report(file, shown, int(units), encoding))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
