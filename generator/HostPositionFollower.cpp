#include "generator/HostPositionFollower.h"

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
} // namespace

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

        // JUCE's LV2 wrapper gives a position sent inside a cycle (where the host's tempo changes)
        // to the whole block, without the sample it was sent at. A time inside the block the
        // follower is in says where: the host's beat is the beat there, and the block starts that
        // far before it at the reported tempo, so the block's end and every block after it are on
        // the host's beat.
        const bool rolling = holdBetweenReports && hasKept && kept.playing && fromHost.playing && sampleRate > 0.0;
        const auto into = rolling && fromHost.hasSamples && kept.hasSamples
                              ? (double) fromHost.samples - (double) kept.samples
                              : 0.0;

        if (fromHost.hasPpq && into > 0.0 && into < (double) numSamples)
        {
            const auto tempo = fromHost.hasBpm ? fromHost.bpm : fallbackBpm;
            const auto start = fromHost.ppq - into * tempo / 60.0 / sampleRate;

            if (std::isfinite (start))
            {
                current.ppq = start;
                current.samples = kept.samples;
            }
        }

        if (! fromHost.hasPpq)
        {
            const auto tempo = fromHost.hasBpm ? fromHost.bpm : fallbackBpm;

            // While rolling, a time that carries on from the last report keeps the beat followed
            // so far (within two blocks: a tempo change reported from inside a cycle). A time
            // ahead of it at the same tempo is the host skipping cycles (an xrun) or moving
            // forward: the beat moves on by the time skipped, so the notes stay on the host's grid.
            // At a start only the very time the transport stopped at carries on: a stopped host's
            // time need not be where it starts (Ardour reports one past the start, then rolls
            // from a cycle before it). Any other time is a relocation, placed at the current tempo.
            const auto slack = 2 * (juce::int64) juce::jmax (numSamples, 0);
            const bool timed = hasKept && fromHost.hasSamples && kept.hasSamples;
            const bool rollingOn = kept.playing && fromHost.playing;
            const auto ahead = timed ? (double) fromHost.samples - (double) kept.samples : 0.0;
            const auto keptTempo = kept.hasBpm ? kept.bpm : fallbackBpm;
            const bool rolledOn = timed && ahead > 0.0 && rollingOn && sampleRate > 0.0 && keptTempo == tempo;
            const bool carriesOn = timed && (rollingOn ? std::abs (ahead) <= (double) slack : ahead == 0.0);

            if (rolledOn)
                current.ppq = kept.ppq + ahead * tempo / 60.0 / sampleRate;
            else if (hasKept && (! fromHost.hasSamples || carriesOn))
                current.ppq = kept.ppq;
            else if (fromHost.hasSamples && sampleRate > 0.0)
                current.ppq = (double) fromHost.samples / sampleRate * tempo / 60.0;
            else
                current.ppq = 0.0; // no beat and no time: count from beat 0

            if (! std::isfinite (current.ppq))
                current.ppq = 0.0;

            current.hasPpq = true;
        }
    }

    kept = current;
    hasKept = true;

    if (kept.playing && sampleRate > 0.0 && numSamples > 0)
    {
        const auto tempo = kept.hasBpm ? kept.bpm : fallbackBpm;
        const auto next = kept.ppq + numSamples * tempo / 60.0 / sampleRate;

        if (std::isfinite (next))
            kept.ppq = next;

        if (kept.hasSamples)
            kept.samples = addSaturating (kept.samples, numSamples);
    }

    return current;
}

void HostPositionFollower::reset() noexcept
{
    kept = {};
    hasKept = false;
}
