#pragma once

#include "sound/MidiOutputTarget.h"

#include <atomic>
#include <memory>

namespace vesk
{
// Puts a processor's OUTPUT choices into force on the message thread, the only thread that opens
// devices and decodes the piano. A choice made on another thread (a host restoring its session
// there) waits until the message loop takes it, and until then is the choice reported; a later
// choice replaces a waiting one. Never used by the audio thread.
class OutputHandOver final
{
public:
    OutputHandOver (std::atomic<bool>& synthOn, std::atomic<int>& flavour, MidiOutputTarget& target, bool allowDevice);

    // Waits for a hand-over the message thread is running (a plug-in may be destroyed on another
    // thread), and leaves nothing to run afterwards.
    ~OutputHandOver();

    // Any thread: on the message thread the choice is put into force now, elsewhere it waits for
    // the message loop (with no message manager yet, it waits, reported, until the next choice).
    void choose (const juce::String& choice);

    // Any thread: the choice waiting to be put into force, else the one in force.
    juce::String current() const;

    // Any thread: a choice is waiting for the message thread.
    bool isWaiting() const;

private:
    // Shared with the messages posted for the message thread, which may outlive this object.
    struct Shared;
    std::shared_ptr<Shared> shared;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputHandOver)
};
} // namespace vesk
