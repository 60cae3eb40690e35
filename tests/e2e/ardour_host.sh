#!/usr/bin/env bash
# Both plug-in formats in Ardour's headless session tool (ardour7-lua) on its Dummy backend: a MIDI
# track holds the plug-in and, after it, a Lua processor that logs every MIDI event with its session
# sample. Per format, at 120 BPM: rolls from the session's start and from between two grid lines;
# a parameter set through the host's own control, the session saved with the built-in engine as
# the OUTPUT, reopened, rolled and saved again: the parameter and the OUTPUT kept, the engine heard
# (below full scale, no NaN). The notes are factory preset 0's, on the session's 1/16 grid, each
# ended, with no All Notes Off while rolling. The VST3 also rolls through a tempo change inside a
# cycle (120 to 90 BPM at sample 192000) and stays on the grid; the LV2 cannot: Ardour sends it no
# beat, and JUCE's wrapper reads none from the bar and bar-beat it does send.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

here=$(cd "$(dirname "$0")" && pwd)
[ -f "$VESK_LV2_DIR/manifest.ttl" ] || vesk_fail "no LV2 bundle at $VESK_LV2_DIR"
[ -d "$VESK_VST3_DIR" ] || vesk_fail "no VST3 bundle at $VESK_VST3_DIR"
command -v ardour7-lua >/dev/null || vesk_fail "ardour7-lua is needed (Debian's ardour)"
scanner=$(ls /usr/lib/ardour*/ardour-vst3-scanner 2>/dev/null | head -n 1)
[ -x "$scanner" ] || vesk_fail "no ardour-vst3-scanner"
check="$here/ardour_check.py"

vesk_fresh_home
work=$(mktemp -d)
vesk_cleanup_on_exit "$work"

# Ardour finds Lua processors in its configuration folder; a VST3 in its search path (~/.vst3 among
# them) once its scanner has put it in the cache; an LV2 on LV2_PATH, which replaces the default
# path: keep Ardour's own bundles on it.
mkdir -p "$HOME/.config/ardour7/scripts" "$HOME/.vst3"
cp "$here/ardour_midi_log.lua" "$HOME/.config/ardour7/scripts/"
ln -s "$VESK_VST3_DIR" "$HOME/.vst3/"
export LV2_PATH="$(dirname "$VESK_LV2_DIR"):/usr/lib/lv2"
LD_LIBRARY_PATH="$(dirname "$scanner")" "$scanner" -f "$HOME/.vst3/$(basename "$VESK_VST3_DIR")" >"$work/scan.log" 2>&1 \
    || { cat "$work/scan.log"; vesk_fail "the VST3 scan failed"; }
uri=$(vesk_lv2_uri) || vesk_fail "no plug-in URI in the manifest"

# What Ardour knew of the plug-in when a step failed: its scan log's entries for it (written when a
# step ends) and its VST3 cache beside the module it describes.
plugin_facts() {
    echo "--- Ardour's scan log on the plug-in:"
    grep -i 'vesk\|Scale Glissor' "$HOME/.config/ardour7/plugin_metadata/scan_log"
    ls -l --time-style=full-iso "$HOME/.cache/ardour7/vst" "$VESK_VST3_DIR/Contents/x86_64-linux"
}

# One step of ardour_session.lua for a format: step, format, plug-in, then VAR=value settings.
session() {
    local step=$1 format=$2 plugin=$3 log="$work/$2-$1.log"
    shift 3
    mkdir -p "$work/$format-out"
    env VESK_STEP="$step" VESK_FORMAT="$format" VESK_PLUGIN="$plugin" VESK_SESSION="$work/$format" \
        VESK_OUT="$work/$format-out" "$@" ardour7-lua "$here/ardour_session.lua" >"$log" 2>&1 &
    VESK_APP_PID=$!
    vesk_wait_exit "$VESK_APP_PID" 240 || { cat "$log"; vesk_fail "$format $step: Ardour did not finish"; }
    wait "$VESK_APP_PID"
    VESK_APP_PID=""
    grep -q '^ok$' "$log" || { cat "$log"; plugin_facts; vesk_fail "$format $step: the session script failed"; }
}

# A check of ardour_check.py on the roll $2 of the step $3 (notes or audio, then its arguments); on a
# failure it shows the roll's event log and what Ardour printed in that step.
check_roll() {
    local what=$1 roll=$2 step=$3
    shift 3
    python3 "$check" "$what" "$roll" "$@" && return 0
    echo "--- the event log $(basename "$roll"):"
    cat "$roll"
    echo "--- Ardour's output in that step:"
    cat "$step"
    return 1
}

# format, plug-in, how far a note-on may lie from the grid in samples: an LV2 hears a sample position
# (its beat, summed over blocks, can land a sample early), a VST3 its beat rounded to 1/1920 (up to
# 6.25 samples at 120 BPM, 8.33 at 90); then "tempo" where the format follows a tempo change inside
# a cycle
run_format() {
    local format=$1 plugin=$2 tolerance=$3 tempo=${4:-} out="$work/$1-out" s="$work/$1"
    local created="$work/$1-create.log" reopened="$work/$1-reopen.log"
    local rolls="from-start:0:3,between-lines:49000:3"
    # The change lies in the middle of a 1024-sample cycle; the rolls before it end before it. Two
    # of preset 0's seven draws are rests: 6 s, with 1 s past the change to check, ended in rests
    # about once in 120 runs; 9 s leaves 24 sixteenths for a note-on.
    [ "$tempo" = tempo ] && rolls="$rolls,tempo-change:0:9:90@192000"

    # A note of scale B, which preset 0 leaves off; at morph 0 it changes no note played here.
    session create "$format" "$plugin" VESK_ROLLS="$rolls" VESK_SET="bNote1/B: Note 2=1"
    check_roll notes "$out/from-start.txt" "$created" "$tolerance" grid || vesk_fail "$format: rolling from the start"
    # Sample 49000 lies 1000 samples past a sixteenth: the notes still fall on the session's grid.
    check_roll notes "$out/between-lines.txt" "$created" "$tolerance" grid \
        || vesk_fail "$format: playback started between grid lines"
    if [ "$tempo" = tempo ]; then
        check_roll notes "$out/tempo-change.txt" "$created" "$tolerance" grid \
            || vesk_fail "$format: the notes after a tempo change inside a cycle"
    fi
    python3 "$check" state "$s" "$format" bNote1=1 \
        || vesk_fail "$format: the host's parameter change is not in the saved session"

    # What the user picked in our editor: the session now holds it.
    python3 "$check" set "$s" "$format" @standaloneOutput=synth || vesk_fail "$format: cannot edit the session"
    session reopen "$format" "$plugin"
    check_roll notes "$out/reopened.txt" "$reopened" "$tolerance" grid || vesk_fail "$format: rolling the reopened session"
    python3 "$check" state "$s" "$format" bNote1=1 @standaloneOutput=synth \
        || vesk_fail "$format: the parameter or the OUTPUT after the reopen"
    check_roll audio "$out/reopened.txt" "$reopened" || vesk_fail "$format: the reopened session's built-in engine"
    echo "ok: $format in Ardour"
}

run_format LV2 "$uri" 1.5
run_format VST3 "Vesk Scale Glissor" 9 tempo
echo "ok: both formats in Ardour"
