#pragma once

#include "sound/MidiOutputPort.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace vesk
{
// A juce::MidiOutput behind the port interface. Deleting it stops the sender thread and
// closes the device without sending anything.
class JuceMidiOutputPort final : public MidiOutputPort
{
public:
    explicit JuceMidiOutputPort (std::unique_ptr<juce::MidiOutput> openedDevice);

    void sendMessageNow (const juce::MidiMessage& message) override;
    void sendBlockOfMessages (const juce::MidiBuffer& buffer, double millisecondCounterToStartAt,
                              double sampleRate) override;

private:
    std::unique_ptr<juce::MidiOutput> device;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuceMidiOutputPort)
};
} // namespace vesk
