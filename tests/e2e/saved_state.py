#!/usr/bin/env python3
"""Checks the processor state the stand-alone app saved in its settings file.

    saved_state.py SETTINGS CHECK...

A CHECK is ID=VALUE for a parameter (compared as numbers) or @NAME=TEXT for a property of the
state's root element. "filterState" holds JUCE's own base64 ("size.chars", 6 bits a character,
least significant bit first) of a binary XML block (magic, length, UTF-8 text).
"""
import struct
import sys
import xml.etree.ElementTree as ET

ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64(text):
    size_text, _, chars = text.partition(".")
    size = int(size_text)
    bits = 0
    for i, c in enumerate(chars):
        bits |= ALPHABET.index(c) << (6 * i)
    return bits.to_bytes((6 * len(chars) + 7) // 8, "little")[:size]


def main():
    settings = ET.parse(sys.argv[1]).getroot()
    values = [v for v in settings.iter("VALUE") if v.get("name") == "filterState"]
    if not values:
        sys.exit("no filterState in the settings file")

    block = juce_base64(values[0].get("val"))
    magic, length = struct.unpack_from("<II", block)
    if magic != 0x21324356:
        sys.exit("the state is not binary XML")
    state = ET.fromstring(block[8:8 + length].decode("utf-8"))
    params = {p.get("id"): p.get("value") for p in state.iter("PARAM")}

    failures = []
    for check in sys.argv[2:]:
        key, _, want = check.partition("=")
        if key.startswith("@"):
            got = state.get(key[1:])
            ok = got == want
        else:
            got = params.get(key)
            ok = got is not None and abs(float(got) - float(want)) < 1e-4
        if not ok:
            failures.append(f"{key}: saved {got!r}, expected {want!r}")

    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
