#pragma once

#include "sound/MidiOutputPort.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

namespace vesk
{
// Holds the MIDI output device the stand-alone app sends its notes to. The message thread
// changes the device; the audio thread hands blocks to it and never waits for the lock.
class MidiOutputTarget
{
public:
    // Room kept for the events of blocks that found the lock taken.
    static constexpr int pendingCapacityBytes = 16384;

    MidiOutputTarget();
    ~MidiOutputTarget();

    // Replaces the open device by the one with this identifier; empty closes it (message thread).
    void setDevice (const juce::String& id);

    // Schedules the block one millisecond ahead on the open device, together with any events
    // kept from blocks that found the lock taken (audio thread; never waits, never allocates).
    void trySend (const juce::MidiBuffer& midi, double sampleRate);

    // Events of skipped blocks are waiting for the next block that gets the lock (audio thread).
    bool hasPendingEvents() const noexcept { return ! pending.isEmpty(); }

    // The identifier of the open device, empty when none (copied under the lock).
    juce::String getDeviceId() const;

    // Counts the device changes, so a poll can tell one happened without taking the lock.
    juce::uint32 deviceChanges() const noexcept { return changes.load(); }

    // Guards output and deviceId.
    juce::CriticalSection lock;

private:
    void keepForLater (const juce::MidiBuffer& midi);

    std::unique_ptr<MidiOutputPort> output;
    juce::String deviceId;
    std::atomic<juce::uint32> changes { 0 };

    // Audio thread only: events of skipped blocks, in order, in storage reserved up front.
    juce::MidiBuffer pending;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiOutputTarget)
};
} // namespace vesk
