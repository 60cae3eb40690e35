/*
 * Holds the built-in presets as a fixed table and writes one of them into the parameter tree.
 * apply() sets each field the preset holds through one helper. The helper settles the value to
 * what the parameter can keep and records the id. apply() then walks the processor's parameters
 * and returns each ranged one that was not recorded to its settled default.
 */
#include "generator/FactoryPresets.h"

#include "generator/Parameters.h"
#include "generator/StateBlock.h"

namespace presets
{

// The table is a function-local static, built on the first call and returned by reference after
// that. The note and rest fields of each row are bit masks read by apply().
const std::vector<Factory>& factory()
{
    // group, name, aNotes, bNotes, aRests, bRests, aOct, bOct, aVel, bVel,
    // intervalMode, intervalSync, lengthMode, lengthSync, autoSweep,
    // morphDurMode, morphDurBars, morphDurFree, morphMode, morphCurve,
    // aRoot, bRoot, intervalFree, lengthFree
    static const std::vector<Factory> list {
        { "Static", "Just an Arp",                      0x895, 0x4A9, 0x30, 0x00, 4, 6, 4, 6, 70, 115,  70, 115,
          0, 6, 0, 6, 0, 0, 3,   30.0f, 0, 0, 0, 0, 0.5f, 0.25f },
        { "Static", "Dice Roll",                        0x555, 0xFFF, 0x08, 0x00, 3, 5, 3, 5, 50, 120,  50, 120,
          2, 5, 2, 5, 0, 0, 3,   30.0f, 0, 0, 0, 0, 0.5f, 0.25f },
        { "Sweeps", "Pentatonic Drift",                 0x295, 0x4A9, 0x00, 0x00, 3, 5, 4, 6, 70, 100,  70, 100,
          0, 5, 0, 6, 1, 0, 4,   30.0f, 2, 2, 0, 0, 0.5f, 0.25f },
        { "Sweeps", "Octave Climb",                     0x091, 0x091, 0x00, 0x00, 1, 2, 6, 7, 80, 110,  80, 110,
          0, 5, 0, 6, 1, 0, 5,   30.0f, 1, 3, 0, 0, 0.5f, 0.25f },
        { "Sweeps", "Hexatonic Pole",                   0x091, 0x089, 0x00, 0x00, 3, 4, 3, 4, 65, 100,  65, 100,
          0, 4, 0, 4, 1, 0, 3,   30.0f, 2, 0, 0, 8, 0.5f, 0.25f },
        { "Sweeps", "Soft \xe2\x86\x94 Loud",           0xAB5, 0xAB5, 0x00, 0x00, 3, 5, 3, 5, 25,  45, 105, 127,
          0, 6, 0, 6, 1, 0, 2,   30.0f, 2, 2, 0, 0, 0.5f, 0.25f },
        { "Sweeps", "Major \xe2\x86\x94 Minor",         0xAB5, 0x5AD, 0x00, 0x00, 3, 5, 3, 5, 80, 110,  80, 110,
          0, 4, 0, 5, 1, 0, 3,   30.0f, 2, 0, 0, 0, 0.5f, 0.25f },
        { "Sweeps", "Sparse \xe2\x86\x92 Dense",        0x081, 0xFFF, 0x0E, 0x00, 2, 4, 3, 6, 60,  90,  90, 120,
          0, 5, 0, 5, 1, 0, 4,   30.0f, 0, 1, 0, 0, 0.5f, 0.25f },
        { "Sweeps", "Five \xe2\x86\x92 One",            0x18D, 0x001, 0x00, 0x00, 2, 4, 2, 2, 60, 100,  35,  55,
          1, 5, 1, 5, 1, 1, 4,   60.0f, 0, 1, 9, 9, 1.2f,  0.8f },
        { "Sweeps", "Order \xe2\x86\x92 Chaos",         0x0B5, 0xFFF, 0x01, 0x01, 2, 2, 2, 2, 75, 105,  60, 120,
          0, 1, 0, 1, 1, 1, 5,  180.0f, 0, 0, 0, 0, 0.5f, 0.25f },
    };

    return list;
}

void apply (juce::AudioProcessorValueTreeState& state, const Factory& preset)
{
    // Holds the ids that set() found and wrote; the final loop resets the others.
    juce::StringArray written;

    const auto set = [&] (const juce::String& id, float value)
    {
        // An id with no parameter is skipped and not recorded, so the final loop never sees it
        // either.
        if (auto* parameter = state.getParameter (id))
        {
            // A value the parameter's conversions keep, so a save writes what it then holds.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (vesk::settledValue (*parameter, value)));
            written.add (id);
        }
    };

    // Reads bit index of mask as 0 or 1: for mask 6 (binary 110), index 1 gives 1.0 and index 0
    // gives 0.0.
    const auto bit = [] (int mask, int index) { return ((mask >> index) & 1) != 0 ? 1.0f : 0.0f; };

    // Lets one loop fill both scales, which differ only in their values and id letter.
    struct ScaleFields
    {
        char letter;
        int notes, rests, octMin, octMax, velMin, velMax;
    };

    const ScaleFields scales[] {
        { 'a', preset.aNotes, preset.aRests, preset.aOctMin, preset.aOctMax, preset.aVelMin, preset.aVelMax },
        { 'b', preset.bNotes, preset.bRests, preset.bOctMin, preset.bOctMax, preset.bVelMin, preset.bVelMax },
    };

    for (const auto& scale : scales)
    {
        // The letter becomes the id prefix, so scale 'a' writes aOctMin, aOctMax, aVelMin and
        // aVelMax.
        const auto l = juce::String::charToString ((juce::juce_wchar) scale.letter);

        // Bit i of the notes mask drives note toggle i, for bits 0 to 11.
        for (int i = 0; i < 12; ++i)
            set (params::noteId (scale.letter, i), bit (scale.notes, i));

        // Bits 0 to 5 of the rests mask drive the six rest toggles.
        for (int j = 0; j < 6; ++j)
            set (params::restId (scale.letter, j), bit (scale.rests, j));

        set (l + "OctMin", (float) scale.octMin);
        set (l + "OctMax", (float) scale.octMax);
        set (l + "VelMin", (float) scale.velMin);
        set (l + "VelMax", (float) scale.velMax);
    }

    set ("intervalMode", (float) preset.intervalMode);
    set ("intervalSync", (float) preset.intervalSync);
    // intervalFree, lengthFree and morphDurFree come as floats; the other fields are integers
    // converted for set().
    set ("intervalFree", preset.intervalFree);
    set ("lengthMode",   (float) preset.lengthMode);
    set ("lengthSync",   (float) preset.lengthSync);
    set ("lengthFree",   preset.lengthFree);
    set ("morphDurMode", (float) preset.morphDurMode);
    set ("morphDurBars", (float) preset.morphDurBars);
    set ("morphDurFree", preset.morphDurFree);
    set ("morphMode",    (float) preset.morphMode);
    set ("morphCurve",   (float) preset.morphCurve);

    // Every preset starts at scale A.
    set ("morphPos", 0.0f);

    set ("autoSweep", (float) preset.autoSweep);
    set ("aRoot", (float) preset.aRoot);
    set ("bRoot", (float) preset.bRoot);

    // Whatever the preset does not hold goes back to its default, so the
    // result never depends on what came before.
    for (auto* p : state.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);

        // Skips parameters that are not ranged, ones with an empty id, and ones set() wrote above.
        if (ranged == nullptr || ranged->getParameterID().isEmpty() || written.contains (ranged->getParameterID()))
            continue;

        // The default is stored normalised. It is converted to plain, settled, and converted back
        // before being sent to the host, as set() does.
        const auto plain = vesk::settledValue (*ranged, ranged->convertFrom0to1 (ranged->getDefaultValue()));
        ranged->setValueNotifyingHost (ranged->convertTo0to1 (plain));
    }
}

} // namespace presets
