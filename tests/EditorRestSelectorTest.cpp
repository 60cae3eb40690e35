/*
 * Tests the rest selector row of one scale in two ways. Table tests check its static geometry
 * helpers (cellAt, cellBounds) and restInProgressOf on their own. Fixture tests build a processor
 * whose six rests for scale 'a' start at zero, place a 120 x 30 row on it, and drive it with
 * presses. They check the host gestures each press reports, and sample painted pixels to check the
 * colour of each cell.
 */
#include "EditorWidgetSupport.h"

#include "editor/RestSelector.h"
#include "ui/Colors.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using Rests = ui::RestSelector;

// 120 x 30: columns 20 px wide, cells 16 x 26 from (j * 20 + 2, 2).
constexpr int rowW = 120, rowH = 30;

// Members are built in declaration order, so the look-and-feel scope exists before the processor
// and is torn down after it.
struct EditorRestSelector : ::testing::Test
{
    uitest::HardwareLookAndFeelScope lookAndFeel;
    VeskAudioProcessor processor;

    EditorRestSelector()
    {
        // Every cell starts off, which the click test relies on: its first press on cell 5 must
        // set aRest5 to 1.
        for (int j = 0; j < 6; ++j)
            widgettest::setPlain (processor, params::restId ('a', j), 0.0f);
    }

    std::unique_ptr<Rests> makeRow()
    {
        // The paint test shows this row lighting a rest in progress only while
        // processor.currentRestScale is 0, not 1.
        auto row = std::make_unique<Rests> (processor, 'a', 0, ui::colors::purple);
        // Six columns across 120 px give the 20 px columns that fillPoint and the pixel regions
        // below assume.
        row->setBounds (0, 0, rowW, rowH);
        return row;
    }

    // A point of cell j clear of its label.
    static juce::Point<int> fillPoint (int j) { return { j * 20 + 4, 5 }; }
};
}

// The expected cells follow x divided by w / 6, truncated and clamped into 0..5. For example, 59 /
// 20 = 2.95 gives 2, and 120 / 20 = 6 clamps to 5. Negative x and NaN land on 0, as does any x
// when w is 0. For w 7, x 7 gives 6, clamped to 5.
TEST (EditorRestSelectorRules, ColumnsClampToTheSixCells)
{
    struct Case { float x; int w; int cell; };
    const Case cases[] = {
        { 0.0f, rowW, 0 }, { 1.0f, rowW, 0 }, { 19.9f, rowW, 0 }, { 20.0f, rowW, 1 }, { 21.0f, rowW, 1 },
        { 59.0f, rowW, 2 }, { 100.0f, rowW, 5 }, { 119.9f, rowW, 5 },
        { 120.0f, rowW, 5 }, // x = w
        { 400.0f, rowW, 5 }, { -3.0f, rowW, 0 }, { std::numeric_limits<float>::quiet_NaN(), rowW, 0 },
        { 10.0f, 0, 0 }, { 7.0f, 7, 5 },
    };

    for (auto& c : cases)
        EXPECT_EQ (Rests::cellAt (c.x, c.w), c.cell) << c.x << " of " << c.w;

    EXPECT_EQ (Rests::cellBounds (0, rowW, rowH), juce::Rectangle<float> (2.0f, 2.0f, 16.0f, 26.0f));
    // The cell is inset 2 px on each side: x = 5 * 20 + 2 = 102, width 20 - 4 = 16, height 30 - 4
    // = 26.
    EXPECT_EQ (Rests::cellBounds (5, rowW, rowH), juce::Rectangle<float> (102.0f, 2.0f, 16.0f, 26.0f));
    // A 12 px row has 2 px columns, so cell 3 starts at 3 * 2 + 2 = 8. Width 2 - 4 and height 3 -
    // 4 both come out as 0, not negative.
    EXPECT_EQ (Rests::cellBounds (3, 12, 3), juce::Rectangle<float> (8.0f, 2.0f, 0.0f, 0.0f));
}

TEST (EditorRestSelectorRules, RestInProgressOnlyForThisScaleAndAKnownCell)
{
    struct Case { int rest, scale, cell; };
    // A rest is returned as the cell only when its scale equals the row's (0 here) and it lies in
    // 0..5. Any other scale, -1, 6 or far-off values all give -1.
    for (auto c : { Case { 2, 0, 2 }, Case { 0, 0, 0 }, Case { 5, 0, 5 }, Case { -1, 0, -1 }, Case { 2, 1, -1 },
                    Case { 6, 0, -1 }, Case { 1000, 0, -1 }, Case { -7, 0, -1 } })
        EXPECT_EQ (Rests::restInProgressOf (c.rest, c.scale, 0), c.cell) << c.rest << " in scale " << c.scale;
}

// Only x picks the cell. A press in a gap, above or below the cell rectangles, or with the right
// button still toggles. The sequence turns rests 5, 1, 2 and 0 on, and turns 1 off again with the
// second press in column 1.
TEST_F (EditorRestSelector, OnlyTheColumnMattersAndAnyButtonToggles)
{
    auto row = makeRow();
    widgettest::GestureLog log (processor);

    struct Click { float x, y; bool right; const char* id; const char* value; };
    const Click clicks[] = {
        { 120.0f, 15.0f, false, "aRest5", "1" }, // the very right edge
        { 20.0f, 15.0f, false, "aRest1", "1" },  // in the gap between cells 0 and 1
        { 30.0f, 1.0f, false, "aRest1", "0" },   // the strip above the cells
        { 50.0f, 29.0f, true, "aRest2", "1" },   // right button, the strip below
        { 0.0f, 0.0f, false, "aRest0", "1" },    // the corner
    };

    for (auto& c : clicks)
    {
        // Cleared per press so each press is compared with exactly one complete gesture.
        log.events.clear();
        if (c.right)
            widgettest::rightPress (*row, c.x, c.y);
        else
            widgettest::press (*row, c.x, c.y);

        // Each press must report one whole host gesture, on the expected parameter and with the
        // expected new value.
        EXPECT_EQ (log.events, widgettest::completeGesture (c.id, c.value)) << c.x << ", " << c.y;
    }

    EXPECT_TRUE (row->isRestOn (0));
    EXPECT_FALSE (row->isRestOn (1));
}

TEST_F (EditorRestSelector, CellsShowTheirStateAndTheRestInProgressInGreen)
{
    widgettest::setPlain (processor, "aRest1", 1.0f);
    widgettest::setPlain (processor, "aRest3", 1.0f);
    auto row = makeRow();

    // Cells 1 and 3 are on; the rest in progress is cell 4, which is off.
    processor.currentRest = 4;
    processor.currentRestScale = 0;
    auto image = widgettest::snapshot (*row);

    auto green = uitest::at (image, fillPoint (4).x, fillPoint (4).y);
    // The fill is compared within a colour distance of 40, not exactly.
    EXPECT_LT (uitest::distance (green, juce::Colour (0xff22c55e).brighter (0.12f)), 40) << "rest in progress";

    auto lit = uitest::at (image, fillPoint (3).x, fillPoint (3).y);
    EXPECT_LT (uitest::distance (lit, ui::colors::purple.brighter (0.12f)), 40) << "enabled cell";

    EXPECT_EQ (uitest::at (image, fillPoint (0).x, fillPoint (0).y), ui::colors::control) << "off cell";
    // Cell 5 is sampled at mid-height, y 15, to show the whole cell body has the control colour,
    // not only the top.
    EXPECT_EQ (uitest::at (image, fillPoint (5).x, 15), ui::colors::control);

    // Dark label on the green cell, grey on an off one.
    EXPECT_GT (uitest::countDiffering (image, { 82, 8, 16, 14 }, green, 60), 3);
    // The label boxes start at each cell's x, j * 20 + 2: 82 for cell 4, 2 for cell 0. More than 3
    // pixels far from the fill means a label was drawn in a contrasting colour.
    EXPECT_GT (uitest::countDiffering (image, { 2, 8, 16, 14 }, ui::colors::control, 40), 3);

    // A rest in scale B lights nothing here.
    processor.currentRestScale = 1;
    // The same rest index in scale 1 leaves cell 4 at the plain control colour.
    EXPECT_EQ (uitest::at (widgettest::snapshot (*row), fillPoint (4).x, fillPoint (4).y), ui::colors::control);

    // A rest index from outside the table lights nothing and paints safely.
    processor.currentRestScale = 0;
    // 6 is one past the last cell. restInProgressOf gives -1 for it, so no cell lights and
    // painting must not index past the table.
    processor.currentRest = 6;
    image = widgettest::snapshot (*row);
    for (int j : { 0, 2, 4, 5 })
        EXPECT_EQ (uitest::at (image, fillPoint (j).x, fillPoint (j).y), ui::colors::control) << j;
}
