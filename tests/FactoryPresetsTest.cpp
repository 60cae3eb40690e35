/*
 * Checks the factory preset list and presets::apply against a hand-written table of every preset.
 * Each table entry is expanded into the expected plain value of all 64 parameters; a processor is
 * first pushed off its defaults by disturb, and after apply every parameter must match. Further
 * tests record the order of host notifications during apply and show that apply passes over
 * parameters a smaller layout lacks.
 */
#include "ParameterTestProcessor.h"

#include "generator/FactoryPresets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <vector>

namespace
{

// One side, A or B, of a preset: notes and rests list the indices that are on, and any index not
// listed is expected off.
struct ExpectedScale
{
    std::vector<int> notes; // intervals on, in semitones above the root
    std::vector<int> rests; // rest toggles on
    int octMin, octMax, velMin, velMax, root;
};

// The table below fills these fields by position, so their order must match its initializers; the
// float fields are plain values in their own unit.
struct ExpectedPreset
{
    const char* group;
    const char* name;
    ExpectedScale a, b;
    int intervalMode, intervalSync;
    float intervalFree;
    int lengthMode, lengthSync;
    float lengthFree;
    int autoSweep, morphDurMode, morphDurBars;
    float morphDurFree;
    int morphMode, morphCurve;
};

const std::vector<int> all12 { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };

// Entries must follow the order of presets::factory(), since the tests compare them by index.
const ExpectedPreset expectedPresets[] {
    { "Static", "Just an Arp",
      { { 0, 2, 4, 7, 11 }, { 4, 5 }, 4, 6, 70, 115, 0 },
      { { 0, 3, 5, 7, 10 }, {}, 4, 6, 70, 115, 0 },
      0, 6, 0.5f, 0, 6, 0.25f, 0, 0, 3, 30.0f, 0, 0 },
    { "Static", "Dice Roll",
      { { 0, 2, 4, 6, 8, 10 }, { 3 }, 3, 5, 50, 120, 0 },
      { all12, {}, 3, 5, 50, 120, 0 },
      2, 5, 0.5f, 2, 5, 0.25f, 0, 0, 3, 30.0f, 0, 0 },
    { "Sweeps", "Pentatonic Drift",
      { { 0, 2, 4, 7, 9 }, {}, 3, 5, 70, 100, 0 },
      { { 0, 3, 5, 7, 10 }, {}, 4, 6, 70, 100, 0 },
      0, 5, 0.5f, 0, 6, 0.25f, 1, 0, 4, 30.0f, 2, 2 },
    { "Sweeps", "Octave Climb",
      { { 0, 4, 7 }, {}, 1, 2, 80, 110, 0 },
      { { 0, 4, 7 }, {}, 6, 7, 80, 110, 0 },
      0, 5, 0.5f, 0, 6, 0.25f, 1, 0, 5, 30.0f, 1, 3 },
    { "Sweeps", "Hexatonic Pole",
      { { 0, 4, 7 }, {}, 3, 4, 65, 100, 0 },
      { { 0, 3, 7 }, {}, 3, 4, 65, 100, 8 },
      0, 4, 0.5f, 0, 4, 0.25f, 1, 0, 3, 30.0f, 2, 0 },
    { "Sweeps", u8"Soft ↔ Loud",
      { { 0, 2, 4, 5, 7, 9, 11 }, {}, 3, 5, 25, 45, 0 },
      { { 0, 2, 4, 5, 7, 9, 11 }, {}, 3, 5, 105, 127, 0 },
      0, 6, 0.5f, 0, 6, 0.25f, 1, 0, 2, 30.0f, 2, 2 },
    { "Sweeps", u8"Major ↔ Minor",
      { { 0, 2, 4, 5, 7, 9, 11 }, {}, 3, 5, 80, 110, 0 },
      { { 0, 2, 3, 5, 7, 8, 10 }, {}, 3, 5, 80, 110, 0 },
      0, 4, 0.5f, 0, 5, 0.25f, 1, 0, 3, 30.0f, 2, 0 },
    { "Sweeps", u8"Sparse → Dense",
      { { 0, 7 }, { 1, 2, 3 }, 2, 4, 60, 90, 0 },
      { all12, {}, 3, 6, 90, 120, 0 },
      0, 5, 0.5f, 0, 5, 0.25f, 1, 0, 4, 30.0f, 0, 1 },
    { "Sweeps", u8"Five → One",
      { { 0, 2, 3, 7, 8 }, {}, 2, 4, 60, 100, 9 },
      { { 0 }, {}, 2, 2, 35, 55, 9 },
      1, 5, 1.2f, 1, 5, 0.8f, 1, 1, 4, 60.0f, 0, 1 },
    { "Sweeps", u8"Order → Chaos",
      { { 0, 2, 4, 5, 7 }, { 0 }, 2, 2, 75, 105, 0 },
      { all12, { 0 }, 2, 2, 60, 120, 0 },
      0, 1, 0.5f, 0, 1, 0.25f, 1, 1, 5, 180.0f, 0, 0 },
};

bool contains (const std::vector<int>& list, int value)
{
    return std::find (list.begin(), list.end(), value) != list.end();
}

// Every one of the 64 parameters, in its own unit, after applying the preset.
std::map<juce::String, float> expectedValues (const ExpectedPreset& e)
{
    std::map<juce::String, float> values;

    // Builds each side's ids with an "a" or "b" prefix: 12 note toggles, 6 rest toggles and five
    // bounds, 23 per side and 46 in all.
    for (const auto* scale : { &e.a, &e.b })
    {
        const juce::String l = scale == &e.a ? "a" : "b";

        for (int i = 0; i < 12; ++i)
            values[l + "Note" + juce::String (i)] = contains (scale->notes, i) ? 1.0f : 0.0f;

        for (int j = 0; j < 6; ++j)
            values[l + "Rest" + juce::String (j)] = contains (scale->rests, j) ? 1.0f : 0.0f;

        values[l + "OctMin"] = (float) scale->octMin;
        values[l + "OctMax"] = (float) scale->octMax;
        values[l + "VelMin"] = (float) scale->velMin;
        values[l + "VelMax"] = (float) scale->velMax;
        values[l + "Root"]   = (float) scale->root;
    }

    values["intervalMode"]  = (float) e.intervalMode;
    values["intervalSync"]  = (float) e.intervalSync;
    values["intervalFree"]  = e.intervalFree;
    values["lengthMode"]    = (float) e.lengthMode;
    values["lengthSync"]    = (float) e.lengthSync;
    values["lengthFree"]    = e.lengthFree;
    // The other 18 are fixed whatever the preset: morph position, freeze, transpose, synth volume
    // and tempo source go to 0 and internal tempo to 120, bringing the map to 64 entries.
    values["morphPos"]      = 0.0f;
    values["autoSweep"]     = (float) e.autoSweep;
    values["morphDurMode"]  = (float) e.morphDurMode;
    values["morphDurBars"]  = (float) e.morphDurBars;
    values["morphDurFree"]  = e.morphDurFree;
    values["morphMode"]     = (float) e.morphMode;
    values["morphCurve"]    = (float) e.morphCurve;
    values["freeze"]        = 0.0f;
    values["transpose"]     = 0.0f;
    values["synthVol"]      = 0.0f;
    values["tempoSource"]   = 0.0f;
    values["internalTempo"] = 120.0f;

    return values;
}

// Moves every parameter away from its default, with a few values a user would set.
void disturb (ParameterTestProcessor& processor)
{
    // Parameters with a normalized default below 0.5 go to 0.9 and the rest to 0.1, so each starts
    // far from its default and only apply can bring it back.
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (p->getDefaultValue() < 0.5f ? 0.9f : 0.1f);

    // Plain values a user might choose, set after the sweep so they take its place.
    processor.setPlainValue ("transpose", 5.0f);
    processor.setPlainValue ("synthVol", -12.0f);
    processor.setPlainValue ("internalTempo", 90.0f);
    processor.setPlainValue ("freeze", 1.0f);
    processor.setPlainValue ("morphPos", 63.0f);
}

// Records the index of each parameter change in arrival order and counts gesture begins and ends
// together, so zero means neither kind occurred.
class RecordingListener final : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.push_back (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }

    std::vector<int> changed;
    int gestures = 0;
};

} // namespace

TEST (FactoryPresets, ListHoldsTenPresetsWithGroupsAndNames)
{
    const auto& list = presets::factory();
    ASSERT_EQ (list.size(), std::size (expectedPresets));
    // A second call returns the same object, so the list is built once and kept.
    EXPECT_EQ (&list, &presets::factory());

    for (size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_STREQ (list[i].group, expectedPresets[i].group) << i;
        EXPECT_STREQ (list[i].name, expectedPresets[i].name) << i;
    }

    // The arrow takes three bytes in the UTF-8 literal, so counting characters gives 11 where the
    // byte count is 13.
    EXPECT_EQ (juce::String::fromUTF8 (list[5].name).length(), 11); // one character for the arrow
}

class FactoryPresetApply : public ::testing::TestWithParam<int> {};

TEST_P (FactoryPresetApply, SetsEveryParameterWhateverCameBefore)
{
    const auto index = (size_t) GetParam();
    const auto expected = expectedValues (expectedPresets[index]);

    ParameterTestProcessor processor;
    disturb (processor);
    presets::apply (processor.apvts, presets::factory()[index]);

    // Both counts are 64 and every parameter id must be found in the map, so each expected value
    // is checked exactly once.
    ASSERT_EQ (expected.size(), 64u);
    ASSERT_EQ (processor.getParameters().size(), 64);

    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        const auto id = ranged->getParameterID();

        const auto it = expected.find (id);
        ASSERT_NE (it, expected.end()) << id;

        const auto actual = ranged->convertFrom0to1 (ranged->getValue());
        EXPECT_NEAR (actual, it->second, 1.0e-4f * std::max (1.0f, std::abs (it->second))) << id;
        // The raw value the apvts keeps must also hold the new plain value.
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (id)->load(), actual) << id;
    }
}

// The range is half-open, so 0 to 9 covers the ten presets.
INSTANTIATE_TEST_SUITE_P (AllPresets, FactoryPresetApply, ::testing::Range (0, 10));

TEST (FactoryPresets, WritesEachParameterOnceInOrderWithoutGestures)
{
    ParameterTestProcessor processor;
    disturb (processor);

    RecordingListener listener;
    processor.addListener (&listener);
    // The listener is attached only around this call, so the recorded indices come from apply
    // alone.
    presets::apply (processor.apvts, presets::factory()[8]);
    processor.removeListener (&listener);

    juce::StringArray order;

    // Expected order: for each side its notes, rests and four bounds, then the shared parameters,
    // with the two roots after autoSweep rather than with their sides.
    for (const auto* l : { "a", "b" })
    {
        for (int i = 0; i < 12; ++i)
            order.add (juce::String (l) + "Note" + juce::String (i));

        for (int j = 0; j < 6; ++j)
            order.add (juce::String (l) + "Rest" + juce::String (j));

        for (const auto* bound : { "OctMin", "OctMax", "VelMin", "VelMax" })
            order.add (juce::String (l) + bound);
    }

    order.addArray ({ "intervalMode", "intervalSync", "intervalFree", "lengthMode", "lengthSync", "lengthFree",
                      "morphDurMode", "morphDurBars", "morphDurFree", "morphMode", "morphCurve",
                      "morphPos", "autoSweep", "aRoot", "bRoot",
                      "freeze", "transpose", "synthVol", "tempoSource", "internalTempo" });

    juce::StringArray actual;

    for (auto index : listener.changed)
        actual.add (dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index])->getParameterID());

    // Joining both lists compares order and count at once, so a parameter written twice or skipped
    // fails.
    EXPECT_EQ (actual.joinIntoString (" "), order.joinIntoString (" "));
    EXPECT_EQ (listener.gestures, 0);
}

TEST (FactoryPresets, SkipsParametersTheProcessorDoesNotHave)
{
    // Only two parameters are declared: apply must set these and pass over the other 62 without
    // failing.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "aNote0", 1 }, "A: Note 1", false),
                std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "transpose", 1 }, "Transpose", -24, 24, 0));

    ParameterTestProcessor processor (std::move (layout));
    processor.setPlainValue ("transpose", 5.0f);

    presets::apply (processor.apvts, presets::factory()[0]);

    // Preset 0 has note 0 on for side A, and transpose goes from 5 back to the fixed 0.
    EXPECT_FLOAT_EQ (processor.plainValue ("aNote0"), 1.0f);
    EXPECT_FLOAT_EQ (processor.plainValue ("transpose"), 0.0f);
}
