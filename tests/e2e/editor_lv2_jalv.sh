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

vesk_fresh_home
work=$(mktemp -d)
vesk_cleanup_on_exit "$work"
vesk_start_jack jalv-ui "$work/jackd.log"
vesk_start_x
vesk_start_jalv_editor "$work/jalv.log"

"$python" "$check" plugin "$DISPLAY" "$(vesk_window_geometry "$VESK_EDITOR_WINDOW")" "$out_dir/editor-lv2-jalv.png" \
    || vesk_fail "the LV2 editor does not show its plug-in controls"

# Closed the way a user closes it: the window manager's close (Alt+F4 in openbox).
xdotool windowactivate --sync "$VESK_HOST_WINDOW"
xdotool key alt+F4
vesk_app_ends "$work/jalv.log" 20 "it did not close" jalv.gtk3
echo "ok"
