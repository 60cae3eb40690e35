/*
 * Checks the editor's value-text helpers against fixed cases: knob values turned into display
 * strings, typed time strings turned into seconds, and typed text turned by fieldValueFromText
 * into a normalized value that stays finite and within 0 to 1. Each test walks a table and tags a
 * failure with its input.
 */
#include "ParameterTestProcessor.h"

#include "editor/ValueText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Forty nines, about 1e40, is past every parameter range and past what a float can hold, so it
// probes overflow and clamping.
const juce::String fortyDigits = juce::String::repeatedString ("9", 40);
}

TEST (EditorValueText, KnobTexts)
{
    struct Case
    {
        std::function<juce::String (double)> text;
        double value;
        const char* expected;
    };

    // The free duration changes from seconds to minutes at 60 s, and from 10 min up a whole minute
    // drops its decimal: 599 s is 9.98 min and shows "10.0 min", 600 s shows "10 min", 700 s is
    // 11.6667 min. Bar counts are two to the power of the index, 2^6 = 64, and 9 is held at 64.
    const Case cases[] = {
        { vesk::morphDurFreeText, 59.4, "59 s" },
        { vesk::morphDurFreeText, 59.6, "60 s" }, // the test against 60 comes before rounding
        { vesk::morphDurFreeText, 60.0, "1.0 min" },
        { vesk::morphDurFreeText, 599.0, "10.0 min" },
        { vesk::morphDurFreeText, 600.0, "10 min" },
        { vesk::morphDurFreeText, 630.0, "10.5 min" },
        { vesk::morphDurFreeText, 700.0, "11.6667 min" },
        { vesk::morphDurFreeText, 36000.0, "600 min" },
        { vesk::morphDurBarsText, 0.0, "1 bar" },
        { vesk::morphDurBarsText, 1.0, "2 bars" },
        { vesk::morphDurBarsText, 6.0, "64 bars" },
        { vesk::morphDurBarsText, 9.0, "64 bars" },
        { vesk::divisionText, 4.0, "1/4 note" },
        { vesk::divisionText, 9.6, "1/128 note" },
        { vesk::divisionText, -2.0, "4 bars" },
        { vesk::divisionText, 2.5, "1/2 note" }, // halves away from zero
        { vesk::bpmText, 120.5, "121 BPM" },
        { vesk::bpmText, 120.4, "120 BPM" },
    };

    // Division indices round half away from zero, so 2.5 becomes 3; the out-of-range -2 and 9.6
    // still give a name.
    for (const auto& c : cases)
        EXPECT_EQ (c.text (c.value), juce::String (c.expected)) << c.value;

    // Keeps the display list as long as the parameter's division names, so every index has text.
    ASSERT_EQ (vesk::divisionDisplay().size(), params::divisionNames.size());
}

TEST (EditorValueText, TimeParser)
{
    struct Case
    {
        const char* text;
        double seconds;
    };

    // Unit words are matched without regard to case, and "ms" divides by 1000. Reading stops at a
    // second decimal mark, so "1.2.5" gives 1.2, and text with no number gives 0.
    const Case cases[] = {
        { "2 min", 120.0 },
        { "2 MIN", 120.0 },
        { "1.5", 1.5 },
        { "1.5 s", 1.5 },
        { "-5", 5.0 },   // the sign is dropped
        { "abc", 0.0 },
        { "", 0.0 },
        { "1.2.5", 1.2 },
        { "250 ms", 0.25 }, // what the field shows for short times reads back as shown
        { "500MS", 0.5 },
        // A comma between digits is a decimal comma; anywhere else it is dropped as before.
        { "0,5 s", 0.5 },
        { "1,5", 1.5 },
        { "2,5 min", 150.0 },
        { "1,2,5", 1.2 },
        { "1,2.5", 1.2 },
        { ",5", 5.0 },
        { "5,", 5.0 },
        { "1, 5", 15.0 },
    };

    // A dropped comma does not end the number, so "1, 5" reads as 15.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (vesk::parseTimeText (c.text), c.seconds) << c.text;

    // The parser must return a value near 1e40 here, not a capped or wrapped one.
    EXPECT_GT (vesk::parseTimeText (fortyDigits), 1.0e39);
}

TEST (EditorValueText, TypedTextReachesTheParameterWithinItsRange)
{
    ParameterTestProcessor p;
    auto& intervalFree = *p.apvts.getParameter ("intervalFree");
    auto& morphDurFree = *p.apvts.getParameter ("morphDurFree");
    auto& octMin = *p.apvts.getParameter ("aOctMin");
    auto& velMax = *p.apvts.getParameter ("aVelMax");
    // Cases with timeParser false pass an empty TextParser and still read plain numbers.
    const vesk::TextParser time = vesk::parseTimeText;

    struct Case
    {
        juce::RangedAudioParameter& parameter;
        juce::String text;
        bool timeParser;
        float plain;
    };

    // Results are clamped into each range: intervalFree runs from 0.01 s to 60 s, so "abc" and
    // "250" land on its ends; morphDurFree tops out at 36000 s, octMin spans 0 to 8 and velMax 0
    // to 127, reached by huge inputs and by exponents that overflow a double.
    const Case cases[] = {
        { morphDurFree, "2 min", true, 120.0f },
        { morphDurFree, "1.5", true, 1.5f },      // below the 1 s range start
        { morphDurFree, fortyDigits, true, 36000.0f },
        { morphDurFree, fortyDigits + " min", true, 36000.0f },
        { intervalFree, "250 ms", true, 0.25f },
        { intervalFree, "0,5 s", true, 0.5f },
        { morphDurFree, "1,5 min", true, 90.0f },
        { intervalFree, "250", true, 60.0f },
        { intervalFree, "-5", true, 5.0f },
        { intervalFree, "abc", true, 0.01f },
        { intervalFree, fortyDigits, true, 60.0f },
        { octMin, "7", false, 7.0f },
        { octMin, fortyDigits, false, 8.0f },
        { octMin, "-" + fortyDigits, false, 0.0f },
        { octMin, "1e400", false, 8.0f },
        // Exponents past a signed int: read as the huge numbers they are, not wrapped around.
        { octMin, "1e2147483648", false, 8.0f },
        { octMin, "1e4294967297", false, 8.0f },
        { octMin, "1e99999999999", false, 8.0f },
        { octMin, "-1e99999999999", false, 0.0f },
        { velMax, fortyDigits + " vel", false, 127.0f },
        { velMax, "-3", false, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameter.getParameterID() + " <- " + c.text);
        const auto value = vesk::fieldValueFromText (c.parameter, c.text, c.timeParser ? time : vesk::TextParser {});
        ASSERT_TRUE (std::isfinite (value));
        EXPECT_GE (value, 0.0f);
        EXPECT_LE (value, 1.0f);
        // The tolerance is relative with a floor: 36000 may be off by 3.6, and 0.01 by 1e-4.
        EXPECT_NEAR (c.parameter.convertFrom0to1 (value), c.plain, 1.0e-4f * std::max (1.0f, c.plain));
    }

    // A parser that gives no number leaves the parameter at its lowest value, never NaN.
    const auto fromNaN = vesk::fieldValueFromText (intervalFree, "x", [] (const juce::String&) { return std::nan (""); });
    EXPECT_EQ (fromNaN, 0.0f);
    const auto fromInf = vesk::fieldValueFromText (intervalFree, "x", [] (const juce::String&) { return -HUGE_VAL; });
    EXPECT_EQ (fromInf, 0.0f);
}
