#include "sound/MidiOutputTarget.h"

#include "sound/MidiDeviceBackend.h"

namespace vesk
{
MidiOutputTarget::MidiOutputTarget()
{
    pending.ensureSize ((size_t) pendingCapacityBytes);
}

// The open device goes without a message: no note-off at shutdown.
MidiOutputTarget::~MidiOutputTarget() = default;

void MidiOutputTarget::setDevice (const juce::String& id)
{
    // Opening can take a while: never with the lock held.
    std::unique_ptr<MidiOutputPort> opened;

    if (id.isNotEmpty())
        opened = MidiDeviceBackend::current().openDevice (id);

    std::unique_ptr<MidiOutputPort> replaced;

    {
        const juce::ScopedLock sl (lock);

        if (output != nullptr)
            for (int channel = 1; channel <= 16; ++channel)
                output->sendMessageNow (juce::MidiMessage::allNotesOff (channel));

        replaced = std::move (output);
        output = std::move (opened);
        deviceId = output != nullptr ? id : juce::String();
    }

    changes.fetch_add (1);

    // Stopping the old device's sender thread happens outside the lock as well.
    replaced.reset();
}

void MidiOutputTarget::trySend (const juce::MidiBuffer& midi, double sampleRate)
{
    const juce::ScopedTryLock sl (lock);

    if (! sl.isLocked())
    {
        keepForLater (midi);
        return;
    }

    if (output == nullptr)
    {
        // No device to give them to; the closed one got its all-notes-off.
        pending.clear();
        return;
    }

    const auto startAt = juce::Time::getMillisecondCounter() + 1.0;

    // Kept events are late already: they go first, at the block's start, in their order;
    // the sender keeps events of equal time in the order they were queued.
    if (! pending.isEmpty())
    {
        output->sendBlockOfMessages (pending, startAt, sampleRate);
        pending.clear();
    }

    if (! midi.isEmpty())
        output->sendBlockOfMessages (midi, startAt, sampleRate);
}

void MidiOutputTarget::keepForLater (const juce::MidiBuffer& midi)
{
    // All at offset 0: the buffer keeps events of equal position in the order added.
    for (const auto metadata : midi)
    {
        const auto needed = pending.data.size() + (int) sizeof (juce::int32) + (int) sizeof (juce::uint16) + metadata.numBytes;

        // Past the reserved room the buffer would allocate; such a flood is dropped.
        if (needed > pendingCapacityBytes)
            return;

        pending.addEvent (metadata.data, metadata.numBytes, 0);
    }
}

juce::String MidiOutputTarget::getDeviceId() const
{
    const juce::ScopedLock sl (lock);
    return deviceId;
}
} // namespace vesk
