#!/usr/bin/env bash
# A preset saved and loaded again through the stand-alone app's own file chooser, under Xvfb with
# a window manager, driven with xdotool: the bytes written, then the parameters back after a
# preset button changed them.
#
#   preset_files.sh <path of editor_layout>
set -uo pipefail
. "$(dirname "$0")/lib.sh"

layout_tool=${1:-}
[ -x "$VESK_STANDALONE_BIN" ] || vesk_fail "no app at $VESK_STANDALONE_BIN"
[ -x "$layout_tool" ] || vesk_fail "no layout tool at '$layout_tool'"
check="$(dirname "$0")/preset_file_check.py"

vesk_fresh_home
documents="$HOME/Documents"
mkdir -p "$documents"
vesk_cleanup_on_exit

# JUCE takes zenity or kdialog when either is installed; hide them so its own browser opens,
# the same on every machine.
mkdir -p "$HOME/bin"
cat >"$HOME/bin/which" <<'SH'
#!/bin/sh
case "$1" in zenity|kdialog) exit 1 ;; esac
exec /usr/bin/which "$@"
SH
chmod +x "$HOME/bin/which"
export PATH="$HOME/bin:$PATH"

"$layout_tool" 920 738 >"$HOME/layout.txt" || vesk_fail "the layout tool failed"
# The centre of a layout rectangle, in screen pixels.
centre_of() {
    awk -v n="$1" -v ox="$origin_x" -v oy="$origin_y" \
        '$1 == n { printf "%d %d", ox + $2 + int($4 / 2), oy + $3 + int($5 / 2) }' "$HOME/layout.txt"
}
click_at() {
    local pos
    pos=$(centre_of "$1")
    [ -n "$pos" ] || vesk_fail "no rectangle '$1' in the layout"
    # shellcheck disable=SC2086
    xdotool mousemove --sync $pos click 1
}

vesk_start_x
log="$HOME/app.log"
"$VESK_STANDALONE_BIN" --pose glissor-03 >"$log" 2>&1 &
VESK_APP_PID=$!
window=$(vesk_wait_window "Vesk Scale Glissor" 20) || { cat "$log"; vesk_fail "no window"; }
sleep 1.5
read -r wx wy ww wh <<<"$(vesk_window_geometry "$window")"
border=$(((ww - 920) / 2))
origin_x=$((wx + border))
origin_y=$((wy + wh - 738 - border))

# Types a file name into the chooser titled $1 and confirms it.
choose_file() {
    local title=$1 name=$2 dialog dx dy dw dh
    dialog=$(vesk_wait_window "$title" 10) || { cat "$log"; vesk_fail "no '$title' dialog"; }
    read -r dx dy dw dh <<<"$(vesk_window_geometry "$dialog")"
    # JUCE's own chooser: the file name box runs across the dialog, 63 px above its bottom.
    xdotool mousemove --sync $((dx + dw / 2)) $((dy + dh - 63)) click 1
    sleep 0.3
    xdotool type --delay 30 "$name"
    xdotool key Return
    # A name with a folder in it first takes the browser to the folder, keeping the rest in the
    # box: Return again confirms it.
    local i attempt
    for attempt in 1 2; do
        for i in $(seq 1 30); do
            xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1 || return 0
            sleep 0.1
        done
        xdotool key Return
    done
    vesk_fail "the '$title' dialog did not close"
}

wait_file() {
    local i
    for i in $(seq 1 50); do
        [ -s "$1" ] && return 0
        sleep 0.1
    done
    cat "$log"
    vesk_fail "no file $1"
}

# Saved without an extension: written as trip.vesk, with the pose's morph position.
click_at saveButton
choose_file "Save Vesk preset" trip
wait_file "$documents/trip.vesk"
python3 "$check" format "$documents/trip.vesk" morphPos=40 || vesk_fail "trip.vesk is not a preset file as expected"
echo "ok: saved through the chooser, byte for byte"

# A save that cannot be written (into a "folder" that is a file, which fails for root too) is told
# in an alert, and leaves nothing behind.
printf 'x' >"$documents/blocker"
click_at saveButton
choose_file "Save Vesk preset" blocker/lost
alert=$(vesk_wait_window "Preset not saved" 10) || { cat "$log"; vesk_fail "no alert for a failed save"; }
[ "$(cat "$documents/blocker")" = "x" ] || vesk_fail "the failed save changed the file in its way"
[ "$(ls -A "$documents" | tr '\n' ' ')" = "blocker trip.vesk " ] || vesk_fail "the failed save left $(ls -A "$documents")"
xdotool windowactivate --sync "$alert" 2>/dev/null
xdotool key Return
for i in $(seq 1 50); do
    xdotool search --onlyvisible --name "^Preset not saved\$" >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool search --onlyvisible --name "^Preset not saved\$" >/dev/null 2>&1 && vesk_fail "the alert did not close"
echo "ok: a failed save is told"

# Another preset changes the parameters (saved again to show it).
click_at preset0
sleep 0.5
click_at saveButton
choose_file "Save Vesk preset" changed.vesk
wait_file "$documents/changed.vesk"
python3 "$check" differ "$documents/trip.vesk" "$documents/changed.vesk" || vesk_fail "the preset button changed nothing"

# Loading the first file brings its parameters back; the state saved on quitting shows them.
click_at loadButton
choose_file "Load Vesk preset" trip.vesk
sleep 0.5
vesk_quit_app "$log"
python3 "$check" loaded "$documents/trip.vesk" "$(vesk_settings_file)" || vesk_fail "the loaded preset's parameters are not in force"
echo "ok: loaded through the chooser, the parameters are back"
