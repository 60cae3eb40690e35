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
export JACK_DEFAULT_SERVER="vesk-space-$$"
jack_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
    [ -n "$jack_pid" ] && kill -TERM "$jack_pid" 2>/dev/null && vesk_wait_exit "$jack_pid" 10
    vesk_stop_x
    rm -rf "$work" "$VESK_HOME"
}
trap cleanup EXIT

jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
jack_pid=$!
jack_wait -w -t 10 >/dev/null 2>&1 || { cat "$work/jackd.log"; vesk_fail "the JACK server did not start"; }
vesk_start_x

log="$work/app.log"
"$VESK_STANDALONE_BIN" --pose glissor-01 >"$log" 2>&1 &
app_pid=$!

window=$(vesk_wait_window "Vesk Scale Glissor" 20) || { cat "$log"; vesk_fail "no window"; }
client=""
for i in $(seq 1 100); do
    client=$(jack_lsp 2>/dev/null | grep -v -e '^system:' -e '^vesk_recorder:' | head -n 1 | sed 's/:[^:]*$//')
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

kill -TERM "$app_pid"
vesk_wait_exit "$app_pid" 20 || { cat "$log"; vesk_fail "the app did not quit on SIGTERM"; }
wait "$app_pid"
rc=$?
app_pid=""
[ "$rc" -eq 0 ] || { cat "$log"; vesk_fail "exit status $rc"; }
echo "ok"
