#!/usr/bin/env bash
# The LV2 build in jalv on JACK's dummy backend: the host's transport, rolled at a known tempo by
# our own timebase master, starts the generator; the notes come on channel 1, on the 1/16 grid of
# factory preset 0, from its scale and velocity range; stopping the transport ends the held note
# with All Notes Off. A second roll changes the tempo midway: the notes follow the new grid.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

probe=${1:?usage: lv2_host_transport.sh <jack_midi_probe>}
[ -x "$probe" ] || vesk_fail "no probe at $probe"
[ -f "$VESK_LV2_DIR/manifest.ttl" ] || vesk_fail "no LV2 bundle at $VESK_LV2_DIR"
command -v jackd >/dev/null && command -v jalv >/dev/null || vesk_fail "jackd2 and jalv are needed"

vesk_fresh_home
work=$(mktemp -d)
bpm=120

# A server of our own, so parallel runs and other tests do not meet it.
export JACK_DEFAULT_SERVER="vesk-e2e-$$"
export JACK_NO_AUDIO_RESERVATION=1
export LV2_PATH="$(dirname "$VESK_LV2_DIR")"
uri=$(vesk_lv2_uri) || vesk_fail "no plug-in URI in the manifest"

jackd_pid=""
jalv_pid=""
cleanup() {
    exec 3>&- 2>/dev/null
    [ -n "$jalv_pid" ] && kill "$jalv_pid" 2>/dev/null && vesk_wait_exit "$jalv_pid" 5
    [ -n "$jackd_pid" ] && kill "$jackd_pid" 2>/dev/null && vesk_wait_exit "$jackd_pid" 5
    # VESK_KEEP_WORK=<folder> keeps the events and logs for a look after a failure.
    [ -n "${VESK_KEEP_WORK:-}" ] && cp -r "$work" "$VESK_KEEP_WORK"
    rm -rf "$work" "$VESK_HOME"
}
trap cleanup EXIT

jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy --rate 48000 --period 1024 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
for _ in $(seq 50); do
    jack_lsp >/dev/null 2>&1 && break
    sleep 0.1
done
jack_lsp >/dev/null 2>&1 || { cat "$work/jackd.log"; vesk_fail "jackd did not start"; }

# jalv's console reads commands from stdin and quits at its end: keep a pipe open.
mkfifo "$work/stdin"
jalv -n vesk "$uri" <"$work/stdin" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
exec 3>"$work/stdin"
for _ in $(seq 100); do
    jack_lsp 2>/dev/null | grep -q '^vesk:out$' && break
    kill -0 "$jalv_pid" 2>/dev/null || break
    sleep 0.1
done
jack_lsp 2>/dev/null | grep -q '^vesk:out$' || { cat "$work/jalv.log"; jack_lsp; vesk_fail "jalv shows no MIDI output port"; }

check() {
python3 - "$@" <<'PY'
import sys

path, bpm, least = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
lines = open(path).read().split("\n")
rate, period = int(lines[0].split()[1]), int(lines[0].split()[3])
change = None
if lines[1].startswith("change"):
    _, frame, beat = lines[1].split()
    change = (int(frame), float(beat), float(sys.argv[4]))
    least_after = int(sys.argv[5])
skips = [tuple(int(x) for x in l.split()[1:]) for l in lines[1:] if l.startswith("skip ")]
xruns = [int(l.split()[1]) for l in lines[1:] if l.startswith("xrun ")]
events = [tuple(int(x) for x in l.split()) for l in lines[1:] if l.strip() and not l.startswith(("change", "skip", "xrun"))]

# Factory preset 0 at morph 0: scale A, C D E G B in octaves 4..6, velocity 70..115, 1/16 bar slots.
pitches = {12 * o + i + 24 for o in range(4, 7) for i in (0, 2, 4, 7, 11)}

def beat_of(frame):
    if change is None or frame < change[0]:
        return frame / rate * bpm / 60.0
    return change[1] + (frame - change[0]) / rate * change[2] / 60.0

def frames_per_beat(frame):
    return rate * 60.0 / (bpm if change is None or frame < change[0] else change[2])

def fail(msg):
    print("FAIL:", msg)
    if change:
        print("   tempo change at frame %d, beat %.6f, to %g BPM" % change)
    for frame, skipped in skips:
        print("   the transport skipped %d frames to frame %d (JACK xrun)" % (skipped, frame))
    if xruns:
        print("   the server reported xruns near frames", " ".join(str(x) for x in xruns))
    for e in events[:12]:
        print("  ", e)
    print("   ...", len(events), "events")
    sys.exit(1)

def off_grid(beat, frame, origin=0.0):
    sixteenths = (beat - origin) * 4.0
    return abs(sixteenths - round(sixteenths)) * frames_per_beat(frame) / 4.0

# Under load JACK can skip cycles (the transport jumps ahead of the blocks the plug-in ran), and a
# client that did not finish in time can leave the next one its port empty or stale. The notes
# keep to their grid all the same, but around such an xrun a slot can play late (at the start of
# the block after the skipped frames), the pending slot can move to the jump's frame with the notes
# going on in sixteenths from there, and the probe can lose an event or read it a period late. So
# a note-on off every grid so far is a fault only when no xrun came since the note before it;
# after one it may start a grid of its own. Without xruns this is the one grid from beat 0.
disturbances = [at for at, _ in skips] + xruns

def disturbed(start, end):
    return any(start - 2 * period <= x <= end + rate // 2 for x in disturbances)

ons = [e for e in events if (e[2] & 0xF0) == 0x90 and e[4] > 0]
if len(ons) < least:
    fail("only %d note-ons, fewer than %d" % (len(ons), least))

origins, previous = [0.0], 0
for frame, rolling, status, note, vel in ons:
    if status != 0x90:
        fail("note-on not on channel 1: status 0x%02x" % status)
    if not rolling:
        fail("note-on while the transport is stopped")
    fits = [o for o in origins if off_grid(beat_of(frame), frame, o) <= 1.001]
    if fits:
        origins = fits
    elif disturbed(previous, frame):
        origins.append(beat_of(frame))
    else:
        fail("note-on at frame %d (beat %.4f) is off the 1/16 grid" % (frame, beat_of(frame)))
    previous = frame
    if note not in pitches:
        fail("note %d is not from preset 0's scale" % note)
    if not 70 <= vel <= 115:
        fail("velocity %d outside 70..115" % vel)

if change is not None:
    after = [e for e in ons if e[0] >= change[0]]
    if len(after) < least_after:
        fail("only %d note-ons after the tempo change" % len(after))

# No All Notes Off while rolling: the transport is never relocated here, a tempo change included.
if any(e[1] and e[2] == 0xB0 and e[3] == 123 for e in events):
    fail("All Notes Off while the transport rolls")

# The stop: after the last rolling event, the held note's note-off and two All Notes Off on channel 1
# (all lost together when the probe missed that block in an xrun).
stopped = [e for e in events if not e[1]]
ano = [e for e in stopped if e[2] == 0xB0 and e[3] == 123 and e[4] == 0]
last_rolling = max([e[0] for e in events if e[1]], default=0)
stop_disturbed = disturbed(last_rolling, max([e[0] for e in stopped], default=last_rolling))
if len(ano) != 2 and not (stop_disturbed and not ano):
    fail("expected two All Notes Off after the stop, got %d" % len(ano))
if any((e[2] & 0xF0) == 0x90 and e[4] > 0 for e in stopped):
    fail("note-on after the stop")

# Every note-on is ended: by a note-off before the next one, or by the stop. A pair broken across
# an xrun is the probe's lost or doubled read, not the plug-in's.
held, held_at = None, 0
for frame, rolling, status, note, vel in events:
    kind = status & 0xF0
    if kind == 0x90 and vel > 0:
        if held is not None and not disturbed(held_at, frame):
            fail("note %d at frame %d started while %d was held" % (note, frame, held))
        held, held_at = note, frame
    elif kind == 0x80 and note == held:
        held = None
    elif status == 0xB0 and note == 123:
        held = None
if held is not None and not stop_disturbed:
    fail("note %d still held at the end" % held)

print("ok: %d notes on the grid%s, %s"
      % (len(ons), "" if change is None else " through the tempo change",
         "stop with All Notes Off" if ano else "the stop's block lost in an xrun"))
PY
}

"$probe" vesk:out "$bpm" 4 1.5 "$work/events.txt" || { cat "$work/jalv.log"; vesk_fail "the probe failed"; }
kill -0 "$jalv_pid" 2>/dev/null || { cat "$work/jalv.log"; vesk_fail "jalv ended early"; }
# 32 sixteenths in 4 s; with preset 0's two short rests about 20 notes. The floors only say the
# notes keep coming: set where the rests alone reach them about once in 100,000 rolls.
check "$work/events.txt" "$bpm" 6 || { cat "$work/jalv.log"; vesk_fail "MIDI output does not match"; }

# A slower tempo mid-roll: the notes go on, on the new tempo's grid, with no All Notes Off until
# the stop. Two seconds at 120 BPM, four at 90: 40 sixteenths, about 25 notes with the rests.
"$probe" vesk:out "$bpm" 6 1.5 "$work/change.txt" 90 2 || { cat "$work/jalv.log"; vesk_fail "the probe failed"; }
kill -0 "$jalv_pid" 2>/dev/null || { cat "$work/jalv.log"; vesk_fail "jalv ended early"; }
grep -q '^change ' "$work/change.txt" || vesk_fail "the probe did not change the tempo"
check "$work/change.txt" "$bpm" 8 90 3 || { cat "$work/jalv.log"; vesk_fail "MIDI output through the tempo change does not match"; }

echo "ok: LV2 in jalv follows the JACK transport, through a tempo change"
