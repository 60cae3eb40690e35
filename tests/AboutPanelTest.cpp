/*
 * Tests the about panel in three layers. The first layer is the embedded logo image itself. The
 * second is the static layout functions logoArea, textArea and ruleArea, checked against worked
 * sizes without building a component. The third is a built AboutComponent: its text editor's
 * setup, and a painted snapshot sampled at chosen pixels. The paint test finds the logo in the
 * snapshot through the same logoArea, so layout and painting are checked against each other.
 */
#include "UiPixels.h"

#include "ui/AboutPanel.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

using ui::AboutComponent;

namespace
{
// Sums the absolute red, green and blue differences and ignores alpha: red off by 5, green by 5
// and blue by 3 gives 13, which counts as different.
bool differs (juce::Colour a, juce::Colour b)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) + std::abs ((int) a.getGreen() - (int) b.getGreen())
               + std::abs ((int) a.getBlue() - (int) b.getBlue()) > 12;
}
} // namespace

// The worked logo boxes in the next test are computed from these 2113 x 512 dimensions.
TEST (AboutLogo, EmbeddedWordmarkIsA2113By512RgbaImage)
{
    auto image = juce::ImageCache::getFromMemory (BinaryData::logo_png, BinaryData::logo_pngSize);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 2113);
    EXPECT_EQ (image.getHeight(), 512);
    EXPECT_TRUE (image.hasAlphaChannel());
}

TEST (AboutLayout, LogoIsFittedAndCentredInItsBox)
{
    // The box is 124 x 48 at y 16, centred on the width. At 820 wide the wordmark fills the width:
    // it is 512 * 124 / 2113, about 30.05 high, at y 16 + (48 - 30.05) / 2, about 24.98. A 100 x
    // 200 image is held by the height, so it is 24 wide at 410 - 12. A 62 x 24 image doubles to
    // 124 x 48 at 200 - 62. A 1 x 1 image becomes 48 x 48 at 200 - 24.
    struct Case { int width, imageW, imageH; float x, y, w, h; };
    const Case cases[] = {
        // The wordmark at the initial width: 124 px wide, about 30 px high.
        { 820, 2113, 512, 348.0f, 16.0f + (48.0f - 512.0f * 124.0f / 2113.0f) / 2.0f, 124.0f, 512.0f * 124.0f / 2113.0f },
        // A tall image is limited by the box's height.
        { 820, 100, 200, 410.0f - 12.0f, 16.0f, 24.0f, 48.0f },
        // Small images are scaled up.
        { 400, 62, 24, 138.0f, 16.0f, 124.0f, 48.0f },
        { 400, 1, 1, 176.0f, 16.0f, 48.0f, 48.0f },
    };

    for (const auto& c : cases)
    {
        auto r = AboutComponent::logoArea (c.width, c.imageW, c.imageH);
        SCOPED_TRACE (juce::String (c.imageW) + " x " + juce::String (c.imageH));
        EXPECT_NEAR (r.getX(), c.x, 1.0e-3f);
        EXPECT_NEAR (r.getY(), c.y, 1.0e-3f);
        EXPECT_NEAR (r.getWidth(), c.w, 1.0e-3f);
        EXPECT_NEAR (r.getHeight(), c.h, 1.0e-3f);
    }

    EXPECT_NEAR (AboutComponent::logoArea (820, 2113, 512).getY(), 25.0f, 0.1f);
    // A zero image side gives an empty rectangle instead of a division by zero.
    EXPECT_TRUE (AboutComponent::logoArea (820, 0, 512).isEmpty());
    EXPECT_TRUE (AboutComponent::logoArea (820, 2113, 0).isEmpty());
}

TEST (AboutLayout, TextAreaCollapsesOnSmallSizes)
{
    // The area keeps its origin at 18, 96 and is the size less 36 x 106: 820 x 760 gives 784 x
    // 654, 37 x 300 gives 1 x 194, and anything smaller clamps to zero rather than going negative.
    struct Case { int w, h; juce::Rectangle<int> area; };
    const Case cases[] = {
        { 820, 760, { 18, 96, 784, 654 } },
        { 36, 106, { 18, 96, 0, 0 } },
        { 20, 50, { 18, 96, 0, 0 } },
        { 37, 300, { 18, 96, 1, 194 } },
        { 0, 0, { 18, 96, 0, 0 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (AboutComponent::textArea (c.w, c.h), c.area) << c.w << " x " << c.h;

    // The rule is inset 40 px on each side (820 - 80 = 740), 1 px high at y 74.
    EXPECT_EQ (AboutComponent::ruleArea (820), juce::Rectangle<float> (40.0f, 74.0f, 740.0f, 1.0f));
}

TEST (AboutPanel, ShowsTheHelpTextReadOnlyWithoutCaret)
{
    // Blank lines and a trailing space check that the text is kept exactly as given.
    const juce::String help ("Vesk Scale Glissor, version 0.4.2\n\n\nHOW TO USE\nAbleton Live: \nend");
    AboutComponent about (help);

    // The default 820 x 760 is the first textArea case, hence the editor bounds below.
    EXPECT_EQ (about.getWidth(), 820);
    EXPECT_EQ (about.getHeight(), 760);

    const auto& text = about.getTextEditor();
    EXPECT_EQ (text.getText(), help);
    EXPECT_TRUE (text.isReadOnly());
    EXPECT_FALSE (text.isCaretVisible());
    EXPECT_TRUE (text.isMultiLine());
    EXPECT_TRUE (text.isVisible());
    EXPECT_EQ (text.getParentComponent(), &about);
    EXPECT_EQ (text.getBounds(), juce::Rectangle<int> (18, 96, 784, 654));
    EXPECT_EQ (text.getFont().getHeight(), 20.5f);
    EXPECT_EQ (text.findColour (juce::TextEditor::textColourId), juce::Colour (0xffe8e8f0));
    // The transparent background and outline let the panel's gradient show behind the text.
    EXPECT_EQ (text.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x00000000));
    EXPECT_EQ (text.findColour (juce::TextEditor::outlineColourId), juce::Colour (0x00000000));
}

TEST (AboutPanel, TextIsSetInTheInterfaceFont)
{
    uitest::HardwareLookAndFeelScope scope;
    AboutComponent about ("HOW TO USE");

    auto embedded = juce::Typeface::createSystemTypefaceFor (BinaryData::SpaceGroteskMedium_ttf,
                                                             (size_t) BinaryData::SpaceGroteskMedium_ttfSize);
    // The typeface is compared by name with one made from the embedded font data.
    EXPECT_EQ (about.getTextEditor().getFont().getTypefacePtr()->getName(), embedded->getName());
    EXPECT_FALSE (about.getTextEditor().getFont().isBold());
}

TEST (AboutPanel, LongTextScrollsInsideTheArea)
{
    juce::StringArray lines;

    // 200 lines are far taller than the 654 px area; the bounds staying put shows the editor
    // scrolls instead of growing.
    for (int i = 0; i < 200; ++i)
        lines.add ("Line " + juce::String (i) + " of a help text that is much longer than the panel.");

    AboutComponent about (lines.joinIntoString ("\n"));
    const auto& text = about.getTextEditor();
    EXPECT_GT (text.getTextHeight(), text.getHeight());
    EXPECT_EQ (text.getBounds(), juce::Rectangle<int> (18, 96, 784, 654));
}

TEST (AboutPanel, PaintsGradientLogoAndRule)
{
    uitest::HardwareLookAndFeelScope scope;
    AboutComponent about ("Vesk Scale Glissor, version 0.4.2");
    auto image = about.createComponentSnapshot (about.getLocalBounds(), false);

    // Kept for a look by eye.
    juce::File (VESK_TEST_OUTPUT_DIR).getChildFile ("about-panel.png").deleteFile();
    juce::FileOutputStream out (juce::File (VESK_TEST_OUTPUT_DIR).getChildFile ("about-panel.png"));
    juce::PNGImageFormat().writeImageToStream (image, out);

    // Background: the gradient's ends away from logo, rule and text.
    auto top = image.getPixelAt (5, 1);
    auto bottom = image.getPixelAt (5, 758);
    EXPECT_FALSE (differs (top, juce::Colour (0xff23232a)));
    EXPECT_FALSE (differs (bottom, juce::Colour (0xff0a0a0f)));

    // The logo lies inside its 124 px box, centred: metal shows inside, only background around.
    auto logoBox = AboutComponent::logoArea (820, 2113, 512).toNearestInt();
    int lit = 0;

    for (int y = logoBox.getY(); y < logoBox.getBottom(); ++y)
        for (int x = logoBox.getX(); x < logoBox.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                ++lit;

    EXPECT_GT (lit, 200);

    for (int y = 0; y < 70; ++y)
        for (int x : { 340, 346, 474, 480 })
            EXPECT_LT (image.getPixelAt (x, y).getBrightness(), 0.25f) << x << ", " << y;

    // Rule: purple at its left end, cyan at its right, nothing beyond it.
    auto left = image.getPixelAt (41, 74);
    auto right = image.getPixelAt (778, 74);
    EXPECT_GT (left.getBlue(), left.getGreen());
    EXPECT_GT (right.getGreen(), right.getRed());
    EXPECT_FALSE (differs (image.getPixelAt (20, 74), image.getPixelAt (20, 73)));
    EXPECT_FALSE (differs (image.getPixelAt (800, 74), image.getPixelAt (800, 73)));
}

TEST (AboutPanel, PaintsSafelyWhenTiny)
{
    // Every size below is under the 36 x 106 margins, so the text area collapses to zero while
    // painting still yields an image of the asked width.
    AboutComponent about ({});

    for (auto size : { juce::Point<int> (30, 80), juce::Point<int> (1, 1), juce::Point<int> (100, 20) })
    {
        about.setSize (size.x, size.y);
        EXPECT_EQ (about.getTextEditor().getWidth() * about.getTextEditor().getHeight(), 0);
        auto image = about.createComponentSnapshot (about.getLocalBounds(), false);
        EXPECT_EQ (image.getWidth(), size.x);
    }
}
