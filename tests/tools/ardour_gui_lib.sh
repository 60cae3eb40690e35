# Shared by the scripts that run Ardour 7's GUI under Xvfb with openbox on the "None (Dummy)" backend
# (48 kHz, 1024-sample cycles) with the plug-in on a MIDI track "vesk". Source after tests/e2e/lib.sh.
#   vesk_ardour_gui_home        fresh HOME with Ardour's configuration (no first-run questions, the
#                               Dummy backend started at once, Ardour's OSC surface when VESK_OSC is set)
#   vesk_ardour_gui_session F   a session in $HOME/sess for format F (LV2 or VST3); extra VAR=value
#                               settings go to ardour_gui_session.lua
#   vesk_ardour_gui_open        Ardour's window on the session (sets VESK_APP_PID, VESK_ARDOUR_MAIN and
#                               VESK_ARDOUR_GUI, Ardour's process, whose main thread is its GUI thread)
#   vesk_ardour_gui_start F     all of these for format F with a plain session, cleaned up on exit
#   vesk_ardour_osc_port        exports VESK_OSC_PORT, the OSC port that this Ardour holds (3819, or
#                               the next free one when another Ardour has it); fails when it holds none
#   vesk_ardour_open_editor     the plug-in's window, opened by a double-click on the plug-in in the
#                               mixer strip (Alt+M); prints its window id

vesk_ardour_gui_tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
vesk_ardour_gui_build=${VESK_BUILD_DIR:-$vesk_ardour_gui_tools/../../build}
vesk_ardour_gui_art="$vesk_ardour_gui_build/VeskScaleGlissor_artefacts/Release"

vesk_ardour_gui_home() {
    vesk_fresh_home
    local conf="$HOME/.config/ardour7" osc=""
    mkdir -p "$conf/scripts" "$HOME/.vst3"
    touch "$conf/.a7" "$conf/.askedaboutsub"
    [ -n "${VESK_OSC:-}" ] && osc='<ControlProtocols><Protocol name="Open Sound Control (OSC)" active="1"/></ControlProtocols>'
    cat >"$conf/config" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="try-autostart-engine" value="1"/>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
  $osc
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" input-channels="0" output-channels="0" active="1" use-buffered-io="0" midi-option="" lru="1" lm-input="" lm-output=""/>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
XML
    local vst3="$vesk_ardour_gui_art/VST3/Vesk Scale Glissor.vst3"
    local lv2="$vesk_ardour_gui_art/LV2/Vesk Scale Glissor.lv2"
    local scanner
    scanner=$(ls /usr/lib/ardour*/ardour-vst3-scanner 2>/dev/null | head -n 1)
    ln -s "$vst3" "$HOME/.vst3/"
    export LV2_PATH="$(dirname "$lv2"):/usr/lib/lv2"
    LD_LIBRARY_PATH="$(dirname "$scanner")" "$scanner" -f "$HOME/.vst3/$(basename "$vst3")" >"$HOME/scan.log" 2>&1 \
        || vesk_fail "VST3 scan"
    VESK_LV2_URI=$(sed -n 's/^<\([^>:]*:[^>]*\)>$/\1/p' "$lv2/manifest.ttl" | grep -v ':UI$\|:preset' | head -n1)
}

vesk_ardour_gui_session() {
    local format=$1 id="Vesk Scale Glissor"
    shift
    [ "$format" = LV2 ] && id=$VESK_LV2_URI
    env VESK_SESSION="$HOME/sess" VESK_FORMAT="$format" VESK_PLUGIN="$id" "$@" \
        ardour7-lua "$vesk_ardour_gui_tools/ardour_gui_session.lua" >"$HOME/lua.log" 2>&1
    grep -q '^ok$' "$HOME/lua.log" || { cat "$HOME/lua.log"; vesk_fail "no session"; }
}

vesk_ardour_gui_open() {
    ardour --no-splash "$HOME/sess/vesk.ardour" >"$HOME/gui.log" 2>&1 &
    VESK_APP_PID=$!
    # A warning that the engine's device changed since the session was made comes first: Return
    # dismisses it.
    local i
    VESK_ARDOUR_MAIN=""
    for i in $(seq 1 60); do
        VESK_ARDOUR_MAIN=$(vesk_wait_window "vesk - Ardour" 5) && break
        xdotool key Return
    done
    [ -n "$VESK_ARDOUR_MAIN" ] || { cat "$HOME/gui.log"; vesk_fail "Ardour opened no session window"; }
    VESK_ARDOUR_GUI=$(vesk_program_pid "$VESK_APP_PID" "$(ls /usr/lib/ardour7/ardour-7* | head -n 1)")
}

vesk_ardour_gui_start() {
    vesk_ardour_gui_home
    vesk_cleanup_on_exit
    vesk_ardour_gui_session "$1"
    vesk_start_x
    vesk_ardour_gui_open
    sleep 5
}

vesk_ardour_osc_port() {
    local port=""
    for _ in $(seq 1 50); do
        port=$(python3 "$vesk_ardour_gui_tools/ardour_gui_takes.py" port "$VESK_ARDOUR_GUI") && break
        sleep 0.2
    done
    [ -n "$port" ] || return 1
    export VESK_OSC_PORT=$port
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
