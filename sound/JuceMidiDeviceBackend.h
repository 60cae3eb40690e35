#pragma once

#include "sound/MidiDeviceBackend.h"

namespace vesk
{
// The system's MIDI output devices, through juce::MidiOutput.
class JuceMidiDeviceBackend final : public MidiDeviceBackend
{
public:
    JuceMidiDeviceBackend() = default;

    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override;
    std::unique_ptr<MidiOutputPort> openDevice (const juce::String& identifier) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuceMidiDeviceBackend)
};
} // namespace vesk
