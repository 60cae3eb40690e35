#include "generator/HostPositionFollower.h"

#include "generator/GeneratorMath.h"

#include <cmath>
#include <limits>

HostPosition HostPosition::read (juce::AudioPlayHead* playHead)
{
    HostPosition out;

    if (playHead == nullptr)
        return out;

    const auto info = playHead->getPosition();

    if (! info.hasValue())
        return out;

    out.exists = true;
    out.playing = info->getIsPlaying();

    if (const auto bpm = info->getBpm(); bpm.hasValue() && std::isfinite (*bpm))
    {
        out.hasBpm = true;
        out.bpm = *bpm;
    }

    if (const auto ppq = info->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
    {
        out.hasPpq = true;
        out.ppq = *ppq;
    }

    if (const auto samples = info->getTimeInSamples())
    {
        out.hasSamples = true;
        out.samples = *samples;
    }

    if (const auto loop = info->getLoopPoints(); loop.hasValue() && info->getIsLooping()
                                                  && std::isfinite (loop->ppqStart) && std::isfinite (loop->ppqEnd))
    {
        out.looping = true;
        out.loopStart = loop->ppqStart;
        out.loopEnd = loop->ppqEnd;
    }

    return out;
}

namespace
{
juce::int64 addSaturating (juce::int64 a, juce::int64 b) noexcept
{
    constexpr auto most = std::numeric_limits<juce::int64>::max();
    constexpr auto least = std::numeric_limits<juce::int64>::min();

    if (b > 0 && a > most - b)
        return most;

    if (b < 0 && a < least - b)
        return least;

    return a + b;
}

constexpr double tick = 2.0 * vesk::hostBeatRounding;

bool onTick (double beat) noexcept
{
    const auto ticks = beat / tick;
    return std::abs (ticks - std::round (ticks)) < 1.0e-6;
}
} // namespace

// A beat rounded to a tick lies within half a tick of the exact one. While the host rolls on at
// one tempo, each block's tick bounds the exact beat from its own side (a jump of the host's time,
// such as a loop's wrap, moves the bounds with it); what they all leave is a small part of a
// sample wide after a few blocks, and its middle is the beat. A host counts as rounding once a
// beat on a tick is off the exact beat by more than half a sample (a whole-sample time puts an
// exact beat that close to the beat it gives) and by no more than a tick: off the beat its time
// gives at that tempo, or off the beat the block before it led to.
bool HostPositionFollower::rollsOnAtOneTempo (const HostPosition& fromHost, double sampleRate, double tempo) const
{
    const auto keptTempo = kept.hasBpm ? kept.bpm : tempo;
    return hasKept && kept.playing && fromHost.playing && fromHost.hasSamples && kept.hasSamples && keptTempo == tempo
           && sampleRate > 0.0;
}

double HostPositionFollower::unroundedBeat (const HostPosition& fromHost, double sampleRate, double tempo)
{
    const bool rolledOn = rollsOnAtOneTempo (fromHost, sampleRate, tempo);
    const auto moved = rolledOn ? ((double) fromHost.samples - (double) kept.samples) * tempo / 60.0 / sampleRate
                                : 0.0;

    if (! roundsBeat && onTick (fromHost.ppq))
    {
        const auto expected = rolledOn ? kept.ppq + moved
                                       : (fromHost.hasSamples && sampleRate > 0.0
                                              ? (double) fromHost.samples / sampleRate * tempo / 60.0
                                              : fromHost.ppq);
        const auto halfSample = sampleRate > 0.0 ? 0.5 * tempo / 60.0 / sampleRate : 0.0;
        const auto off = std::abs (fromHost.ppq - expected);
        roundsBeat = off > halfSample + 1.0e-9 && off <= tick + 1.0e-9;
    }

    if (! roundsBeat)
        return fromHost.ppq;

    const auto low = fromHost.ppq - vesk::hostBeatRounding;
    const auto high = fromHost.ppq + vesk::hostBeatRounding;
    const bool narrows = rolledOn && beatBounded
                         && juce::jmax (low, beatLow + moved) <= juce::jmin (high, beatHigh + moved);

    beatLow = narrows ? juce::jmax (low, beatLow + moved) : low;
    beatHigh = narrows ? juce::jmin (high, beatHigh + moved) : high;
    beatBounded = true;
    return (beatLow + beatHigh) / 2.0;
}

// A host's beat is a position only if it moves with the host's own time. While the host rolls on
// at one tempo, a beat given at a time inside the block the follower is at is the beat followed
// to there, within a tick of rounding; the whole beat in the bar that Qtractor gives where it
// changes is not. A jump in time or a new tempo leaves nothing to judge by.
bool HostPositionFollower::beatMovesWithTime (const HostPosition& fromHost, int numSamples, double sampleRate,
                                              double tempo) const
{
    const auto ahead = rollsOnAtOneTempo (fromHost, sampleRate, tempo) ? (double) fromHost.samples - (double) kept.samples
                                                                        : -1.0;

    if (! (ahead >= 0.0 && ahead < (double) numSamples))
        return true;

    const auto followed = kept.ppq + ahead * tempo / 60.0 / sampleRate;
    return std::abs (fromHost.ppq - followed) <= tick + 1.0e-9;
}

HostPosition HostPositionFollower::follow (const HostPosition& fromHost, int numSamples, double sampleRate,
                                           double fallbackBpm, bool holdBetweenReports)
{
    if (! fromHost.exists && ! (holdBetweenReports && hasKept))
    {
        hasKept = false;
        return fromHost;
    }

    auto current = kept;

    if (fromHost.exists)
    {
        current = fromHost;
        const auto tempo = fromHost.hasBpm ? fromHost.bpm : fallbackBpm;

        if (fromHost.hasPpq && ! beatIsNoPosition && ! beatMovesWithTime (fromHost, numSamples, sampleRate, tempo))
        {
            // The beat followed so far came from it: the time places the beat afresh.
            beatIsNoPosition = true;
            roundsBeat = false;
            beatBounded = false;
            hasKept = false;
        }

        const bool hostBeat = fromHost.hasPpq && ! beatIsNoPosition;

        if (hostBeat)
            current.ppq = unroundedBeat (fromHost, sampleRate, tempo);

        // JUCE's LV2 wrapper gives a position sent inside a cycle (where the host's tempo changes)
        // to the whole block, without the sample it was sent at. A time inside the block the
        // follower is in says where: the host's beat is the beat there, and the block starts that
        // far before it at the reported tempo, so the block's end and every block after it are on
        // the host's beat.
        const bool rolling = holdBetweenReports && hasKept && kept.playing && fromHost.playing && sampleRate > 0.0;
        const auto into = rolling && fromHost.hasSamples && kept.hasSamples
                              ? (double) fromHost.samples - (double) kept.samples
                              : 0.0;

        if (hostBeat && into > 0.0 && into < (double) numSamples)
        {
            const auto start = fromHost.ppq - into * tempo / 60.0 / sampleRate;

            if (std::isfinite (start))
            {
                current.ppq = start;
                current.samples = kept.samples;
            }
        }

        if (hostBeat && hasKept && kept.playing && fromHost.playing && current.hasSamples && kept.hasSamples)
            current.timeJump = (double) current.samples - (double) kept.samples;

        if (! hostBeat)
        {
            // While rolling, a time that carries on from the last report keeps the beat followed
            // so far (within two blocks ahead: a tempo change reported from inside a cycle). A time
            // ahead of it at the same tempo is the host skipping cycles (an xrun) or moving
            // forward: the beat moves on by the time skipped, so the notes stay on the host's grid.
            // A time behind it, however near (a short loop's wrap), is a relocation.
            // Stopped, starting or stopping, a time near the last one (within two blocks) is where
            // the transport stopped or was put: the beat moves by the time between, so a resume
            // keeps the session's grid through earlier tempo changes (Ardour reports a stopped
            // transport a part of a cycle past where it stopped, and starts a cycle before that).
            // Any other time is a relocation, placed at the current tempo.
            const auto slack = 2 * (juce::int64) juce::jmax (numSamples, 0);
            const bool timed = hasKept && fromHost.hasSamples && kept.hasSamples;
            const bool rollingOn = kept.playing && fromHost.playing;
            const auto ahead = timed ? (double) fromHost.samples - (double) kept.samples : 0.0;
            const auto keptTempo = kept.hasBpm ? kept.bpm : fallbackBpm;
            const bool rolledOn = timed && ahead > 0.0 && rollingOn && sampleRate > 0.0 && keptTempo == tempo;
            const bool near = timed && (! rollingOn || ahead >= 0.0) && std::abs (ahead) <= (double) slack;
            const bool carriesOn = near && rollingOn;

            if (rolledOn || (near && ! rollingOn && sampleRate > 0.0))
                current.ppq = kept.ppq + ahead * tempo / 60.0 / sampleRate;
            else if (hasKept && (! fromHost.hasSamples || carriesOn))
                current.ppq = kept.ppq;
            else if (fromHost.hasSamples && sampleRate > 0.0)
                current.ppq = (double) fromHost.samples / sampleRate * tempo / 60.0;
            else
                current.ppq = 0.0; // no beat and no time: count from beat 0

            if (! std::isfinite (current.ppq))
                current.ppq = 0.0;

            if (timed && rollingOn && (rolledOn || ! carriesOn))
                current.timeJump = ahead;

            current.hasPpq = true;
        }
    }

    kept = current;
    kept.timeJump = 0.0;
    hasKept = true;

    if (kept.playing && sampleRate > 0.0 && numSamples > 0)
    {
        const auto tempo = kept.hasBpm ? kept.bpm : fallbackBpm;
        const auto beats = numSamples * tempo / 60.0 / sampleRate;
        const auto next = kept.ppq + beats;

        if (std::isfinite (next))
            kept.ppq = next;

        if (kept.hasSamples)
            kept.samples = addSaturating (kept.samples, numSamples);

        beatLow += beats;
        beatHigh += beats;
    }

    return current;
}

void HostPositionFollower::reset() noexcept
{
    kept = {};
    hasKept = false;
    roundsBeat = false;
    beatBounded = false;
    beatIsNoPosition = false;
}
