#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace vesk
{
// One entry of the OUTPUT list's built-in sounds.
struct FlavourInfo
{
    int flavour;       // index 0..9, equal to the row's position
    int category;      // 0 = SYNTH section, 1 = INSTRUMENT section
    const char* choice; // the outputChoice id
    const char* label;  // text in the OUTPUT list
};

constexpr int numFlavours = 10;

// The sampled piano's row.
constexpr int pianoFlavour = 4;

// The ten flavours in list order; read-only, any thread.
const std::array<FlavourInfo, numFlavours>& flavourTable();

// The flavour whose id equals choice exactly, or -1 (a device id, the empty string, anything else).
int flavourFromChoice (const juce::String& choice);
} // namespace vesk
