#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace vesk
{
// Holder of the MIDI output device. Placeholder interface until the routing lands.
class MidiOutputTarget
{
public:
    MidiOutputTarget() = default;

    void setDevice (const juce::String& id) { juce::ignoreUnused (id); }
    void trySend (const juce::MidiBuffer& midi, double sampleRate) { juce::ignoreUnused (midi, sampleRate); }
    juce::String getDeviceId() const { return {}; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiOutputTarget)
};
} // namespace vesk
