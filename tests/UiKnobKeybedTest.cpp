#include "UiPixels.h"

#include "ui/Hardware.h"

#include <gtest/gtest.h>

#include <cmath>

using uitest::paint;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

juce::Point<int> onArc (juce::Point<float> c, float radius, float angle)
{
    return { juce::roundToInt (c.x + radius * std::sin (angle)), juce::roundToInt (c.y - radius * std::cos (angle)) };
}

// Is the value arc (accent, pure red here) drawn at this angle of a 100 px knob?
bool arcAt (const juce::Image& knob, float angle)
{
    auto p = onArc ({ 50.0f, 50.0f }, 0.753f * 50.0f, angle);
    auto c = knob.getPixelAt (p.x, p.y);
    return c.getRed() > 150 && c.getGreen() < 60;
}

juce::Image knobImage (float pos, bool bipolar)
{
    return paint (100, 100, [=] (juce::Graphics& g) { ui::hw::knob (g, { 0.0f, 0.0f, 100.0f, 100.0f }, pos, juce::Colours::red, bipolar); });
}

// Glow shows as red-tinted pixels just outside the body ring (radius 0.95 R).
int glowPixels (const juce::Image& knob)
{
    int count = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
        {
            auto d = std::hypot (x + 0.5 - 50.0, y + 0.5 - 50.0);
            if (d > 49.0 && knob.getPixelAt (x, y).getAlpha() > 0)
                ++count;
        }
    return count;
}
}

TEST (UiKnob, AngleAndArcStart)
{
    struct Case { float pos, angle; };
    const Case cases[] = {
        { 0.0f, 1.25f * pi }, { 1.0f, 2.75f * pi }, { 0.5f, 2.0f * pi }, { 0.25f, 1.625f * pi },
        { -0.5f, 1.25f * pi }, { 1.7f, 2.75f * pi },
    };

    for (auto& c : cases)
        EXPECT_FLOAT_EQ (ui::hw::knobAngle (c.pos), c.angle) << "pos " << c.pos;

    EXPECT_FLOAT_EQ (ui::hw::knobArcStart (false), 1.25f * pi);
    EXPECT_FLOAT_EQ (ui::hw::knobArcStart (true), 2.0f * pi);
}

TEST (UiKnob, ValueArcAndGlow)
{
    auto zero = knobImage (0.0f, false);
    auto full = knobImage (1.0f, false);

    EXPECT_FALSE (arcAt (zero, 2.0f * pi));
    EXPECT_EQ (glowPixels (zero), 0);

    for (auto a : { 1.35f * pi, 2.0f * pi, 2.65f * pi })
        EXPECT_TRUE (arcAt (full, a)) << a / pi << " " << full.getPixelAt (onArc ({ 50.0f, 50.0f }, 0.753f * 50.0f, a).x, onArc ({ 50.0f, 50.0f }, 0.753f * 50.0f, a).y).toDisplayString (true);
    EXPECT_GT (glowPixels (full), 50);

    // Out-of-range positions draw as the ends.
    EXPECT_TRUE (uitest::sameImages (knobImage (-0.5f, false), zero));
    EXPECT_TRUE (uitest::sameImages (knobImage (1.7f, false), full));

    // Bipolar: the arc starts at 12 o'clock.
    auto centre = knobImage (0.5f, true);
    EXPECT_EQ (glowPixels (centre), 0);
    EXPECT_FALSE (arcAt (centre, 1.8f * pi));
    EXPECT_FALSE (arcAt (centre, 2.2f * pi));

    auto left = knobImage (0.25f, true);
    EXPECT_TRUE (arcAt (left, 1.7f * pi));
    EXPECT_TRUE (arcAt (left, 1.95f * pi));
    EXPECT_FALSE (arcAt (left, 2.1f * pi));
    EXPECT_FALSE (arcAt (left, 1.5f * pi));
    EXPECT_GT (glowPixels (left), 0);
}

TEST (UiKnob, CentredInAWideRectangle)
{
    // 100 x 40: R = 20 around (50, 20); nothing outside x 30..70 but the glow.
    auto image = paint (100, 40, [] (juce::Graphics& g) { ui::hw::knob (g, { 0.0f, 0.0f, 100.0f, 40.0f }, 0.0f, juce::Colours::red, false); });

    EXPECT_EQ (uitest::countInk (image, { 0, 0, 30, 40 }), 0);
    EXPECT_EQ (uitest::countInk (image, { 71, 0, 29, 40 }), 0);
    EXPECT_GT (uitest::at (image, 50, 20).getAlpha(), 250);
    EXPECT_GT (uitest::at (image, 50, 2).getAlpha(), 0);
}

TEST (UiKeybed, LayoutOfFullAndPartialRanges)
{
    const juce::Rectangle<float> keys (4.0f, 4.0f, 520.0f, 30.0f);

    auto full = ui::hw::keybedLayout (keys, 21, 108);
    ASSERT_EQ (full.size(), 88u);
    EXPECT_EQ (std::count_if (full.begin(), full.end(), [] (auto& k) { return ! k.black; }), 52);
    EXPECT_FALSE (full.front().black);
    EXPECT_FALSE (full.back().black);

    auto whiteW = 520.0f / 52.0f;
    EXPECT_EQ (full.front().rect, juce::Rectangle<float> (4.0f, 4.0f, whiteW - 1.0f, 30.0f));
    EXPECT_FLOAT_EQ (full.back().rect.getX(), 4.0f + 51.0f * whiteW);
    // A#0 (22) sits on the boundary after A0, 0.62 of a white key wide and 0.58 high.
    EXPECT_TRUE (full[1].black);
    EXPECT_FLOAT_EQ (full[1].rect.getCentreX(), 4.0f + whiteW);
    EXPECT_FLOAT_EQ (full[1].rect.getWidth(), 0.62f * whiteW);
    EXPECT_FLOAT_EQ (full[1].rect.getHeight(), 0.58f * 30.0f);

    // Starting on a black key: it begins 0.31 of a white key left of the keys.
    auto fromBlack = ui::hw::keybedLayout (keys, 61, 72);
    auto partialW = 520.0f / 7.0f;
    EXPECT_TRUE (fromBlack.front().black);
    EXPECT_FLOAT_EQ (fromBlack.front().rect.getX(), 4.0f - 0.31f * partialW);

    // Nothing to lay out: a lone black key, a reversed range, no width.
    EXPECT_TRUE (ui::hw::keybedLayout (keys, 61, 61).empty());
    EXPECT_TRUE (ui::hw::keybedLayout (keys, 72, 60).empty());
    EXPECT_TRUE (ui::hw::keybedLayout ({ 4.0f, 4.0f, 0.0f, 30.0f }, 60, 72).empty());

    EXPECT_TRUE (ui::hw::isBlackKey (-11)); // pitch class 1
    EXPECT_FALSE (ui::hw::isBlackKey (-12));
}

namespace
{
const juce::Colour litBlue { 0xff2060ff };

// One octave C4..B4 over (0, 0, 284, 38): white keys 40 px wide from x 4.
juce::Image octave (std::function<float (int)> litOf)
{
    return paint (284, 38, [&] (juce::Graphics& g) { ui::hw::keybed (g, { 0.0f, 0.0f, 284.0f, 38.0f }, 60, 71, litOf, litBlue); });
}

bool blueish (juce::Colour c)
{
    return c.getBlue() > c.getRed() + 40;
}
}

TEST (UiKeybed, LitKeysFillFromTheBottom)
{
    auto none = octave ([] (int) { return 0.0f; });

    // E4 (64) is the third white key: x 84..123; its lower part is below the black keys.
    auto half = octave ([] (int n) { return n == 64 ? 0.5f : 0.0f; });
    EXPECT_TRUE (blueish (uitest::at (half, 104, 30)));  // lower half risen
    EXPECT_FALSE (blueish (uitest::at (half, 104, 10))); // upper half still the key
    // The bloom tints the neighbouring white key F4 near the shared edge.
    EXPECT_GT (uitest::at (half, 126, 30).getBlue() - uitest::at (half, 126, 30).getRed(),
               uitest::at (none, 126, 30).getBlue() - uitest::at (none, 126, 30).getRed() + 10);

    // At 0.1 the fill still covers the lowest 15 % (keys are 30 px high from y 4).
    auto low = octave ([] (int n) { return n == 64 ? 0.1f : 0.0f; });
    EXPECT_GT (uitest::at (low, 104, 32).getBlue() - uitest::at (low, 104, 32).getRed(),
               uitest::at (none, 104, 32).getBlue() - uitest::at (none, 104, 32).getRed() + 20);
    EXPECT_EQ (uitest::at (low, 104, 20), uitest::at (none, 104, 20));

    // Fully lit, the whole key is the lit colour, top included.
    auto full = octave ([] (int n) { return n == 64 ? 0.999f : 0.0f; });
    EXPECT_TRUE (blueish (uitest::at (full, 104, 6)));
    EXPECT_TRUE (blueish (uitest::at (full, 104, 30)));

    // A lit black key (C#4 over x 4 + 40 +/- 12.4) glows and is drawn over its bloom.
    auto black = octave ([] (int n) { return n == 61 ? 1.0f : 0.0f; });
    EXPECT_TRUE (blueish (uitest::at (black, 44, 10)));
    EXPECT_FALSE (blueish (uitest::at (none, 44, 10)));
}

TEST (UiKeybed, DegenerateRangesDrawOnlyTheBed)
{
    auto bed = paint (100, 38, [] (juce::Graphics& g) { ui::hw::keybed (g, { 0.0f, 0.0f, 100.0f, 38.0f }, 60, 59, [] (int) { return 1.0f; }, litBlue); });

    for (auto range : { std::pair<int, int> { 61, 61 }, { 70, 60 } })
    {
        auto image = paint (100, 38, [range] (juce::Graphics& g)
        {
            ui::hw::keybed (g, { 0.0f, 0.0f, 100.0f, 38.0f }, range.first, range.second, [] (int) { return 1.0f; }, litBlue);
        });
        EXPECT_TRUE (uitest::sameImages (image, bed)) << range.first << ".." << range.second;
    }

    EXPECT_LT (uitest::at (bed, 50, 19).getBrightness(), 0.1f);
}
