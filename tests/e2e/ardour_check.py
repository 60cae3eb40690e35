#!/usr/bin/env python3
"""Checks what ardour_host.sh recorded in Ardour, and reads or edits the plug-in state a session holds.

    ardour_check.py notes ROLL TOLERANCE [grid]   note-ons of factory preset 0 on channel 1, each ended,
                                                  no All Notes Off while rolling; with "grid" every
                                                  note-on within TOLERANCE samples of the session's
                                                  1/16 grid from beat 0 (through a tempo change)
    ardour_check.py audio ROLL                    the track's audio: heard, below full scale, no NaN
    ardour_check.py state SESSION FORMAT CHECK... the saved state holds the checks (as saved_state.py)
    ardour_check.py set SESSION FORMAT @PROP=TEXT changes a property of the saved state

ROLL is a file ardour_session.lua wrote. SESSION is a session folder, FORMAT LV2 or VST3: an LV2
keeps its state in plugins/<id>/state<n>/state.ttl as JUCE's own base64 of the state block; a VST3
in the session file as standard base64 of a VST3 preset: "VST3", version, class id, the offset of the
chunk list, the chunks ("Comp" the component's: the block, then JUCE's private data), and the list
("List", count, then id, offset and size of each chunk).
"""
import base64
import glob
import os
import re
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import saved_state  # noqa: E402

# Factory preset 0 at morph 0: scale A, C D E G B in octaves 4..6, velocity 70..115, 1/16 bar slots.
PITCHES = {12 * o + i + 24 for o in range(4, 7) for i in (0, 2, 4, 7, 11)}
BPM = 120.0


def read_roll(path):
    lines = open(path).read().split("\n")
    head = lines[0].split()
    roll = {"rate": int(head[1]), "period": int(head[3]), "start": int(head[5]), "change": None}
    events = []
    for line in lines[1:]:
        words = line.split()
        if not words:
            continue
        if words[0] == "change":
            roll["change"] = (int(words[1]), float(words[2]))
        elif words[0] == "rolled":
            roll["cycles"], roll["through"], roll["stop"], roll["dropped"] = (int(words[i]) for i in (1, 4, 6, 8))
        elif words[0] == "peak":
            roll["peak"], roll["nan"] = float(words[1]), int(words[3])
        else:
            events.append(tuple(int(w) for w in words))
    roll["events"] = events
    return roll


def fail(msg, events=()):
    print("FAIL:", msg)
    events = list(events)
    if len(events) > 16:
        print("   the first 16 of %d:" % len(events))
    for e in events[:16]:
        print("  ", e)
    sys.exit(1)


def check_notes(roll, tolerance, grid):
    rate, change, events = roll["rate"], roll["change"], roll["events"]

    def beat_of(sample):
        if change is None or sample < change[0]:
            return sample / rate * BPM / 60.0
        return change[0] / rate * BPM / 60.0 + (sample - change[0]) / rate * change[1] / 60.0

    def samples_per_sixteenth(sample):
        bpm = BPM if change is None or sample < change[0] else change[1]
        return rate * 60.0 / bpm / 4.0

    # A log that missed events or stopped running says nothing of the plug-in.
    if roll["dropped"]:
        fail("the log had no room for %d events" % roll["dropped"])
    if roll["through"] < roll["stop"]:
        fail("the log ran %d cycles, through sample %d, but the transport rolled to %d"
             % (roll["cycles"], roll["through"], roll["stop"]))

    ons = [e for e in events if (e[2] & 0xF0) == 0x90 and e[4] > 0]
    if len(ons) < 4:
        fail("only %d note-ons" % len(ons), events)
    for sample, rolling, status, note, vel in ons:
        if status != 0x90 or not rolling:
            fail("note-on at %d not on channel 1 while rolling" % sample, events)
        if note not in PITCHES or not 70 <= vel <= 115:
            fail("note %d velocity %d is not preset 0's" % (note, vel), events)
        if grid:
            sixteenths = beat_of(sample) * 4.0
            off = abs(sixteenths - round(sixteenths)) * samples_per_sixteenth(sample)
            if off > tolerance:
                fail("note-on at sample %d is %.1f samples off the session's 1/16 grid" % (sample, off), ons)
    if change is not None and not [e for e in ons if e[0] > change[0] + rate]:
        fail("no note-ons after the tempo change", ons)

    if any(e[1] and e[2] == 0xB0 and e[3] == 123 for e in events):
        fail("All Notes Off while the transport rolls", events)

    held = None
    for sample, rolling, status, note, vel in events:
        kind = status & 0xF0
        if kind == 0x90 and vel > 0:
            if held is not None:
                fail("note %d at sample %d started while %d was held" % (note, sample, held), events)
            held = note
        elif (kind == 0x80 or (kind == 0x90 and vel == 0)) and note == held:
            held = None
        elif status == 0xB0 and note == 123:
            held = None
    if held is not None:
        fail("note %d never ended" % held, events)
    print("ok: %d note-ons%s, each ended" % (len(ons), " on the grid" if grid else ""))


def check_audio(roll):
    if roll["nan"]:
        fail("the track's audio holds NaN")
    if not 1.0e-3 < roll["peak"] < 1.0:
        fail("the track's audio peaks at %.6f: silent or beyond full scale" % roll["peak"])
    print("ok: the built-in engine is heard, peak %.4f" % roll["peak"])


def juce_base64_encode(data):
    value = int.from_bytes(data, "little")
    chars = (len(data) * 8 + 5) // 6
    return "%d.%s" % (len(data), "".join(saved_state.ALPHABET[(value >> (6 * i)) & 63] for i in range(chars)))


def frame(text):
    body = text.encode("utf-8")
    return b"VC2!" + len(body).to_bytes(4, "little") + body + b"\0"


def block_length(block):
    return 9 + int.from_bytes(block[4:8], "little")


class StoredState:
    """The plug-in's state block where the session keeps it, read and written in place."""

    def __init__(self, session, fmt):
        self.fmt = fmt
        if fmt == "LV2":
            files = sorted(glob.glob(os.path.join(session, "plugins", "*", "state*", "state.ttl")),
                           key=lambda f: int(re.sub(r"\D", "", os.path.basename(os.path.dirname(f))) or 0))
            if not files:
                fail("no LV2 state in " + session)
            self.path = files[-1]
            self.text = open(self.path).read()
            self.match = re.search(r':StateString> "([0-9]+\.[^"]*)"', self.text)
            if not self.match:
                fail("no state string in " + self.path)
            self.block = saved_state.juce_base64(self.match.group(1))
        else:
            self.path = [f for f in glob.glob(os.path.join(session, "*.ardour"))][0]
            self.text = open(self.path).read()
            self.match = re.search(r"<chunk>([A-Za-z0-9+/=\s]+)</chunk>", self.text)
            if not self.match:
                fail("no VST3 chunk in " + self.path)
            preset = base64.b64decode(self.match.group(1))
            if preset[:4] != b"VST3":
                fail("the VST3 chunk is no VST3 preset")
            self.head = preset[:40]
            at = int.from_bytes(preset[40:48], "little")
            count = int.from_bytes(preset[at + 4:at + 8], "little")
            self.chunks = []
            for i in range(count):
                entry = preset[at + 8 + 20 * i:at + 28 + 20 * i]
                offset, size = int.from_bytes(entry[4:12], "little"), int.from_bytes(entry[12:20], "little")
                self.chunks.append([entry[:4], preset[offset:offset + size]])
            self.block = dict(self.chunks)[b"Comp"]
        self.rest = self.block[block_length(self.block):]
        self.block = self.block[:block_length(self.block)]

    def vst3_preset(self, component):
        body, entries = b"", b""
        for chunk_id, data in self.chunks:
            data = component if chunk_id == b"Comp" else data
            entries += chunk_id + (48 + len(body)).to_bytes(8, "little") + len(data).to_bytes(8, "little")
            body += data
        listing = b"List" + len(self.chunks).to_bytes(4, "little") + entries
        return self.head + (48 + len(body)).to_bytes(8, "little") + body + listing

    def root(self):
        return saved_state.read_block(self.block)

    def write(self, root):
        block = frame('<?xml version="1.0" encoding="UTF-8"?> ' + ET.tostring(root, encoding="unicode")) + self.rest
        encoded = juce_base64_encode(block) if self.fmt == "LV2" else base64.b64encode(self.vst3_preset(block)).decode()
        text = self.text[:self.match.start(1)] + encoded + self.text[self.match.end(1):]
        open(self.path, "w").write(text)


def main():
    what, args = sys.argv[1], sys.argv[2:]
    if what == "notes":
        check_notes(read_roll(args[0]), float(args[1]), args[2:3] == ["grid"])
    elif what == "audio":
        check_audio(read_roll(args[0]))
    elif what == "state":
        failures = saved_state.failed_checks(StoredState(args[0], args[1]).root(), args[2:])
        if failures:
            fail("the session's plug-in state: " + "; ".join(failures))
    elif what == "set":
        stored = StoredState(args[0], args[1])
        root = stored.root()
        for change in args[2:]:
            key, _, value = change.partition("=")
            root.set(key.lstrip("@"), value)
        stored.write(root)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
