/*
 * Pins the pixel rectangles that computeEditorLayout returns for a given width, height and
 * stand-alone flag, together with the helpers that place preset buttons and value fields inside
 * those rectangles. Each test builds a fresh layout and compares rectangles, so the tests share no
 * state. The cases fix the default stand-alone and plug-in sizes, how the bottom row follows the
 * height, when the curve selector hides, what happens below the minimum width, and that margins
 * and gaps stay fixed as the width grows.
 */
#include "editor/EditorLayout.h"

#include <gtest/gtest.h>

namespace
{
using R = juce::Rectangle<int>;
using vesk::computeEditorLayout;
}

TEST (EditorLayout, StandaloneDefaultSize)
{
    // At 920 wide the presets span 920 - 2 * 10 = 900, and the two scale panels split the 890 left
    // after three 10 px margins and gaps into 445 each, so scale B starts at 10 + 445 + 10 = 465.
    const auto l = computeEditorLayout (920, 738, true);

    EXPECT_EQ (l.mainView, R (0, 0, 920, 738));
    EXPECT_EQ (l.presets, R (10, 64, 900, 76));
    EXPECT_EQ (l.scaleA, R (10, 148, 445, 264));
    EXPECT_EQ (l.scaleB, R (465, 148, 445, 264));
    // The bottom panels 283 + 322 + 275 plus two 10 px margins and two gaps fill the 920 px width;
    // the row runs from 422 to 730, 8 px above the bottom edge.
    EXPECT_EQ (l.timing, R (10, 422, 283, 308));
    EXPECT_EQ (l.morph, R (303, 422, 322, 308));
    EXPECT_EQ (l.output, R (635, 422, 275, 308));
    EXPECT_TRUE (l.curveSelectorVisible);

    // Preset buttons sit in two rows of five, 145 px apart; the first row is 10 px below the
    // presets top of 64, the second 30 px lower.
    const int presetX[] = { 100, 245, 390, 535, 680 };
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (vesk::presetButtonBounds (l.presets, i), R (presetX[i % 5], i < 5 ? 74 : 104, 137, 26)) << i;

    EXPECT_EQ (l.saveButton, R (832, 74, 54, 26));
    EXPECT_EQ (l.loadButton, R (832, 104, 54, 26));

    const int knobX[] = { 45, 150, 255, 360 };
    for (int j = 0; j < 4; ++j)
    {
        EXPECT_EQ (l.a.knobs[(size_t) j], R (knobX[j], 324, 58, 58)) << j;
        // valueFieldBounds centres a 68 px field under the knob's centre, 29 px in, and places it
        // the given 10 px below the knob: 324 + 58 + 10 = 392.
        EXPECT_EQ (vesk::valueFieldBounds (l.a.knobs[(size_t) j], 10), R (knobX[j] + 29 - 34, 392, 68, 18)) << j;
        // Scale B's knobs are scale A's moved right by 455, the distance between the two panels'
        // left edges.
        EXPECT_EQ (l.b.knobs[(size_t) j], R (knobX[j] + 455, 324, 58, 58)) << j;
    }

    EXPECT_EQ (l.a.rootBox, R (385, 286, 58, 26));
    EXPECT_EQ (l.a.keyboard, R (22, 178, 421, 98));
    EXPECT_EQ (l.a.rests, R (66, 286, 267, 26));
    EXPECT_EQ (l.b.rootBox, R (840, 286, 58, 26));

    // The timing rows start 52 and 190 px below the row top of 422; at the smallest row the second
    // offset shrinks to 164.
    EXPECT_EQ (l.intervalRowY, 474);
    EXPECT_EQ (l.lengthRowY, 612);
    EXPECT_EQ (l.intervalModeSelector, R (22, 474, 122, 96));
    EXPECT_EQ (l.lengthModeSelector, R (22, 612, 122, 96));
    EXPECT_EQ (l.intervalKnob, R (181, 476, 62, 62));
    EXPECT_EQ (l.lengthKnob, R (181, 614, 62, 62));

    EXPECT_EQ (l.morphBar, R (315, 452, 298, 44));
    EXPECT_EQ (l.autoSweepButton, R (315, 500, 298, 28));
    EXPECT_EQ (l.morphDurModeSelector, R (315, 544, 178, 26));
    EXPECT_EQ (l.morphDurKnob, R (528, 534, 50, 50));
    EXPECT_EQ (l.morphModeSelector, R (315, 634, 298, 26));
    EXPECT_EQ (l.curveSelector, R (315, 678, 298, 26));
    EXPECT_EQ (l.outputPanel, R (647, 456, 251, 262));

    EXPECT_EQ (l.freezeButton, R (368, 16, 80, 26));
    EXPECT_EQ (l.menuButton, R (882, 16, 28, 26));
    EXPECT_EQ (l.panicButton, R (800, 16, 72, 26));
    EXPECT_EQ (l.tempoBar, R (680, 14, 108, 30));
    EXPECT_EQ (l.transportButton, R (508, 16, 76, 26));
}

TEST (EditorLayout, PluginDefaultSizeLeavesRoomForTheHelpLink)
{
    // The plug-in row still ends at 730 in a 758 px window, 28 px above the bottom rather than 8,
    // leaving room for the 18 px help link at 758 - 22 = 736; the extra height goes to the scale
    // panels, 272 tall instead of 264.
    const auto l = computeEditorLayout (920, 758, false);

    EXPECT_EQ (l.scaleA, R (10, 148, 445, 272));
    EXPECT_EQ (l.scaleB, R (465, 148, 445, 272));
    EXPECT_EQ (l.timing, R (10, 430, 283, 300));
    EXPECT_EQ (l.morph, R (303, 430, 322, 300));
    EXPECT_EQ (l.output, R (635, 430, 275, 300));
    EXPECT_TRUE (l.curveSelectorVisible);
    EXPECT_EQ (l.routingHelpLink, R (12, 736, 240, 18));
    EXPECT_EQ (l.tempoSourceSelector, R (510, 16, 140, 26));
}

TEST (EditorLayout, BottomRowHeightAndCurveSelector)
{
    struct Case
    {
        // h is the window height; rowTop and rowHeight describe the timing, morph and output
        // panels; curve is whether the curve selector shows.
        int h;
        bool standalone;
        int rowTop, rowHeight;
        bool curve;
    };

    const Case cases[] = {
        { 692, true, 422, 262, false },   // minimum heights: the row keeps its floor
        { 712, false, 422, 262, false },
        { 725, true, 422, 295, false },   // natural height 295: still hidden
        { 726, true, 422, 296, true },    // it returns
        { 749, false, 426, 295, false },
        { 750, false, 426, 296, true },
        { 1476, true, 717, 751, true },   // e = 295
        { 1516, false, 733, 755, true },
        { 500, true, 422, 262, false },   // below 590: treated as 590
        { 500, false, 422, 262, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.h << (c.standalone ? " standalone" : " plug-in"));
        const auto l = computeEditorLayout (920, c.h, c.standalone);
        EXPECT_EQ (l.timing.getY(), c.rowTop);
        EXPECT_EQ (l.timing.getHeight(), c.rowHeight);
        EXPECT_EQ (l.morph.getHeight(), c.rowHeight);
        EXPECT_EQ (l.output.getHeight(), c.rowHeight);
        // The scale panels start at 148 and end 10 px above the row, so their height is rowTop -
        // 158, e.g. 422 - 158 = 264.
        EXPECT_EQ (l.scaleA.getHeight(), c.rowTop - 158);
        EXPECT_EQ (l.curveSelectorVisible, c.curve);
    }

    // A plug-in at 500 px is laid out as at 590, so the help link sits at 590 - 22 = 568 and ends
    // past the window's own bottom.
    EXPECT_EQ (computeEditorLayout (920, 500, false).routingHelpLink, R (12, 568, 240, 18));
}

TEST (EditorLayout, TimingRowsAtTheSmallestRow)
{
    // 692 is the smallest stand-alone height of the table above, where the row keeps its 262 px
    // floor; against the 308 px row the selectors lose 10 px and the knobs 12 px.
    const auto l = computeEditorLayout (920, 692, true);

    EXPECT_EQ (l.intervalModeSelector.getHeight(), 86);
    EXPECT_EQ (l.lengthModeSelector.getHeight(), 86);
    EXPECT_EQ (l.intervalKnob.getWidth(), 50);
    EXPECT_EQ (l.lengthKnob.getHeight(), 50);
    EXPECT_EQ (l.lengthRowY, l.timing.getY() + 164);
    EXPECT_EQ (l.intervalRowY, l.timing.getY() + 52);
}

TEST (EditorLayout, NarrowerThanTheLimitsIsCutOffAtTheRight)
{
    // 600 is below the 736 px limit, so everything but mainView is placed as at 736 and what lies
    // past 600 is cut off: the output panel and the menu button both end at 726 = 736 - 10.
    const auto narrow = computeEditorLayout (600, 738, true);
    const auto minimum = computeEditorLayout (736, 738, true);

    EXPECT_EQ (narrow.mainView, R (0, 0, 600, 738));
    EXPECT_EQ (narrow.presets, minimum.presets);
    EXPECT_EQ (narrow.output, minimum.output);
    EXPECT_EQ (narrow.menuButton, minimum.menuButton);
    EXPECT_EQ (narrow.output.getRight(), 726);
    EXPECT_EQ (narrow.menuButton, R (698, 16, 28, 26));
}

TEST (EditorLayout, WidthsWithinTheLimits)
{
    // 736 is the lower limit, 737 leaves an odd width to split between panels, and 1840 is twice
    // the default.
    for (int w : { 736, 737, 920, 1333, 1840 })
    {
        SCOPED_TRACE (w);
        const auto l = computeEditorLayout (w, 738, true);

        // Fixed margins and gaps, the row ends 10 px from the right.
        EXPECT_EQ (l.output.getRight(), w - 10);
        EXPECT_EQ (l.morph.getX(), l.timing.getRight() + 10);
        EXPECT_EQ (l.output.getX(), l.morph.getRight() + 10);
        EXPECT_EQ (l.scaleB.getRight(), w - 10);
        EXPECT_EQ (l.scaleB.getX(), l.scaleA.getRight() + 10);

        // The knobs keep their 58 px size whatever the width.
        for (const auto& k : l.a.knobs)
            EXPECT_EQ (k.getWidth(), 58);
    }
}
