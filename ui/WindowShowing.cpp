// The X11 declarations of the framework (its display and its dynamically loaded Xlib) are only
// visible with this set before its header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "WindowShowing.h"

namespace ui
{
WindowShowing windowShowingFrom (const WindowFacts& f)
{
    if (! f.inWindow)
        return WindowShowing::noWindow;

    if (! f.showing || ! f.viewable || ! f.displays.intersectsRectangle (f.screenBounds))
        return WindowShowing::hidden;

    return WindowShowing::shown;
}

namespace
{
bool isViewable (juce::ComponentPeer& peer)
{
   #if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return true;

    // IsUnviewable: mapped, but under an unmapped ancestor (a host's hidden window).
    XWindowAttributes attributes {};
    juce::XWindowSystemUtilities::ScopedXLock lock;

    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (display, (::Window) peer.getNativeHandle(), &attributes) == 0)
        return true;

    return attributes.map_state == IsViewable;
   #else
    return ! peer.isMinimised();
   #endif
}
} // namespace

WindowFacts windowFactsOf (const juce::Component& c)
{
    WindowFacts f;
    auto* peer = c.getPeer();
    f.inWindow = peer != nullptr;

    if (peer == nullptr)
        return f;

    f.showing = c.isShowing();
    f.viewable = isViewable (*peer);
    f.screenBounds = c.getScreenBounds();

    for (const auto& d : juce::Desktop::getInstance().getDisplays().displays)
        f.displays.add (d.totalArea);

    return f;
}

WindowShowing windowShowing (const juce::Component& c)
{
    return windowShowingFrom (windowFactsOf (c));
}
} // namespace ui
