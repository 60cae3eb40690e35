/*
 * Builds and shows the main menu from the menu button, and handles its update-check and About
 * entries. The menu callbacks hold SafePointers, so an entry chosen after the editor is gone does
 * nothing. The update check sends the product slug, which the build must define, along with the
 * name and version.
 */
#include "editor/PluginEditor.h"

#include "editor/AboutText.h"
#include "editor/MainMenu.h"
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
    vesk::launchAboutDialog (vesk::aboutText, this);
}
