/*
 * Tests the hardware look-and-feel in two ways. Some cases check the pure helpers in ui::lnf (font
 * heights, text colours, thumb positions, BPM text rules) against tables of expected values.
 * Others paint real JUCE components or call drawing methods directly, then read pixels back with
 * the uitest helpers. Most pixel checks compare against a second rendering or test a relation such
 * as greenish or a brightness ordering, rather than exact colours. The fixture keeps the
 * look-and-feel installed as the desktop default for the whole test, so components created inside
 * a test resolve their fonts and drawing through it.
 */
#include "UiPixels.h"

#include "ui/Hardware.h"
#include "ui/HardwareLookAndFeel.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace
{
// scope sets the desktop default when the fixture is built and clears it to nullptr when the
// fixture is destroyed. lnf refers to the single shared instance, which
// OneInstanceWithTheEmbeddedFont checks.
struct UiLookAndFeel : ::testing::Test
{
    uitest::HardwareLookAndFeelScope scope;
    juce::LookAndFeel_V4& lnf = ui::hardwareLookAndFeel();

    juce::Image snapshot (juce::Component& c)
    {
        // Renders the component and its children at scale 1, so image pixels map one to one onto
        // component coordinates.
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    juce::Image toggleAt (double lit)
    {
        juce::ToggleButton b ("Sync");
        b.setBounds (0, 0, 120, 24);
        // The switch is drawn from the "litAmt" property while the toggle state stays off, so
        // fractional amounts such as 0.004 or out-of-range ones such as 1.5 can be drawn.
        b.getProperties().set ("litAmt", lit);
        return snapshot (b);
    }

    // sliderPos is an x coordinate in pixels. The track spans x 10..130 inside a 140 px image, so
    // positions outside it can be tested for clamping. The default transparent track colour
    // selects the fallback fill.
    juce::Image barAt (float sliderPos, juce::Colour track = juce::Colours::transparentBlack)
    {
        juce::Slider s (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        s.setColour (juce::Slider::trackColourId, track);
        return uitest::paint (140, 20, [&] (juce::Graphics& g) { lnf.drawLinearSlider (g, 10, 0, 120, 20, sliderPos, 0, 0, juce::Slider::LinearHorizontal, s); });
    }
};

// Green must lead red by more than 30 and also exceed blue. This picks out the lit fill and
// rejects grey metal and a red track.
bool greenish (juce::Colour c)
{
    return c.getGreen() > c.getRed() + 30 && c.getGreen() > c.getBlue();
}
}

TEST_F (UiLookAndFeel, OneInstanceWithTheEmbeddedFont)
{
    // Every call returns the same object, so the fixture's reference and a fresh call compare
    // equal.
    EXPECT_EQ (&ui::hardwareLookAndFeel(), &lnf);

    // Loads the embedded font bytes directly only to learn the typeface name. A default Font (14)
    // made while the scope is active must resolve to that same name.
    auto embedded = juce::Typeface::createSystemTypefaceFor (BinaryData::SpaceGroteskMedium_ttf,
                                                             (size_t) BinaryData::SpaceGroteskMedium_ttfSize);
    juce::Font plain (14.0f), bold (14.0f, juce::Font::bold);
    EXPECT_EQ (plain.getTypefacePtr()->getName(), embedded->getName());
    EXPECT_EQ (bold.getTypefacePtr()->getName(), embedded->getName()); // one weight only

    // The button-on and tick colours are the same value, which reappears below as barFillColour's
    // fallback fill.
    EXPECT_EQ (lnf.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff10b981));
    EXPECT_EQ (lnf.findColour (juce::TextButton::textColourOffId), juce::Colour (0xffc0c4d0));
    EXPECT_EQ (lnf.findColour (juce::TextButton::textColourOnId), juce::Colour (0xff07120d));
    EXPECT_EQ (lnf.findColour (juce::ToggleButton::textColourId), juce::Colour (0xffaeb2c0));
    EXPECT_EQ (lnf.findColour (juce::ToggleButton::tickColourId), juce::Colour (0xff10b981));
}

TEST_F (UiLookAndFeel, FontSizes)
{
    juce::TextButton button;
    // The table expects heights to follow the component height up to a cap. The text button font
    // is 12.4 at 20 px and 16.12 at 26 px (0.62 of each) but only 16.5 at 40 px. Button text is
    // half the height, stopping at 13. The label font stops at 15.5 from 26 px on.
    struct Case { int height; float textButton, buttonText, label; };
    const Case cases[] = {
        { 20, 12.4f, 10.0f, 14.4f },
        { 26, 16.12f, 13.0f, 15.5f },
        { 40, 16.5f, 13.0f, 15.5f },
    };

    for (auto& c : cases)
    {
        EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, c.height).getHeight(), c.textButton) << c.height;
        EXPECT_FLOAT_EQ (ui::lnf::buttonTextHeight (c.height), c.buttonText) << c.height;

        juce::Label label;
        label.setFont (juce::Font (40.0f)); // not consulted
        label.setSize (100, c.height);
        EXPECT_FLOAT_EQ (lnf.getLabelFont (label).getHeight(), c.label) << c.height;
    }

    juce::ComboBox box;
    // These two fonts have fixed heights; the combo box is never sized.
    EXPECT_FLOAT_EQ (lnf.getPopupMenuFont().getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (lnf.getComboBoxFont (box).getHeight(), 14.5f);
}

TEST_F (UiLookAndFeel, TextButtonsAreHardwareKeys)
{
    // The background colour plays no part; the "on" colour lights the key.
    juce::TextButton plain ("Save"), tinted ("Save");
    tinted.setColour (juce::TextButton::buttonColourId, juce::Colours::red);
    plain.setBounds (0, 0, 80, 28);
    tinted.setBounds (0, 0, 80, 28);
    // Both buttons have the same bounds, so sameImages compares every pixel. Equal images show
    // that buttonColourId is not read.
    EXPECT_TRUE (uitest::sameImages (snapshot (plain), snapshot (tinted)));

    juce::TextButton lit ("A");
    lit.setBounds (0, 0, 80, 28);
    lit.setToggleState (true, juce::dontSendNotification);
    lit.setColour (juce::TextButton::buttonOnColourId, ui::colors::purple);
    // (8, 14) lies inside the key face. A channel distance under 40 means the toggled-on key is
    // filled close to its buttonOnColourId.
    EXPECT_LT (uitest::distance (uitest::at (snapshot (lit), 8, 14), ui::colors::purple), 40);

    // Label colour: off to on by the lit amount, brightened on hover while mostly unlit.
    const juce::Colour off (0xffc0c4d0), on (0xff07120d);
    EXPECT_EQ (ui::lnf::buttonTextColour (off, on, 0.0f, false), off);
    EXPECT_EQ (ui::lnf::buttonTextColour (off, on, 1.0f, false), on);
    // At lit 0.2, hover brightens the mix by 0.4. At 0.5 the same hover adds nothing.
    EXPECT_EQ (ui::lnf::buttonTextColour (off, on, 0.2f, true), off.interpolatedWith (on, 0.2f).brighter (0.4f));
    EXPECT_EQ (ui::lnf::buttonTextColour (off, on, 0.5f, true), off.interpolatedWith (on, 0.5f));
}

TEST_F (UiLookAndFeel, SwitchThumbTravelsWithTheLitAmount)
{
    struct Case { float lit, x; };
    // The expected x is 7 plus 20 times the lit amount clamped to 0..1. For example, 0.5 gives 17,
    // while 1.5 and -1 stop at 27 and 7.
    for (auto c : { Case { 0.0f, 7.0f }, Case { 0.5f, 17.0f }, Case { 1.0f, 27.0f }, Case { 1.5f, 27.0f }, Case { -1.0f, 7.0f } })
        EXPECT_FLOAT_EQ (ui::lnf::switchThumbX (c.lit), c.x) << c.lit;

    auto off = toggleAt (0.0), on = toggleAt (1.0);

    // Track is 5..43 at y 3..21; the thumb covers 7..21 (off) or 27..41 (on).
    EXPECT_TRUE (greenish (uitest::at (on, 14, 12)));
    // When on, x 14 is bare track showing the lit layer and x 34 is under the thumb. When off, x
    // 14 is the thumb, which is brighter than the bare track at x 34.
    EXPECT_FALSE (greenish (uitest::at (on, 34, 12)));
    EXPECT_FALSE (greenish (uitest::at (off, 14, 12)));
    EXPECT_LT (uitest::at (off, 34, 12).getBrightness(), uitest::at (off, 14, 12).getBrightness());

    // Out-of-range amounts draw as the ends; at 0.004 no glow and no lit layer.
    EXPECT_TRUE (uitest::sameImages (toggleAt (1.5), on));
    EXPECT_TRUE (uitest::sameImages (toggleAt (-0.5), off));
    auto faint = toggleAt (0.004);
    // Scans x 0..49 over the full height. A single greenish pixel would mean the glow or lit layer
    // was drawn at this faint amount.
    int green = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 50; ++x)
            green += greenish (faint.getPixelAt (x, y)) ? 1 : 0;
    EXPECT_EQ (green, 0);
}

TEST_F (UiLookAndFeel, BarFillAndThumbStopAtTheTrackEnds)
{
    struct Case { juce::uint32 track, fill; };
    // Track colours with alpha up to 0x27 fall back to the fixed fill. From alpha 0x28 on, the
    // track colour itself, alpha included, becomes the fill.
    const Case cases[] = { { 0x00ff0000, 0xff10b981 }, { 0x27ff0000, 0xff10b981 }, { 0x28ff0000, 0x28ff0000 }, { 0xfff59e0b, 0xfff59e0b } };
    for (auto& c : cases)
        EXPECT_EQ (ui::lnf::barFillColour (juce::Colour (c.track)), juce::Colour (c.fill));

    // Faint track colour: filled in green up to the position.
    auto half = barAt (70.0f);
    // 70 is the middle of the 10..130 track, so x 30 lies inside the fill and x 110 lies beyond
    // it.
    EXPECT_EQ (uitest::at (half, 30, 10), juce::Colour (0xff10b981));
    EXPECT_FALSE (greenish (uitest::at (half, 110, 10)));

    auto red = barAt (70.0f, juce::Colours::red);
    // A solid track colour is used as the fill unchanged.
    EXPECT_EQ (uitest::at (red, 30, 10), juce::Colours::red);

    // Positions are clamped to the track ends 10 and 130, so -40 and 200 draw exactly like the
    // ends.
    EXPECT_TRUE (uitest::sameImages (barAt (-40.0f), barAt (10.0f)));
    EXPECT_TRUE (uitest::sameImages (barAt (200.0f), barAt (130.0f)));
    // At the left end only the thumb shows: no green fill right of it.
    EXPECT_FALSE (greenish (uitest::at (barAt (10.0f), 30, 10)));
}

TEST_F (UiLookAndFeel, RotarySlidersAreKnobsBipolarWhenSymmetric)
{
    struct Case { double minimum, maximum; bool bipolar; };
    // The table accepts -1..1.0005 as symmetric but rejects 0..0.001. A range that starts at zero
    // is never bipolar here, and -1..2 is too lopsided.
    const Case cases[] = { { -24, 24, true }, { 0, 1, false }, { -1, 2, false }, { 0, 0.001, false }, { -1, 1.0005, true } };
    for (auto& c : cases)
        EXPECT_EQ (ui::lnf::isBipolarRange (c.minimum, c.maximum), c.bipolar) << c.minimum << ".." << c.maximum;

    juce::Slider s (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    s.setRange (-24.0, 24.0);
    s.setColour (juce::Slider::rotarySliderFillColourId, ui::colors::cyan);

    // The slider's -24..24 range alone must select bipolar mode. This is why the look-and-feel's
    // output matches a direct bipolar knob in the slider's fill colour.
    auto viaLookAndFeel = uitest::paint (60, 60, [&] (juce::Graphics& g) { lnf.drawRotarySlider (g, 0, 0, 60, 60, 0.25f, 0.0f, 1.0f, s); });
    auto bipolarKnob = uitest::paint (60, 60, [] (juce::Graphics& g) { ui::hw::knob (g, { 0, 0, 60, 60 }, 0.25f, ui::colors::cyan, true); });
    EXPECT_TRUE (uitest::sameImages (viaLookAndFeel, bipolarKnob));
}

TEST_F (UiLookAndFeel, TempoReadoutRules)
{
    struct Text { const char* value; const char* number; };
    // Only the leading run before the first space is kept. "7.5 bpm x" gives "7.5", "96" stays as
    // it is, and text that starts with a space gives an empty string.
    for (auto t : { Text { "120 BPM", "120" }, Text { "96", "96" }, Text { "", "" }, Text { " 5", "" }, Text { "7.5 bpm x", "7.5" } })
        EXPECT_EQ (ui::lnf::bpmNumberText (t.value), juce::String (t.number));

    struct Progress { double value, minimum, maximum; float width; };
    const Progress cases[] = {
        { 160, 20, 300, 50.0f },  // half of 100 px
        { 20, 20, 300, 2.0f },    // never narrower than 2
        { 120, 120, 120, 2.0f },  // empty range: nothing divides by zero
        { 120.5, 120, 120, 50.0f },
    };
    // Width is the value's fraction of the range times the 100 px track, with a floor of 2. For
    // example, (160 - 20) / (300 - 20) is 0.5, giving 50 px.
    for (auto& c : cases)
        EXPECT_FLOAT_EQ (ui::lnf::bpmProgressWidth (c.value, c.minimum, c.maximum, 100.0f), c.width) << c.value;

    // Enabled and disabled text share the same RGB. Only the alpha drops, from ff to 8c.
    EXPECT_EQ (ui::lnf::bpmTextColour (true), juce::Colour (0xff4dcba1));
    EXPECT_EQ (ui::lnf::bpmTextColour (false), juce::Colour (0x8c4dcba1));
}

namespace
{
// left starts beyond any image width and right starts at -1, so an image with no bright ink leaves
// right below left. The readout test asserts against this.
struct Ink { int left = 1000, right = -1; float brightest = 0.0f; };

// Bright text pixels of the readout (the LCD and glow are far darker).
Ink textInk (const juce::Image& image)
{
    Ink ink;
    // The bottom 6 rows are skipped. Brightness is tracked over every scanned pixel, but only
    // pixels with green above 120 widen the ink's horizontal extent.
    for (int y = 0; y < image.getHeight() - 6; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            auto c = image.getPixelAt (x, y);
            ink.brightest = juce::jmax (ink.brightest, c.getBrightness());
            if (c.getGreen() > 120)
            {
                ink.left = juce::jmin (ink.left, x);
                ink.right = juce::jmax (ink.right, x);
            }
        }
    return ink;
}
}

TEST_F (UiLookAndFeel, BpmSliderIsAnLcdReadout)
{
    // The slider sits in a parent so that disabling only the parent can be observed in its
    // rendering.
    juce::Component parent;
    parent.setBounds (0, 0, 200, 40);

    juce::Slider bpm (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    // The look-and-feel draws the LCD readout for the component ID "bpm". Changing the ID to
    // "tempo" below brings back the ordinary bar.
    bpm.setComponentID ("bpm");
    bpm.setRange (20.0, 300.0, 1.0);
    bpm.setValue (120.0, juce::dontSendNotification);
    bpm.setBounds (0, 0, 200, 40);
    parent.addAndMakeVisible (bpm);

    auto plain = snapshot (bpm);
    bpm.setTextValueSuffix (" BPM");
    EXPECT_TRUE (uitest::sameImages (snapshot (bpm), plain)); // only the number before the space shows

    // "120" plus "BPM" are centred as one block.
    auto ink = textInk (plain);
    ASSERT_GE (ink.right, ink.left);
    // (left + right + 1) / 2 is the centre of the ink block measured on pixel edges. It must lie
    // within 3 px of the 200 px slider's midpoint.
    EXPECT_NEAR ((ink.left + ink.right + 1) / 2.0f, 100.0f, 3.0f);

    // A disabled parent dims the text even though the slider itself is enabled.
    parent.setEnabled (false);
    auto dimmed = textInk (snapshot (bpm));
    // JUCE's isEnabled on the slider returns false while its parent is disabled. Brightness must
    // then fall by more than 0.15.
    EXPECT_LT (dimmed.brightest, ink.brightest - 0.15f);

    // Another ID draws the ordinary bar.
    bpm.setComponentID ("tempo");
    EXPECT_FALSE (uitest::sameImages (snapshot (bpm), plain));
}

TEST_F (UiLookAndFeel, MenuHeaderAndComboBox)
{
    auto header = uitest::paint (200, 30, [&] (juce::Graphics& g) { lnf.drawPopupMenuSectionHeader (g, { 0, 0, 200, 30 }, "Factory"); });
    // The rule runs from purple on the left to cyan on the right at y 4..5.5.
    auto left = uitest::at (header, 12, 4), right = uitest::at (header, 188, 4);
    // x 12 and x 188 sit near the two ends of the rule. More red on the left and more green on the
    // right confirm the direction of the gradient.
    EXPECT_GT (left.getRed(), right.getRed());
    EXPECT_GT (right.getGreen(), left.getGreen());
    EXPECT_EQ (uitest::countInk (header, { 0, 0, 200, 4 }), 0);
    EXPECT_GT (uitest::countInk (header, { 12, 8, 100, 20 }), 20); // the upper-cased name

    juce::ComboBox box;
    box.setBounds (0, 0, 120, 28);
    // The box middle at x 60 is the reference. The chevron near the right edge, at x 106, must be
    // brighter by more than 0.2.
    auto image = uitest::paint (120, 28, [&] (juce::Graphics& g) { lnf.drawComboBox (g, 120, 28, false, 0, 0, 0, 0, box); });
    EXPECT_GT (uitest::at (image, 106, 16).getBrightness(), uitest::at (image, 60, 16).getBrightness() + 0.2f); // chevron
}
