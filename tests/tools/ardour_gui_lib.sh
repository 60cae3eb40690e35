# shellcheck shell=bash
# Ardour 7's GUI under Xvfb with openbox for the tools beside this file. Source after
# tests/e2e/lib.sh.
#   vesk_ardour_gui_start VST3|LV2   a fresh HOME whose Ardour configuration starts the "None
#       (Dummy)" backend (48 kHz, 1024-sample cycles) without the first-run questions, the plug-in
#       scanned, a session with one MIDI track "vesk" holding it (ardour_gui_session.lua), and
#       Ardour opened on it. Sets VESK_APP_PID, VESK_ARDOUR_MAIN (the session window) and
#       VESK_ARDOUR_GUI (Ardour's process, whose main thread is its GUI thread); VESK_BUILD_DIR
#       picks another build than build/.
#   vesk_ardour_open_editor           the plug-in's window, opened by a double-click on the plug-in
#       in the mixer strip (Alt+M); prints its window id.
vesk_ardour_tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

vesk_ardour_gui_start() {
    local format=$1 build art lv2 vst3 scanner conf uri id i
    build=${VESK_BUILD_DIR:-$vesk_ardour_tools/../../build}
    art="$build/VeskScaleGlissor_artefacts/Release"
    lv2="$art/LV2/Vesk Scale Glissor.lv2"
    vst3="$art/VST3/Vesk Scale Glissor.vst3"
    scanner=$(ls /usr/lib/ardour*/ardour-vst3-scanner 2>/dev/null | head -n 1)
    [ -n "$scanner" ] || vesk_fail "no ardour-vst3-scanner (Debian's ardour package)"

    vesk_fresh_home
    vesk_cleanup_on_exit
    conf="$HOME/.config/ardour7"
    mkdir -p "$conf" "$HOME/.vst3"
    touch "$conf/.a7" "$conf/.askedaboutsub"
    cat >"$conf/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="try-autostart-engine" value="1"/>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" input-channels="0" output-channels="0" active="1" use-buffered-io="0" midi-option="" lru="1" lm-input="" lm-output=""/>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
XML
    ln -s "$vst3" "$HOME/.vst3/"
    LV2_PATH="$(dirname "$lv2"):/usr/lib/lv2"
    export LV2_PATH
    LD_LIBRARY_PATH="$(dirname "$scanner")" "$scanner" -f "$HOME/.vst3/$(basename "$vst3")" >"$HOME/scan.log" 2>&1 ||
        { cat "$HOME/scan.log"; vesk_fail "VST3 scan"; }
    uri=$(sed -n 's/^<\([^>:]*:[^>]*\)>$/\1/p' "$lv2/manifest.ttl" | grep -v ':UI$\|:preset' | head -n1)
    [ "$format" = LV2 ] && id=$uri || id="Vesk Scale Glissor"
    VESK_SESSION="$HOME/sess" VESK_FORMAT=$format VESK_PLUGIN="$id" \
        ardour7-lua "$vesk_ardour_tools/ardour_gui_session.lua" >"$HOME/lua.log" 2>&1
    grep -q '^ok$' "$HOME/lua.log" || { cat "$HOME/lua.log"; vesk_fail "no session"; }

    vesk_start_x
    ardour --no-splash "$HOME/sess/vesk.ardour" >"$HOME/gui.log" 2>&1 &
    VESK_APP_PID=$!
    # A warning that the engine's device changed since the session was made comes first: Return
    # dismisses it.
    VESK_ARDOUR_MAIN=""
    for i in $(seq 1 60); do
        VESK_ARDOUR_MAIN=$(vesk_wait_window "vesk - Ardour" 5) && break
        xdotool key Return
    done
    [ -n "$VESK_ARDOUR_MAIN" ] || { cat "$HOME/gui.log"; vesk_fail "Ardour opened no session window"; }
    VESK_ARDOUR_GUI=$(vesk_program_pid "$VESK_APP_PID" "$(ls /usr/lib/ardour7/ardour-7* | head -n 1)")
    sleep 5
}

# Ardour 7.3 on a 1280 x 1000 screen shows the plug-in in the mixer strip at (332, 207).
vesk_ardour_open_editor() {
    local editor
    xdotool windowactivate --sync "$VESK_ARDOUR_MAIN"
    xdotool key alt+m
    sleep 4
    xdotool mousemove --sync 332 207 click --repeat 2 --delay 100 1
    for _ in $(seq 1 100); do
        editor=$(xdotool search --onlyvisible --name "Vesk Scale Glissor \\(by Vesk\\)" 2>/dev/null | head -n 1)
        [ -n "$editor" ] && { sleep 3; printf '%s' "$editor"; return 0; }
        sleep 0.1
    done
    return 1
}
