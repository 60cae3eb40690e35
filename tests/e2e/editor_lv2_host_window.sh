#!/usr/bin/env bash
# The LV2 editor inside a real host's window (jalv.gtk3 through suil, under Xvfb with openbox):
# its About dialog belongs to the host's window (transient for it, of its window class), and after
# clicks into the editor the keys it does not use still reach the host (Ctrl+Q quits jalv.gtk3),
# while a value field being typed into keeps them.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

layout_tool=${1:-}
[ -d "$VESK_LV2_DIR" ] || vesk_fail "no LV2 bundle at $VESK_LV2_DIR"
[ -x "$layout_tool" ] || vesk_fail "no layout tool at '$layout_tool'"
command -v jackd >/dev/null && command -v jalv.gtk3 >/dev/null || vesk_fail "jackd2 and jalv (jalv.gtk3) are needed"

read -r _ mx my mw mh <<<"$("$layout_tool" 920 758 plugin | grep '^menuButton ')"
read -r _ kx ky kw kh <<<"$("$layout_tool" 920 758 plugin | grep '^aOctMinKnob ')"
read -r _ fx fy fw fh <<<"$("$layout_tool" 920 758 plugin | grep '^aOctMinField ')"
[ -n "${mh:-}" ] && [ -n "${kh:-}" ] && [ -n "${fh:-}" ] || vesk_fail "the layout tool gave no menu button, knob or value field"

vesk_fresh_home
work=$(mktemp -d)
vesk_cleanup_on_exit "$work"
vesk_start_jack jalv-keys "$work/jackd.log"
vesk_start_x
vesk_start_jalv_editor "$work/jalv.log"
host_window=$VESK_HOST_WINDOW editor_window=$VESK_EDITOR_WINDOW
read -r ex ey _ _ <<<"$(vesk_window_geometry "$editor_window")"

# The window that holds the keyboard focus, as a number.
focused() { printf '%d' "$(xdotool getwindowfocus -f)"; }
editor_id=$(printf '%d' "$editor_window")

# Waits up to 2 s for the focus to be ($1 = on) or not be ($1 = off) on the editor's window.
wait_focus() {
    local i
    for i in $(seq 1 20); do
        if [ "$1" = on ]; then [ "$(focused)" = "$editor_id" ] && return 0
        else [ "$(focused)" != "$editor_id" ] && return 0; fi
        sleep 0.1
    done
    return 1
}

xdotool windowactivate --sync "$host_window"
sleep 0.3

# The About dialog, through the menu: the menu keeps the keys while it is open.
vesk_open_about $((ex + mx + mw / 2)) $((ey + my + mh / 2)) "$work/jalv.log"
about=$VESK_ABOUT_WINDOW
sleep 0.3
transient=$(xprop -id "$about" WM_TRANSIENT_FOR | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
[ -n "$transient" ] && [ "$((transient))" -eq "$((host_window))" ] \
    || { xprop -id "$about" WM_TRANSIENT_FOR; vesk_fail "the About dialog is not transient for the host's window ($host_window)"; }
echo "ok: the About dialog is transient for the host's window"
host_class=$(xprop -id "$host_window" WM_CLASS | sed -n 's/^WM_CLASS([A-Z_]*) = //p')
about_class=$(xprop -id "$about" WM_CLASS | sed -n 's/^WM_CLASS([A-Z_]*) = //p')
[ -n "$about_class" ] && [ "$about_class" = "$host_class" ] \
    || vesk_fail "the About dialog's class is '$about_class', the host's '$host_class'"
echo "ok: it has the host's window class ($about_class)"

vesk_close_about_with_escape "$about"
xdotool windowactivate --sync "$host_window"
sleep 0.3

# A value field being typed into keeps the keys; Return ends the edit and gives them back.
xdotool mousemove --sync $((ex + fx + fw / 2)) $((ey + fy + fh / 2)) click --repeat 2 --delay 80 1
wait_focus on || vesk_fail "a value field being edited does not have the keys"
xdotool type --delay 50 "5"
xdotool key Return
wait_focus off || vesk_fail "the keys stay with the editor after the value field's edit"
echo "ok: a value field takes the keys while it is typed into, and gives them back"

# Clicks on a knob and on the panel, then a key the editor does not use: the host's own.
xdotool mousemove --sync $((ex + kx + kw / 2)) $((ey + ky + kh / 2)) click 1
sleep 0.3
xdotool mousemove --sync $((ex + 160)) $((ey + 30)) click 1
wait_focus off || vesk_fail "the keys stay with the editor after a click"
xdotool key ctrl+q
vesk_app_ends "$work/jalv.log" 10 "Ctrl+Q after a click into the editor did not reach it" jalv.gtk3
echo "ok: a key the editor does not use reaches the host after a click into it"
