#include "editor/MainMenu.h"

#include "ui/AboutPanel.h"
#include "ui/NativeWindow.h"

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

namespace
{
// JUCE 7's LaunchOptions puts the window on the desktop sized for JUCE's own title bar and border
// (2 x 28 px more), then switches to the native title bar; a fixed-size window also tells the
// window manager its size limits, and a busy one can hold it at the larger size. This window goes
// on the desktop once, with its native title bar and content already in place.
class AboutDialogWindow final : public juce::DialogWindow
{
public:
    AboutDialogWindow (juce::DialogWindow::LaunchOptions& options, const juce::Component* owner)
        : DialogWindow (options.dialogTitle, options.dialogBackgroundColour, options.escapeKeyTriggersCloseButton, false)
    {
        setUsingNativeTitleBar (options.useNativeTitleBar);
        setResizable (options.resizable, options.useBottomRightCornerResizer);
        setContentOwned (options.content.release(), true);
        centreAroundComponent (options.componentToCentreAround, getWidth(), getHeight());
        addToDesktop();

        // In a plug-in the framework gives the window neither an owner nor a class, so a window
        // manager may put it behind the host's window or list it as a program of its own.
        if (owner != nullptr)
            ui::native::attachToOwnerWindow (*this, *owner, "Vesk Scale Glissor");
    }

    void closeButtonPressed() override { setVisible (false); }
};
} // namespace

juce::DialogWindow* launchAboutDialog (const juce::String& helpText, const juce::Component* owner)
{
    juce::DialogWindow::LaunchOptions options;
    fillAboutDialogOptions (options, helpText);
    auto* dialog = new AboutDialogWindow (options, owner);
    dialog->enterModalState (true, nullptr, true); // deleted when dismissed
    return dialog;
}
} // namespace vesk
