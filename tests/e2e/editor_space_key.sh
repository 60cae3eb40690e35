#!/usr/bin/env bash
# Space on the stand-alone app's editor, pressed through the window system, stops the transport:
# the engine's output recorded from JACK's dummy backend falls silent once the release tails have
# died away, and a second press starts it again.
#
#   editor_space_key.sh <path of vesk_jack_record>
set -uo pipefail
. "$(dirname "$0")/lib.sh"

recorder=${1:-}
[ -x "$VESK_STANDALONE_BIN" ] || vesk_fail "no app at $VESK_STANDALONE_BIN"
[ -x "$recorder" ] || vesk_fail "no recorder at '$recorder'"
command -v jackd >/dev/null || vesk_fail "jackd is not installed"

vesk_fresh_home
work=$(mktemp -d)
vesk_cleanup_on_exit "$work"
vesk_start_jack space "$work/jackd.log"
vesk_start_x

log="$work/app.log"
"$VESK_STANDALONE_BIN" --pose glissor-01 >"$log" 2>&1 &
VESK_APP_PID=$!

window=$(vesk_wait_window "Vesk Scale Glissor" 20) || { cat "$log"; vesk_fail "no window"; }
client=""
for i in $(seq 1 100); do
    client=$(vesk_jack_app_client)
    [ -n "$client" ] && break
    sleep 0.1
done
[ -n "$client" ] || { cat "$log"; vesk_fail "the app opened no JACK ports"; }

# Loudest sample of a recording of $1 seconds.
peak() {
    "$recorder" "$client" "$1" "$work/take.f32" >/dev/null || vesk_fail "recording failed"
    python3 - "$work/take.f32" <<'PY'
import array, sys
a = array.array("f")
a.frombytes(open(sys.argv[1], "rb").read())
print(max((abs(x) for x in a), default=0.0))
PY
}

loud() { python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) > 0.01 else 1)" "$1"; }
silent() { python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < 1e-4 else 1)" "$1"; }

sleep 1
level=$(peak 2)
loud "$level" || vesk_fail "the pose does not play (peak $level)"
echo "ok: playing (peak $level)"

# The window is activated as the window manager does; nothing is clicked before typing.
xdotool windowactivate --sync "$window"
sleep 0.3

xdotool key space
quiet=""
for i in $(seq 1 20); do
    level=$(peak 1)
    silent "$level" && { quiet=$i; break; }
done
[ -n "$quiet" ] || vesk_fail "still sounding 20 s after space (peak $level)"
echo "ok: silent ${quiet} s after space"

xdotool key space
sleep 1
level=$(peak 2)
loud "$level" || vesk_fail "a second space does not start it again (peak $level)"
echo "ok: playing again (peak $level)"

vesk_quit_app "$log"
echo "ok"
