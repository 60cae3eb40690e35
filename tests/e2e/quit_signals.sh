#!/usr/bin/env bash
# Ended by SIGTERM (a session manager) or SIGINT (Ctrl-C in a terminal), the headless app saves its
# processor state before it quits.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

[ -x "$VESK_STANDALONE_BIN" ] || vesk_fail "no app at $VESK_STANDALONE_BIN"
check="$(dirname "$0")/saved_state.py"

for signal in TERM INT; do
    vesk_fresh_home
    vesk_run_until_signal "SIG$signal" "$signal" env -u DISPLAY -u WAYLAND_DISPLAY -- --pose glissor-05

    # Sparse -> Dense (preset 7) with the morph at 25 and the triangle flavour.
    python3 "$check" "$(vesk_settings_file)" @currentPreset=7 @standaloneOutput=synth:triangle morphPos=25 \
        || vesk_fail "SIG$signal: the state was not saved"
    rm -rf "$VESK_HOME"
    echo "ok: SIG$signal saves the state"
done
