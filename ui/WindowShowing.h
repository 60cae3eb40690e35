#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
// Whether a component's window can be seen. The framework tells nothing when a host hides the
// window a plug-in's editor sits in (on X11 it unmaps its own top-level, so the editor's window
// stays mapped but is no longer viewable), nor when the stand-alone window is minimised.
enum class WindowShowing
{
    noWindow, // not on the desktop: it paints into images only (tests, a host not attached yet)
    shown,
    hidden
};

// What is known of the component's window.
struct WindowFacts
{
    bool inWindow = false;             // it has a peer
    bool showing = false;              // Component::isShowing: visible up to its top-level, not minimised
    bool viewable = false;             // the window system maps it and all its ancestors
    juce::Rectangle<int> screenBounds; // where it is on the desktop
    juce::RectangleList<int> displays; // the screens' areas
};

// The rule: in a window that is not showing, not viewable, or lies on no screen, it is hidden.
WindowShowing windowShowingFrom (const WindowFacts& facts);

// The facts of c's window now (asks the window system on X11), and the rule applied to them.
WindowFacts windowFactsOf (const juce::Component& c);
WindowShowing windowShowing (const juce::Component& c);
} // namespace ui
