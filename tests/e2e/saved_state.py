#!/usr/bin/env python3
"""Reads the processor state the stand-alone app saved in its settings file.

    saved_state.py SETTINGS            prints the root's properties and every parameter as key=value
    saved_state.py SETTINGS CHECK...   checks them

A CHECK is ID=VALUE for a parameter (compared as numbers) or @NAME=TEXT for a property of the
state's root element. "filterState" holds JUCE's own base64 ("size.chars", alphabet .A-Za-z0-9+,
6 bits a character, least significant bit first) of a binary XML block: "VC2!", the text length,
the single-line UTF-8 text, a zero byte. The block's framing is checked either way.
"""
import sys
import xml.etree.ElementTree as ET

ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
PROPERTIES = ("stateVersion", "morphCC", "standaloneOutput", "currentPreset")


def juce_base64(text):
    size_text, _, chars = text.partition(".")
    size = int(size_text)
    value = 0
    for i, c in enumerate(chars):
        value |= ALPHABET.index(c) << (6 * i)
    return (value & ((1 << (8 * size)) - 1)).to_bytes(size, "little")


def read_state(settings_path):
    settings = ET.parse(settings_path).getroot()
    encoded = [v.get("val") for v in settings.iter("VALUE") if v.get("name") == "filterState"]
    if not encoded:
        sys.exit("no filterState in " + settings_path)

    return read_block(juce_base64(encoded[0]))


def read_block(block):
    """The state's root element from a state block, its framing checked."""
    if block[:4] != b"VC2!":
        sys.exit("bad magic %r" % block[:4])
    length = int.from_bytes(block[4:8], "little")
    if length != len(block) - 9 or block[-1] != 0:
        sys.exit("bad framing: length %d, block %d bytes" % (length, len(block)))

    text = block[8:8 + length].decode("utf-8")
    if "\n" in text or not text.startswith('<?xml version="1.0" encoding="UTF-8"?> <VeskState '):
        sys.exit("unexpected text: " + text[:120])

    return ET.fromstring(text.split("?> ", 1)[1])


def print_state(state):
    for key in PROPERTIES:
        print("%s=%s" % (key, state.get(key)))
    for p in state.iter("PARAM"):
        print("%s=%s" % (p.get("id"), p.get("value")))


def failed_checks(state, checks):
    """What of the checks does not hold, one text a check."""
    params = {p.get("id"): p.get("value") for p in state.iter("PARAM")}
    failures = []
    for check in checks:
        key, _, want = check.partition("=")
        if key.startswith("@"):
            got = state.get(key[1:])
            ok = got == want
        else:
            got = params.get(key)
            ok = got is not None and abs(float(got) - float(want)) < 1e-4
        if not ok:
            failures.append(f"{key}: saved {got!r}, expected {want!r}")
    return failures


def main():
    state = read_state(sys.argv[1])
    checks = sys.argv[2:]

    if not checks:
        print_state(state)
        return

    failures = failed_checks(state, checks)
    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
