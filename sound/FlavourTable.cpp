/*
 * Keeps the ten OUTPUT sounds in one constant table and maps an output choice back to its flavour
 * index by scanning that table.
 */
#include "sound/FlavourTable.h"

namespace vesk
{
const std::array<FlavourInfo, numFlavours>& flavourTable()
{
    static constexpr std::array<FlavourInfo, numFlavours> table { {
        { 0, 0, "synth", "Warm Pad" },
        { 1, 0, "synth:saw", "Soft Saw" },
        { 2, 0, "synth:sine", "Pure Sine" },
        { 3, 0, "synth:triangle", "Triangle" },
        { 4, 1, "piano", "Piano" },
        { 5, 1, "synth:epiano", "E-Piano" },
        { 6, 1, "synth:organ", "Organ" },
        { 7, 1, "synth:strings", "Strings" },
        { 8, 1, "synth:pluck", "Pluck" },
        { 9, 1, "synth:bells", "Bells" },
    } };

    return table;
}

// Exact match against each row's id, first row first: "synth:saw" gives 1, while a device id or
// the empty string falls through to -1.
int flavourFromChoice (const juce::String& choice)
{
    // Byte-exact: "Synth" or "synth:" are not flavours.
    for (const auto& row : flavourTable())
        if (choice == juce::CharPointer_UTF8 (row.choice))
            return row.flavour;

    return -1;
}
} // namespace vesk
