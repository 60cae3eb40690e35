#!/usr/bin/env bash
# Takes recorded by Ardour 7's GUI under Xvfb with openbox ("None (Dummy)", 48 kHz, 1024-sample
# cycles, 120 BPM unless told otherwise): the plug-in (factory preset 0, 1/16 slots, scale A
# without rests) on MIDI track "vesk", its MIDI recorded by a second MIDI track "take". For each
# start: located there (OSC), record on, space rolls for a few seconds, space stops; a start "r"
# plays again where the transport stopped, with no locate, and arms the take track once it rolls. Then the takes are read from the session
# and checked: every note on the session's 1/16 grid, the first on the first line at or after where
# the take begins. With VESK_LOOP=FROM:TO (samples) it records a loop instead: the loop range, a
# locate to its start, record on, loop play (L) for a few passes, and checks every pass (each line
# once, the first a whole sixteenth, nothing at or across the loop's end, no All Notes Off from the
# plug-in); Ardour's own (CC64 = 0 and CC123 on all 16 channels) are shown with the notes they cut.
# Not part of CI (a real window, about a minute a format).
#
#   ardour_gui_takes.sh VST3|LV2 [START...]   (after scripts/build; default starts 96000 49000 0
#                                              48000 100000)
#   VESK_BPM=90 the session's tempo; VESK_TEMPO=BPM@SAMPLE a tempo change; VESK_TAKE_SECONDS the
#   length of each take; VESK_KEEP=folder keeps the session, Ardour's log and a screenshot there.
# Ardour records a take early when the track was armed while stopped with no locate after it (see
# the README): every start here comes after a locate, and an "r" arms the track while rolling.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"
. "$here/ardour_gui_lib.sh"
format=${1:-VST3}
shift || true
starts=("$@")
[ ${#starts[@]} -gt 0 ] || starts=(96000 49000 0 48000 100000)
loop=${VESK_LOOP:-}
seconds=${VESK_TAKE_SECONDS:-3}
[ -n "$loop" ] && seconds=${VESK_TAKE_SECONDS:-10}
takes="$here/ardour_gui_takes.py"
python=$(vesk_python_pil)
export VESK_BPM=${VESK_BPM:-120} VESK_TEMPO=${VESK_TEMPO:-}

VESK_OSC=1 vesk_ardour_gui_home
keep=${VESK_KEEP:-$(mktemp -d)}
mkdir -p "$keep"
vesk_cleanup_on_exit
vesk_ardour_gui_session "$format" VESK_TAKES=1
vesk_start_x
vesk_ardour_gui_open
sleep 8
vesk_ardour_osc_port || vesk_fail "Ardour (process $VESK_ARDOUR_GUI) holds no OSC port"
echo "Ardour's OSC surface on UDP port $VESK_OSC_PORT"

roll() {
    python3 "$takes" osc /rec_enable_toggle; sleep 1
    xdotool windowactivate --sync "$VESK_ARDOUR_MAIN"; xdotool key "$1"
    sleep "$seconds"
    xdotool windowactivate --sync "$VESK_ARDOUR_MAIN"; xdotool key space
    sleep 3 # Ardour disarms recording at the stop
}

# The take track is the second strip (an arm set from the session tool is not kept).
python3 "$takes" osc /strip/recenable 2 1; sleep 1
if [ -n "$loop" ]; then
    python3 "$takes" osc /loop_location "${loop%%:*}" "${loop##*:}"; sleep 1
    python3 "$takes" osc /locate "${loop%%:*}" 0; sleep 2
    roll l
else
    for start in "${starts[@]}"; do
        if [ "$start" = r ]; then
            # Played again with no locate: the take track is armed only once the transport rolls,
            # as a track armed while stopped records early until a locate (see the README).
            python3 "$takes" osc /strip/recenable 2 0; sleep 1
            python3 "$takes" osc /rec_enable_toggle; sleep 1
            xdotool windowactivate --sync "$VESK_ARDOUR_MAIN"; xdotool key space
            sleep 1
            python3 "$takes" osc /strip/recenable 2 1
            sleep "$seconds"
            xdotool windowactivate --sync "$VESK_ARDOUR_MAIN"; xdotool key space
            sleep 3
            continue
        fi
        # A locate to where the transport is already does nothing: go elsewhere first.
        python3 "$takes" osc /locate $((start + 48000)) 0; sleep 1
        python3 "$takes" osc /locate "$start" 0; sleep 2
        roll space
    done
fi
"$python" -c "import sys; from PIL import ImageGrab; ImageGrab.grab(xdisplay=sys.argv[1]).save(sys.argv[2])" "$DISPLAY" "$keep/ardour-takes.png"
python3 "$takes" osc /save_state; sleep 3
kill -TERM "$VESK_APP_PID"; vesk_wait_exit "$VESK_APP_PID" 10 || kill -KILL "$VESK_APP_PID"
VESK_APP_PID=""
cp -r "$HOME/sess" "$HOME/gui.log" "$keep/" 2>/dev/null
shot="ardour-$format-takes.png"
[ -n "$loop" ] && shot="ardour-$format-loop.png"
mkdir -p "$vesk_ardour_gui_build/test-output" && cp "$keep/ardour-takes.png" "$vesk_ardour_gui_build/test-output/$shot"
echo "session and logs in $keep"
if [ -n "$loop" ]; then
    python3 "$takes" loop "$HOME/sess" "${loop%%:*}" "${loop##*:}"
else
    python3 "$takes" takes "$HOME/sess" "${starts[@]}"
fi
