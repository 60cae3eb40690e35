#!/usr/bin/env bash
# The stand-alone app starts with a pose under Xvfb and with no display at all, keeps running,
# and quits cleanly on SIGTERM, saving its state.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

[ -x "$VESK_STANDALONE_BIN" ] || vesk_fail "no app at $VESK_STANDALONE_BIN"

run_case() {
    local label=$1; shift
    vesk_fresh_home
    vesk_run_until_signal "$label" TERM "$@" -- --pose glissor-04
    grep -q 'name="filterState"' "$(vesk_settings_file)" 2>/dev/null \
        || { cat "$HOME/app.log"; vesk_fail "$label: no saved state in $(vesk_settings_file)"; }
    echo "ok: $label"
}

run_case "under Xvfb" xvfb-run -a -s "-screen 0 1280x900x24"
run_case "headless" env -u DISPLAY -u WAYLAND_DISPLAY
