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
