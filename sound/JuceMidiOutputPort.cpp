/*
 * Forwards both send calls unchanged to the owned juce::MidiOutput.
 */
#include "sound/JuceMidiOutputPort.h"

namespace vesk
{
JuceMidiOutputPort::JuceMidiOutputPort (std::unique_ptr<juce::MidiOutput> openedDevice)
    : device (std::move (openedDevice))
{
    // Each send dereferences device unchecked, so callers must hand over an opened device, as
    // openDevice does after its null test.
    jassert (device != nullptr);
}

void JuceMidiOutputPort::sendMessageNow (const juce::MidiMessage& message)
{
    device->sendMessageNow (message);
}

void JuceMidiOutputPort::sendBlockOfMessages (const juce::MidiBuffer& buffer, double millisecondCounterToStartAt,
                                              double sampleRate)
{
    device->sendBlockOfMessages (buffer, millisecondCounterToStartAt, sampleRate);
}
} // namespace vesk
