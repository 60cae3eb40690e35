#!/usr/bin/env bash
# The stand-alone app shows its own editor at 920 x 738 under Xvfb with a window manager, for each
# --pose: a screenshot of each goes to build/test-output/, and pixels at the layout's rectangles
# show the pose's preset button lit, lit keys on scale A, the transport key playing, the header lamp
# lit (the app runs on JACK's dummy backend, so the generator plays) and the six panels' plates.
#
#   editor_poses.sh <path of editor_layout>
set -uo pipefail
. "$(dirname "$0")/lib.sh"

layout_tool=${1:-}
[ -x "$VESK_STANDALONE_BIN" ] || vesk_fail "no app at $VESK_STANDALONE_BIN"
[ -x "$layout_tool" ] || vesk_fail "no layout tool at '$layout_tool'"
command -v jackd >/dev/null || vesk_fail "jackd is not installed"
check="$(dirname "$0")/editor_pixels.py"
python=$(vesk_python_pil)
out_dir="$VESK_BUILD_DIR/test-output"
mkdir -p "$out_dir"

vesk_fresh_home
layout="$HOME/layout.txt"
"$layout_tool" 920 738 >"$layout" || vesk_fail "the layout tool failed"
vesk_cleanup_on_exit
vesk_start_jack poses "$HOME/jackd.log"
vesk_start_x

# pose, its factory preset
run_pose() {
    local pose=$1 preset=$2 log="$HOME/$1.log"
    rm -f "$(vesk_settings_file)"
    "$VESK_STANDALONE_BIN" --pose "$pose" >"$log" 2>&1 &
    VESK_APP_PID=$!

    local window
    window=$(vesk_wait_window "Vesk Scale Glissor" 20) || { cat "$log"; vesk_fail "$pose: no window"; }
    sleep 1.5 # the first ticks: preset adopted, selectors' glows settled

    "$python" "$check" standalone "$DISPLAY" "$(vesk_window_geometry "$window")" "$preset" "$out_dir/editor-$pose.png" "$layout" \
        || vesk_fail "$pose: the editor does not show the pose"

    vesk_quit_app "$log" "$pose"
    echo "ok: $pose"
}

run_pose glissor-01 6
run_pose glissor-02 2
run_pose glissor-03 8
run_pose glissor-04 1
run_pose glissor-05 7
