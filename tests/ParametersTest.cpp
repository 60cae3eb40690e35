/*
 * Checks the generator's parameter layout against a hand-written table, in order: 23 rows per
 * scale for A and then B, followed by 18 globals, 64 in all. Each row is compared for id, name,
 * kind, range, default, current value, and, where they apply, step, skew and choices. Further
 * tests check id uniqueness, that each processor gets its own parameters, the id builders, the
 * name lists and their numeric bar tables, the value-to-text functions both directly and through
 * each parameter's getText, and how skew and step shape conversions. Each test builds its own
 * ParameterTestProcessor, so no state passes between tests.
 */
#include "ParameterTestProcessor.h"

#include "generator/Parameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <tuple>
#include <vector>

namespace
{

// Told apart by the JUCE class of the parameter (see kindOf); real covers anything that is not a
// bool, int or choice parameter.
enum class Kind { boolean, integer, choice, real };

struct ParamRow
{
    juce::String id;
    juce::String name;
    Kind kind;
    // Plain bounds: 0 and the last index for choices, 0 and 1 for bools.
    float start, end;
    float defaultValue;
    float interval = 0.0f; // checked for floats only
    float skew = 1.0f;     // checked for floats only
    // Filled only for choice rows and compared as one comma-joined string.
    juce::StringArray choices {};
};

// Local copies of the params name lists; ChoiceTablesAndTheirNumericTwins checks they are equal,
// and expectedLayout uses them as the choices of choice rows.
const juce::StringArray pitchClasses { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
// Same order as the Rest0..Rest5 scale rows, whose names run Rest 2 to Rest 1/16.
const juce::StringArray rests { "2", "1", "1/2", "1/4", "1/8", "1/16" };
// Ten entries, so intervalSync and lengthSync range 0..9; their defaults 4 and 5 are 1/4 and 1/8.
const juce::StringArray divisions { "4", "2", "1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64", "1/128" };
const juce::StringArray randomPool { "1/16", "1/8", "1/4", "1/2" };
const juce::StringArray timing { "Sync", "Free", "Random" };
const juce::StringArray durModes { "Sync", "Free" };
// morphDurBars defaults to index 3, which is 8 bars.
const juce::StringArray durBars { "1", "2", "4", "8", "16", "32", "64" };
const juce::StringArray modes { "One-Shot", "Loop", "Bounce" };
const juce::StringArray curves { "Linear", "Exponential", "S-Curve", "Logarithmic" };
const juce::StringArray sources { "Host", "Free-Run" };

// One scale's 23 rows; defaults for A and B side by side.
struct ScaleRow
{
    // Appended to the scale letter, so a with Note0 gives aNote0.
    const char* idSuffix;
    // Appended to A: or B:, giving A: Note 1; names count notes from 1 while ids count from 0.
    const char* nameSuffix;
    Kind kind;
    float start, end;
    float defaultA, defaultB;
};

// With Root 0 (C), A's default notes are C D E F G A B and B's are C D D# F G G# A#, the C major
// and C natural minor sets; A's only default rest is 1/4, B has none.
const ScaleRow scaleRows[] {
    { "Note0",  " Note 1",       Kind::boolean, 0, 1,   1, 1 },
    { "Note1",  " Note 2",       Kind::boolean, 0, 1,   0, 0 },
    { "Note2",  " Note 3",       Kind::boolean, 0, 1,   1, 1 },
    { "Note3",  " Note 4",       Kind::boolean, 0, 1,   0, 1 },
    { "Note4",  " Note 5",       Kind::boolean, 0, 1,   1, 0 },
    { "Note5",  " Note 6",       Kind::boolean, 0, 1,   1, 1 },
    { "Note6",  " Note 7",       Kind::boolean, 0, 1,   0, 0 },
    { "Note7",  " Note 8",       Kind::boolean, 0, 1,   1, 1 },
    { "Note8",  " Note 9",       Kind::boolean, 0, 1,   0, 1 },
    { "Note9",  " Note 10",      Kind::boolean, 0, 1,   1, 0 },
    { "Note10", " Note 11",      Kind::boolean, 0, 1,   0, 1 },
    { "Note11", " Note 12",      Kind::boolean, 0, 1,   1, 0 },
    { "OctMin", " Octave Min",   Kind::integer, 0, 8,   3, 3 },
    { "OctMax", " Octave Max",   Kind::integer, 0, 8,   5, 5 },
    { "Rest0",  " Rest 2",       Kind::boolean, 0, 1,   0, 0 },
    { "Rest1",  " Rest 1",       Kind::boolean, 0, 1,   0, 0 },
    { "Rest2",  " Rest 1/2",     Kind::boolean, 0, 1,   0, 0 },
    { "Rest3",  " Rest 1/4",     Kind::boolean, 0, 1,   1, 0 },
    { "Rest4",  " Rest 1/8",     Kind::boolean, 0, 1,   0, 0 },
    { "Rest5",  " Rest 1/16",    Kind::boolean, 0, 1,   0, 0 },
    { "Root",   " Root",         Kind::choice,  0, 11,  0, 0 },
    { "VelMin", " Velocity Min", Kind::integer, 0, 127, 1, 1 },
    { "VelMax", " Velocity Max", Kind::integer, 0, 127, 127, 127 },
};

// Builds the full expected order: all 23 scale rows with the a prefix, all 23 with b, then the
// globals.
std::vector<ParamRow> expectedLayout()
{
    std::vector<ParamRow> rows;

    // isA selects which default column of scaleRows applies to this pass.
    for (const auto& [letter, prefix, isA] : { std::tuple { "a", "A:", true }, std::tuple { "b", "B:", false } })
    {
        for (const auto& s : scaleRows)
        {
            // Scale rows keep interval 0 and skew 1, which are unchecked for their kinds; only
            // Root needs choices.
            ParamRow row { juce::String (letter) + s.idSuffix, juce::String (prefix) + s.nameSuffix, s.kind,
                           s.start, s.end, isA ? s.defaultA : s.defaultB };

            if (s.kind == Kind::choice)
                row.choices = pitchClasses;

            rows.push_back (row);
        }
    }

    // Fields run id, name, kind, start, end, default, interval, skew, choices; non-real rows carry
    // 0 and 1 for interval and skew only to reach the choices field.
    const std::vector<ParamRow> globals {
        { "intervalMode",  "Interval Mode",         Kind::choice,  0, 2,     0,    0, 1, timing },
        { "intervalSync",  "Note Interval",         Kind::choice,  0, 9,     4,    0, 1, divisions },
        { "intervalFree",  "Interval (Free)",       Kind::real,    0.01f, 60, 0.5f,  0, 0.3f },
        { "lengthMode",    "Length Mode",           Kind::choice,  0, 2,     0,    0, 1, timing },
        { "lengthSync",    "Note Length",           Kind::choice,  0, 9,     5,    0, 1, divisions },
        { "lengthFree",    "Length (Free)",         Kind::real,    0.01f, 60, 0.25f, 0, 0.3f },
        { "morphPos",      "Morph Position",        Kind::real,    0, 100,   0,    0, 1 },
        { "autoSweep",     "Auto-Sweep",            Kind::boolean, 0, 1,     0 },
        { "morphDurMode",  "Morph Duration Mode",   Kind::choice,  0, 1,     0,    0, 1, durModes },
        { "morphDurBars",  "Morph Duration (bars)", Kind::choice,  0, 6,     3,    0, 1, durBars },
        { "morphDurFree",  "Morph Duration (time)", Kind::real,    1, 36000, 30,   0, 0.13f },
        { "morphMode",     "Morph Mode",            Kind::choice,  0, 2,     0,    0, 1, modes },
        { "morphCurve",    "Morph Curve",           Kind::choice,  0, 3,     0,    0, 1, curves },
        { "freeze",        "Freeze",                Kind::boolean, 0, 1,     0 },
        { "transpose",     "Transpose",             Kind::integer, -24, 24,  0 },
        { "synthVol",      "Synth Volume",          Kind::real,    -36, 6,   0,    0.1f, 1 },
        { "tempoSource",   "Tempo Source",          Kind::choice,  0, 1,     0,    0, 1, sources },
        { "internalTempo", "Internal Tempo",        Kind::real,    20, 300,  120,  0.1f, 1 },
    };

    rows.insert (rows.end(), globals.begin(), globals.end());
    return rows;
}

// Skewed ranges do not round-trip to the last bit.
void expectNear (float actual, float expected)
{
    // Relative tolerance with a floor of 1: a default of 0.5 allows 1e-4, one of 120 allows 0.012.
    EXPECT_NEAR (actual, expected, 1.0e-4f * std::max (1.0f, std::abs (expected)));
}

Kind kindOf (juce::AudioProcessorParameter* p)
{
    // Each bool, int and choice class is checked; AudioParameterFloat and anything else falls
    // through to real.
    if (dynamic_cast<juce::AudioParameterBool*> (p) != nullptr)   return Kind::boolean;
    if (dynamic_cast<juce::AudioParameterInt*> (p) != nullptr)    return Kind::integer;
    if (dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr) return Kind::choice;
    return Kind::real;
}

} // namespace

TEST (Parameters, LayoutMatchesTheTableInOrder)
{
    ParameterTestProcessor processor;
    const auto& actual = processor.getParameters();
    const auto expected = expectedLayout();

    // Compared both with the table and with the literal 64, so a row added to or dropped from both
    // still fails.
    ASSERT_EQ (actual.size(), (int) expected.size());
    ASSERT_EQ (actual.size(), 64);

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& row = expected[i];
        SCOPED_TRACE (row.id.toStdString());

        // ASSERT_NE returns from the whole test, so a parameter that is not ranged stops before
        // any dereference.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (actual[(int) i]);
        ASSERT_NE (ranged, nullptr);

        EXPECT_EQ (ranged->getParameterID(), row.id);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        // getName takes a maximum length; 1024 keeps every name here untruncated.
        EXPECT_EQ (ranged->getName (1024), row.name);
        EXPECT_TRUE (ranged->getLabel().isEmpty());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_FALSE (ranged->isOrientationInverted());
        // Ties each parameter's registration index to its row in expectedLayout.
        EXPECT_EQ (ranged->getParameterIndex(), (int) i);

        EXPECT_EQ (kindOf (ranged), row.kind);

        const auto& range = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        // Checks the stored default and the current value, so a fresh processor must start at its
        // defaults.
        expectNear (ranged->convertFrom0to1 (ranged->getDefaultValue()), row.defaultValue);
        expectNear (ranged->convertFrom0to1 (ranged->getValue()), row.defaultValue);

        // Bool, int and choice parameters build their own ranges, so step and skew are compared
        // only for reals.
        if (row.kind == Kind::real)
        {
            EXPECT_FLOAT_EQ (range.interval, row.interval);
            EXPECT_FLOAT_EQ (range.skew, row.skew);
            EXPECT_FALSE (range.symmetricSkew);
        }

        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged))
        {
            // Joining with commas compares both content and order in a single check.
            EXPECT_EQ (choice->choices.joinIntoString (","), row.choices.joinIntoString (","));
        }
    }
}

TEST (Parameters, IdsAreUnique)
{
    ParameterTestProcessor processor;
    std::set<juce::String> ids;

    for (auto* p : processor.getParameters())
        EXPECT_TRUE (ids.insert (dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->getParameterID()).second);

    // 64 distinct ids matches the parameter count checked in LayoutMatchesTheTableInOrder.
    EXPECT_EQ (ids.size(), 64u);
}

TEST (Parameters, EachCallBuildsFreshParameters)
{
    ParameterTestProcessor first, second;
    // If the two processors shared parameter objects, this change would also show on second.
    first.setPlainValue ("transpose", 7.0f);

    EXPECT_FLOAT_EQ (first.plainValue ("transpose"), 7.0f);
    EXPECT_FLOAT_EQ (second.plainValue ("transpose"), 0.0f);
}

TEST (Parameters, IdBuilders)
{
    struct Case { juce::String actual; const char* expected; };

    // Ids are letter, Note or Rest, then index, the same shape expectedLayout builds from
    // scaleRows.
    const Case cases[] {
        { params::noteId ('a', 0),  "aNote0" },
        { params::noteId ('b', 11), "bNote11" },
        { params::restId ('a', 3),  "aRest3" },
        { params::restId ('b', 5),  "bRest5" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.actual, juce::String (c.expected));
}

TEST (Parameters, ChoiceTablesAndTheirNumericTwins)
{
    // restNames and randomPoolNames are not choices of any parameter in the layout, so these lines
    // are their only check.
    EXPECT_EQ (params::pitchClassNames, pitchClasses);
    EXPECT_EQ (params::restNames, rests);
    EXPECT_EQ (params::divisionNames, divisions);
    EXPECT_EQ (params::randomPoolNames, randomPool);
    EXPECT_EQ (params::timingModes, timing);
    EXPECT_EQ (params::morphDurModes, durModes);
    EXPECT_EQ (params::morphDurBarNames, durBars);
    EXPECT_EQ (params::morphModes, modes);
    EXPECT_EQ (params::morphCurves, curves);
    EXPECT_EQ (params::tempoSources, sources);

    struct Twin
    {
        const double* values;
        size_t size;
        const juce::StringArray& names;
        std::vector<double> expected;
    };

    // Each numeric table gives a length in bars for the name at the same index, e.g.
    // divisionNames[4] "1/4" pairs with 0.25.
    const Twin twins[] {
        { params::divisionBars, std::size (params::divisionBars), params::divisionNames,
          { 4, 2, 1, 0.5, 0.25, 0.125, 0.0625, 0.03125, 0.015625, 0.0078125 } },
        { params::restBars, std::size (params::restBars), params::restNames,
          { 2, 1, 0.5, 0.25, 0.125, 0.0625 } },
        { params::randomPoolBars, std::size (params::randomPoolBars), params::randomPoolNames,
          { 0.0625, 0.125, 0.25, 0.5 } },
        { params::morphDurBarValues, std::size (params::morphDurBarValues), params::morphDurBarNames,
          { 1, 2, 4, 8, 16, 32, 64 } },
    };

    for (const auto& twin : twins)
    {
        // Lengths must agree before indexing; ASSERT ends the test on a mismatch.
        ASSERT_EQ (twin.size, (size_t) twin.names.size());
        ASSERT_EQ (twin.size, twin.expected.size());

        for (size_t k = 0; k < twin.size; ++k)
            EXPECT_DOUBLE_EQ (twin.values[k], twin.expected[k]) << twin.names[(int) k];
    }

    // Compiles only if divisionBars is usable in a constant expression.
    static_assert (params::divisionBars[4] == 0.25, "the twins are compile-time constants");
}

TEST (Parameters, ValueTexts)
{
    using FloatText = juce::String (*) (float, int);

    struct Case { FloatText fn; float value; const char* expected; };

    // 0.9995 s prints as 1000 ms, not 1.0 s; morph times switch to minutes at 60 s and drop the
    // fixed decimal at 600 s, so 1000 s prints as 16.6667 min.
    const Case cases[] {
        { params::shortTimeString, 0.25f,   "250 ms" },
        { params::shortTimeString, 0.01f,   "10 ms" },
        { params::shortTimeString, 0.0125f, "13 ms" },  // halves away from zero
        { params::shortTimeString, 0.9995f, "1000 ms" },
        { params::shortTimeString, 1.0f,    "1.0 s" },
        { params::shortTimeString, 1.2f,    "1.2 s" },
        { params::shortTimeString, 60.0f,   "60.0 s" },

        { params::morphTimeString, 1.0f,     "1 s" },
        { params::morphTimeString, 2.5f,     "3 s" },   // halves away from zero
        { params::morphTimeString, 59.4f,    "59 s" },
        { params::morphTimeString, 59.5f,    "60 s" },
        { params::morphTimeString, 60.0f,    "1.0 min" },
        { params::morphTimeString, 90.0f,    "1.5 min" },
        { params::morphTimeString, 599.9f,   "10.0 min" },
        { params::morphTimeString, 600.0f,   "10 min" },
        { params::morphTimeString, 1000.0f,  "16.6667 min" },
        { params::morphTimeString, 36000.0f, "600 min" },

        { params::decibelString, 0.0f,   "0.0 dB" },
        { params::decibelString, -36.0f, "-36.0 dB" },
        { params::decibelString, 6.0f,   "6.0 dB" },
        { params::decibelString, -0.1f,  "-0.1 dB" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.fn (c.value, 0), juce::String (c.expected)) << "value " << c.value;

    struct IntCase { int value; const char* expected; };

    // Positive values get a plus sign, zero gets none, and the unit stays plural even for -1.
    const IntCase transposeCases[] {
        { 12, "+12 semitones" }, { 0, "0 semitones" }, { -1, "-1 semitones" },
        { -24, "-24 semitones" }, { 24, "+24 semitones" },
    };

    for (const auto& c : transposeCases)
        EXPECT_EQ (params::transposeString (c.value, 0), juce::String (c.expected));
}

TEST (Parameters, ParametersShowTheirTexts)
{
    ParameterTestProcessor processor;

    struct Case { const char* id; float value; const char* expected; };

    // The last rows have no text function of their own: the framework's texts.
    const Case cases[] {
        { "intervalFree",  0.5f,   "500 ms" },
        { "lengthFree",    60.0f,  "60.0 s" },
        { "morphDurFree",  36000.0f, "600 min" },
        { "transpose",     24.0f,  "+24 semitones" },
        { "synthVol",      -0.1f,  "-0.1 dB" },
        { "morphPos",      50.0f,  "50.0000000" },
        { "internalTempo", 120.0f, "120.0" },
        { "freeze",        1.0f,   "On" },
        { "aRest3",        0.0f,   "Off" },
        { "intervalSync",  4.0f,   "1/4" },
        { "bRoot",         8.0f,   "G#" },
        { "aOctMax",       5.0f,   "5" },
    };

    for (const auto& c : cases)
    {
        auto* p = processor.apvts.getParameter (c.id);
        ASSERT_NE (p, nullptr) << c.id;
        // getText takes a normalised value, so each plain value goes through convertTo0to1; bRoot
        // 8 reads G# because pitchClasses[8] is G#.
        EXPECT_EQ (p->getText (p->convertTo0to1 (c.value), 0), juce::String (c.expected)) << c.id;
    }
}

TEST (Parameters, SkewsAndSteps)
{
    ParameterTestProcessor processor;
    auto* intervalFree = processor.apvts.getParameter ("intervalFree");
    auto* morphDurFree = processor.apvts.getParameter ("morphDurFree");
    auto* synthVol = processor.apvts.getParameter ("synthVol");
    auto* tempo = processor.apvts.getParameter ("internalTempo");

    // Skew 0.3 on 0.01..60: the midpoint maps to 0.01 + 59.99 × 0.5^(1/0.3) ≈ 0.01 + 59.99 ×
    // 0.0992 ≈ 5.96.
    EXPECT_NEAR (intervalFree->convertFrom0to1 (0.5f), 5.96f, 0.01f);
    // Skew 0.13 on 1..36000: 1 + 35999 × 0.5^(1/0.13) ≈ 1 + 35999 × 0.00483 ≈ 175.
    EXPECT_NEAR (morphDurFree->convertFrom0to1 (0.5f), 175.0f, 1.0f);

    // A step of 0.1 snaps to whole tenths from the start of the range.
    synthVol->setValueNotifyingHost (synthVol->convertTo0to1 (-0.123f));
    // -0.123 lands on -36 + 359 × 0.1 = -0.1.
    EXPECT_NEAR (processor.plainValue ("synthVol"), -0.1f, 1.0e-5f);

    tempo->setValueNotifyingHost (tempo->convertTo0to1 (120.04f));
    // 120.04 lands on 20 + 1000 × 0.1 = 120.0.
    EXPECT_NEAR (processor.plainValue ("internalTempo"), 120.0f, 1.0e-4f);
}
