/*
 * Checks that the look-and-feel's default font finds glyphs for a few symbols the embedded face
 * lacks, while every other character stays in that face. Each case draws a short white label into
 * a 60×40 image. It then compares ink counts, whole images and string widths between a font built
 * straight from the embedded face and the default font the look-and-feel scope installs.
 */
#include "UiPixels.h"

#include "ui/JuceCompat.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace
{
// The three symbols the editor's labels use that the embedded face lacks.
constexpr juce::juce_wchar missingFromFace[] = { 0x22ef, 0x21bb, 0x21c4 };

juce::Typeface::Ptr embeddedFace()
{
    return juce::Typeface::createSystemTypefaceFor (BinaryData::SpaceGroteskMedium_ttf,
                                                    (size_t) BinaryData::SpaceGroteskMedium_ttfSize);
}

juce::Image drawn (const juce::Font& font, const juce::String& text)
{
    return uitest::paint (60, 40, [&] (juce::Graphics& g)
    {
        g.setFont (font);
        g.setColour (juce::Colours::white);
        g.drawText (text, juce::Rectangle<float> (0, 0, 60, 40), juce::Justification::centred, false);
    });
}
}

TEST (UiGlyphFallback, SymbolsTheFaceLacksStillRender)
{
    uitest::HardwareLookAndFeelScope lookAndFeel;

    auto raw = embeddedFace();
    ASSERT_NE (raw, nullptr);
    juce::Font plainFace (raw);
    plainFace.setHeight (24.0f);
    juce::Font ui (24.0f); // the default sans-serif of the look-and-feel

    // The default sans-serif must resolve to the embedded face itself, so any difference below
    // comes from glyph fallback and not from another face.
    EXPECT_EQ (ui.getTypefacePtr()->getName(), raw->getName());

    // The face has no glyph for U+FFFF, so this paints its missing-glyph box, the image each
    // lacking symbol must reproduce when drawn with the plain face.
    auto box = drawn (plainFace, juce::String::charToString (0xffff));
    ASSERT_GT (uitest::countInk (box, box.getBounds()), 0) << "the face's missing-glyph box";

    for (auto c : missingFromFace)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c).toStdString());
        auto text = juce::String::charToString (c);

        // The raw face reports no glyph but the default font's typeface does, so the symbol draws
        // as real ink (over 20 pixels) with a width above 5.
        EXPECT_FALSE (ui::compat::hasGlyph (*raw, c));
        EXPECT_TRUE (ui::compat::hasGlyph (*ui.getTypefacePtr(), c));

        auto symbol = drawn (ui, text);
        EXPECT_GT (uitest::countInk (symbol, symbol.getBounds()), 20);
        EXPECT_FALSE (uitest::sameImages (symbol, box));
        EXPECT_TRUE (uitest::sameImages (drawn (plainFace, text), box)); // what JUCE 7 alone would show
        EXPECT_GT (ui::compat::stringWidth (ui, text), 5.0f);
    }
}

TEST (UiGlyphFallback, EverythingElseStaysInTheEmbeddedFace)
{
    uitest::HardwareLookAndFeelScope lookAndFeel;

    juce::Font plainFace (embeddedFace());
    plainFace.setHeight (20.0f);
    juce::Font ui (20.0f);

    // The face has its own arrow (U+2192) and ellipsis.
    EXPECT_TRUE (ui::compat::hasGlyph (*plainFace.getTypefacePtr(), 0x2192));
    EXPECT_TRUE (ui::compat::hasGlyph (*plainFace.getTypefacePtr(), 0x2026));

    for (auto text : juce::StringArray { "Ag", "SYNC", "120", juce::String::fromUTF8 ("A \xe2\x86\x92 B") })
    {
        EXPECT_TRUE (uitest::sameImages (drawn (ui, text), drawn (plainFace, text))) << text;
        // Widths must match exactly too, so label layout does not shift.
        EXPECT_FLOAT_EQ (ui::compat::stringWidth (ui, text), ui::compat::stringWidth (plainFace, text));
    }

    // A label mixing both faces keeps its order and widths: each part adds its own advance.
    auto mixed = juce::String (juce::CharPointer_UTF8 ("A \xe2\x87\x84 B"));
    auto symbolWidth = ui::compat::stringWidth (ui, juce::String::charToString (0x21c4));
    // Measured as one string, the mixed label may differ from the sum of its parts by at most half
    // a pixel.
    EXPECT_NEAR (ui::compat::stringWidth (ui, mixed), ui::compat::stringWidth (ui, "A  B") + symbolWidth, 0.5f);
}
