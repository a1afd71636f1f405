#!/usr/bin/env python3
"""Writes a word list front coded: each line as how many of the line before's
last bytes it does not share, then the rest of it. Sorted lists shrink to a
fraction before gzip, and gzip shrinks them further than it would the list
itself; search/front_coding.h reads it and gives back exactly the same
bytes.

  front_code.py IN OUT [IN OUT ...]

The format ("VFC2" of search/front_coding.h): "VFC2", a flags byte (1: the
list ends with a line feed; 2: the list's size follows, in 8 bytes, least
significant first, so that the reader can make room for it at once), then
for each line how many of the last bytes of the line before it does not
share, in groups of 7 bits, least significant first, the high bit set on
each group but the last, then the rest of its bytes, and LF. A line is the
bytes between two LFs, so a CR before the LF, a NUL or a SUB is kept like
any other byte.

Counting what goes rather than what stays is what makes it small: the words
of a sorted list change their ends the same way whatever their stems'
lengths (книга, книгата; работа, работата), so gzip finds the same bytes
again, where a count of the bytes kept changes with each stem's length.
"""
import os
import sys

MAGIC = b"VFC2"


def encode(data):
    lines = data.split(b"\n")
    ends_with_lf = len(data) > 0 and data.endswith(b"\n")
    if ends_with_lf or not data:
        lines.pop()  # what follows the last LF is no line
    out = bytearray(MAGIC)
    out.append((1 if ends_with_lf else 0) | 2)
    out += len(data).to_bytes(8, "little")
    previous = b""
    for line in lines:
        shared = 0
        limit = min(len(line), len(previous))
        while shared < limit and line[shared] == previous[shared]:
            shared += 1
        dropped = len(previous) - shared
        while dropped >= 0x80:
            out.append(0x80 | (dropped & 0x7F))
            dropped >>= 7
        out.append(dropped)
        out += line[shared:]
        out.append(0x0A)
        previous = line
    return bytes(out)


def main():
    pairs = sys.argv[1:]
    for source, target in zip(pairs[::2], pairs[1::2]):
        with open(source, "rb") as file:
            data = file.read()
        with open(target + ".part", "wb") as file:
            file.write(encode(data))
        os.replace(target + ".part", target)


if __name__ == "__main__":
    main()
