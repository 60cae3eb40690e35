#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the framework's windows leave to the window system: which window a plug-in's editor sits
// in, who holds the keyboard focus, and what a dialog's window says about its owner. Everything
// here is a no-op off screen and where there is no X display.
namespace ui::native
{
/** The window the window manager manages around c's own window (a host's top-level window, or
    c's own when c is a top-level window); 0 when c is not on screen. */
juce::uint64 topLevelWindowOf (const juce::Component& c);

/** True when the keyboard focus is on c's own native window. */
bool holdsKeyboardFocus (const juce::Component& c);

/** Moves the keyboard focus from c's own native window to the top-level window around it, when
    c's window holds it and is not top-level itself; true when it moved. */
bool passKeyboardFocusToTopLevel (const juce::Component& c);

/** Makes the top-level window of `window` belong to owner's top-level window: transient for it,
    and of its window class (or of fallbackClass when that window has none). */
void attachToOwnerWindow (const juce::Component& window, const juce::Component& owner, const juce::String& fallbackClass);
} // namespace ui::native
