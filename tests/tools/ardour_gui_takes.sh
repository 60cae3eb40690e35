#!/usr/bin/env bash
# Takes recorded by Ardour 7's GUI under Xvfb with openbox ("None (Dummy)", 48 kHz, 1024-sample
# cycles, 120 BPM): the plug-in (factory preset 0, 1/16 slots) on MIDI track "vesk", its MIDI
# recorded by a second MIDI track "take". For each start: located there (OSC), record on, space
# rolls for a few seconds, space stops. Then the takes are read from the session and checked:
# every note on the session's 1/16 grid, the first on the first line at or after the start.
# Not part of CI (a real window, about a minute a format; the OSC port is fixed, so one run at a
# time).
#
#   ardour_gui_takes.sh VST3|LV2 [START...]   (after scripts/build; default starts 96000 49000 0
#                                              48000 100000)
#   VESK_KEEP=folder keeps the session, Ardour's log and a screenshot there.
# A first take from where the session opened (0) is Ardour's own trouble (see the README), so the
# default starts elsewhere.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"
. "$here/ardour_gui_lib.sh"
format=${1:-VST3}
shift || true
starts=("$@")
[ ${#starts[@]} -gt 0 ] || starts=(96000 49000 0 48000 100000)
seconds=${VESK_TAKE_SECONDS:-3}
takes="$here/ardour_gui_takes.py"
python=$(vesk_python_pil)

VESK_OSC=1 vesk_ardour_gui_home
keep=${VESK_KEEP:-$(mktemp -d)}
mkdir -p "$keep"
vesk_cleanup_on_exit
vesk_ardour_gui_session "$format" VESK_TAKES=1
vesk_start_x
vesk_ardour_gui_open
sleep 8
# The take track is the second strip (an arm set from the session tool is not kept).
python3 "$takes" osc /strip/recenable 2 1; sleep 1

for start in "${starts[@]}"; do
    python3 "$takes" osc /locate "$start" 0; sleep 2
    python3 "$takes" osc /rec_enable_toggle; sleep 1
    xdotool windowactivate --sync "$VESK_ARDOUR_MAIN"; xdotool key space
    sleep "$seconds"
    xdotool windowactivate --sync "$VESK_ARDOUR_MAIN"; xdotool key space
    sleep 3 # Ardour disarms recording at the stop
done
"$python" -c "import sys; from PIL import ImageGrab; ImageGrab.grab(xdisplay=sys.argv[1]).save(sys.argv[2])" "$DISPLAY" "$keep/ardour-takes.png"
python3 "$takes" osc /save_state; sleep 3
kill -TERM "$VESK_APP_PID"; vesk_wait_exit "$VESK_APP_PID" 10 || kill -KILL "$VESK_APP_PID"
VESK_APP_PID=""
cp -r "$HOME/sess" "$HOME/gui.log" "$keep/" 2>/dev/null
echo "session and logs in $keep"
python3 "$takes" takes "$HOME/sess" "${starts[@]}"
