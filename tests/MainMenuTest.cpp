/*
 * Checks the editor's main menu and About dialog setup. The menu test walks every popup item,
 * records its flags and runs any attached action, which ties each callback to its entry. The
 * dialog test checks the launch options and the about component they own, including its size and
 * text.
 */
#include "editor/MainMenu.h"
#include "ui/AboutPanel.h"

#include <gtest/gtest.h>

TEST (MainMenu, TwoActionItemsAroundASeparator)
{
    int checks = 0, abouts = 0;
    // The callbacks capture the counters by reference, so running an item's action shows which
    // callback it carries.
    const auto menu = vesk::mainMenu ([&] { ++checks; }, [&] { ++abouts; });

    struct Seen { juce::String text; bool separator, enabled, ticked; int id; };
    std::vector<Seen> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        items.push_back ({ item.text, item.isSeparator, item.isEnabled, item.isTicked, item.itemID });

        // Only items that have an action are run, so the separator adds to neither counter.
        if (item.action)
            item.action();
    }

    ASSERT_EQ (items.size(), 3u);
    EXPECT_EQ (items[0].text, "Check for Updates...");
    EXPECT_TRUE (items[1].separator);
    EXPECT_EQ (items[2].text, "About Vesk Scale Glissor...");

    // Indices 0 and 2 are the two action entries on either side of the separator.
    for (const auto i : { 0, 2 })
    {
        EXPECT_FALSE (items[(size_t) i].separator);
        EXPECT_TRUE (items[(size_t) i].enabled);
        EXPECT_FALSE (items[(size_t) i].ticked);
    }

    // Each item runs its own action, once.
    EXPECT_EQ (checks, 1);
    EXPECT_EQ (abouts, 1);
}

TEST (AboutDialog, AFixedSizeDialogOwningANewAboutPanel)
{
    juce::DialogWindow::LaunchOptions options;
    vesk::fillAboutDialogOptions (options, "line one\nline two");

    EXPECT_EQ (options.dialogTitle, "About Vesk Scale Glissor");
    EXPECT_EQ (options.dialogBackgroundColour, juce::Colour (0xff12121a));
    EXPECT_TRUE (options.escapeKeyTriggersCloseButton);
    EXPECT_TRUE (options.useNativeTitleBar);
    EXPECT_FALSE (options.resizable);
    EXPECT_FALSE (options.useBottomRightCornerResizer);
    EXPECT_EQ (options.componentToCentreAround, nullptr);

    // The options own the component, so the dialog deletes it.
    ASSERT_TRUE (options.content.willDeleteObject());
    auto* about = dynamic_cast<ui::AboutComponent*> (options.content.get());
    ASSERT_NE (about, nullptr);
    EXPECT_EQ (about->getWidth(), 820);
    EXPECT_EQ (about->getHeight(), 760);
    EXPECT_EQ (about->getTextEditor().getText(), "line one\nline two");

    // The (read-only) text leaves Escape to the dialog, also when it has the keyboard focus.
    auto* text = dynamic_cast<juce::TextEditor*> (about->getChildComponent (0));
    ASSERT_NE (text, nullptr);
    // A false return means the editor leaves Escape unhandled, so it reaches the dialog.
    EXPECT_FALSE (text->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
}
