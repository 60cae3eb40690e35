#!/usr/bin/env bash
# The LV2 build's own editor in a real host: jalv.gtk3 embeds it through suil under Xvfb with
# openbox (JACK's dummy backend for audio); the editor's window is 920 x 758 and shows the
# routing-help link and the tempo-source selector; closing the host's window ends it cleanly.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

[ -d "$VESK_LV2_DIR" ] || vesk_fail "no LV2 bundle at $VESK_LV2_DIR"
command -v jackd >/dev/null && command -v jalv.gtk3 >/dev/null || vesk_fail "jackd2 and jalv (jalv.gtk3) are needed"
check="$(dirname "$0")/editor_pixels.py"
python=$(vesk_python_pil)
out_dir="$VESK_BUILD_DIR/test-output"
mkdir -p "$out_dir"

export LV2_PATH="$(dirname "$VESK_LV2_DIR")"
uri=$(sed -n 's/^<\([^>:]*:[^>]*\)>$/\1/p' "$VESK_LV2_DIR/manifest.ttl" | grep -v ':UI$\|:preset' | head -n1)
[ -n "$uri" ] || vesk_fail "no plug-in URI in the manifest"

vesk_fresh_home
work=$(mktemp -d)
vesk_cleanup_on_exit "$work"
vesk_start_jack jalv-ui "$work/jackd.log"
vesk_start_x

jalv.gtk3 "$uri" >"$work/jalv.log" 2>&1 &
VESK_APP_PID=$!

host_window=$(vesk_wait_window "Vesk Scale Glissor" 30) || { cat "$work/jalv.log"; vesk_fail "jalv.gtk3 opened no window"; }
sleep 1.5

# The plug-in's own window: the 920 x 758 one inside the host's window.
editor_window=""
for id in $(xwininfo -id "$host_window" -tree | awk '$2 == "(has" || $2 ~ /^"/ {print $1}'); do
    size=$(xwininfo -id "$id" | awk '/^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print w "x" h}')
    [ "$size" = "920x758" ] && editor_window=$id
done
[ -n "$editor_window" ] || { xwininfo -id "$host_window" -tree; vesk_fail "no 920 x 758 editor window in the host"; }

"$python" "$check" plugin "$DISPLAY" "$(vesk_window_geometry "$editor_window")" "$out_dir/editor-lv2-jalv.png" \
    || vesk_fail "the LV2 editor does not show its plug-in controls"

# Closed the way a user closes it: the window manager's close (Alt+F4 in openbox).
xdotool windowactivate --sync "$host_window"
xdotool key alt+F4
vesk_wait_exit "$VESK_APP_PID" 20 || { cat "$work/jalv.log"; vesk_fail "jalv.gtk3 did not close"; }
wait "$VESK_APP_PID"
rc=$?
VESK_APP_PID=""
[ "$rc" -eq 0 ] || { cat "$work/jalv.log"; vesk_fail "jalv.gtk3 exit status $rc"; }
echo "ok"
