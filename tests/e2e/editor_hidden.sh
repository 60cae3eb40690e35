#!/usr/bin/env bash
# The stand-alone app's editor minimised through the window manager stops its timer and animations
# while the transport runs, and starts them again when the window comes back: read from the message
# thread's CPU time (it paints), which a loaded machine can blur but not turn round.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

[ -x "$VESK_STANDALONE_BIN" ] || vesk_fail "no app at $VESK_STANDALONE_BIN"
command -v jackd >/dev/null || vesk_fail "jackd is not installed"

vesk_fresh_home
work=$(mktemp -d)
vesk_cleanup_on_exit "$work"
vesk_start_jack hidden "$work/jackd.log"
vesk_start_x

log="$work/app.log"
"$VESK_STANDALONE_BIN" --pose glissor-04 >"$log" 2>&1 &
VESK_APP_PID=$!
window=$(vesk_wait_window "Vesk Scale Glissor" 30) || { cat "$log"; vesk_fail "no window"; }
main="/proc/$VESK_APP_PID/task/$VESK_APP_PID"
seconds=6

# CPU ticks (utime + stime) of the message thread over $seconds
measure() {
    local c0 c1
    c0=$(sed 's/^.*) //' "$main/stat" | awk '{ print $12 + $13 }')
    sleep "$seconds"
    c1=$(sed 's/^.*) //' "$main/stat" | awk '{ print $12 + $13 }')
    echo "$((c1 - c0))"
}

sleep 3 # start-up and the first glides are over
shown=$(measure)
xdotool windowminimize --sync "$window" || vesk_fail "cannot minimise the window"
sleep 1
hidden=$(measure)
xdotool windowmap --sync "$window" >/dev/null 2>&1
xdotool windowactivate --sync "$window" >/dev/null 2>&1
sleep 1
again=$(measure)
echo "message thread over $seconds s, CPU ticks of 1/$(getconf CLK_TCK) s: shown $shown, minimised $hidden," \
    "shown again $again; load $(cut -d' ' -f1-3 /proc/loadavg)"

# Shown and playing, the editor repaints the keys, the meter and the history every tick.
[ $((hidden * 2)) -lt "$shown" ] || vesk_fail "the minimised editor goes on working ($hidden ticks against $shown shown)"
[ $((hidden * 2)) -lt "$again" ] || vesk_fail "the editor shown again does not tick ($again ticks against $hidden minimised)"
kill -0 "$VESK_APP_PID" 2>/dev/null || { cat "$log"; vesk_fail "the app died"; }
vesk_quit_app "$log"
echo "ok: a minimised editor rests and comes back"
