#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The header's "..." menu and the About dialog it opens.
namespace vesk
{
inline constexpr const char* checkForUpdatesItem = "Check for Updates...";
inline constexpr const char* aboutItem = "About Vesk Scale Glissor...";
inline constexpr const char* aboutDialogTitle = "About Vesk Scale Glissor";
inline const juce::Colour aboutDialogBackground { 0xff12121a };

// Two action items with a separator between them.
juce::PopupMenu mainMenu (std::function<void()> checkForUpdates, std::function<void()> showAbout);

// A new About panel with the help text as the dialog's owned content, and the dialog's window
// settings: title, background, Escape closes it, native title bar, fixed size.
void fillAboutDialogOptions (juce::DialogWindow::LaunchOptions& options, const juce::String& helpText);

// Shows the About dialog with those settings at the panel's own size, modal and deleted when closed;
// its window belongs to the owner's top-level window (transient for it, of its class), if given.
juce::DialogWindow* launchAboutDialog (const juce::String& helpText, const juce::Component* owner = nullptr);
} // namespace vesk
