#include "sound/OutputRouting.h"

#include "sound/PianoZones.h"

namespace vesk
{
void applyOutputChoice (const juce::String& choice, std::atomic<bool>& synthOn, std::atomic<int>& flavour,
                        MidiOutputTarget& target, bool allowDevice)
{
    const auto f = flavourFromChoice (choice);

    if (f >= 0)
    {
        // Flavour first: a block that sees the engine on also sees its flavour.
        flavour.store (f);
        synthOn.store (true);
        target.setDevice ({});

        // Decodes the recordings here, so the audio thread never has to.
        if (f == pianoFlavour)
            juce::ignoreUnused (pianoZones());

        return;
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

        for (const auto& row : flavourTable())
            if (row.flavour == f)
                return juce::CharPointer_UTF8 (row.choice);

        return "synth";
    }

    return target.getDeviceId();
}
} // namespace vesk
