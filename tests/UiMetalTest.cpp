#include "UiPixels.h"

#include "ui/Hardware.h"

#include <gtest/gtest.h>

#include <cmath>

using uitest::paint;

TEST (UiMetal, ScanlineRowsEveryThirdPixel)
{
    struct Case { float y, h; std::vector<float> rows; };
    const Case cases[] = {
        { 0.0f, 10.0f, { 0.0f, 3.0f, 6.0f, 9.0f } },
        { 0.0f, 9.0f, { 0.0f, 3.0f, 6.0f } },
        { 5.0f, 7.0f, { 5.0f, 8.0f, 11.0f } },
        { 2.0f, 0.0f, {} },
    };

    for (auto& c : cases)
        EXPECT_EQ (ui::hw::scanlineRows ({ 0.0f, c.y, 40.0f, c.h }), c.rows) << "height " << c.h;
}

TEST (UiMetal, ScanlinesDarkenOnlyTheirRows)
{
    auto image = paint (40, 12, [] (juce::Graphics& g) { ui::hw::lcdScanlines (g, { 0.0f, 0.0f, 40.0f, 10.0f }); },
                        juce::Colours::white);

    for (int y = 0; y < 12; ++y)
    {
        auto c = uitest::at (image, 20, y);
        auto expectDark = y < 10 && y % 3 == 0;
        EXPECT_EQ (c.getRed() < 255, expectDark) << "row " << y;
    }

    // Clipped to the 8 px corners: the corner pixel of row 0 stays untouched.
    EXPECT_EQ (uitest::at (image, 0, 0), juce::Colours::white);
}

namespace
{
// Angle of the slot (degrees, clockwise on screen) from the dark pixels'
// principal axis, rendering the 10 px screw 12x enlarged.
float slotAngle (float angleDegrees)
{
    constexpr float scale = 12.0f;
    auto image = paint (120, 120, [=] (juce::Graphics& g)
    {
        g.addTransform (juce::AffineTransform::scale (scale));
        ui::hw::screw (g, { 5.0f, 5.0f }, angleDegrees);
    }, juce::Colours::white);

    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0, n = 0;

    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
        {
            auto dx = x - 60.0, dy = y - 60.0;
            // The slot is far darker than the head around it.
            if (dx * dx + dy * dy < 40.0 * 40.0 && image.getPixelAt (x, y).getBrightness() < 0.1f)
            {
                sx += dx; sy += dy; sxx += dx * dx; syy += dy * dy; sxy += dx * dy; n += 1;
            }
        }

    auto mx = sx / n, my = sy / n;
    auto cxx = sxx / n - mx * mx, cyy = syy / n - my * my, cxy = sxy / n - mx * my;
    auto angle = 0.5 * std::atan2 (2.0 * cxy, cxx - cyy);
    return (float) juce::radiansToDegrees (angle);
}
}

TEST (UiMetal, ScrewSlotTurnsClockwise)
{
    struct Case { float angle, expected; };
    const Case cases[] = { { 0.0f, 0.0f }, { 90.0f, 90.0f }, { 42.0f, 42.0f }, { -20.0f, -20.0f } };

    for (auto& c : cases)
    {
        auto measured = slotAngle (c.angle);
        // A line's axis is defined modulo 180 degrees.
        auto diff = std::fmod (std::abs (measured - c.expected), 180.0f);
        EXPECT_LT (juce::jmin (diff, 180.0f - diff), 4.0f) << "angle " << c.angle << " measured " << measured;
    }
}

TEST (UiMetal, LowPlateKeepsItsEdgeLines)
{
    // 8 px high: top line at y 1 (light), bottom line at y 7 (dark), over the plate body.
    auto image = paint (100, 8, [] (juce::Graphics& g) { ui::hw::brushedMetal (g, { 0.0f, 0.0f, 100.0f, 8.0f }, 2.0f, true); });

    auto top = uitest::at (image, 50, 1), middle = uitest::at (image, 50, 4), bottom = uitest::at (image, 50, 7);
    EXPECT_GT (top.getBrightness(), middle.getBrightness());
    EXPECT_LT (bottom.getBrightness(), middle.getBrightness());
}

TEST (UiMetal, ChassisStaysInsideItsOutline)
{
    // A chassis lower than its 10 px vignette: nothing may spill outside r.
    auto image = paint (120, 30, [] (juce::Graphics& g) { ui::hw::brushedMetal (g, { 10.0f, 12.0f, 100.0f, 6.0f }, 3.0f, false); });

    EXPECT_EQ (uitest::countInk (image, { 0, 0, 120, 11 }), 0);
    EXPECT_EQ (uitest::countInk (image, { 0, 19, 120, 11 }), 0);
    EXPECT_GT (uitest::countInk (image, { 10, 12, 100, 6 }), 500);
}

TEST (UiMetal, LcdIsTintedByItsColour)
{
    auto green = paint (100, 50, [] (juce::Graphics& g) { ui::hw::lcd (g, { 0.0f, 0.0f, 100.0f, 50.0f }, ui::hw::led); });
    auto purple = paint (100, 50, [] (juce::Graphics& g) { ui::hw::lcd (g, { 0.0f, 0.0f, 100.0f, 50.0f }, ui::colors::purple); });

    auto g = uitest::at (green, 50, 40), p = uitest::at (purple, 50, 40);
    EXPECT_GT (g.getGreen(), g.getRed());
    EXPECT_GT (p.getBlue(), p.getGreen());
    EXPECT_EQ (uitest::at (green, 0, 0).getAlpha(), 0); // rounded corner, radius 8
}
