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

// The sample nearest to beat t, counted from the block that starts at beat pos; an exact half
// goes to the earlier one. Hosts put bars and loop points on the nearest whole sample: a line
// there plays on that sample, on the same side of a loop's end or a start as the host's own.
inline double nearestSample (double t, double pos, double beatsPerSample) noexcept
{
    return std::ceil ((t - pos) / beatsPerSample - 0.5 - beatSlackSamples);
}

// Sample offset of beat t in a block that starts at beat pos: its nearest sample, kept inside the
// block, so anything already due lands on sample 0.
inline int sampleOffset (double t, double pos, double beatsPerSample, int numSamples) noexcept
{
    const auto samples = nearestSample (t, pos, beatsPerSample);

    if (! (samples > 0.0))
        return 0;

    if (samples >= (double) (numSamples - 1))
        return std::max (0, numSamples - 1);

    return (int) samples;
}

// A block holds what is due before this beat: what its nearest sample puts inside the block.
inline double dueBeforeBlockEnd (double blockEnd, double beatsPerSample) noexcept
{
    return blockEnd - (0.5 - beatSlackSamples) * beatsPerSample;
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

// A host position this close to a grid line, in samples, is on it: a host puts a bar on the
// nearest whole sample, up to half a sample from the line.
constexpr double onGridSamples = 0.5 + beatSlackSamples;

// Ardour hands a VST3 its beat rounded to 1/1920 beat: up to half of that from the exact beat.
constexpr double hostBeatRounding = 1.0 / 3840.0;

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

// What a host tells of its loop, in beats (a VST3 host's cycle).
struct HostLoop
{
    bool on = false;
    double start = 0.0, end = 0.0;
};

// A jump back that is a loop's wrap, and the line its pass begins on (in the new position's
// beats). A host may wrap late: Ardour's window tells times up to a part of a cycle past the
// loop's end, which its take records at the next pass's start, then jumps to as far past the
// loop's start; a host that reports only block starts does the same by a part of a block. So the
// wrap lands less than a block past the pass's first line; the block before the jump or the one
// after may be the shorter. A host that tells its loop is taken at its word: the jump is the
// loop's length and the pass begins on the first line at or after the loop's start. step 0 is no
// grid.
struct LoopWrap
{
    bool wraps = false;
    double distance = 0.0; // the jump back
    double passLine = 0.0;
};

inline LoopWrap loopWrap (double pos, double lastBlockEnd, const HostLoop& loop, double step, double tolerance,
                          double onLine, double blockBefore, double blockAfter) noexcept
{
    const auto distance = lastBlockEnd - pos;

    if (! (distance > tolerance) || ! (step > 0.0))
        return {};

    if (loop.on && loop.end > loop.start)
    {
        if (std::abs (distance - (loop.end - loop.start)) > tolerance || pos < loop.start - tolerance
            || pos >= loop.end)
            return {};

        return { true, distance, firstGridLine (loop.start, step, onLine) };
    }

    const auto line = std::floor ((pos + onLine) / step) * step;

    if (pos - line >= std::max (blockBefore, blockAfter))
        return {};

    return { true, distance, line };
}

// A choice value read as a float: truncated toward zero, then kept inside its table.
inline int choiceIndex (float raw, int tableSize) noexcept
{
    return std::clamp ((int) raw, 0, tableSize - 1);
}
} // namespace vesk
