#pragma once

#include <algorithm>
#include <cmath>

// Small pure rules of the note generator, kept apart so tests can table them.
namespace vesk
{
// Choice indices of params::timingModes.
enum TimingMode
{
    timingSync = 0,
    timingFree = 1,
    timingRandom = 2
};

constexpr int maxEventsPerBlock = 4096;

// Controller numbers 120 to 127 are channel mode messages (All Sound Off, Reset All Controllers,
// All Notes Off and the rest), which hosts send on every channel at a stop: no controller to
// learn or follow.
constexpr int firstChannelModeController = 120;

constexpr bool isChannelModeController (int number) noexcept
{
    return number >= firstChannelModeController && number <= 127;
}

// JUCE's LV2 wrapper declares its MIDI output port's minimum buffer as 72 bytes per parameter
// plus 8192, and writes a block's parameter changes (up to all 64) and a state-changed note
// before its MIDI: with 16 bytes of sequence header, 24 for the state note and 24 per
// three-byte MIDI event, this many events always fit.
constexpr int lv2MaxOutputEvents = (8192 - 16 - 24) / 24;
constexpr double shortestFreeBeats = 0.001;

// Beats worked out in doubles land a beat on a whole sample up to a tiny part of a sample short
// of it: that close counts as on it.
constexpr double beatSlackSamples = 1.0e-4;

// Sample offset of beat t in a block that starts at beat pos: truncated toward zero and kept
// inside the block, so anything already due lands on sample 0.
inline int sampleOffset (double t, double pos, double beatsPerSample, int numSamples) noexcept
{
    const auto samples = (t - pos) / beatsPerSample + beatSlackSamples;

    if (! (samples > 0.0))
        return 0;

    if (samples >= (double) (numSamples - 1))
        return std::max (0, numSamples - 1);

    return (int) samples;
}

// Nearest whole number, halves away from zero.
inline int roundHalfAway (double x) noexcept
{
    return (int) std::round (x);
}

// A range bound moved from scale A's value toward scale B's by the morph amount m.
inline int blendBound (int a, int b, double m) noexcept
{
    return roundHalfAway ((double) a + (double) (b - a) * m);
}

// A time given in seconds, in beats at bpm; never shorter than a thousandth of a beat.
inline double freeTimeBeats (double bpm, double seconds) noexcept
{
    return std::max (bpm * seconds / 60.0, shortestFreeBeats);
}

// How far back the host must jump before the generator resyncs.
inline double hostJumpThreshold (int numSamples, double beatsPerSample) noexcept
{
    return std::max (2.0 * numSamples * beatsPerSample, 0.1);
}

// A host position this close to a grid line, in samples, is on it: beats worked out from a
// host's sample count carry rounding many orders smaller, and a start a hundredth of a sample
// late is still heard on the line.
constexpr double onGridSamples = 0.01;

// Ardour hands a VST3 its beat rounded to 1/1920 beat: up to half of that from the exact beat.
constexpr double hostBeatRounding = 1.0 / 3840.0;

// Ardour's window wraps a loop a part of a cycle after the loop's end (by the track's latency),
// so the block before the jump back already held the loop's first line, which the take records
// at the loop's start, and the jump lands that far past the line. (A host that wraps only
// between blocks does the same.) So a jump back by a whole number of grid steps that lands less
// than a block past a line, whose twin before the jump was played, carries on: the pending
// times move back by the distance, and the pass began at that line. Any other jump back has no
// distance and starts afresh. step 0 is no grid.
struct LoopWrap
{
    double distance = 0.0;
    double passStart = 0.0;
};

inline LoopWrap lateLoopWrap (double pos, double lastBlockEnd, double nextSlot, double step, double tolerance,
                              double blockBeats) noexcept
{
    if (! (step > 0.0))
        return {};

    const auto distance = lastBlockEnd - pos;
    const auto steps = std::round (distance / step);

    if (! (steps >= 1.0) || std::abs (distance - steps * step) > tolerance)
        return {};

    const auto line = std::floor ((pos + tolerance) / step) * step;

    if (pos - line >= blockBeats || nextSlot <= line + steps * step)
        return {};

    return { steps * step, line };
}

// The first line at or after beat pos of a grid of step beats counted from beat 0 (also before
// it); a position up to tolerance beats past a line counts as on it. The tolerance stays below
// half a step, so the line is never further back than the nearest one.
inline double firstGridLine (double pos, double step, double tolerance) noexcept
{
    if (! (step > 0.0))
        return pos;

    const auto within = std::min (tolerance, std::nextafter (step / 2, 0.0));
    const auto line = std::ceil ((pos - within) / step) * step;
    return std::isfinite (line) ? line : pos;
}

// A choice value read as a float: truncated toward zero, then kept inside its table.
inline int choiceIndex (float raw, int tableSize) noexcept
{
    return std::clamp ((int) raw, 0, tableSize - 1);
}
} // namespace vesk
