#!/usr/bin/env python3
"""Writes the seeds of dense matches into the fuzzer's corpus (named by
their SHA-1, as libFuzzer names its inputs).

A mutated input rarely holds a few hundred lines that end with its ending,
so from random bytes alone the fuzzer seldom sees a pass that meets
candidates in most of its 64-byte steps (which it then writes without a
branch), nor a held list of 256 matches or more (whose sort buckets long
ranges through scratch memory in stretches). These seeds are such lists,
read in the program's own blocks: short lines, most of them matches,
some sharing more bytes before the ending than a sort key holds; one in
Cyrillic with a three-byte ending, CR LF and a NUL near the end, one with
a SUB there, and one of lines of at most two bytes before the ending.

    python3 tests/fuzz/dense_seeds.py [CORPUS_DIR]
"""
import hashlib
import random
import sys
from pathlib import Path

# The input as the fuzzer takes it: a byte that picks the block size (255:
# the program's own), one that gives the ending's length, the list, then
# the ending.
PROGRAM_BLOCK = 255


def write(corpus, ending, lines, rnd, special=None, crlf=0.0):
    body = bytearray()
    for line in lines:
        body += line + (b"\r\n" if rnd.random() < crlf else b"\n")
    if special is not None:
        body[len(body) - 200:len(body) - 200] = special
    data = bytes([PROGRAM_BLOCK, len(ending)]) + bytes(body) + ending
    assert len(data) <= 16384, "longer than the fuzzer's -max_len"
    (corpus / hashlib.sha1(data).hexdigest()).write_bytes(data)


def words(rnd, count, alphabet, ending, share, stems):
    lines = []
    for _ in range(count):
        if rnd.random() < 0.3:
            stem = rnd.choice(stems)  # longer than a key: ties to sort further
        else:
            stem = bytes(rnd.choice(alphabet) for _ in range(rnd.randint(0, 9)))
        lines.append(stem + (ending if rnd.random() < share else bytes([rnd.choice(alphabet)])))
    return lines


def main():
    corpus = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).parent / "corpus"
    rnd = random.Random(7)
    latin = b"abcdefghijklmnoprstuvz"
    stems = [bytes(rnd.choice(latin) for _ in range(rnd.randint(10, 20))) for _ in range(6)]
    write(corpus, b"ta", words(rnd, 1100, latin, b"ta", 0.6, stems), rnd)
    cyrillic = bytes(range(0xE0, 0x100))
    ita = "ита".encode("cp1251")
    stems = [bytes(rnd.choice(cyrillic) for _ in range(rnd.randint(10, 20))) for _ in range(6)]
    write(corpus, ita, words(rnd, 1000, cyrillic, ita, 0.5, stems), rnd, special=b"\0", crlf=0.3)
    write(corpus, b"ta", words(rnd, 1100, latin, b"ta", 0.5, stems), rnd, special=b"\x1a")
    write(corpus, b"ta", [bytes(rnd.choice(b"ab") for _ in range(rnd.randint(0, 2))) + b"ta"
                          for _ in range(2600)], rnd)


if __name__ == "__main__":
    main()
