/*
 * Reads a play head into a HostPosition and keeps the last report rolling through blocks that
 * bring none. apply stores each report and fills a missing beat from the host's sample time at its
 * tempo. It returns the stored position, then advances that position's beat and time by the block
 * while it plays, so the next block without a report starts where this one ended.
 */
#include "generator/Lv2PositionMend.h"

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

    if (const auto bpm = info->getBpm())
    {
        out.hasBpm = true;
        out.bpm = *bpm;
    }

    if (const auto ppq = info->getPpqPosition())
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

HostPosition Lv2PositionMend::apply (const HostPosition& fromHost, int numSamples, double sampleRate, double fallbackBpm)
{
    if (fromHost.exists)
    {
        kept = fromHost;
        const auto tempo = kept.hasBpm ? kept.bpm : fallbackBpm;

        // For example, 96000 samples at 48000 Hz and 120 bpm give beat 4; with no time, the
        // reported beat field stays as it came.
        if (! kept.hasPpq && kept.hasSamples && sampleRate > 0.0)
            kept.ppq = (double) kept.samples / sampleRate * tempo / 60.0;

        // Without a beat or a time the position counts from beat 0, and from then on it advances.
        kept.hasPpq = true;
    }

    // The copy is taken before advancing, so this block starts at the reported beat.
    const auto current = kept;

    if (kept.exists && kept.playing && sampleRate > 0.0 && numSamples > 0)
    {
        const auto tempo = kept.hasBpm ? kept.bpm : fallbackBpm;
        // 512 samples at 48000 Hz and 120 bpm move the beat on by about 0.0213.
        kept.ppq += numSamples * tempo / 60.0 / sampleRate;

        if (kept.hasSamples)
            kept.samples += numSamples;
    }

    return current;
}
