#include "sound/OutputRouting.h"

namespace vesk
{
namespace
{
// Placeholder until the routing lands: flavour ids only.
const char* const flavourChoices[] = { "synth", "synth:saw", "synth:sine", "synth:triangle", "piano",
                                       "synth:epiano", "synth:organ", "synth:strings", "synth:pluck", "synth:bells" };
} // namespace

void applyOutputChoice (const juce::String& choice, std::atomic<bool>& synthOn, std::atomic<int>& flavour,
                        MidiOutputTarget& target, bool allowDevice)
{
    for (int f = 0; f < 10; ++f)
    {
        if (choice == flavourChoices[f])
        {
            flavour.store (f);
            synthOn.store (true);
            target.setDevice ({});
            return;
        }
    }

    synthOn.store (false);
    target.setDevice (allowDevice ? choice : juce::String());
}

juce::String currentOutputChoice (const std::atomic<bool>& synthOn, const std::atomic<int>& flavour,
                                  const MidiOutputTarget& target)
{
    if (synthOn.load())
    {
        const auto f = flavour.load();
        return (f >= 0 && f < 10) ? juce::String (flavourChoices[f]) : juce::String ("synth");
    }

    return target.getDeviceId();
}
} // namespace vesk
