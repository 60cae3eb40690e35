/*
 * Paints ui::TransportButton into images through uitest::paint in chosen toggle, hover and press
 * states, then checks sampled pixels. A stopped button shows the green play symbol and label on a
 * dark face with a hover wash. A playing one shows a lit face with a dark stop square and label.
 * Both symbols stay centred vertically at several heights.
 */
#include "UiPixels.h"

#include "ui/TransportButton.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour playGreen { 0xff66d78f }, darkLabel { 0xff07120d };

// playing maps to the toggle state, while highlighted and down go straight to paintButton, so no
// mouse events are simulated.
juce::Image paintTransport (bool playing, bool highlighted, bool down, int w = 96, int h = 32)
{
    ui::TransportButton button ("transport");
    button.setBounds (0, 0, w, h);
    button.setToggleState (playing, juce::dontSendNotification);
    return uitest::paint (w, h, [&] (juce::Graphics& g) { button.paintButton (g, highlighted, down); });
}

// Counts the pixels of area within tolerance of colour; the right and bottom edges of area are
// exclusive.
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (uitest::distance (image.getPixelAt (x, y), colour) <= tolerance)
                ++count;
    return count;
}
}

TEST (UiTransportButton, IsAToggleNamedByItsOwner)
{
    ui::TransportButton button ("transport");
    EXPECT_EQ (button.getName(), "transport");
    EXPECT_TRUE (button.getClickingTogglesState());
}

TEST (UiTransportButton, StoppedShowsTheGreenPlaySymbolAndWash)
{
    uitest::HardwareLookAndFeelScope lookAndFeel;
    auto plain = paintTransport (false, false, false);
    auto hovered = paintTransport (false, true, false);

    EXPECT_EQ (uitest::at (plain, 14, 16), playGreen);          // inside the play triangle
    EXPECT_GT (pixelsNear (plain, { 26, 0, 67, 32 }, playGreen, 12), 10); // "PLAY" in the same green

    // Hovering strengthens the wash (alpha 0x33 instead of 0x24) at the top.
    auto top = uitest::at (plain, 60, 3), topHovered = uitest::at (hovered, 60, 3);
    // Green minus red measures how strongly the wash tints the pixel without depending on the
    // exact blended value.
    EXPECT_GT (topHovered.getGreen() - topHovered.getRed(), top.getGreen() - top.getRed());

    // Unlit: the key face stays dark.
    EXPECT_LT (uitest::at (plain, 90, 20).getBrightness(), 0.35f);
}

TEST (UiTransportButton, PlayingIsLitWithADarkStopSquare)
{
    uitest::HardwareLookAndFeelScope lookAndFeel;

    for (auto down : { false, true })
    {
        auto image = paintTransport (true, false, down);
        EXPECT_EQ (uitest::at (image, 15, 16), darkLabel) << "down " << down;
        EXPECT_LT (uitest::distance (uitest::at (image, 90, 16), juce::Colour (0xff22c55e)), 40);
        EXPECT_GT (pixelsNear (image, { 26, 0, 67, 32 }, darkLabel, 30), 10); // "STOP" in the label colour
        // Not one pixel near the play green may remain once the button is playing.
        EXPECT_EQ (pixelsNear (image, { 0, 0, 96, 32 }, playGreen, 6), 0);
    }
}

TEST (UiTransportButton, SymbolsCentredOnHalfTheHeight)
{
    for (auto h : { 24, 32, 51 })
    {
        for (auto playing : { false, true })
        {
            auto image = paintTransport (playing, false, false, 96, h);
            auto symbol = playing ? darkLabel : playGreen;

            // Starting top past the last row and bottom before the first means a column with no
            // match leaves bottom < top, which the assert catches.
            int top = h, bottom = -1;
            for (int y = 0; y < h; ++y)
                if (uitest::distance (image.getPixelAt (12, y), symbol) < 30)
                {
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                }

            ASSERT_GE (bottom, top) << h;
            // Midpoint of the inclusive rows: rows 12 to 19 at height 32 give (12 + 19 + 1) / 2 =
            // 16, equal to h / 2.
            EXPECT_NEAR ((top + bottom + 1) / 2.0f, h / 2.0f, 1.0f) << "height " << h << " playing " << playing;
        }
    }
}
