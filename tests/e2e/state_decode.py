#!/usr/bin/env python3
"""Prints the processor state the app saved: decodes "filterState" from the shell's settings
file (JUCE's own base64: "size.chars", alphabet .A-Za-z0-9+, 6 bits per char, low bits first),
checks the block's framing and prints the root's properties and every parameter as key=value."""
import sys
import xml.etree.ElementTree as ET

ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64(text):
    size_text, _, chars = text.partition(".")
    size = int(size_text)
    value = 0
    for i, c in enumerate(chars):
        value |= ALPHABET.index(c) << (6 * i)
    return (value & ((1 << (8 * size)) - 1)).to_bytes(size, "little")


def main(settings_path):
    settings = ET.parse(settings_path).getroot()
    encoded = [v.get("val") for v in settings.iter("VALUE") if v.get("name") == "filterState"]
    if not encoded:
        sys.exit("no filterState in " + settings_path)

    block = juce_base64(encoded[0])
    if block[:4] != b"VC2!":
        sys.exit("bad magic %r" % block[:4])
    length = int.from_bytes(block[4:8], "little")
    if length != len(block) - 9 or block[-1] != 0:
        sys.exit("bad framing: length %d, block %d bytes" % (length, len(block)))

    text = block[8:8 + length].decode("utf-8")
    if "\n" in text or not text.startswith('<?xml version="1.0" encoding="UTF-8"?> <VeskState '):
        sys.exit("unexpected text: " + text[:120])

    root = ET.fromstring(text.split("?> ", 1)[1])
    for key in ("stateVersion", "morphCC", "standaloneOutput", "currentPreset"):
        print("%s=%s" % (key, root.get(key)))
    for param in root.iter("PARAM"):
        print("%s=%s" % (param.get("id"), param.get("value")))


if __name__ == "__main__":
    main(sys.argv[1])
