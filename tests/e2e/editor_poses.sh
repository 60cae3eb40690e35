#!/usr/bin/env bash
# The stand-alone app shows its own editor at 920 x 738 under Xvfb with a window manager, for each
# --pose: a screenshot of each goes to build/test-output/, and pixels at the layout's rectangles
# show the pose's preset button lit, lit keys on scale A and the transport key playing.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

[ -x "$VESK_STANDALONE_BIN" ] || vesk_fail "no app at $VESK_STANDALONE_BIN"
check="$(dirname "$0")/editor_pixels.py"
python=$(vesk_python_pil)
out_dir="$VESK_BUILD_DIR/test-output"
mkdir -p "$out_dir"

vesk_fresh_home
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
    vesk_stop_x
    rm -rf "$VESK_HOME"
}
trap cleanup EXIT
vesk_start_x

# pose, its factory preset
run_pose() {
    local pose=$1 preset=$2 log="$HOME/$1.log"
    rm -f "$(vesk_settings_file)"
    "$VESK_STANDALONE_BIN" --pose "$pose" >"$log" 2>&1 &
    app_pid=$!

    local window
    window=$(vesk_wait_window "Vesk Scale Glissor" 20) || { cat "$log"; vesk_fail "$pose: no window"; }
    sleep 1.5 # the first ticks: preset adopted, selectors' glows settled

    "$python" "$check" standalone "$DISPLAY" "$(vesk_window_geometry "$window")" "$preset" "$out_dir/editor-$pose.png" \
        || vesk_fail "$pose: the editor does not show the pose"

    kill -TERM "$app_pid"
    vesk_wait_exit "$app_pid" 20 || { cat "$log"; vesk_fail "$pose: the app did not quit on SIGTERM"; }
    wait "$app_pid"
    local rc=$?
    app_pid=""
    [ "$rc" -eq 0 ] || { cat "$log"; vesk_fail "$pose: exit status $rc"; }
    echo "ok: $pose"
}

run_pose glissor-01 6
run_pose glissor-02 2
run_pose glissor-03 8
run_pose glissor-04 1
run_pose glissor-05 7
