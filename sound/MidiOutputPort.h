#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vesk
{
// An open MIDI output device, as MidiOutputTarget uses it. The product's ports are JUCE's
// juce::MidiOutput with its sender thread running; tests put their own behind MidiDeviceBackend.
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;

    // Sends at once, bypassing the scheduled queue.
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;

    // Queues the buffer's events for the sender thread: each at the start time (Time's
    // millisecond counter) plus its sample offset at sampleRate.
    virtual void sendBlockOfMessages (const juce::MidiBuffer& buffer, double millisecondCounterToStartAt,
                                      double sampleRate) = 0;
};
} // namespace vesk
