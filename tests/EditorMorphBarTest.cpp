/*
 * Exercises the morph bar: first the pure helpers that turn a mouse x into a percentage, choose
 * which percentage to show and place the thumb, then a live ui::MorphBar wired to a processor.
 * Clicks and drags are judged by the begin, set and end events the GestureLog records, and by the
 * morphPos parameter or the processor's sweepJumpRequest while the auto sweep runs. Further tests
 * read the right-click CC menu item by item and sample painted pixels for the fill, the amber
 * thumb and the sweep position.
 */
#include "EditorWidgetSupport.h"
#include "UiPixels.h"

#include "editor/MorphBar.h"
#include "ui/Colors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using widgettest::Events;

// Members are built in declaration order: the processor exists before the bar and the gesture log,
// which both take it by reference, and the look-and-feel scope is set up first and torn down last.
struct EditorMorphBar : ::testing::Test
{
    uitest::HardwareLookAndFeelScope lookAndFeel;
    std::unique_ptr<VeskAudioProcessor> processor = widgettest::makeProcessor();
    ui::MorphBar bar { *processor };
    widgettest::GestureLog host { *processor };

    // A 400 px bar keeps percentages easy to read back: x = 100 is 25 %.
    EditorMorphBar() { bar.setBounds (0, 0, 400, 40); }

    juce::Image painted()
    {
        return uitest::paint (400, 40, [this] (juce::Graphics& g) { bar.paintEntireComponent (g, true); });
    }

    // The raw parameter value is the plain percentage, so a click at 25 % reads back as 25, not
    // 0.25.
    float morphPos() const { return processor->apvts.getRawParameterValue ("morphPos")->load(); }
};

// A loose test for the thumb's amber: strong red, some green, little blue.
bool amberish (juce::Colour c)
{
    return c.getRed() > 150 && c.getGreen() > 80 && c.getBlue() < 90;
}
}

TEST (EditorMorphBarRules, MousePositionToPercent)
{
    struct Case { float x, width, percent; };
    // The percentage is x / width * 100 clamped to 0..100, e.g. 250 / 400 = 62.5; a zero width
    // gives 0 rather than dividing by zero.
    const Case cases[] = {
        { -30.0f, 400.0f, 0.0f },   // left of the bar
        { 0.0f, 400.0f, 0.0f },
        { 100.0f, 400.0f, 25.0f },
        { 250.0f, 400.0f, 62.5f },
        { 400.0f, 400.0f, 100.0f }, // on the right edge
        { 900.0f, 400.0f, 100.0f }, // beyond it
        { 10.0f, 0.0f, 0.0f },      // a bar with no width yet
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (ui::morphPercentAt (c.x, c.width), c.percent) << c.x << " of " << c.width;
}

TEST (EditorMorphBarRules, ShownPositionAndThumb)
{
    // The first argument picks the source: false shows the parameter value, true shows the sweep's
    // value, clamped to 100 and with NaN shown as 0.
    EXPECT_FLOAT_EQ (ui::morphShownPercent (false, 30.0, 62.5f), 62.5f);
    EXPECT_FLOAT_EQ (ui::morphShownPercent (true, 30.0, 62.5f), 30.0f);
    EXPECT_FLOAT_EQ (ui::morphShownPercent (true, 140.0, 0.0f), 100.0f);
    EXPECT_FLOAT_EQ (ui::morphShownPercent (true, std::nan (""), 50.0f), 0.0f);

    // The thumb is placed from a pixel x, not a percentage, and kept inside the bar: 0 gives 0.5,
    // 250 gives 248.5 and the right edge 400 gives 396.5.
    EXPECT_FLOAT_EQ (ui::morphThumbX (0.0f, 400.0f), 0.5f);
    EXPECT_FLOAT_EQ (ui::morphThumbX (250.0f, 400.0f), 248.5f);
    EXPECT_FLOAT_EQ (ui::morphThumbX (400.0f, 400.0f), 396.5f);
}

TEST_F (EditorMorphBar, ClickIsOneCompleteGesture)
{
    // The press alone begins the gesture and sets the value; the release at the same spot adds
    // only the end.
    bar.mouseDown (widgettest::mouse (bar, 100.0f, 20.0f));
    bar.mouseUp (widgettest::mouse (bar, 100.0f, 20.0f));

    EXPECT_EQ (host.events, (widgettest::completeGesture ("morphPos", "25")));
    EXPECT_FLOAT_EQ (morphPos(), 25.0f);
}

TEST_F (EditorMorphBar, DragIsOneGestureAndClampsAtTheEnds)
{
    bar.mouseDown (widgettest::mouse (bar, 200.0f, 20.0f));
    // 650 lies past the 400 px right edge and -20 left of 0, so they clamp to 100 and 0; the
    // press, three drags and the release make one begin, four sets and one end.
    bar.mouseDrag (widgettest::mouse (bar, 300.0f, 20.0f, juce::ModifierKeys::leftButtonModifier, true));
    bar.mouseDrag (widgettest::mouse (bar, 650.0f, 20.0f, juce::ModifierKeys::leftButtonModifier, true));
    bar.mouseDrag (widgettest::mouse (bar, -20.0f, 20.0f, juce::ModifierKeys::leftButtonModifier, true));
    bar.mouseUp (widgettest::mouse (bar, -20.0f, 20.0f));

    EXPECT_EQ (host.events, (Events { "begin morphPos", "set morphPos 50", "set morphPos 75", "set morphPos 100", "set morphPos 0", "end morphPos" }));
}

TEST_F (EditorMorphBar, SweepDragJumpsTheSweepWithoutAnyGesture)
{
    // With autoSweep on, a press stores the jump target 25 in sweepJumpRequest and sends no
    // parameter gesture.
    widgettest::setPlain (*processor, "autoSweep", 1.0f);
    widgettest::setPlain (*processor, "morphPos", 10.0f);
    host.events.clear();

    bar.mouseDown (widgettest::mouse (bar, 100.0f, 20.0f));
    EXPECT_FLOAT_EQ (processor->sweepJumpRequest.load(), 25.0f);

    // Switching the sweep off mid-drag does not change what the drag drives.
    widgettest::setPlain (*processor, "autoSweep", 0.0f);
    host.events.clear();
    // What a drag drives is fixed at the press: with the sweep now off, x = 300 still lands in
    // sweepJumpRequest as 75.
    bar.mouseDrag (widgettest::mouse (bar, 300.0f, 20.0f, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_FLOAT_EQ (processor->sweepJumpRequest.load(), 75.0f);
    bar.mouseUp (widgettest::mouse (bar, 300.0f, 20.0f));

    EXPECT_TRUE (host.events.empty());
    // morphPos keeps the 10 set before the press, so the sweep drag never touched the parameter.
    EXPECT_FLOAT_EQ (morphPos(), 10.0f);
}

TEST_F (EditorMorphBar, CcMenuItemsForArmedLearnedAndNeither)
{
    struct Item { int id; juce::String text; bool enabled; };
    // Copies id, text and enabled flag out of each item, so the vector outlives the iteration over
    // the menu.
    auto itemsOf = [] (const juce::PopupMenu& menu)
    {
        std::vector<Item> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isEnabled });
        return items;
    };

    // Neither armed nor learned: only the learn item, which arms learning.
    auto items = itemsOf (bar.createCcMenu());
    ASSERT_EQ (items.size(), 1u);
    EXPECT_EQ (items[0].text, "Learn MIDI CC");
    EXPECT_TRUE (items[0].enabled);

    // The iterator keeps a reference: the menu must outlive it.
    const auto learnMenu = bar.createCcMenu();
    for (juce::PopupMenu::MenuItemIterator it (learnMenu); it.next();)
        it.getItem().action();
    EXPECT_TRUE (processor->ccLearnArmed.load());

    // Armed with a controller still mapped: the disabled waiting item, then the forget item.
    processor->morphCC.store (74);
    items = itemsOf (bar.createCcMenu());
    ASSERT_EQ (items.size(), 2u);
    // The waiting item has id 1 and is disabled, so it only reports the state.
    EXPECT_EQ (items[0].id, 1);
    EXPECT_EQ (items[0].text, "Waiting for a CC... (move a knob on your controller)");
    EXPECT_FALSE (items[0].enabled);
    EXPECT_EQ (items[1].text, "Forget CC 74");
    EXPECT_TRUE (items[1].enabled);

    // Learned, not armed: learn and forget; forgetting unmaps the controller.
    processor->ccLearnArmed.store (false);
    const auto menu = bar.createCcMenu();
    items = itemsOf (menu);
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0].text, "Learn MIDI CC");
    EXPECT_EQ (items[1].text, "Forget CC 74");
    // Picks the forget item by its ui::ccMenuForget id and runs it, which clears both the mapping
    // and the armed flag.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID == ui::ccMenuForget)
            it.getItem().action();
    EXPECT_EQ (processor->morphCC.load(), -1);
    EXPECT_FALSE (processor->ccLearnArmed.load());
}

TEST_F (EditorMorphBar, PaintsFillThumbAndSweepPosition)
{
    {
        SCOPED_TRACE ("at 0: no fill, the thumb at the left edge");
        const auto image = painted();
        // At 0 % the thumb is amber at x = 2, at the left edge, and the middle of the bar near its
        // top shows no fill: blue stays under 90.
        EXPECT_TRUE (amberish (uitest::at (image, 2, 20))) << uitest::at (image, 2, 20).toString();
        EXPECT_LT (uitest::at (image, 200, 6).getBlue(), 90);
    }
    {
        SCOPED_TRACE ("at 62.5 %: the fill ends cyan at 250, the thumb there");
        // At 62.5 % the fill runs from a red-leaning start to a cyan end just before x = 250,
        // where the amber thumb sits; at x = 320 there is no fill.
        widgettest::setPlain (*processor, "morphPos", 62.5f);
        const auto image = painted();
        const auto nearEnd = uitest::at (image, 244, 30);
        EXPECT_GT (nearEnd.getBlue(), 120);
        EXPECT_GT (nearEnd.getGreen(), 100);
        const auto nearStart = uitest::at (image, 20, 30);
        EXPECT_GT (nearStart.getRed(), nearStart.getGreen());
        EXPECT_TRUE (amberish (uitest::at (image, 250, 20)));
        EXPECT_LT (uitest::at (image, 320, 30).getBlue(), 90);
    }
    {
        SCOPED_TRACE ("sweeping: the bar shows the sweep, not the parameter");
        // morphPos is still 62.5 from the block above; with the sweep on the bar draws
        // morphDisplay's 25 %, so the thumb is at x = 100 and no fill reaches 200.
        widgettest::setPlain (*processor, "autoSweep", 1.0f);
        processor->morphDisplay.store (25.0);
        const auto image = painted();
        EXPECT_TRUE (amberish (uitest::at (image, 100, 20)));
        EXPECT_LT (uitest::at (image, 200, 30).getBlue(), 90);
    }
}

TEST_F (EditorMorphBar, RightClickOpensTheMenuAndSetsNothing)
{
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    // A right-button press opens the CC menu instead of setting a value; dismissAllActiveMenus
    // closes it before the checks.
    bar.mouseDown (widgettest::mouse (bar, 100.0f, 20.0f, right));
    bar.mouseDrag (widgettest::mouse (bar, 300.0f, 20.0f, right, true));
    bar.mouseUp (widgettest::mouse (bar, 300.0f, 20.0f, right));
    juce::PopupMenu::dismissAllActiveMenus();

    EXPECT_TRUE (host.events.empty());
    EXPECT_FLOAT_EQ (morphPos(), 0.0f);
    // sweepJumpRequest still holds -1, the value the fresh processor started with, so no jump was
    // requested.
    EXPECT_FLOAT_EQ (processor->sweepJumpRequest.load(), -1.0f);
}
