#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vesk
{
// Built-in synthesizer. Placeholder interface until the engine lands.
class SoundEngine
{
public:
    SoundEngine() = default;

    void prepare (double newSampleRate) { sampleRate = newSampleRate; }

    float render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int flavour, float gain)
    {
        juce::ignoreUnused (buffer, midi, flavour, gain);
        return lastPeak;
    }

private:
    double sampleRate = 44100.0;
    float lastPeak = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundEngine)
};
} // namespace vesk
