#include "editor/PluginEditor.h"

#include "editor/AboutText.h"
#include "editor/MainMenu.h"
#include "ui/AboutPanel.h"
#include "ui/UpdateCheck.h"

#ifndef VESK_PRODUCT_SLUG
 #error "VESK_PRODUCT_SLUG must be defined by the build"
#endif

juce::PopupMenu VeskAudioProcessorEditor::createMainMenu()
{
    juce::Component::SafePointer<VeskAudioProcessorEditor> safe (this);
    return vesk::mainMenu ([safe] { if (safe != nullptr) safe->startUpdateCheck(); },
                           [safe] { if (safe != nullptr) safe->showAboutDialog(); });
}

void VeskAudioProcessorEditor::showMainMenu()
{
    createMainMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&menuButton));
}

void VeskAudioProcessorEditor::startUpdateCheck()
{
    ui::checkForUpdates (VESK_PRODUCT_SLUG, "Vesk Scale Glissor", "0.4.2");
}

void VeskAudioProcessorEditor::showAboutDialog()
{
    juce::DialogWindow::LaunchOptions options;
    vesk::fillAboutDialogOptions (options, vesk::aboutText);

    // JUCE 7 sizes the window for its own title bar and border before it switches to the native
    // one, which leaves the panel 2 x 28 px larger than it asked for. Size it again before it is
    // shown: a resize after the window is mapped can lose the race with the window manager.
    auto* dialog = options.create();
    dialog->setContentComponentSize (ui::AboutComponent::initialWidth, ui::AboutComponent::initialHeight);
    dialog->centreAroundComponent (nullptr, dialog->getWidth(), dialog->getHeight());
    dialog->enterModalState (true, nullptr, true);
}
