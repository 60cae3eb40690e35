#!/usr/bin/env python3
"""Helpers of ardour_gui_takes.sh.

    ardour_gui_takes.py osc PATH [INT...]      sends one OSC message to Ardour (UDP 127.0.0.1:3819)
    ardour_gui_takes.py takes SESSION START... reads the takes Ardour recorded on track "take" (one
                                               per START, in order) and checks each: every note-on on
                                               the session's 1/16 grid at 120 BPM within Ardour's
                                               1/1920-beat rounding, the first on the first line at
                                               or after START
"""
import glob
import math
import os
import socket
import struct
import sys
import xml.etree.ElementTree as ET

RATE, BPM = 48000, 120.0
SUPERCLOCK = 282240000  # Ardour 7's audio time unit per second
TICKS = 1920  # Ardour's beat ticks


def osc(path, args):
    def pad(b):
        return b + b"\0" * (4 - len(b) % 4)
    msg = pad(path.encode()) + pad(("," + "i" * len(args)).encode())
    for a in args:
        msg += struct.pack(">i", int(a))
    socket.socket(socket.AF_INET, socket.SOCK_DGRAM).sendto(msg, ("127.0.0.1", 3819))


def read_smf(path):
    """The note-ons of a standard MIDI file: its division, then (tick, note, velocity) each."""
    data = open(path, "rb").read()
    assert data[:4] == b"MThd"
    division = struct.unpack(">H", data[12:14])[0]

    def number(body, i):  # a variable-length quantity at i: its value and the index after it
        value = 0
        while True:
            b = body[i]
            i += 1
            value = (value << 7) | (b & 0x7F)
            if b < 0x80:
                return value, i

    pos, notes = 14, []
    while pos < len(data):
        kind, size = data[pos:pos + 4], struct.unpack(">I", data[pos + 4:pos + 8])[0]
        body, pos = data[pos + 8:pos + 8 + size], pos + 8 + size
        if kind != b"MTrk":
            continue
        i, t, status = 0, 0, 0
        while i < len(body):
            delta, i = number(body, i)
            t += delta
            if body[i] in (0xFF, 0xF0, 0xF7):  # meta and system exclusive events: skipped
                length, i = number(body, i + (2 if body[i] == 0xFF else 1))
                i += length
                continue
            if body[i] & 0x80:
                status = body[i]
                i += 1
            n = 1 if status & 0xF0 in (0xC0, 0xD0) else 2
            d = body[i:i + n]
            i += n
            if status & 0xF0 == 0x90 and d[1] > 0:
                notes.append((t, d[0], d[1]))
    return division, notes


def beats_of(pos):
    """A timepos_t string of Ardour 7: "a<superclock>" (audio time) or "b<ticks>" (beat time)."""
    if pos.startswith("a"):
        return int(pos[1:]) / SUPERCLOCK * BPM / 60.0
    if pos.startswith("b"):
        return int(pos[1:]) / TICKS
    return int(pos) / RATE * BPM / 60.0


def takes(session, starts):
    tree = ET.parse(glob.glob(os.path.join(session, "*.ardour"))[0])
    sources = {s.get("id"): s.get("name") for s in tree.iter("Source")}
    regions = []
    for pl in tree.iter("Playlist"):
        if not pl.get("name", "").startswith("take"):
            continue
        for r in pl.iter("Region"):
            # Ardour 7 keeps a region's position after the "@" of its length.
            position = r.get("position") or r.get("length").split("@")[1]
            regions.append((beats_of(position), beats_of(r.get("start", "b0")), sources.get(r.get("source-0"))))
    ok, checked = True, 0
    print("%d take(s) on track take" % len(regions))
    for start in starts:
        # Each take begins where its roll started.
        start_beat = start / RATE * BPM / 60.0
        if not regions:
            break
        position, offset, name = min(regions, key=lambda r: abs(r[0] - start_beat))
        regions.remove((position, offset, name))
        checked += 1
        path = glob.glob(os.path.join(session, "interchange", "*", "midifiles", name))[0]
        division, notes = read_smf(path)
        beats = [position + t / division - offset for t, _, _ in notes]
        first_line = math.ceil(start_beat * 4 - 1e-9) / 4
        off = [(b * 4 - round(b * 4)) / 4 for b in beats]
        worst = max((abs(o) for o in off), default=float("nan"))
        line = "take from %d (beat %.4f): region at beat %.4f, %d notes, first at beat %s, worst off-grid %.4f beat (%.0f samples)" % (
            start, start_beat, position, len(notes), "%.4f" % beats[0] if beats else "-", worst, worst * RATE * 60 / BPM)
        good = len(beats) >= 4 and worst <= 1.0 / TICKS + 1e-9 and abs(beats[0] - first_line) <= 1.0 / TICKS + 1e-9
        print(("ok: " if good else "FAIL: ") + line)
        if not good:
            print("   first beats:", " ".join("%.4f" % b for b in beats[:8]), " offsets (beats):", " ".join("%+.4f" % o for o in off[:8]))
        ok = ok and good
    if checked < len(starts):
        print("FAIL: %d takes for %d starts" % (checked, len(starts)))
        ok = False
    return ok


if __name__ == "__main__":
    if sys.argv[1] == "osc":
        osc(sys.argv[2], sys.argv[3:])
    elif sys.argv[1] == "takes":
        sys.exit(0 if takes(sys.argv[2], [int(a) for a in sys.argv[3:]]) else 1)
