#pragma once

#include "sound/MidiOutputTarget.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <mutex>

namespace vesk
{
// Puts a processor's OUTPUT choices into force on the message thread, the only thread that opens
// devices and decodes the piano. A choice made on another thread (a host restoring its session
// there) waits until the message loop takes it, and until then is the choice reported; a later
// choice replaces a waiting one. Nothing runs once this is gone. Never used by the audio thread.
class OutputHandOver final : private juce::AsyncUpdater
{
public:
    OutputHandOver (std::atomic<bool>& synthOn, std::atomic<int>& flavour, MidiOutputTarget& target, bool allowDevice);
    ~OutputHandOver() override;

    // Any thread: on the message thread the choice is put into force now, elsewhere it waits for
    // the message loop (with no message manager yet, it waits, reported, until the next choice).
    void choose (const juce::String& choice);

    // Any thread: the choice waiting to be put into force, else the one in force.
    juce::String current() const;

    // Any thread: a choice is waiting for the message thread.
    bool isWaiting() const;

private:
    void handleAsyncUpdate() override;
    void putWaitingIntoForce();

    std::atomic<bool>& synthOn;
    std::atomic<int>& flavour;
    MidiOutputTarget& target;
    const bool allowDevice;

    mutable std::mutex mutex;
    juce::String waiting;
    bool hasWaiting = false;
    juce::uint64 serial = 0; // counts the choices made, so a newer one is never cleared unseen

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputHandOver)
};
} // namespace vesk
