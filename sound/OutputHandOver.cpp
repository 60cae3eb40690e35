#include "sound/OutputHandOver.h"

#include "sound/OutputRouting.h"

namespace vesk
{
OutputHandOver::OutputHandOver (std::atomic<bool>& on, std::atomic<int>& f, MidiOutputTarget& t, bool allow)
    : synthOn (on), flavour (f), target (t), allowDevice (allow)
{
}

OutputHandOver::~OutputHandOver()
{
    cancelPendingUpdate();
}

void OutputHandOver::choose (const juce::String& choice)
{
    {
        const std::lock_guard<std::mutex> guard (mutex);
        waiting = choice;
        hasWaiting = true;
        ++serial;
    }

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        cancelPendingUpdate();
        putWaitingIntoForce();
    }
    else if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        triggerAsyncUpdate();
    }
}

juce::String OutputHandOver::current() const
{
    {
        const std::lock_guard<std::mutex> guard (mutex);

        if (hasWaiting)
            return waiting;
    }

    return currentOutputChoice (synthOn, flavour, target);
}

bool OutputHandOver::isWaiting() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return hasWaiting;
}

void OutputHandOver::handleAsyncUpdate()
{
    putWaitingIntoForce();
}

void OutputHandOver::putWaitingIntoForce()
{
    juce::String choice;
    juce::uint64 taken = 0;

    {
        const std::lock_guard<std::mutex> guard (mutex);

        if (! hasWaiting)
            return;

        choice = waiting;
        taken = serial;
    }

    // Outside the lock: opening a device or decoding the piano takes a while, and a host saving
    // meanwhile reads the choice still waiting, which is the one going into force.
    applyOutputChoice (choice, synthOn, flavour, target, allowDevice);

    const std::lock_guard<std::mutex> guard (mutex);

    // A choice made meanwhile on another thread keeps waiting; its own message follows.
    if (serial == taken)
    {
        hasWaiting = false;
        waiting = {};
    }
}
} // namespace vesk
