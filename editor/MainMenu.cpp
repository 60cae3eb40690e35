#include "editor/MainMenu.h"

#include "ui/AboutPanel.h"

namespace vesk
{
juce::PopupMenu mainMenu (std::function<void()> checkForUpdates, std::function<void()> showAbout)
{
    juce::PopupMenu menu;
    menu.addItem (checkForUpdatesItem, std::move (checkForUpdates));
    menu.addSeparator();
    menu.addItem (aboutItem, std::move (showAbout));
    return menu;
}

void fillAboutDialogOptions (juce::DialogWindow::LaunchOptions& options, const juce::String& helpText)
{
    options.content.setOwned (new ui::AboutComponent (helpText));
    options.dialogTitle = aboutDialogTitle;
    options.dialogBackgroundColour = aboutDialogBackground;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;
    options.componentToCentreAround = nullptr;
}
} // namespace vesk
