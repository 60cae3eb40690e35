#!/usr/bin/env bash
# The header's menu in the stand-alone app under Xvfb with a window manager: its About item opens
# an 820 x 760 dialog titled "About Vesk Scale Glissor", transient for the app's window, and Escape
# closes it.
#
#   menu_about.sh <path of editor_layout>
set -uo pipefail
. "$(dirname "$0")/lib.sh"

layout_tool=${1:-}
[ -x "$VESK_STANDALONE_BIN" ] || vesk_fail "no app at $VESK_STANDALONE_BIN"
[ -x "$layout_tool" ] || vesk_fail "no layout tool at '$layout_tool'"

vesk_fresh_home
vesk_cleanup_on_exit

read -r _ mx my mw mh <<<"$("$layout_tool" 920 738 | grep '^menuButton ')"
[ -n "${mh:-}" ] || vesk_fail "no menu button in the layout"

vesk_start_x
log="$HOME/app.log"
"$VESK_STANDALONE_BIN" >"$log" 2>&1 &
VESK_APP_PID=$!
window=$(vesk_wait_window "Vesk Scale Glissor" 20) || { cat "$log"; vesk_fail "no window"; }
sleep 1
read -r wx wy ww wh <<<"$(vesk_window_geometry "$window")"
border=$(((ww - 920) / 2))
vesk_open_about $((wx + border + mx + mw / 2)) $((wy + wh - 738 - border + my + mh / 2)) "$log"
about=$VESK_ABOUT_WINDOW
sleep 0.5
read -r ax ay aw ah <<<"$(vesk_window_geometry "$about")"
# The native title bar is the window manager's: the client area itself is the panel's size.
[ "$aw" -eq 820 ] && [ "$ah" -eq 760 ] || { xprop -id "$about" WM_NORMAL_HINTS _NET_FRAME_EXTENTS; vesk_fail "the About dialog is $aw x $ah"; }
echo "ok: the About dialog opens at 820 x 760"
transient=$(xprop -id "$about" WM_TRANSIENT_FOR | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
[ -n "$transient" ] && [ "$((transient))" -eq "$((window))" ] \
    || { xprop -id "$about" WM_TRANSIENT_FOR; vesk_fail "the About dialog is not transient for the app's window"; }
xprop -id "$about" WM_CLASS | grep -q '"Vesk Scale Glissor", "Vesk Scale Glissor"' \
    || { xprop -id "$about" WM_CLASS; vesk_fail "the About dialog has not the app's window class"; }
echo "ok: it belongs to the app's window"
# JUCE asks for a window without the resize function; the window manager then offers no resizing.
xprop -id "$about" _NET_WM_ALLOWED_ACTIONS > "$HOME/actions.txt"
grep -q '_NET_WM_ACTION_MOVE' "$HOME/actions.txt" && ! grep -q '_NET_WM_ACTION_RESIZE' "$HOME/actions.txt" \
    || { cat "$HOME/actions.txt"; vesk_fail "the About dialog can be resized"; }
echo "ok: it cannot be resized"
python=$(vesk_python_pil)
mkdir -p "$VESK_BUILD_DIR/test-output"
"$python" -c "import sys; from PIL import ImageGrab; ImageGrab.grab(bbox=($ax, $ay, $ax + $aw, $ay + $ah), xdisplay=sys.argv[1]).save(sys.argv[2])" \
    "$DISPLAY" "$VESK_BUILD_DIR/test-output/about-dialog.png" || vesk_fail "no screenshot of the About dialog"

# Focused by a click into the help text, which must leave Escape to the dialog.
vesk_close_about_with_escape "$about" $((ax + aw / 2)) $((ay + 300))
kill -0 "$VESK_APP_PID" 2>/dev/null || vesk_fail "the app ended"
echo "ok: Escape closes it"

vesk_quit_app "$log"
