#!/usr/bin/env bash
# The stand-alone app starts with a pose under Xvfb and with no display at all, keeps running,
# and quits cleanly on SIGTERM, saving its state.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

[ -x "$VESK_STANDALONE_BIN" ] || vesk_fail "no app at $VESK_STANDALONE_BIN"

run_case() {
    local label=$1; shift
    vesk_fresh_home
    local log="$HOME/app.log"

    "$@" "$VESK_STANDALONE_BIN" --pose glissor-04 >"$log" 2>&1 &
    local pid=$!
    sleep 4
    kill -0 "$pid" 2>/dev/null || { cat "$log"; vesk_fail "$label: the app ended early"; }

    # xvfb-run forwards nothing; signal the app itself.
    local app_pid
    app_pid=$(vesk_program_pid "$pid" "$VESK_STANDALONE_BIN")
    [ -n "$app_pid" ] || vesk_fail "$label: no app process"
    kill -TERM "$app_pid"

    vesk_wait_exit "$pid" 20 || { kill -KILL "$app_pid"; cat "$log"; vesk_fail "$label: the app did not quit on SIGTERM"; }
    wait "$pid"
    local rc=$?
    [ "$rc" -eq 0 ] || { cat "$log"; vesk_fail "$label: exit status $rc"; }

    grep -q 'name="filterState"' "$(vesk_settings_file)" 2>/dev/null \
        || { cat "$log"; vesk_fail "$label: no saved state in $(vesk_settings_file)"; }
    echo "ok: $label"
}

run_case "under Xvfb" xvfb-run -a -s "-screen 0 1280x900x24"
run_case "headless" env -u DISPLAY -u WAYLAND_DISPLAY
