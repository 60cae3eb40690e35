#!/usr/bin/env bash
# The stand-alone app plays through the built-in engine on JACK's dummy backend: for the piano pose
# and for the synth pose its output is recorded for a few seconds and must not be silent, must stay
# within full scale, and its strongest spectral peaks must fall on the pose preset's pitch classes.
#
#   engine_recording.sh <path of vesk_jack_record>
set -uo pipefail
. "$(dirname "$0")/lib.sh"

recorder=${1:-}
[ -x "$VESK_STANDALONE_BIN" ] || vesk_fail "no app at $VESK_STANDALONE_BIN"
[ -x "$recorder" ] || vesk_fail "no recorder at '$recorder'"
command -v jackd >/dev/null || vesk_fail "jackd is not installed"
analyse="$(dirname "$0")/engine_spectrum.py"

vesk_fresh_home
work=$(mktemp -d)
vesk_cleanup_on_exit "$work"
vesk_start_jack engine "$work/jackd.log"

# pose, allowed pitch classes (the union of the preset's two scales, both on C)
run_pose() {
    local pose=$1 classes=$2
    local log="$work/$pose.log" raw="$work/$pose.f32"

    rm -f "$(vesk_settings_file)"
    env -u DISPLAY -u WAYLAND_DISPLAY "$VESK_STANDALONE_BIN" --pose "$pose" >"$log" 2>&1 &
    VESK_APP_PID=$!

    local client="" i
    for i in $(seq 1 150); do
        client=$(vesk_jack_app_client)
        [ -n "$client" ] && break
        kill -0 "$VESK_APP_PID" 2>/dev/null || { cat "$log"; vesk_fail "$pose: the app ended early"; }
        sleep 0.1
    done
    [ -n "$client" ] || { cat "$log"; vesk_fail "$pose: the app opened no JACK ports"; }

    sleep 1 # let the first notes start
    local rate
    rate=$("$recorder" "$client" 4 "$raw") || { cat "$log"; vesk_fail "$pose: recording failed"; }

    vesk_quit_app "$log" "$pose"

    echo "$pose ($client, $rate Hz):"
    python3 "$analyse" "$raw" "$rate" "$classes" || vesk_fail "$pose: the recording does not match the preset"
}

# glissor-02: Pentatonic Drift on the piano (C D E G A and C Eb F G Bb).
run_pose glissor-02 0,2,3,4,5,7,9,10
# glissor-01: Major <-> Minor on the Warm Pad (C major and C natural minor).
run_pose glissor-01 0,2,3,4,5,7,8,9,10,11
echo "ok"
