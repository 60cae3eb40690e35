/*
 * Checks the about text, vesk::aboutText: it must split on LF into exactly 40 lines, with fixed
 * wording on chosen lines, blank lines at listed places, and the maker's line holding the product
 * path and contact address.
 */
#include "editor/AboutText.h"

#include <gtest/gtest.h>

TEST (HelpText, FortyLfSeparatedLinesWithTheirFixedWording)
{
    const auto& text = vesk::aboutText;
    // Only LF line endings and no trailing LF, so the split below counts the text's own lines.
    EXPECT_FALSE (text.containsChar ('\r'));
    EXPECT_FALSE (text.endsWithChar ('\n'));

    juce::StringArray lines;
    lines.addTokens (text, "\n", {});
    // ASSERT stops the test here, so every index used below stays in range.
    ASSERT_EQ (lines.size(), 40);

    struct Line { int number; const char* text; };
    const Line fixed[] = {
        { 1, "Vesk Scale Glissor, version 0.4.2" },
        { 4, "HOW TO USE" },
        { 6, "Scale Glissor generates MIDI notes / basic sounds - choose under OUTPUT" },
        { 9, "DAW MIDI ROUTING" },
        { 13, "3. Route the instrument track's MIDI input from the Vesk track" },
        { 14, "Ableton Live: " },
        { 19, "4. Arm the instrument track and press Play." },
        { 23, "Hearing nothing? Check the instrument track is armed and the header dot says 'playing'." },
        { 26, "THE IDEA" },
        { 33, "GET IN TOUCH" },
    };
    for (const auto& l : fixed)
        EXPECT_EQ (lines[l.number - 1], juce::String (l.text)) << "line " << l.number;

    for (const int empty : { 2, 3, 5, 8, 10, 22, 24, 25, 27, 29, 31, 32, 34, 36, 38, 39 })
        EXPECT_TRUE (lines[empty - 1].isEmpty()) << "line " << empty;

    EXPECT_TRUE (lines[20].startsWith ("5. From there - pick a preset"));
    EXPECT_TRUE (lines[27].endsWith ("(hence the last factory preset)."));

    // The maker's lines: the product page without a scheme and the contact address, then the credits.
    EXPECT_TRUE (lines[34].contains (VESK_UPDATE_SERVER "/apps/" VESK_PRODUCT_SLUG));
    EXPECT_FALSE (lines[34].contains ("https://"));
    EXPECT_TRUE (lines[34].contains (VESK_CONTACT_EMAIL));
    EXPECT_TRUE (lines[36].endsWith ("Built with JUCE. The piano is the Upright Piano KW from the FreePats project (public domain). "
                                     "Check for updates from the menu in the top-right corner."));
    EXPECT_TRUE (lines[39].isNotEmpty());
}
