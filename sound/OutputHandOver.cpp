#include "sound/OutputHandOver.h"

#include "sound/OutputRouting.h"

#include <juce_events/juce_events.h>

#include <mutex>

namespace vesk
{
struct OutputHandOver::Shared
{
    Shared (std::atomic<bool>& on, std::atomic<int>& f, MidiOutputTarget& t, bool allow)
        : synthOn (on), flavour (f), target (t), allowDevice (allow)
    {
    }

    // With lifeMutex held, while alive.
    void putWaitingIntoForce()
    {
        juce::String choice;
        juce::uint64 taken = 0;

        {
            const std::lock_guard<std::mutex> guard (choiceMutex);

            if (! hasWaiting)
                return;

            choice = waiting;
            taken = serial;
        }

        // Outside choiceMutex: opening a device or decoding the piano takes a while, and a host
        // saving meanwhile reads the choice still waiting, which is the one going into force.
        applyOutputChoice (choice, synthOn, flavour, target, allowDevice);

        const std::lock_guard<std::mutex> guard (choiceMutex);

        // A choice made meanwhile on another thread keeps waiting; its own message follows.
        if (serial == taken)
        {
            hasWaiting = false;
            waiting = {};
        }
    }

    std::atomic<bool>& synthOn;
    std::atomic<int>& flavour;
    MidiOutputTarget& target;
    const bool allowDevice;

    std::mutex choiceMutex; // guards waiting, hasWaiting, serial
    juce::String waiting;
    bool hasWaiting = false;
    juce::uint64 serial = 0; // counts the choices made, so a newer one is never cleared unseen

    std::mutex lifeMutex; // held while a choice goes into force, and to end alive
    bool alive = true;
};

OutputHandOver::OutputHandOver (std::atomic<bool>& on, std::atomic<int>& f, MidiOutputTarget& t, bool allow)
    : shared (std::make_shared<Shared> (on, f, t, allow))
{
}

OutputHandOver::~OutputHandOver()
{
    const std::lock_guard<std::mutex> life (shared->lifeMutex);
    shared->alive = false;
}

void OutputHandOver::choose (const juce::String& choice)
{
    {
        const std::lock_guard<std::mutex> guard (shared->choiceMutex);
        shared->waiting = choice;
        shared->hasWaiting = true;
        ++shared->serial;
    }

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        const std::lock_guard<std::mutex> life (shared->lifeMutex);
        shared->putWaitingIntoForce();
    }
    else if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        juce::MessageManager::callAsync ([s = shared]
                                         {
                                             const std::lock_guard<std::mutex> life (s->lifeMutex);

                                             if (s->alive)
                                                 s->putWaitingIntoForce();
                                         });
    }
}

juce::String OutputHandOver::current() const
{
    {
        const std::lock_guard<std::mutex> guard (shared->choiceMutex);

        if (shared->hasWaiting)
            return shared->waiting;
    }

    return currentOutputChoice (shared->synthOn, shared->flavour, shared->target);
}

bool OutputHandOver::isWaiting() const
{
    const std::lock_guard<std::mutex> guard (shared->choiceMutex);
    return shared->hasWaiting;
}
} // namespace vesk
