#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// What the generator needs from a host play head in one block.
struct HostPosition
{
    bool exists = false;
    bool playing = false;
    bool hasBpm = false;
    double bpm = 0.0;
    bool hasPpq = false;
    double ppq = 0.0;
    bool hasSamples = false;
    juce::int64 samples = 0;

    static HostPosition read (juce::AudioPlayHead* playHead);
};

// JUCE's LV2 wrapper hands over a position only in the blocks where the host sent one, and takes
// the beat only from time:beat. Hosts such as jalv send time:Position only when the transport
// changes, and without time:beat. This keeps the last position the host gave and advances it
// while it reports playing, so the generator sees a rolling transport between those messages.
class Lv2PositionMend final
{
public:
    Lv2PositionMend() = default;

    // The position for a block of numSamples; fallbackBpm stands in for a missing host tempo.
    HostPosition apply (const HostPosition& fromHost, int numSamples, double sampleRate, double fallbackBpm);

private:
    HostPosition kept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lv2PositionMend)
};
