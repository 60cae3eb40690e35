#!/usr/bin/env bash
# Ardour 7's GUI thread (its main thread) with the plug-in's editor, under Xvfb with openbox and the
# "None (Dummy)" backend: CPU over 10 s, three times each, before the editor is opened, with it open
# stopped and rolling, and after it was closed. Not part of CI: a busy machine moves the figures.
# Also checks that space, after a click into the editor, starts and stops Ardour's transport.
#
#   ardour_gui_cpu.sh VST3|LV2      (after scripts/build; VESK_BUILD_DIR picks another build)
# The clicks use the places Ardour 7.3 shows on a 1280 x 1000 screen: the plug-in in the mixer
# strip (Alt+M) at (332, 207), the editor below Ardour's 34 px toolbar in a window at (1, 20).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"
format=${1:-VST3}
build=${VESK_BUILD_DIR:-$here/../../build}
art="$build/VeskScaleGlissor_artefacts/Release"
lv2="$art/LV2/Vesk Scale Glissor.lv2"
vst3="$art/VST3/Vesk Scale Glissor.vst3"
scanner=$(ls /usr/lib/ardour*/ardour-vst3-scanner 2>/dev/null | head -n 1)
python=$(vesk_python_pil)

vesk_fresh_home
work=$(mktemp -d)
vesk_cleanup_on_exit "$work"
conf="$HOME/.config/ardour7"
mkdir -p "$conf" "$HOME/.vst3"
# No first-run wizard, no subscription question, and the Dummy backend started at once.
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
export LV2_PATH="$(dirname "$lv2"):/usr/lib/lv2"
LD_LIBRARY_PATH="$(dirname "$scanner")" "$scanner" -f "$HOME/.vst3/$(basename "$vst3")" >"$work/scan.log" 2>&1 || vesk_fail "VST3 scan"
uri=$(sed -n 's/^<\([^>:]*:[^>]*\)>$/\1/p' "$lv2/manifest.ttl" | grep -v ':UI$\|:preset' | head -n1)
[ "$format" = LV2 ] && id=$uri || id="Vesk Scale Glissor"
VESK_SESSION="$HOME/sess" VESK_FORMAT=$format VESK_PLUGIN="$id" ardour7-lua "$here/ardour_gui_session.lua" >"$work/lua.log" 2>&1
grep -q '^ok$' "$work/lua.log" || { cat "$work/lua.log"; vesk_fail "no session"; }

vesk_start_x
ardour --no-splash "$HOME/sess/vesk.ardour" >"$work/gui.log" 2>&1 &
VESK_APP_PID=$!
# A warning that the engine's device changed since the session was made comes first: Return
# dismisses it.
main=""
for i in $(seq 1 60); do
    main=$(vesk_wait_window "vesk - Ardour" 5) && break
    xdotool key Return
done
[ -n "$main" ] || { cat "$work/gui.log"; vesk_fail "Ardour opened no session window"; }
gui=$(vesk_program_pid "$VESK_APP_PID" "$(ls /usr/lib/ardour7/ardour-7* | head -n 1)")
sleep 10

hz=$(getconf CLK_TCK)
cpu() { # percent of one core on Ardour's main thread over 10 s
    local a b s e
    a=$(awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$gui/task/$gui/stat"); s=$(date +%s.%N)
    sleep 10
    b=$(awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$gui/task/$gui/stat"); e=$(date +%s.%N)
    awk -v a="$a" -v b="$b" -v s="$s" -v e="$e" -v hz="$hz" 'BEGIN { printf "%.1f", 100 * (b - a) / hz / (e - s) }'
}
figures() { local r1 r2 r3; r1=$(cpu); r2=$(cpu); r3=$(cpu); echo "$1: $r1 $r2 $r3 % (load $(cut -d' ' -f1 /proc/loadavg))"; }
shot() { "$python" -c "import sys; from PIL import ImageGrab; ImageGrab.grab(xdisplay=sys.argv[1]).save(sys.argv[2])" "$DISPLAY" "$1"; }

figures "before the editor"
xdotool windowactivate --sync "$main"; xdotool key alt+m; sleep 5
xdotool mousemove --sync 332 207 click --repeat 2 --delay 100 1; sleep 10
editor=$(xdotool search --onlyvisible --name "Vesk Scale Glissor \\(by Vesk\\)" | head -n 1)
[ -n "$editor" ] || { shot "$work/no-editor.png"; vesk_fail "the editor did not open"; }
figures "open, stopped"
xdotool mousemove --sync 161 84 click 1; sleep 1; xdotool key space; sleep 2
shot "$work/rolling.png"
figures "open, rolling (space after a click into the editor)"
xdotool mousemove --sync 500 84 click 1; sleep 1; xdotool key space; sleep 2
xdotool windowactivate --sync "$editor"; xdotool key alt+F4; sleep 3
figures "closed"
mkdir -p "$build/test-output" && cp "$work/rolling.png" "$build/test-output/ardour-$format-rolling.png"
