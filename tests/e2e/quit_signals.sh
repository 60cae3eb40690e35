#!/usr/bin/env bash
# Ended by SIGTERM (a session manager) or SIGINT (Ctrl-C in a terminal), the headless app saves its
# processor state before it quits.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

[ -x "$VESK_STANDALONE_BIN" ] || vesk_fail "no app at $VESK_STANDALONE_BIN"
check="$(dirname "$0")/saved_state.py"

for signal in TERM INT; do
    vesk_fresh_home
    log="$HOME/app.log"
    env -u DISPLAY -u WAYLAND_DISPLAY "$VESK_STANDALONE_BIN" --pose glissor-05 >"$log" 2>&1 &
    pid=$!
    sleep 3
    kill -0 "$pid" 2>/dev/null || { cat "$log"; vesk_fail "SIG$signal: the app ended early"; }
    kill -"$signal" "$pid"
    vesk_wait_exit "$pid" 20 || { kill -KILL "$pid"; cat "$log"; vesk_fail "SIG$signal: the app did not quit"; }
    wait "$pid"
    rc=$?
    [ "$rc" -eq 0 ] || { cat "$log"; vesk_fail "SIG$signal: exit status $rc"; }

    # Sparse -> Dense (preset 7) with the morph at 25 and the triangle flavour.
    python3 "$check" "$(vesk_settings_file)" @currentPreset=7 @standaloneOutput=synth:triangle morphPos=25 \
        || vesk_fail "SIG$signal: the state was not saved"
    rm -rf "$VESK_HOME"
    echo "ok: SIG$signal saves the state"
done
