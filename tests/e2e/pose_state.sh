#!/usr/bin/env bash
# The stand-alone app applies a --pose at start-up, and a saved state restored afterwards replaces it:
# the app runs headless and is ended with SIGTERM, then the state it saved is read back.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

[ -x "$VESK_STANDALONE_BIN" ] || vesk_fail "no app at $VESK_STANDALONE_BIN"
check="$(dirname "$0")/saved_state.py"

vesk_fresh_home
trap 'rm -rf "$VESK_HOME"' EXIT

# Runs the app with the given pose until it has started, then quits it the way a session manager would.
run_pose() {
    vesk_run_until_signal "$1" TERM env -u DISPLAY -u WAYLAND_DISPLAY -- --pose "$1"
}

# Dice Roll (preset 1) with Random intervals, Free lengths, morph at 55 and the sine flavour.
run_pose glissor-04
python3 "$check" "$(vesk_settings_file)" @currentPreset=1 @standaloneOutput=synth:sine \
    intervalMode=2 lengthMode=1 morphPos=55 aNote1=0 aNote2=1 bNote1=1 aRest3=1 aVelMin=50 \
    || vesk_fail "glissor-04: the saved state is not the pose"
echo "ok: the pose is applied"

# A different pose on the next start gives way to the state saved by the first run.
run_pose glissor-01
python3 "$check" "$(vesk_settings_file)" @currentPreset=1 @standaloneOutput=synth:sine \
    intervalMode=2 morphPos=55 bNote1=1 \
    || vesk_fail "glissor-01: the restored state did not replace the pose"
echo "ok: the restored state replaces the pose"
