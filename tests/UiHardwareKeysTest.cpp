#include "UiPixels.h"

#include "ui/Hardware.h"

#include <gtest/gtest.h>

using uitest::paint;

namespace
{
const juce::Colour darkLabel { 0xff07120d }, lightLabel { 0xffd6d9e4 };

juce::Image keyImage (float lit, juce::Colour accent, bool highlighted, bool down, juce::Colour* label = nullptr)
{
    return paint (60, 30, [&] (juce::Graphics& g)
    {
        auto c = ui::hw::button (g, { 0.0f, 0.0f, 60.0f, 30.0f }, lit, accent, highlighted, down);
        if (label != nullptr)
            *label = c;
    });
}
}

TEST (UiHardwareKeys, LitLabelFollowsPerceivedBrightness)
{
    struct Case { juce::uint32 accent; float brightness; juce::uint32 label; };
    const Case cases[] = {
        { 0xff22c55e, 0.65f, 0xff07120d }, // transport green: dark label
        { 0xff7c3aed, 0.39f, 0xffd6d9e4 }, // scale A purple: light label
        { 0xfff59e0b, 0.70f, 0xff07120d }, // amber
        { 0xff3d4048, 0.25f, 0xffd6d9e4 }, // the grey of a switched-off sweep
        { 0xff06b6d4, 0.63f, 0xff07120d }, // cyan
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c.accent).toStdString());
        EXPECT_NEAR (ui::hw::perceivedBrightness (juce::Colour (c.accent)), c.brightness, 0.01f);
        EXPECT_EQ (ui::hw::litLabelColour (juce::Colour (c.accent)), juce::Colour (c.label));
    }

    // The threshold itself: a grey just above 0.45 is bright, one just below is not.
    EXPECT_EQ (ui::hw::litLabelColour (juce::Colour::greyLevel (0.46f)), darkLabel);
    EXPECT_EQ (ui::hw::litLabelColour (juce::Colour::greyLevel (0.44f)), lightLabel);
}

TEST (UiHardwareKeys, LabelColourAcrossLitAmounts)
{
    const juce::Colour green (0xff22c55e);
    juce::Colour label;

    auto body = keyImage (0.0f, green, false, false, &label);
    EXPECT_EQ (label, juce::Colour (0xffc0c4d0));

    // At the skip threshold nothing but the body is drawn.
    auto nearlyOff = keyImage (0.004f, green, false, false, &label);
    EXPECT_EQ (label, juce::Colour (0xffc0c4d0));
    EXPECT_TRUE (uitest::sameImages (body, nearlyOff));

    keyImage (1.0f, green, false, false, &label);
    EXPECT_EQ (label, darkLabel);

    keyImage (1.7f, juce::Colour (0xff7c3aed), false, false, &label);
    EXPECT_EQ (label, lightLabel);

    keyImage (0.5f, green, false, false, &label);
    EXPECT_EQ (label, juce::Colour (0xffc0c4d0).interpolatedWith (darkLabel, 0.5f));

    // Highlighted without lit changes only the returned colour.
    auto hovered = keyImage (0.0f, green, true, false, &label);
    EXPECT_EQ (label, juce::Colour (0xffe8eaf1));
    EXPECT_TRUE (uitest::sameImages (body, hovered));
}

TEST (UiHardwareKeys, LitLayerAndPressedBody)
{
    const juce::Colour green (0xff22c55e);

    auto off = keyImage (0.0f, green, false, false);
    auto lit = keyImage (1.0f, green, false, false);
    auto pressed = keyImage (0.0f, green, false, true);

    // The unlit body is lighter at the top; pressed it is turned over.
    EXPECT_GT (uitest::at (off, 30, 4).getBrightness(), uitest::at (off, 30, 26).getBrightness());
    EXPECT_LT (uitest::at (pressed, 30, 4).getBrightness(), uitest::at (pressed, 30, 26).getBrightness());

    // The white top line sits at y 1 only when not pressed.
    EXPECT_GT (uitest::at (off, 30, 1).getBrightness(), uitest::at (off, 30, 3).getBrightness());
    EXPECT_LE (uitest::at (pressed, 30, 1).getBrightness(), uitest::at (pressed, 30, 3).getBrightness() + 0.01f);

    // Lit at 1 the face is the accent itself around its middle stop.
    EXPECT_LT (uitest::distance (uitest::at (lit, 30, 16), green), 20);
    EXPECT_GT (uitest::distance (uitest::at (off, 30, 16), green), 150);
}

TEST (UiHardwareKeys, GlowImageLimits)
{
    struct Case { float width; int radius; int imageWidth; };
    const Case cases[] = {
        { 4100.0f, 1, 0 },    // refused
        { 4090.0f, 1, 4096 }, // exactly at the limit
        { 4091.0f, 1, 0 },
        { 40.0f, 10, 64 },
        { 0.0f, 1, 6 },       // an empty shape still makes a (blank) image
    };

    for (auto& c : cases)
    {
        auto area = ui::hw::glowImageArea ({ 10.0f, 10.0f, c.width, 20.0f }, c.radius);
        EXPECT_EQ (area.getWidth(), c.imageWidth) << c.width << " wide, radius " << c.radius;
    }

    // Fractional bounds are widened to whole pixels before the padding.
    EXPECT_EQ (ui::hw::glowImageArea ({ 10.5f, 3.2f, 10.0f, 5.0f }, 4), juce::Rectangle<int> (4, -3, 23, 18));
}

TEST (UiHardwareKeys, DropGlowPaintsAHaloOnlyWithinLimits)
{
    auto glowOf = [] (float width)
    {
        return paint ((int) width + 40, 40, [width] (juce::Graphics& g)
        {
            juce::Path p;
            p.addRectangle (20.0f, 15.0f, width, 10.0f);
            ui::hw::dropGlow (g, p, juce::Colours::red, 1);
        });
    };

    auto drawn = glowOf (4090.0f);
    EXPECT_GT (uitest::countInk (drawn, { 0, 14, 30, 1 }), 0); // halo just above the shape
    EXPECT_EQ (uitest::countInk (glowOf (4100.0f), { 0, 0, 4140, 40 }), 0);

    auto small = paint (80, 80, [] (juce::Graphics& g)
    {
        juce::Path p;
        p.addRectangle (30.0f, 30.0f, 20.0f, 20.0f);
        ui::hw::dropGlow (g, p, juce::Colours::red, 8);
    });
    EXPECT_GT (uitest::at (small, 40, 25).getAlpha(), 0);  // spills past the shape
    EXPECT_EQ (uitest::at (small, 40, 5).getAlpha(), 0);   // but not far beyond the radius
    EXPECT_GT (uitest::at (small, 40, 40).getAlpha(), uitest::at (small, 40, 25).getAlpha());
    EXPECT_EQ (uitest::at (small, 40, 40).getRed(), 255);
}

TEST (UiHardwareKeys, KeyBloomAmountIsClampedAndSkipped)
{
    auto bloom = [] (float amount)
    {
        return paint (100, 70, [amount] (juce::Graphics& g)
        {
            juce::Component control;
            control.setBounds (30, 20, 40, 30);
            ui::hw::keyBloom (g, control, juce::Colour (0xfff59e0b), amount);
        });
    };

    EXPECT_EQ (uitest::countInk (bloom (0.01f), { 0, 0, 100, 70 }), 0);
    EXPECT_GT (uitest::countInk (bloom (0.02f), { 0, 0, 100, 70 }), 0);
    EXPECT_TRUE (uitest::sameImages (bloom (2.0f), bloom (1.0f)));
    EXPECT_FALSE (uitest::sameImages (bloom (0.5f), bloom (1.0f)));
    EXPECT_EQ (uitest::countInk (bloom (-1.0f), { 0, 0, 100, 70 }), 0);

    // Wider than the control: the radius-15 halo reaches well past its edge.
    EXPECT_GT (uitest::at (bloom (1.0f), 50, 10).getAlpha(), 0);
}

TEST (UiHardwareKeys, GlowTextHaloOnlyForVisibleGlyphs)
{
    uitest::HardwareLookAndFeelScope lookAndFeel;

    auto text = [] (const juce::String& s)
    {
        return paint (120, 40, [s] (juce::Graphics& g)
        {
            g.setFont (juce::Font (18.0f));
            ui::hw::glowText (g, s, { 10, 0, 100, 40 }, juce::Justification::centredLeft, juce::Colours::white, 6);
        });
    };

    EXPECT_EQ (uitest::countInk (text (""), { 0, 0, 120, 40 }), 0);
    EXPECT_EQ (uitest::countInk (text ("    "), { 0, 0, 120, 40 }), 0);

    // The halo spreads above the cap height, where the plain text leaves no ink.
    auto glowing = text ("HH");
    auto plain = paint (120, 40, [] (juce::Graphics& g)
    {
        g.setFont (juce::Font (18.0f));
        g.setColour (juce::Colours::white);
        g.drawText ("HH", juce::Rectangle<float> (10, 0, 100, 40), juce::Justification::centredLeft, true);
    });
    EXPECT_GT (uitest::countInk (glowing, { 0, 0, 120, 10 }), 0);
    EXPECT_EQ (uitest::countInk (plain, { 0, 0, 120, 10 }), 0);
}

TEST (UiHardwareKeys, LitAmountFromPropertyOrToggle)
{
    juce::TextButton b;
    EXPECT_EQ (ui::hw::litAmount (b), 0.0f);

    b.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (ui::hw::litAmount (b), 1.0f);

    b.getProperties().set ("litAmt", 0.25);
    EXPECT_EQ (ui::hw::litAmount (b), 0.25f);
    b.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (ui::hw::litAmount (b), 0.25f);

    // Not clamped here; the drawing clamps.
    b.getProperties().set ("litAmt", 1.5);
    EXPECT_EQ (ui::hw::litAmount (b), 1.5f);
    b.getProperties().set ("litAmt", "0.75");
    EXPECT_EQ (ui::hw::litAmount (b), 0.75f);
}
