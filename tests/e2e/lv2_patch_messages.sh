#!/usr/bin/env bash
# The LV2 build tells its host every parameter's value when it starts and after a restore, once,
# and otherwise only what changes: a small host of our own runs it for 300 blocks and reads the
# patch:Set messages on its output port. A value the host sets is not sent back.
#
#   lv2_patch_messages.sh <lv2_patch_probe>
set -uo pipefail
. "$(dirname "$0")/lib.sh"

probe=${1:?usage: lv2_patch_messages.sh <lv2_patch_probe>}
[ -x "$probe" ] || vesk_fail "no probe at $probe"
[ -f "$VESK_LV2_DIR/manifest.ttl" ] || vesk_fail "no LV2 bundle at $VESK_LV2_DIR"

vesk_fresh_home
work=$(mktemp -d)
vesk_cleanup_on_exit "$work"
export LV2_PATH="$(dirname "$VESK_LV2_DIR")"
uri=$(vesk_lv2_uri) || vesk_fail "no plug-in URI in the manifest"
count=$(grep -c '^	a lv2:Parameter ;' "$VESK_LV2_DIR/dsp.ttl")

# The host sets the internal tempo in block 100, saves in block 150 and restores that in block 200.
"$probe" "$uri" 300 100:set=internalTempo=137 150:save 200:restore >"$work/sets.txt" 2>"$work/probe.log" \
    || { cat "$work/probe.log"; vesk_fail "the probe failed"; }

python3 - "$work/sets.txt" "$count" <<'PY' || vesk_fail "the plug-in's patch:Set messages do not match"
import sys

lines = [l.split() for l in open(sys.argv[1]) if l.strip()]
parameters = int(sys.argv[2])
sets = [(int(b), name, float(v)) for b, name, v in lines]

def fail(msg):
    print("FAIL:", msg)
    for s in sets[:10]:
        print("  ", s)
    print("   ...", len(sets), "patch:Set in all")
    sys.exit(1)

def block(b):
    return [s for s in sets if s[0] == b]

def each_once(b, when, tempo):
    names = [s[1] for s in block(b)]
    if len(names) != parameters or len(set(names)) != parameters:
        fail("%s: %d patch:Set for %d names, not each of the %d parameters once" % (when, len(names), len(set(names)), parameters))
    got = [s[2] for s in block(b) if s[1] == "internalTempo"]
    if got != [tempo]:
        fail("%s: internalTempo sent as %s, the plug-in holds %g" % (when, got, tempo))

each_once(0, "the first block", 120.0)
each_once(200, "the block after the restore", 137.0)
extra = [s for s in sets if s[0] not in (0, 200)]
if extra:
    fail("%d patch:Set in blocks where no value changed (the first in block %d)" % (len(extra), extra[0][0]))
print("ok: each of the %d parameters once at the start and once after the restore, nothing else" % parameters)
PY
echo "ok: the LV2 reports its values to the host"
