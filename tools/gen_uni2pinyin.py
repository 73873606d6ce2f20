#!/usr/bin/env python3
"""Writes the code-point-to-pinyin table compiled into the till (src/resources/Uni2Pinyin).

Source: the Unihan readings of the Unicode Character Database, as Debian's "unicode-data"
package installs them (/usr/share/unicode/Unihan_Readings.txt.bz2). The package is needed only to
run this script; the generated table is checked in.

Rows: U+3007 and U+4E00..U+9FA5, ascending, one per code point. A row is the code point in four
upper-case hex digits, then a tab and the reading when the character has one. A reading is the
lower-case spelling followed by its tone digit (1-4, 5 for the neutral tone), "u:" for u-umlaut
and "e^" for e-circumflex. Rows end with CR LF; the last row has no line end.

Each character gets one reading: the first value of kMandarin (its most customary reading; for
polyphonic characters the first one listed). A character without kMandarin falls back to the first
reading of kTGHZ2013, then kXHC1983, then kHanyuPinlu, then kHanyuPinyin. U+3007 is not in the
Unihan readings at all; it is read "ling2" as in the common dictionaries.

Usage: tools/gen_uni2pinyin.py [--source Unihan_Readings.txt(.bz2)] [--output path]
"""

import argparse
import bz2
import re
import sys
import unicodedata
from pathlib import Path

DEFAULT_SOURCE = "/usr/share/unicode/Unihan_Readings.txt.bz2"
DEFAULT_OUTPUT = Path(__file__).resolve().parent.parent / "src" / "resources" / "Uni2Pinyin"

CODE_POINTS = [0x3007] + list(range(0x4E00, 0x9FA5 + 1))

# Fields tried in order; the first that a character has gives its reading.
FIELDS = ["kMandarin", "kTGHZ2013", "kXHC1983", "kHanyuPinlu", "kHanyuPinyin"]

# Characters the Unihan readings leave out but shoppers type.
SUPPLEMENT = {0x3007: "líng"}

TONE_MARKS = {"\u0304": "1", "\u0301": "2", "\u030C": "3", "\u0300": "4"}
READING = re.compile(r"^[a-z]+(u:[a-z]*|e\^[a-z]*)?[1-5]$")


def first_reading(field, value):
    """The first reading in a Unihan field value, as the dictionary spells it (with tone marks)."""
    first = value.split()[0]
    if field == "kHanyuPinlu":  # "shàng(12308)": reading and its frequency
        first = first.split("(")[0]
    elif field in ("kTGHZ2013", "kXHC1983", "kHanyuPinyin"):  # "1002.050:shǎng,shàng"
        first = first.split(":", 1)[1].split(",")[0]
    return first


def to_numbered(reading):
    """"lǜ" -> "lu:4", "ế" -> "e^2", "de" -> "de5"."""
    tone = "5"
    out = []
    for ch in unicodedata.normalize("NFD", reading.lower()):
        if ch in TONE_MARKS:
            tone = TONE_MARKS[ch]
        elif ch == "\u0308":  # diaeresis: u-umlaut
            out.append(":")
        elif ch == "\u0302":  # circumflex: e-circumflex
            out.append("^")
        elif "a" <= ch <= "z":
            out.append(ch)
        else:
            raise ValueError("unexpected character %r in reading %r" % (ch, reading))
    result = "".join(out) + tone
    if not READING.match(result):
        raise ValueError("reading %r converts to unexpected %r" % (reading, result))
    return result


def load_fields(source):
    opener = bz2.open if str(source).endswith(".bz2") else open
    fields = {}
    with opener(source, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            if field in FIELDS:
                fields.setdefault(int(code[2:], 16), {})[field] = value
    return fields


def build_rows(fields):
    rows = []
    used = {}
    for cp in CODE_POINTS:
        have = fields.get(cp, {})
        reading = None
        for field in FIELDS:
            if field in have:
                reading = to_numbered(first_reading(field, have[field]))
                used[field] = used.get(field, 0) + 1
                break
        if reading is None and cp in SUPPLEMENT:
            reading = to_numbered(SUPPLEMENT[cp])
            used["supplement"] = used.get("supplement", 0) + 1
        rows.append("%04X" % cp if reading is None else "%04X\t%s" % (cp, reading))
    return rows, used


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", default=DEFAULT_SOURCE)
    parser.add_argument("--output", default=str(DEFAULT_OUTPUT))
    args = parser.parse_args()

    rows, used = build_rows(load_fields(args.source))
    data = "\r\n".join(rows).encode("ascii")
    Path(args.output).write_bytes(data)

    empty = sum(1 for r in rows if "\t" not in r)
    print("%s: %d rows, %d without a reading, %d bytes" % (args.output, len(rows), empty, len(data)))
    for field in FIELDS + ["supplement"]:
        print("  reading from %s: %d" % (field, used.get(field, 0)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
