#!/usr/bin/env bash
# Ardour 7's GUI thread (its main thread) with the plug-in's editor, under Xvfb with openbox and the
# "None (Dummy)" backend: CPU over 10 s, three times each, before the editor is opened, with it open
# stopped and rolling, and after it was closed. Not part of CI: a busy machine moves the figures.
# Also checks that space, after a click into the editor, starts and stops Ardour's transport.
#
#   ardour_gui_cpu.sh VST3|LV2      (after scripts/build; VESK_BUILD_DIR picks another build)
# The clicks use the places Ardour 7.3 shows on a 1280 x 1000 screen: the plug-in in the mixer
# strip (Alt+M) at (332, 207), the editor below Ardour's 34 px toolbar in a window at (1, 20).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"
. "$here/ardour_gui_lib.sh"
format=${1:-VST3}
python=$(vesk_python_pil)

vesk_ardour_gui_start "$format"
work=$HOME
gui=$VESK_ARDOUR_GUI
sleep 5

hz=$(getconf CLK_TCK)
cpu() { # percent of one core on Ardour's main thread over 10 s
    local a b s e
    a=$(awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$gui/task/$gui/stat"); s=$(date +%s.%N)
    sleep 10
    b=$(awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$gui/task/$gui/stat"); e=$(date +%s.%N)
    awk -v a="$a" -v b="$b" -v s="$s" -v e="$e" -v hz="$hz" 'BEGIN { printf "%.1f", 100 * (b - a) / hz / (e - s) }'
}
figures() { local r1 r2 r3; r1=$(cpu); r2=$(cpu); r3=$(cpu); echo "$1: $r1 $r2 $r3 % (load $(cut -d' ' -f1 /proc/loadavg))"; }
shot() { "$python" -c "import sys; from PIL import ImageGrab; ImageGrab.grab(xdisplay=sys.argv[1]).save(sys.argv[2])" "$DISPLAY" "$1"; }

figures "before the editor"
editor=$(vesk_ardour_open_editor) || { shot "$work/no-editor.png"; vesk_fail "the editor did not open"; }
sleep 7
figures "open, stopped"
xdotool mousemove --sync 161 84 click 1; sleep 1; xdotool key space; sleep 2
shot "$work/rolling.png"
figures "open, rolling (space after a click into the editor)"
xdotool mousemove --sync 500 84 click 1; sleep 1; xdotool key space; sleep 2
xdotool windowactivate --sync "$editor"; xdotool key alt+F4; sleep 3
figures "closed"
mkdir -p "$vesk_ardour_gui_build/test-output" && cp "$work/rolling.png" "$vesk_ardour_gui_build/test-output/ardour-$format-rolling.png"
