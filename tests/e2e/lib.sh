# Helpers shared by the end-to-end scripts.

# A fresh home folder, so the app's settings file starts empty.
vesk_fresh_home() {
    VESK_HOME=$(mktemp -d)
    export HOME="$VESK_HOME"
    mkdir -p "$HOME/.config"
}

vesk_settings_file() {
    printf '%s' "$HOME/.config/Vesk Scale Glissor.settings"
}

# Waits up to $2 seconds for process $1 to end; returns 1 if it is still running.
vesk_wait_exit() {
    local pid=$1 limit=$2 i=0
    while kill -0 "$pid" 2>/dev/null; do
        sleep 0.1
        i=$((i + 1))
        if [ "$i" -ge $((limit * 10)) ]; then
            return 1
        fi
    done
    return 0
}

vesk_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The process $1 itself when it runs the program $2, else its newest descendant that does.
vesk_program_pid() {
    local pid=$1 program child found=""
    program=$(readlink -f "$2")
    if [ "$(readlink -f "/proc/$pid/exe" 2>/dev/null)" = "$program" ]; then
        printf '%s' "$pid"
        return
    fi
    for child in $(pgrep -P "$pid"); do
        local deeper
        deeper=$(vesk_program_pid "$child" "$2")
        [ -n "$deeper" ] && found=$deeper
    done
    printf '%s' "$found"
}

# Starts the app behind an optional launcher (xvfb-run, env ...), lets it run, ends it with a
# signal and checks that it quit cleanly.
#   vesk_run_until_signal LABEL SIGNAL [LAUNCHER...] -- [APP ARGUMENTS...]
vesk_run_until_signal() {
    local label=$1 signal=$2 launcher=()
    shift 2
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        launcher+=("$1")
        shift
    done
    shift

    local log="$HOME/app.log"
    "${launcher[@]}" "$VESK_STANDALONE_BIN" "$@" >>"$log" 2>&1 &
    local pid=$!
    sleep 4
    kill -0 "$pid" 2>/dev/null || { cat "$log"; vesk_fail "$label: the app ended early"; }

    local app_pid
    app_pid=$(vesk_program_pid "$pid" "$VESK_STANDALONE_BIN")
    [ -n "$app_pid" ] || vesk_fail "$label: no app process"
    kill -"$signal" "$app_pid"

    vesk_wait_exit "$pid" 20 || { kill -KILL "$app_pid"; cat "$log"; vesk_fail "$label: the app did not quit on SIG$signal"; }
    wait "$pid"
    local rc=$?
    [ "$rc" -eq 0 ] || { cat "$log"; vesk_fail "$label: exit status $rc"; }
}

# A JACK server of the script's own on the dummy backend, so parallel runs (and any other JACK user)
# do not meet: named vesk-$1-<script's pid>, its output in the file $2. Sets JACK_DEFAULT_SERVER
# and VESK_JACK_PID; vesk_stop_jack ends it.
vesk_start_jack() {
    local name=$1 log=$2
    export JACK_DEFAULT_SERVER="vesk-$name-$$"
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$log" 2>&1 &
    VESK_JACK_PID=$!
    jack_wait -w -t 10 >/dev/null 2>&1 || { cat "$log"; vesk_fail "the JACK server did not start"; }
}

vesk_stop_jack() {
    [ -n "${VESK_JACK_PID:-}" ] && kill -TERM "$VESK_JACK_PID" 2>/dev/null && vesk_wait_exit "$VESK_JACK_PID" 10
    VESK_JACK_PID=""
}

# The JACK client name the app registered: the client of any output port not ours or the server's.
vesk_jack_app_client() {
    jack_lsp 2>/dev/null | grep -v -e '^system:' -e '^vesk_recorder:' | head -n 1 | sed 's/:[^:]*$//'
}

# On the script's exit, however it ends: kills the process in VESK_APP_PID (the app or host under
# test, while it runs), ends the JACK and X servers, removes the folders given and the fresh home.
vesk_cleanup_on_exit() {
    VESK_CLEANUP_DIRS=("$@")
    VESK_APP_PID=""
    trap vesk_cleanup EXIT
}

vesk_cleanup() {
    [ -n "${VESK_APP_PID:-}" ] && kill -KILL "$VESK_APP_PID" 2>/dev/null
    vesk_stop_jack
    vesk_stop_x
    rm -rf "${VESK_CLEANUP_DIRS[@]}" "${VESK_HOME:-}"
}

# Checks that the process in VESK_APP_PID ends within $2 seconds with status 0; on failure shows the
# log $1 and fails with $3 (when it does not end) or its status, led by the label $4 when one is given.
vesk_app_ends() {
    local log=$1 limit=$2 what=$3 lead=${4:+$4: } rc
    vesk_wait_exit "$VESK_APP_PID" "$limit" || { cat "$log"; vesk_fail "$lead$what"; }
    wait "$VESK_APP_PID"
    rc=$?
    VESK_APP_PID=""
    [ "$rc" -eq 0 ] || { cat "$log"; vesk_fail "${lead}exit status $rc"; }
}

# Ends the process in VESK_APP_PID with SIGTERM and checks that it quit within 20 s with status 0;
# on failure shows the log $1, the message led by the label $2 when one is given.
vesk_quit_app() {
    kill -TERM "$VESK_APP_PID"
    vesk_app_ends "$1" 20 "the app did not quit on SIGTERM" "${2:-}"
}

# A virtual display with a window manager (openbox), for the app's or a host's real windows.
# Sets DISPLAY; vesk_stop_x ends both.
vesk_start_x() {
    local fd_file display=99 i
    fd_file=$(mktemp)
    # Numbers from 99 up, never the low ones: JUCE falls back to :0 when DISPLAY is unset, and a
    # headless test or app elsewhere on the machine would connect to our server and die with it.
    while :; do
        while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
            display=$((display + 1))
        done
        [ "$display" -lt 200 ] || { rm -f "$fd_file"; vesk_fail "Xvfb did not start: no free display from :99 to :199"; }
        : >"$fd_file"
        Xvfb ":$display" -displayfd 3 -screen 0 1280x1000x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
        VESK_XVFB_PID=$!
        for i in $(seq 1 100); do
            [ -s "$fd_file" ] && break
            kill -0 "$VESK_XVFB_PID" 2>/dev/null || break
            sleep 0.1
        done
        [ -s "$fd_file" ] && break
        # Ended at once: another server took the number after the check; the next one.
        kill -0 "$VESK_XVFB_PID" 2>/dev/null && { rm -f "$fd_file"; vesk_fail "Xvfb did not start"; }
        display=$((display + 1))
    done
    export DISPLAY=":$(head -n 1 "$fd_file")"
    rm -f "$fd_file"

    local wm_log="${HOME:-/tmp}/openbox.log"
    openbox >"$wm_log" 2>&1 &
    VESK_WM_PID=$!
    for i in $(seq 1 300); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        if ! kill -0 "$VESK_WM_PID" 2>/dev/null; then # it gave up (a busy machine): once more
            openbox >>"$wm_log" 2>&1 &
            VESK_WM_PID=$!
        fi
        sleep 0.1
    done
    cat "$wm_log" >&2
    vesk_fail "openbox did not start"
}

vesk_stop_x() {
    [ -n "${VESK_WM_PID:-}" ] && kill -TERM "$VESK_WM_PID" 2>/dev/null
    [ -n "${VESK_XVFB_PID:-}" ] && kill -TERM "$VESK_XVFB_PID" 2>/dev/null
    VESK_WM_PID=""
    VESK_XVFB_PID=""
}

# The first top-level window whose title is exactly $1, waiting up to $2 seconds.
vesk_wait_window() {
    local title=$1 limit=$2 i id
    for i in $(seq 1 $((limit * 10))); do
        id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { printf '%s' "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# "x y width height" of window $1 on the screen.
vesk_window_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                             /^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print x, y, w, h}'
}

# The plug-in's URI in the LV2 bundle $1 (VESK_LV2_DIR when not given); returns 1 when its manifest
# names none.
vesk_lv2_uri() {
    local uri
    uri=$(sed -n 's/^<\([^>:]*:[^>]*\)>$/\1/p' "${1:-$VESK_LV2_DIR}/manifest.ttl" | grep -v ':UI$\|:preset' | head -n1)
    [ -n "$uri" ] && printf '%s' "$uri"
}

# jalv.gtk3 showing the LV2 build's editor (on the JACK server and display already started), its
# output in the file $1. Sets VESK_APP_PID, VESK_HOST_WINDOW (jalv's window) and VESK_EDITOR_WINDOW
# (the editor's own 920 x 758 window inside it).
vesk_start_jalv_editor() {
    local log=$1 uri id size
    uri=$(vesk_lv2_uri) || vesk_fail "no plug-in URI in the manifest"
    LV2_PATH="$(dirname "$VESK_LV2_DIR")" jalv.gtk3 "$uri" >"$log" 2>&1 &
    VESK_APP_PID=$!
    VESK_HOST_WINDOW=$(vesk_wait_window "Vesk Scale Glissor" 30) || { cat "$log"; vesk_fail "jalv.gtk3 opened no window"; }
    sleep 1.5

    VESK_EDITOR_WINDOW=""
    for id in $(xwininfo -id "$VESK_HOST_WINDOW" -tree | awk '$2 == "(has" || $2 ~ /^"/ {print $1}'); do
        size=$(xwininfo -id "$id" | awk '/^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print w "x" h}')
        [ "$size" = "920x758" ] && VESK_EDITOR_WINDOW=$id
    done
    [ -n "$VESK_EDITOR_WINDOW" ] || { xwininfo -id "$VESK_HOST_WINDOW" -tree; vesk_fail "no 920 x 758 editor window in the host"; }
}

# The About dialog through the header's menu, whose button is at ($1, $2) on the screen: down to the
# first item, down past the separator to the second, Return. Sets VESK_ABOUT_WINDOW; shows the log
# $3 when no dialog opens.
vesk_open_about() {
    local x=$1 y=$2 log=$3
    xdotool mousemove --sync "$x" "$y" click 1
    sleep 0.8
    xdotool key Down
    sleep 0.2
    xdotool key Down
    sleep 0.2
    xdotool key Return
    VESK_ABOUT_WINDOW=$(vesk_wait_window "About Vesk Scale Glissor" 10) || { cat "$log"; vesk_fail "no About dialog from the menu"; }
}

# Escape closes the About dialog $1. The key goes to the focused window: focus the dialog first (with
# a point ($2, $3) on the screen, by a click there too), and again if a busy machine was slow.
vesk_close_about_with_escape() {
    local about=$1 attempt i
    for attempt in 1 2 3; do
        xdotool windowactivate --sync "$about" 2>/dev/null
        [ $# -ge 3 ] && xdotool mousemove --sync "$2" "$3" click 1
        sleep 0.5
        xdotool key Escape
        for i in $(seq 1 30); do
            xdotool search --onlyvisible --name "^About Vesk Scale Glissor\$" >/dev/null 2>&1 || return 0
            sleep 0.1
        done
    done
    vesk_fail "Escape did not close the About dialog"
}

# A Python 3 that has PIL (the system one, when another python3 comes first on PATH).
vesk_python_pil() {
    local py
    for py in python3 /usr/bin/python3; do
        "$py" -c 'import PIL.ImageGrab' 2>/dev/null && { printf '%s' "$py"; return 0; }
    done
    vesk_fail "no python3 with PIL (python3-pil)"
}
