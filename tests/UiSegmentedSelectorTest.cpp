/*
 * Tests ui::SegmentedSelector against a real parameter tree held by a ParameterTestProcessor.
 * Clicks are simulated by calling mouseDown directly. The animator is stepped by calling
 * timerCallback by hand, so glides run without a message loop. segmentAt and tooltipAt are checked
 * as static rules. The other tests read back the parameter's plain value, getSelected and the
 * per-segment getGlow vector after each change.
 */
#include "UiPixels.h"

#include "ParameterTestProcessor.h"
#include "ui/Hardware.h"
#include "ui/SegmentedSelector.h"

#include <gtest/gtest.h>

namespace
{
// Both parameters default to 0, so every test starts with segment 0 selected. "mode" has exactly
// as many choices as threeLabels.
juce::AudioProcessorValueTreeState::ParameterLayout selectorLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                              juce::StringArray { "Sync", "Free", "Random" }, 0));
    // One more value than the selector has segments.
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "wide", 1 }, "Wide", 0, 3, 0));
    return layout;
}

const juce::StringArray threeLabels { "Sync", "Free", "Random" };

struct UiSegmentedSelector : ::testing::Test
{
    // mode refers into processor's value tree, so it is declared after processor and stays valid
    // for the fixture's lifetime.
    ParameterTestProcessor processor { selectorLayout() };
    juce::RangedAudioParameter& mode = *processor.apvts.getParameter ("mode");

    void click (juce::Component& c, float x, float y)
    {
        auto now = juce::Time::getCurrentTime();
        // Builds a left-button event at (x, y) with the component as both source and target. Only
        // mouseDown is sent, never mouseUp, so the selection must change on press. Calling
        // mouseDown directly also skips JUCE's normal dispatch, so the disabled test exercises the
        // selector's own enabled check.
        juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, juce::ModifierKeys::leftButtonModifier,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, { x, y }, now, 1, false);
        c.mouseDown (e);
    }

    // Runs animation frames as the 16 ms timer would, at most `limit`.
    static int runFrames (ui::SegmentedSelector& s, int limit)
    {
        int frames = 0;
        // limit stops a timer that never ends. The returned count lets tests assert the exact
        // length of a glide.
        while (s.getAnimator().isTimerRunning() && frames < limit)
        {
            s.getAnimator().timerCallback();
            ++frames;
        }
        return frames;
    }
};
}

TEST (UiSegmentedSelectorRules, SegmentHitTest)
{
    struct Case { float pos, extent; int n, segment; };
    // Segments split the extent evenly; for example, 90 px with 3 segments gives 30 px each, so
    // 29.9 is segment 0 and 30 is segment 1. Positions at or past the end give the last segment
    // and negatives give 0. A zero extent or a single segment gives 0.
    const Case cases[] = {
        { 0.0f, 90.0f, 3, 0 }, { 29.9f, 90.0f, 3, 0 }, { 30.0f, 90.0f, 3, 1 }, { 59.9f, 90.0f, 3, 1 },
        { 60.0f, 90.0f, 3, 2 }, { 89.9f, 90.0f, 3, 2 }, { 90.0f, 90.0f, 3, 2 }, { 200.0f, 90.0f, 3, 2 },
        { -5.0f, 90.0f, 3, 0 }, { 10.0f, 0.0f, 3, 0 }, { 10.0f, 90.0f, 1, 0 },
    };

    for (auto& c : cases)
        EXPECT_EQ (ui::SegmentedSelector::segmentAt (c.pos, c.extent, c.n), c.segment) << c.pos << " of " << c.extent;

    // 3 labels, 2 tooltips: the third segment shows the second tooltip.
    EXPECT_EQ (ui::SegmentedSelector::tooltipAt (70.0f, 90.0f, 3, 2), 1);
    EXPECT_EQ (ui::SegmentedSelector::tooltipAt (10.0f, 90.0f, 3, 2), 0);
}

TEST_F (UiSegmentedSelector, ClicksSetTheParameterOnTheirAxis)
{
    ui::SegmentedSelector row (mode, threeLabels, ui::colors::amber, {});
    row.setBounds (0, 0, 90, 30);

    // x 45 in a 90 px row is segment 1. (89, 29) falls in the last 30 px, so segment 2.
    click (row, 45.0f, 10.0f);
    EXPECT_EQ (processor.plainValue ("mode"), 1.0f);
    EXPECT_EQ (row.getSelected(), 1);

    click (row, 89.0f, 29.0f);
    EXPECT_EQ (processor.plainValue ("mode"), 2.0f);

    ui::SegmentedSelector column (mode, threeLabels, ui::colors::amber, {});
    column.vertical = true;
    column.setBounds (0, 0, 30, 90);

    click (column, 25.0f, 10.0f); // x would say segment 2 in a 30 px row; y says 0
    EXPECT_EQ (processor.plainValue ("mode"), 0.0f);
    // In the column, y 65 falls in 60..90, so segment 2, whatever the x.
    click (column, 1.0f, 65.0f);
    EXPECT_EQ (processor.plainValue ("mode"), 2.0f);
}

TEST_F (UiSegmentedSelector, DisabledSelectorIgnoresClicks)
{
    juce::Component parent;
    ui::SegmentedSelector row (mode, threeLabels, ui::colors::amber, {});
    parent.setBounds (0, 0, 90, 30);
    row.setBounds (0, 0, 90, 30);
    parent.addAndMakeVisible (row);

    // A click is refused first when the parent is disabled and then when the selector itself is.
    // After both are enabled again, x 70 selects segment 2.
    parent.setEnabled (false);
    click (row, 70.0f, 10.0f);
    EXPECT_EQ (processor.plainValue ("mode"), 0.0f);

    parent.setEnabled (true);
    row.setEnabled (false);
    click (row, 70.0f, 10.0f);
    EXPECT_EQ (processor.plainValue ("mode"), 0.0f);

    row.setEnabled (true);
    click (row, 70.0f, 10.0f);
    EXPECT_EQ (processor.plainValue ("mode"), 2.0f);
}

TEST_F (UiSegmentedSelector, GlowFollowsTheParameter)
{
    processor.setPlainValue ("mode", 1.0f);
    // Built after the value is already 1, so the selector reads the current value and starts fully
    // lit on that segment.
    ui::SegmentedSelector s (mode, threeLabels, ui::colors::amber, {});

    // Lit from the first paint, no glide in; the first frame finds nothing moving.
    EXPECT_EQ (s.getGlow(), (std::vector<float> { 0.0f, 1.0f, 0.0f }));
    EXPECT_TRUE (s.getAnimator().isTimerRunning());
    // Exactly one frame runs: it finds every glow already at its target and stops the timer.
    EXPECT_EQ (runFrames (s, 100), 1);
    EXPECT_FALSE (s.getAnimator().isTimerRunning());

    // A change from a preset or the host (not a click) glides over 10 frames, 160 ms.
    processor.setPlainValue ("mode", 2.0f);
    // The selection updates as soon as the value is set, while the glow starts its glide on the
    // animator.
    EXPECT_EQ (s.getSelected(), 2);
    EXPECT_TRUE (s.getAnimator().isTimerRunning());
    EXPECT_EQ (s.getAnimator().getTimerInterval(), 16);
    // 10 frames at the 16 ms interval make the 160 ms glide. Afterwards the glow is exactly
    // one-hot, with no residue.
    EXPECT_EQ (runFrames (s, 100), 10);
    EXPECT_EQ (s.getGlow(), (std::vector<float> { 0.0f, 0.0f, 1.0f }));

    // A change mid-glide retargets the running animator.
    processor.setPlainValue ("mode", 0.0f);
    // Three frames into the glide toward 0, the target moves to 1. The timer keeps running and the
    // glide settles fully on segment 1.
    runFrames (s, 3);
    processor.setPlainValue ("mode", 1.0f);
    EXPECT_TRUE (s.getAnimator().isTimerRunning());
    runFrames (s, 100);
    EXPECT_EQ (s.getGlow(), (std::vector<float> { 0.0f, 1.0f, 0.0f }));
}

TEST_F (UiSegmentedSelector, ValueBeyondTheSegmentsLightsNone)
{
    // Value 3 selects index 3, beyond the three segments, so no glow entry lights. After gliding
    // to 0 and back, every entry returns to 0.
    processor.setPlainValue ("wide", 3.0f);
    ui::SegmentedSelector s (*processor.apvts.getParameter ("wide"), threeLabels, ui::colors::amber, {});
    EXPECT_EQ (s.getSelected(), 3);
    EXPECT_EQ (s.getGlow(), (std::vector<float> { 0.0f, 0.0f, 0.0f }));

    processor.setPlainValue ("wide", 0.0f);
    runFrames (s, 100);
    processor.setPlainValue ("wide", 3.0f);
    runFrames (s, 100);
    EXPECT_EQ (s.getGlow(), (std::vector<float> { 0.0f, 0.0f, 0.0f }));
}

TEST_F (UiSegmentedSelector, TooltipsOnlyWhenGiven)
{
    ui::SegmentedSelector plain (mode, threeLabels, ui::colors::amber, {});
    // Without tooltips the component's tooltip stays empty. With two tooltips, the sized selector
    // reports one of them.
    EXPECT_TRUE (plain.getTooltip().isEmpty());

    ui::SegmentedSelector tipped (mode, threeLabels, ui::colors::amber, { "first", "second" });
    tipped.setBounds (0, 0, 90, 30);
    EXPECT_TRUE (juce::StringArray ({ "first", "second" }).contains (tipped.getTooltip()));
}

TEST_F (UiSegmentedSelector, DimAccentsGetNoGlow)
{
    // Snapshots draw through the look-and-feel, so it must be the desktop default here.
    uitest::HardwareLookAndFeelScope lookAndFeel;

    auto render = [this] (juce::Colour accent)
    {
        ui::SegmentedSelector s (mode, threeLabels, accent, {});
        s.setBounds (0, 0, 150, 30);
        return s.createComponentSnapshot (s.getLocalBounds(), true, 1.0f);
    };

    // Segment 0 is lit. The 3 px gap above a cell shows a glow over the well,
    // compared with the same spot above the unlit segment 2.
    auto gapDifference = [] (const juce::Image& image)
    {
        // In the 150 px row, x 25 is above lit segment 0 and x 125 is above unlit segment 2. y 1
        // falls inside the 3 px gap.
        return uitest::distance (uitest::at (image, 25, 1), uitest::at (image, 125, 1));
    };

    // The amber accent must make the two spots differ by more than 30. The dim grey accent must
    // leave them within 2.
    EXPECT_GT (gapDifference (render (ui::colors::amber)), 30);
    EXPECT_LE (gapDifference (render (juce::Colour (0xff3d4048))), 2);

    // The grey key is still lit in its own colour.
    auto grey = render (juce::Colour (0xff3d4048));
    // (10, 15) lies inside segment 0. A distance under 30 shows the key face is filled close to
    // the grey accent.
    EXPECT_LT (uitest::distance (uitest::at (grey, 10, 15), juce::Colour (0xff3d4048)), 30);
}
