/*
 * Tests the fade of the animated toggle button's lit amount. The fixture counts onLitChange
 * notices and reads the "litAmt" component property the button publishes. It drives the fade by
 * calling timerCallback directly instead of waiting on the timer. The tests cover first placement
 * without a fade, the step-by-step curve, reversal mid-fade, and the look and feel drawing an
 * in-between amount.
 */
#include "EditorWidgetSupport.h"

#include "editor/AnimatedButton.h"
#include "ui/Hardware.h"

#include <gtest/gtest.h>

namespace
{
struct EditorAnimatedButton : ::testing::Test
{
    ui::AnimatedButton button { "FREEZE" };
    int litChanges = 0;

    EditorAnimatedButton()
    {
        button.setBounds (0, 0, 90, 28);
        button.onLitChange = [this] { ++litChanges; };
    }

    // Reads the published property; before the first state change it is absent.
    double published() const { return (double) button.getProperties()["litAmt"]; }

    // Steps the fade as its 16 ms timer would; returns the number of steps taken.
    int runFade (int limit = 100)
    {
        int steps = 0;
        while (button.isTimerRunning() && steps < limit)
        {
            button.timerCallback();
            ++steps;
        }
        return steps;
    }
};
}

TEST_F (EditorAnimatedButton, HasNoLightUntilItsFirstStateChangeWhichPlacesItAtOnce)
{
    EXPECT_EQ (button.getButtonText(), "FREEZE");
    EXPECT_EQ (button.getName(), "FREEZE");
    EXPECT_FALSE (button.getProperties().contains ("litAmt"));
    // The first state change of any kind sets the light directly rather than fading.
    button.setToggleState (true, juce::dontSendNotification);

    // Turned on before anything else happened: fully lit, no fade, one notice.
    EXPECT_EQ (published(), 1.0);
    EXPECT_EQ (litChanges, 1);
    EXPECT_FALSE (button.isTimerRunning());
    EXPECT_EQ (ui::hw::litAmount (button), 1.0f);
}

TEST_F (EditorAnimatedButton, AMouseOverFirstPlacesZeroAndOverOrDownChangesAtRestDoNothing)
{
    // Hovering first places 0 with one notice. Later over, down and normal changes leave the
    // toggle as it is, so no fade starts.
    button.setState (juce::Button::buttonOver);
    EXPECT_EQ (published(), 0.0);
    EXPECT_EQ (litChanges, 1);

    button.setState (juce::Button::buttonDown);
    button.setState (juce::Button::buttonNormal);
    EXPECT_FALSE (button.isTimerRunning());
    EXPECT_EQ (litChanges, 1);
}

TEST_F (EditorAnimatedButton, TurningOnFadesInTenStepsEachPublishedAndRepainted)
{
    button.setState (juce::Button::buttonOver);
    button.setState (juce::Button::buttonNormal);
    litChanges = 0;

    // Each step closes 0.4 of the remaining gap: 0.4, then 0.4 + 0.6 * 0.4 = 0.64. After nine
    // steps 1 - 0.6^9 is still below 1, and the tenth step lands on 1 and stops the timer. That
    // makes ten notices, one per step.
    button.setToggleState (true, juce::sendNotification);
    ASSERT_TRUE (button.isTimerRunning());
    EXPECT_EQ (published(), 0.0) << "the fade starts on the next step";

    std::vector<double> seen;
    while (button.isTimerRunning() && seen.size() < 20)
    {
        button.timerCallback();
        seen.push_back (published());
        EXPECT_EQ ((float) seen.back(), button.getLit());
    }

    ASSERT_EQ (seen.size(), 10u);
    EXPECT_NEAR (seen[0], 0.4, 1.0e-6);
    EXPECT_NEAR (seen[1], 0.64, 1.0e-6);
    EXPECT_LT (seen[8], 1.0);
    EXPECT_EQ (seen[9], 1.0);
    EXPECT_EQ (litChanges, 10);
}

TEST_F (EditorAnimatedButton, TurningOffMidFadeReversesFromWhereItIs)
{
    button.setState (juce::Button::buttonOver);
    button.setToggleState (true, juce::dontSendNotification);

    for (int i = 0; i < 3; ++i)
        button.timerCallback();

    auto halfway = button.getLit();
    // Three steps reach 1 - 0.6^3 = 0.784.
    EXPECT_NEAR (halfway, 0.784f, 1.0e-5f);

    button.setToggleState (false, juce::dontSendNotification);
    EXPECT_TRUE (button.isTimerRunning()) << "the same timer keeps running";
    EXPECT_EQ (button.getLit(), halfway) << "no jump";

    button.timerCallback();
    // Fading down, each step keeps 0.6 of the current amount.
    EXPECT_NEAR (button.getLit(), halfway * 0.6f, 1.0e-5f);

    runFade();
    EXPECT_EQ (published(), 0.0);
}

TEST_F (EditorAnimatedButton, TheLookAndFeelDrawsTheHalfLitAmount)
{
    uitest::HardwareLookAndFeelScope lookAndFeel;
    button.setColour (juce::TextButton::buttonOnColourId, ui::colors::ice);

    button.setState (juce::Button::buttonOver);
    button.setState (juce::Button::buttonNormal);
    auto off = widgettest::snapshot (button);

    button.setToggleState (true, juce::dontSendNotification);
    button.timerCallback();
    button.timerCallback();
    auto half = widgettest::snapshot (button);
    runFade();
    auto lit = widgettest::snapshot (button);

    // Pixel (6, 20) is sampled; after two steps the amount is 0.64, so its brightness must lie
    // between off and fully lit.
    auto b = [] (const juce::Image& image) { return uitest::at (image, 6, 20).getBrightness(); };
    EXPECT_LT (b (off), b (half));
    EXPECT_LT (b (half), b (lit));
}
