#!/usr/bin/env python3
"""Helpers of ardour_gui_takes.sh.

    ardour_gui_takes.py port PID               the UDP port of Ardour's OSC surface (3819, or the
                                               next free one after it) that process PID holds
    ardour_gui_takes.py osc PATH [INT...]      sends one OSC message to Ardour (UDP 127.0.0.1, the
                                               port in VESK_OSC_PORT)
    ardour_gui_takes.py takes SESSION START... reads the takes Ardour recorded on track "take" (one
                                               per START, in order; "r" for a start again where the
                                               transport stopped) and checks each: every note-on on
                                               the session's 1/16 grid within Ardour's 1/1920-beat
                                               rounding, the first on the first line at or after
                                               where the take begins
    ardour_gui_takes.py loop SESSION FROM TO   reads the loop take (a loop from sample FROM to TO)
                                               and checks every pass: each 1/16 line of the loop
                                               once, the first one a whole sixteenth long, no note
                                               at the loop's end, nothing held across it, no All
                                               Notes Off of the plug-in's; Ardour's own (CC64 = 0
                                               and CC123 on all 16 channels) are shown with the
                                               notes they cut, and fail nothing

The session's tempo: VESK_BPM (default 120) from its start, and VESK_TEMPO ("bpm@sample") from
there on.
"""
import glob
import math
import os
import socket
import struct
import sys
import xml.etree.ElementTree as ET

RATE = 48000
SUPERCLOCK = 282240000  # Ardour 7's audio time unit per second
TICKS = 1920  # Ardour's beat ticks
TOLERANCE = 1.0 / TICKS + 1e-9


def tempo_map():
    """(sample, beat, bpm) of each tempo section, from the session's start."""
    bpm = float(os.environ.get("VESK_BPM", "120"))
    sections = [(0, 0.0, bpm)]
    change = os.environ.get("VESK_TEMPO", "")
    if change:
        new, at = change.split("@")
        at = int(at)
        sections.append((at, at / RATE * bpm / 60.0, float(new)))
    return sections


def beat_at(sample):
    start, beat, bpm = [s for s in tempo_map() if s[0] <= sample][-1] if sample >= 0 else tempo_map()[0]
    return beat + (sample - start) / RATE * bpm / 60.0


def samples_per_beat(beat):
    sections = [s for s in tempo_map() if s[1] <= beat] or tempo_map()[:1]
    return RATE * 60.0 / sections[-1][2]


def osc_port(pid):
    """The OSC port among the UDP ports process pid holds; None when it holds none."""
    inodes = set()
    for fd in glob.glob("/proc/%d/fd/*" % pid):
        try:
            link = os.readlink(fd)
        except OSError:
            continue
        if link.startswith("socket:["):
            inodes.add(link[8:-1])
    ports = []
    for table in ("/proc/net/udp", "/proc/net/udp6"):
        try:
            rows = open(table).read().splitlines()[1:]
        except OSError:
            continue
        for row in rows:
            fields = row.split()
            if fields[9] in inodes:
                ports.append(int(fields[1].split(":")[1], 16))
    ours = sorted(p for p in ports if 3819 <= p < 3819 + 20)
    return ours[0] if ours else None


def osc(path, args):
    def pad(b):
        return b + b"\0" * (4 - len(b) % 4)
    msg = pad(path.encode()) + pad(("," + "i" * len(args)).encode())
    for a in args:
        msg += struct.pack(">i", int(a))
    port = int(os.environ["VESK_OSC_PORT"])
    socket.socket(socket.AF_INET, socket.SOCK_DGRAM).sendto(msg, ("127.0.0.1", port))


def read_smf(path):
    """The notes and controllers of a standard MIDI file, in the file's order: its division, then
    (tick, kind, number, channel, value) each, kind "on" or "off" with the note and its velocity (a
    note-on of velocity 0 is an "off"), or "cc" with the controller and its value; channels from 1."""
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

    pos, events = 14, []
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
            channel = (status & 0x0F) + 1
            if status & 0xF0 == 0x90 and d[1] > 0:
                events.append((t, "on", d[0], channel, d[1]))
            elif status & 0xF0 == 0x80 or (status & 0xF0 == 0x90 and d[1] == 0):
                events.append((t, "off", d[0], channel, d[1]))
            elif status & 0xF0 == 0xB0:
                events.append((t, "cc", d[0], channel, d[1]))
    return division, events


def beats_of(pos):
    """A timepos_t string of Ardour 7: "a<superclock>" (audio time) or "b<ticks>" (beat time)."""
    if pos.startswith("a"):
        return beat_at(int(pos[1:]) / SUPERCLOCK * RATE)
    if pos.startswith("b"):
        return int(pos[1:]) / TICKS
    return beat_at(int(pos))


def session_tree(session):
    return ET.parse(glob.glob(os.path.join(session, "*.ardour"))[0])


def take_regions(tree):
    """Position, start in the source (beats) and source name of each region on track "take"."""
    sources = {s.get("id"): s.get("name") for s in tree.iter("Source")}
    regions = []
    for pl in tree.iter("Playlist"):
        if not pl.get("name", "").startswith("take"):
            continue
        for r in pl.iter("Region"):
            # Ardour 7 keeps a region's position after the "@" of its length.
            position = r.get("position") or r.get("length").split("@")[1]
            regions.append((beats_of(position), beats_of(r.get("start", "b0")), sources.get(r.get("source-0"))))
    return regions


def source_events(session, name):
    """The events of a take's source, as read_smf gives them, at their beat in the source."""
    path = glob.glob(os.path.join(session, "interchange", "*", "midifiles", name))[0]
    division, events = read_smf(path)
    return [(e[0] / division,) + e[1:] for e in events]


def off_grid(beat):
    return (beat * 4 - round(beat * 4)) / 4


SUSTAIN, ALL_NOTES_OFF = 64, 123


def notes_off(events):
    """The All Notes Off among a take's events (as source_events gives them): Ardour's own, a
    CC64 = 0 and a CC123 on each of the 16 channels at one time (as it records at a loop's wrap), as
    (beat, [(note, beat it began)...] the notes sounding then, which a synth playing the take cuts);
    and the rest, the plug-in's (CC123 on channel 1, sent twice, of which the take keeps one), as the
    beat of each."""
    ccs = [i for i, e in enumerate(events) if e[1] == "cc" and e[2] in (SUSTAIN, ALL_NOTES_OFF)]
    groups = []
    for i in ccs:
        if groups and events[i][0] - events[groups[-1][-1]][0] <= TOLERANCE:
            groups[-1].append(i)
        else:
            groups.append([i])
    ardours = {}  # index of each CC123 that is Ardour's: the beat of its group
    theirs = []
    for group in groups:
        offs = [i for i in group if events[i][2] == ALL_NOTES_OFF]
        first = {}
        for i in offs:
            first.setdefault(events[i][3], i)
        if len(first) == 16:
            beat = events[group[0]][0]
            ardours.update((i, beat) for i in first.values())
            offs = [i for i in offs if i not in first.values()]
        if offs:
            theirs.append(events[offs[0]][0])
    cut, sounding = {}, {}
    for i, (t, kind, number, channel, _) in enumerate(events):
        if kind == "on":
            sounding[(number, channel)] = t
        elif kind == "off":
            sounding.pop((number, channel), None)
        elif i in ardours:
            notes = cut.setdefault(ardours[i], [])
            for key in [k for k in sounding if k[1] == channel]:
                notes.append((key[0], sounding.pop(key)))
    return sorted(cut.items()), theirs


def ardours_note(notes, where, at):
    """A line on one of Ardour's All Notes Off, where it came and the notes it cut (at(beat) gives
    a beat of the source in the session)."""
    return "Ardour's CC64 = 0 and CC123 on all 16 channels %s, cutting %d note(s)%s" % (
        where, len(notes), ":" * bool(notes) + ",".join(" %d from beat %.4f" % (n, at(t)) for n, t in sorted(notes, key=lambda n: n[1])))


def takes(session, starts):
    regions = take_regions(session_tree(session))
    ok = True
    print("%d take(s) on track take" % len(regions))
    previous_end = None
    for start in starts:
        if start == "r":
            # Again where the transport stopped, armed once rolling: the first take that begins
            # after the last one's end (the arm lands 3 to 6 beats after it, varying from take to take).
            if previous_end is None or not regions:
                print("FAIL: no take to start again after")
                ok = False
                continue
            begin = previous_end
            match = [r for r in regions if r[0] > begin]
        else:
            begin = beat_at(int(start))
            match = [r for r in regions if abs(r[0] - begin) <= 0.5]
        if not match:
            print("FAIL: no take begins %s beat %.4f (start %s)" % ("after" if start == "r" else "near", begin, start))
            ok = False
            continue
        position, offset, name = min(match, key=lambda r: abs(r[0] - begin))
        regions.remove((position, offset, name))
        recorded = source_events(session, name)
        beats = [position + t - offset for t, kind, _, _, _ in recorded if kind == "on"]
        # A take after an arm while stopped with no locate since is early by the track's latency
        # (Ardour's disk writer; see the README), as a start again can be: the notes keep their
        # grid among themselves, shifted by that, which is told apart.
        shift = 0.0
        if start == "r" and beats:
            shift = sum(off_grid(b) for b in beats) / len(beats)
            if not 250 <= -shift * samples_per_beat(beats[0]) <= 290:
                shift = 0.0
        beats = [b - shift for b in beats]
        first_line = math.ceil((position - shift) * 4 - 1e-9) / 4
        off = [off_grid(b) for b in beats]
        worst = max((abs(o) for o in off), default=float("nan"))
        # In samples at the tempo where each note is, as a tempo change makes them differ.
        worst_samples = max((abs(o) * samples_per_beat(b) for o, b in zip(off, beats)), default=float("nan"))
        previous_end = beats[-1] if beats else position
        line = "take from %s: region at beat %.4f, %d notes, first at beat %s, worst off-grid %.4f beat (%.1f samples)%s" % (
            start, position, len(beats), "%.4f" % beats[0] if beats else "-", worst, worst_samples,
            ", recorded %.0f samples early by Ardour" % (-shift * samples_per_beat(beats[0])) if shift else "")
        good = len(beats) >= 4 and worst <= TOLERANCE and abs(beats[0] - first_line) <= TOLERANCE
        print(("ok: " if good else "FAIL: ") + line)
        if not good:
            # From the first note off the grid, if any: after a tempo change that is far in.
            k = next((k for k, o in enumerate(off) if abs(o) > TOLERANCE), 0)
            print("   %d off the grid; beats from note %d:" % (sum(abs(o) > TOLERANCE for o in off), k + 1),
                  " ".join("%.4f" % b for b in beats[k:k + 8]), " offsets (samples):",
                  " ".join("%+.1f" % (o * samples_per_beat(b)) for o, b in zip(off[k:k + 8], beats[k:k + 8])))
        # Controllers are no notes: Ardour's own All Notes Off are shown, the plug-in's too.
        ardours, theirs = notes_off(recorded)
        at = lambda b: position + b - offset
        for t, cut in ardours:
            print("   " + ardours_note(cut, "at beat %.4f" % at(t), at))
        for t in theirs:
            print("   the plug-in's All Notes Off at beat %.4f" % at(t))
        ok = ok and good
    return ok


def loop(session, start, end):
    """Every pass of a loop take, read from its source (one recording from the loop's start)."""
    tree = session_tree(session)
    begin, finish = beat_at(start), beat_at(end)
    length = finish - begin
    names = {name for _, _, name in take_regions(tree)}
    if len(names) != 1:
        print("FAIL: %d sources on track take, one loop take expected" % len(names))
        return False
    name = names.pop()
    recorded = source_events(session, name)
    notes = [(t, kind, note) for t, kind, note, _, _ in recorded if kind != "cc"]
    ardours, theirs = notes_off(recorded)
    passes = int(max((t for t, _, _ in notes), default=0) // length) + 1
    print("loop take %s: %d notes in %d pass(es) of %.2f beats" % (name, sum(k == "on" for _, k, _ in notes), passes, length))
    for position, offset, _ in sorted(take_regions(tree), key=lambda r: r[1]):
        print("   a region at beat %.4f shows it from its beat %.4f" % (position, offset))
    ok = passes >= 2
    for p in range(passes):
        lo, hi = p * length, (p + 1) * length
        last = p == passes - 1
        events = [(t - lo, kind, note) for t, kind, note in notes if lo - TOLERANCE <= t < hi + TOLERANCE]
        # A note on the tick of the loop's end is the next pass's first: the take records the
        # samples past the end there.
        ons = [t for t, kind, _ in events if kind == "on" and -TOLERANCE / 2 <= t < length - TOLERANCE / 2]
        lines = int(round(length * 4)) if not last else len(ons)
        problems = []
        if len(ons) != lines or any(abs(t - k / 4) > TOLERANCE for k, t in enumerate(ons)):
            wrong = [t for k, t in enumerate(ons) if abs(t - k / 4) > TOLERANCE]
            problems.append("%d notes for %d lines, first off its line at beat %s" % (
                len(ons), lines, "%.4f" % (begin + wrong[0]) if wrong else "-"))
        held, first_off = {}, None
        for t, kind, note in sorted(events, key=lambda e: (e[0], e[1] == "on")):
            if kind == "on" and t < length - TOLERANCE / 2:
                held[note] = t
            elif kind == "off" and note in held:
                if held.pop(note) <= TOLERANCE and first_off is None:
                    first_off = t
        if first_off is None or abs(first_off - 0.25) > TOLERANCE:
            problems.append("the first line's note lasts %s beats" % ("%.4f" % first_off if first_off is not None else "-"))
        if held and not last:
            problems.append("held across the loop's end: %s" % " ".join("%d from %.4f" % (n, begin + t) for n, t in held.items()))
        inside = lambda t: lo - TOLERANCE / 2 <= t < hi - TOLERANCE / 2 or (last and t >= hi - TOLERANCE / 2)
        for t in theirs:
            if inside(t):
                problems.append("the plug-in's All Notes Off %.0f samples into the pass" % ((t - lo) * samples_per_beat(begin + t)))
        print(("ok: " if not problems else "FAIL: ") + "pass %d: %d notes%s" % (p + 1, len(ons), "" if not problems else "; " + "; ".join(problems)))
        for t, cut in ardours:
            if inside(t):
                print("   " + ardours_note(cut, "%.0f samples into the pass" % ((t - lo) * samples_per_beat(begin + t)), lambda b: begin + b))
        ok = ok and not problems
    if ardours:
        print("Ardour's own All Notes Off: %d, cutting %d note(s) in all" % (len(ardours), sum(len(c) for _, c in ardours)))
    return ok


if __name__ == "__main__":
    if sys.argv[1] == "port":
        port = osc_port(int(sys.argv[2]))
        if port is None:
            sys.exit(1)
        print(port)
    elif sys.argv[1] == "osc":
        osc(sys.argv[2], sys.argv[3:])
    elif sys.argv[1] == "takes":
        sys.exit(0 if takes(sys.argv[2], sys.argv[3:]) else 1)
    elif sys.argv[1] == "loop":
        sys.exit(0 if loop(sys.argv[2], int(sys.argv[3]), int(sys.argv[4])) else 1)
