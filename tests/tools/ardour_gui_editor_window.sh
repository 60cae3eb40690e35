#!/usr/bin/env bash
# The editor in Ardour 7's own plug-in window (its GUI under Xvfb with openbox, ardour_gui_lib.sh):
# what the editor's corner grip and Ardour's window frame do to its size, then a preset saved with
# Ardour's "+", a setting changed, and the preset picked from Ardour's list. Prints what it
# measured; not part of CI (Ardour's GUI, fixed screen places). Ends with status 1 when Ardour's GUI
# thread hangs at the recall, after printing its stack (gdb).
#
#   ardour_gui_editor_window.sh VST3|LV2      (after scripts/build)
# Screenshots: build/test-output/ardour-<format>-{grown,saved,changed,recalled}.png.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"
. "$here/ardour_gui_lib.sh"
format=${1:-VST3}
build=$vesk_ardour_gui_build
layout_tool="$build/tests/editor_layout"
python=$(vesk_python_pil)
out="$build/test-output"
mkdir -p "$out"

vesk_ardour_gui_start "$format"
window=$(vesk_ardour_open_editor) || vesk_fail "the editor did not open"

shot() { "$python" -c "import sys; from PIL import ImageGrab; ImageGrab.grab(xdisplay=sys.argv[1]).save(sys.argv[2])" "$DISPLAY" "$1"; }
# "x y w h" of the editor on the screen: the largest child of Ardour's window (below its toolbar).
editor_geometry() {
    xwininfo -children -id "$window" | awk '/^ +0x[0-9a-f]+ .*\+0\+[0-9]+ +\+[0-9]+\+[0-9]+$/ {
        split($0, a, /\)  /); split(a[2], g, /[x+ ]+/)
        if (g[1] * g[2] > best) { best = g[1] * g[2]; r = g[5] " " g[6] " " g[1] " " g[2] } }
        END { print r }'
}
size() { read -r _ _ w h <<<"$(editor_geometry)"; printf '%s x %s' "$w" "$h"; }
minimum() { xprop -id "$window" WM_NORMAL_HINTS | sed -n 's/.*minimum size: \([0-9]*\) by \([0-9]*\).*/\1 x \2/p'; }
# Drags the grip in the editor's lower right corner by $1, $2 pixels, in four steps.
drag_grip() {
    local x y w h sx sy s
    read -r x y w h <<<"$(editor_geometry)"
    sx=$((x + w - 5))
    sy=$((y + h - 5))
    xdotool mousemove --sync "$sx" "$sy" sleep 0.3 mousedown 1 sleep 0.3
    for s in 1 2 3 4; do
        xdotool mousemove --sync $((sx + $1 * s / 4)) $((sy + $2 * s / 4)) sleep 0.3
    done
    xdotool mouseup 1
    sleep 2
}
# Clicks the centre of a layout rectangle of the editor at its size.
click_editor() {
    local x y w h pos
    read -r x y w h <<<"$(editor_geometry)"
    pos=$("$layout_tool" "$w" "$h" plugin | awk -v n="$1" -v ox="$x" -v oy="$y" \
        '$1 == n { printf "%d %d", ox + $2 + int($4 / 2), oy + $3 + int($5 / 2) }')
    [ -n "$pos" ] || vesk_fail "no rectangle '$1' in the layout"
    # shellcheck disable=SC2086
    xdotool mousemove --sync $pos click 1
}

read -r wx wy ww wh <<<"$(vesk_window_geometry "$window")"
read -r _ _ ew eh <<<"$(editor_geometry)"
toolbar=$((wh - eh))
echo "$format: opened at $ew x $eh, in a window of $ww x $wh (its minimum $(minimum)), toolbar $toolbar px"

drag_grip 150 100
echo "grip dragged by +150 +100: $(size) (window minimum $(minimum))"
shot "$out/ardour-$format-grown.png"
drag_grip -300 -250
echo "grip dragged by -300 -250: $(size) (window minimum $(minimum))"
xdotool windowsize "$window" 800 700
sleep 2
echo "Ardour's window frame set to 800 x 700: $(size) (window minimum $(minimum))"
xdotool windowsize "$window" "$ww" "$wh"
sleep 2
echo "Ardour's window frame set to $ww x $wh: $(size)"

# A preset saved with Ardour's "+" in the window's toolbar (right-aligned: 202 px from the right).
read -r wx wy ww wh <<<"$(vesk_window_geometry "$window")"
xdotool mousemove --sync $((wx + ww - 202)) $((wy + 16)) click 1
dialog=$(vesk_wait_window "New Preset" 10) || vesk_fail "Ardour's + opened no preset dialog"
xdotool windowactivate --sync "$dialog"
xdotool type --delay 30 "mine"
xdotool key Return
for i in $(seq 1 50); do
    saved=$(find "$HOME/.vst3/presets" "$HOME/.lv2" -name 'mine.*' 2>/dev/null | head -n 1)
    [ -n "$saved" ] && break
    sleep 0.1
done
[ -n "$saved" ] || vesk_fail "Ardour saved no preset"
echo "saved by Ardour: ${saved#"$HOME"/}"
xdotool mousemove --sync 1270 990
sleep 2
shot "$out/ardour-$format-saved.png"

click_editor preset1
xdotool mousemove --sync 1270 990
sleep 2
shot "$out/ardour-$format-changed.png"

# Ardour's preset list, 252 px from the window's right; the user's preset is the entry above its
# last (empty) one.
xdotool mousemove --sync $((wx + ww - 252)) $((wy + 16)) click 1
sleep 1
xdotool key End Up Return
xdotool mousemove --sync 1270 990
sleep 3

# An idle GUI thread waits in poll; one that hangs on a lock waits on a futex every time.
waits=0
for _ in $(seq 1 10); do
    case $(cat "/proc/$VESK_ARDOUR_GUI/task/$VESK_ARDOUR_GUI/wchan" 2>/dev/null) in futex*) waits=$((waits + 1)) ;; esac
    sleep 0.2
done
if [ "$waits" -eq 10 ]; then
    echo "Ardour's GUI thread hangs after the recall; its stack:"
    command -v gdb >/dev/null && timeout 60 gdb -batch -ex bt -p "$VESK_ARDOUR_GUI" 2>/dev/null | grep "^#" | head -n 8
    vesk_fail "$format: Ardour froze recalling its own preset"
fi
shot "$out/ardour-$format-recalled.png"
read -r x y w h <<<"$(editor_geometry)"
"$python" - "$out/ardour-$format" "$x" "$y" "$w" "$h" <<'PY' || vesk_fail "$format: the recalled preset did not bring the saved settings back"
import sys
from PIL import Image, ImageChops, ImageStat
base, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:])
box = (x, y, x + w, y + h)
def shot(name): return Image.open(f"{base}-{name}.png").convert("L").crop(box)
def diff(a, b): return ImageStat.Stat(ImageChops.difference(shot(a), shot(b))).mean[0]
changed, recalled = diff("saved", "changed"), diff("saved", "recalled")
print(f"mean pixel difference from the saved settings: changed {changed:.2f}, recalled {recalled:.2f}")
sys.exit(0 if recalled < changed / 10 else 1)
PY
echo "ok: $format preset recalled from Ardour's list"
