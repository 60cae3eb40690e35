/*
 * Tests the four-button selector bound to the "morphCurve" parameter. Static helpers are checked
 * first: hit testing, button and icon geometry, the curve shapes, and reading an index from a
 * parameter value. Built selectors then check the highlight animation, the gesture each click
 * sends, and the glow drawn in the accent colour. The fixture resets morphCurve to 0, so a new
 * selector starts on button 0, and tests step the animator by calling its timerCallback.
 */
#include "EditorWidgetSupport.h"

#include "editor/CurveSelector.h"
#include "ui/Colors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Curves = ui::CurveSelector;

// A neutral accent to compare against amber's glow.
const juce::Colour sweepOffGrey { 0xff3d4048 };

// 200 x 40: button i at (i * 50 + 3, 2), 44 x 36.
constexpr int selW = 200, selH = 40;

struct EditorCurveSelector : ::testing::Test
{
    uitest::HardwareLookAndFeelScope lookAndFeel;
    VeskAudioProcessor processor;
    juce::RangedAudioParameter& curve = *processor.apvts.getParameter ("morphCurve");

    EditorCurveSelector() { widgettest::setPlain (processor, "morphCurve", 0.0f); }

    std::unique_ptr<Curves> makeSelector (juce::Colour accent = ui::colors::amber)
    {
        auto selector = std::make_unique<Curves> (curve, accent);
        selector->setBounds (0, 0, selW, selH);
        return selector;
    }
};
}

TEST (EditorCurveSelectorRules, ButtonsAndTheirRightMargin)
{
    // Each button owns 50 px of the 200 px width. Positions past either end clamp to 3 or 0, and
    // so does the 3 px right margin at 198. NaN and a zero width both give 0.
    struct Case { float x, w; int button; };
    const Case cases[] = {
        { 0.0f, 200.0f, 0 }, { 2.0f, 200.0f, 0 }, { 49.9f, 200.0f, 0 }, { 50.0f, 200.0f, 1 }, { 99.0f, 200.0f, 1 },
        { 150.0f, 200.0f, 3 }, { 198.0f, 200.0f, 3 }, // the right-most 3 px margin
        { 200.0f, 200.0f, 3 }, { 900.0f, 200.0f, 3 }, { -4.0f, 200.0f, 0 },
        { std::numeric_limits<float>::quiet_NaN(), 200.0f, 0 }, { 5.0f, 0.0f, 0 },
    };

    for (auto& c : cases)
        EXPECT_EQ (Curves::buttonAt (c.x, c.w), c.button) << c.x << " of " << c.w;

    // Button i sits at i * 50 + 3, 2 and is 44 x 36, the 50 x 40 slot less its margins. At 16 x 2
    // the slot is 4 px, so button 1 starts at 7 and its size clamps to zero.
    EXPECT_EQ (Curves::buttonBounds (0, 200.0f, 40.0f), juce::Rectangle<float> (3.0f, 2.0f, 44.0f, 36.0f));
    EXPECT_EQ (Curves::buttonBounds (3, 200.0f, 40.0f), juce::Rectangle<float> (153.0f, 2.0f, 44.0f, 36.0f));
    EXPECT_EQ (Curves::buttonBounds (1, 16.0f, 2.0f), juce::Rectangle<float> (7.0f, 2.0f, 0.0f, 0.0f));

    // The icon box: 16 px narrower than the button, never wider than 34, from y 9 to 14 px above the bottom.
    EXPECT_EQ (Curves::iconBox (Curves::buttonBounds (0, 200.0f, 40.0f)), juce::Rectangle<float> (11.0f, 9.0f, 28.0f, 22.0f));
    // At 800 px the slot is 200, so button 1 is 194 wide from x 203. The icon is capped at 34 and
    // centred: 203 + (194 - 34) / 2 = 283.
    EXPECT_EQ (Curves::iconBox (Curves::buttonBounds (1, 800.0f, 40.0f)), juce::Rectangle<float> (283.0f, 9.0f, 34.0f, 22.0f));
    EXPECT_TRUE (Curves::iconBox ({ 3.0f, 2.0f, 10.0f, 8.0f }).isEmpty());
}

TEST (EditorCurveSelectorRules, CurveShapesAndIndexFromTheParameter)
{
    struct Case { int curve; float t, value; };
    // Curve 1 squares t. Curve 2 is 3t² - 2t³, so 0.25 gives 0.15625. Curve 3 is 1 - (1 - t)², so
    // 0.25 gives 0.4375.
    const Case cases[] = {
        { 0, 0.0f, 0.0f }, { 0, 0.25f, 0.25f }, { 0, 1.0f, 1.0f },
        { 1, 0.5f, 0.25f }, { 1, 1.0f, 1.0f },
        { 2, 0.25f, 0.15625f }, { 2, 0.5f, 0.5f }, { 2, 1.0f, 1.0f },
        { 3, 0.25f, 0.4375f }, { 3, 0.5f, 0.75f }, { 3, 1.0f, 1.0f },
    };
    for (auto& c : cases)
        EXPECT_FLOAT_EQ (Curves::curveValue (c.curve, c.t), c.value) << c.curve << " at " << c.t;

    struct IndexCase { float value; int previous, index; };
    // The value is truncated and clamped to 0..3 (3.9 and 7 give 3, -1 gives 0). NaN and infinity
    // keep the previous index.
    for (auto c : { IndexCase { 0.0f, 2, 0 }, IndexCase { 2.0f, 0, 2 }, IndexCase { 3.9f, 0, 3 }, IndexCase { 7.0f, 0, 3 },
                    IndexCase { -1.0f, 2, 0 }, IndexCase { std::numeric_limits<float>::quiet_NaN(), 2, 2 },
                    IndexCase { std::numeric_limits<float>::infinity(), 1, 1 } })
        EXPECT_EQ (Curves::curveIndexOf (c.value, c.previous), c.index) << c.value;
}

TEST_F (EditorCurveSelector, StartsLitOnTheChosenCurveAndGlidesToANewOne)
{
    widgettest::setPlain (processor, "morphCurve", 2.0f);
    auto selector = makeSelector();
    EXPECT_EQ (selector->getSelected(), 2);
    EXPECT_EQ (selector->getHighlight()[2], 1.0f) << "no animation for the first paint";

    widgettest::setPlain (processor, "morphCurve", 0.0f);
    // Runs out the glide from curve 2 to 0 so the next change starts from rest.
    while (selector->getAnimator().isTimerRunning())
        selector->getAnimator().timerCallback();

    // Linear to Logarithmic: button 3 rises and button 0 falls by 0.4 of what is left per frame.
    widgettest::setPlain (processor, "morphCurve", 3.0f);
    ASSERT_TRUE (selector->getAnimator().isTimerRunning());

    // After frame n, 0.6^n is left to go. That is still above zero after frame 9; the tenth frame
    // snaps both buttons to their ends.
    for (int frame = 1; frame <= 9; ++frame)
    {
        selector->getAnimator().timerCallback();
        auto left = std::pow (0.6f, (float) frame);
        EXPECT_NEAR (selector->getHighlight()[3], 1.0f - left, 1.0e-5f) << frame;
        EXPECT_NEAR (selector->getHighlight()[0], left, 1.0e-5f) << frame;
        EXPECT_TRUE (selector->getAnimator().isTimerRunning()) << frame;
    }

    selector->getAnimator().timerCallback();
    EXPECT_EQ (selector->getHighlight()[3], 1.0f);
    EXPECT_EQ (selector->getHighlight()[0], 0.0f);
    EXPECT_FALSE (selector->getAnimator().isTimerRunning());
}

TEST_F (EditorCurveSelector, EveryClickIsOneGestureEvenOnTheChosenCurve)
{
    auto selector = makeSelector();
    widgettest::GestureLog log (processor);

    // x 198 is in the right margin and still selects button 3.
    widgettest::press (*selector, 198.0f, 20.0f);
    EXPECT_EQ (log.events, widgettest::completeGesture ("morphCurve", "3"));

    log.events.clear();
    // A right click selects too, here button 1 at x 60.
    widgettest::rightPress (*selector, 60.0f, 5.0f);
    EXPECT_EQ (log.events, widgettest::completeGesture ("morphCurve", "1"));

    log.events.clear();
    // x 75 is on button 1, which is already chosen: begin and end arrive with no value in between.
    widgettest::press (*selector, 75.0f, 20.0f);
    EXPECT_EQ (log.events, (widgettest::Events { "begin morphCurve", "end morphCurve" }));
}

TEST_F (EditorCurveSelector, AmberGlowsAndGreyDoesNot)
{
    auto amber = makeSelector (ui::colors::amber);
    auto grey = makeSelector (sweepOffGrey);
    auto lit = widgettest::snapshot (*amber);
    auto dim = widgettest::snapshot (*grey);

    // In the gap between buttons 0 and 1 the amber glow shows; without it the background stays.
    EXPECT_GT (uitest::at (lit, 50, 20).getRed(), uitest::at (dim, 50, 20).getRed() + 15);
    EXPECT_EQ (uitest::at (dim, 50, 20), juce::Colour (0xff22222f));
    // x 100 lies between buttons 1 and 2, neither of which is lit.
    EXPECT_EQ (uitest::at (lit, 100, 20), juce::Colour (0xff22222f)) << "unlit buttons have no glow";

    // The chosen button's face: warm in amber, neutral in grey.
    auto amberFace = uitest::at (lit, 8, 34), greyFace = uitest::at (dim, 8, 34);
    EXPECT_GT (amberFace.getRed() - amberFace.getBlue(), 60);
    EXPECT_LT (std::abs (greyFace.getRed() - greyFace.getBlue()), 20);

    // The owner recolours it by writing the accent.
    grey->accent = ui::colors::amber;
    EXPECT_TRUE (uitest::sameImages (widgettest::snapshot (*grey), lit));
}
