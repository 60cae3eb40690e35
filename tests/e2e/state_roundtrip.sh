#!/usr/bin/env bash
# The stand-alone app saves its state when its window is closed through the window manager,
# and restores it at the next start: in a fresh home, under Xvfb with openbox.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

[ -x "$VESK_STANDALONE_BIN" ] || vesk_fail "no app at $VESK_STANDALONE_BIN"
decode="$(dirname "$0")/saved_state.py"

vesk_fresh_home
log="$HOME/app.log"

# A display of our own, with a window manager so the window closes the normal way.
display_number=90
while [ -e "/tmp/.X11-unix/X$display_number" ] || [ -e "/tmp/.X$display_number-lock" ]; do
    display_number=$((display_number + 1))
done
export DISPLAY=":$display_number"

Xvfb "$DISPLAY" -screen 0 1280x900x24 -nolisten tcp >"$HOME/xvfb.log" 2>&1 &
xvfb_pid=$!
wm_pid=""
app_pid=""

cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT

for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
xdpyinfo >/dev/null 2>&1 || vesk_fail "Xvfb did not start"

openbox --sm-disable >"$HOME/openbox.log" 2>&1 &
wm_pid=$!
sleep 1

# Starts the app with the given arguments, waits for its window, closes it with the window
# manager's close key (Alt+F4, openbox's default) and waits for the app to quit.
run_and_close() {
    local label=$1; shift
    "$VESK_STANDALONE_BIN" "$@" >>"$log" 2>&1 &
    app_pid=$!

    local window=""
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name "^Vesk Scale Glissor$" 2>/dev/null | head -n 1)
        [ -n "$window" ] && break
        kill -0 "$app_pid" 2>/dev/null || { cat "$log"; vesk_fail "$label: the app ended before its window showed"; }
        sleep 0.2
    done
    [ -n "$window" ] || { cat "$log"; vesk_fail "$label: no window"; }

    sleep 1
    xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 \
        || vesk_fail "$label: could not send the close key"

    vesk_wait_exit "$app_pid" 20 || { cat "$log"; vesk_fail "$label: the app did not quit when its window was closed"; }
    wait "$app_pid"
    local rc=$?
    app_pid=""
    [ "$rc" -eq 0 ] || { cat "$log"; vesk_fail "$label: exit status $rc"; }
}

saved_state() {
    python3 "$decode" "$(vesk_settings_file)" || vesk_fail "the settings file holds no readable state"
}

expect() {
    local state=$1 key=$2 want=$3 label=$4
    local got
    got=$(printf '%s\n' "$state" | sed -n "s/^$key=//p")
    [ "$got" = "$want" ] || vesk_fail "$label: $key is '$got', expected '$want'"
}

# The pose's preset (factory preset 1), its three values and its OUTPUT.
expect_pose_04() {
    local state=$1 label=$2
    expect "$state" stateVersion 2 "$label"
    expect "$state" morphCC -1 "$label"
    expect "$state" standaloneOutput "synth:sine" "$label"
    expect "$state" currentPreset 1 "$label"
    expect "$state" intervalMode 2.0 "$label"
    expect "$state" lengthMode 1.0 "$label"
    expect "$state" morphPos 55.0 "$label"
    [ "$(printf '%s\n' "$state" | grep -c '^[A-Za-z0-9]*=' )" -eq 68 ] || vesk_fail "$label: not 64 parameters and 4 properties"
}

run_and_close "first start" --pose glissor-04
first=$(saved_state)
expect_pose_04 "$first" "first start"
echo "ok: closing the window saved the pose's state"

# Started again: the saved state comes back (saved again on close, unchanged).
run_and_close "second start"
second=$(saved_state)
expect_pose_04 "$second" "second start"
[ "$first" = "$second" ] || vesk_fail "second start: the state changed: $(diff <(echo "$first") <(echo "$second"))"
echo "ok: the next start restored it"

# The restore runs after the constructor, so it also replaces another pose.
run_and_close "start with another pose" --pose glissor-01
third=$(saved_state)
[ "$first" = "$third" ] || vesk_fail "another pose: the saved state did not replace it: $(diff <(echo "$first") <(echo "$third"))"
echo "ok: the restored state replaced another pose"

rm -rf "$VESK_HOME"
