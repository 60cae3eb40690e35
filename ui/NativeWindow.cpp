/*
 * On X11 systems, these functions work on the native window behind a component's peer. They find
 * the top-level window the window manager manages around it, check whether that window holds the
 * keyboard focus, and hand the focus up to the top-level window. They also make one top-level
 * window transient for another and give it the other's window class. Each public function gets the
 * display and the component's X window first, returns early when either is missing, and holds the
 * framework's X lock for every X call after that. On other platforms the same functions do
 * nothing.
 */
#if defined (__linux__) || defined (__FreeBSD__) || defined (__NetBSD__) || defined (__OpenBSD__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1 // the framework's own X11 function table and display
#endif
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/NativeWindow.h"

namespace ui::native
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
::Display* display()
{
    // This never creates the windowing system, so a call made before any window exists gets a null
    // display, and every public function then returns early.
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowing != nullptr && windowing->isX11Available() ? windowing->getDisplay() : nullptr;
}

::Window windowOf (const juce::Component& c)
{
    auto* peer = c.getPeer();
    // The peer's native handle is its X window id; 0 stands for a component that has no peer,
    // meaning it is not on screen.
    return peer != nullptr ? (::Window) peer->getNativeHandle() : 0;
}

// Asks for a length of 0, so only the property's type comes back; a type of None means the window
// has no such property.
bool hasProperty (::Display* d, ::Window w, Atom property)
{
    auto* x = juce::X11Symbols::getInstance();
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const auto read = x->xGetWindowProperty (d, w, property, 0, 0, False, AnyPropertyType, &type, &format, &items, &after, &data);

    // Xlib can hand back a buffer even for a zero-length read, so it is freed on every path.
    if (data != nullptr)
        x->xFree (data);

    return read == Success && type != None;
}

bool hasProtocol (::Display* d, ::Window w, Atom protocols, Atom protocol)
{
    auto* x = juce::X11Symbols::getInstance();
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;

    // Reads up to 64 atoms (the length counts 32-bit units) and trusts the data only when it
    // really is an atom list of format 32.
    if (x->xGetWindowProperty (d, w, protocols, 0, 64, False, XA_ATOM, &type, &format, &items, &after, &data) == Success
        && type == XA_ATOM && format == 32 && data != nullptr)
    {
        const auto* atoms = reinterpret_cast<const unsigned long*> (data); // 32-bit items come as longs
        // The atom is widened to unsigned long so it compares against the longs Xlib returns for
        // format-32 items.
        found = std::find (atoms, atoms + items, (unsigned long) protocol) != atoms + items;
    }

    if (data != nullptr)
        x->xFree (data);

    return found;
}

// The innermost window, w itself included, that the window manager has given a WM_STATE (the
// client's top-level); without a window manager the child of the root.
::Window topLevel (::Display* d, ::Window w)
{
    auto* x = juce::X11Symbols::getInstance();
    // With only_if_exists set, the atom is None when nothing has interned WM_STATE; the walk then
    // skips the WM_STATE test and stops at the root's child.
    const auto wmState = x->xInternAtom (d, "WM_STATE", True);

    for (auto current = w; current != 0;)
    {
        if (wmState != None && hasProperty (d, current, wmState))
            return current;

        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        // XQueryTree returns 0 when the query fails, for example when the window has gone; that
        // failure is reported as 0, meaning no top-level.
        if (x->xQueryTree (d, current, &root, &parent, &children, &count) == 0)
            return 0;

        // Only the parent is needed; the list of children is freed straight away.
        if (children != nullptr)
            x->xFree (children);

        // A window whose parent is the root is a top-level window even when no window manager has
        // marked it.
        if (parent == root || parent == 0)
            return current;

        current = parent;
    }

    return 0;
}

::Window focusedWindow (::Display* d)
{
    ::Window focused = 0;
    int revertTo = 0;
    juce::X11Symbols::getInstance()->xGetInputFocus (d, &focused, &revertTo);
    // PointerRoot means the focus follows the pointer and no single window holds it; it becomes 0
    // so it never equals a real window.
    return focused == PointerRoot ? 0 : focused;
}
} // namespace

juce::uint64 topLevelWindowOf (const juce::Component& c)
{
    auto* d = display();
    const auto w = windowOf (c);

    if (d == nullptr || w == 0)
        return 0;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    return (juce::uint64) topLevel (d, w);
}

bool holdsKeyboardFocus (const juce::Component& c)
{
    auto* d = display();
    const auto w = windowOf (c);

    if (d == nullptr || w == 0)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    return focusedWindow (d) == w;
}

bool passKeyboardFocusToTopLevel (const juce::Component& c)
{
    auto* d = display();
    const auto w = windowOf (c);

    if (d == nullptr || w == 0)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;

    // Acts only when c's own window holds the focus, so focus that is elsewhere is never taken.
    if (focusedWindow (d) != w)
        return false;

    const auto top = topLevel (d, w);

    // A top of 0 means the tree walk failed; a top equal to w means c is already top-level and has
    // nothing to pass the focus to.
    if (top == 0 || top == w)
        return false;

    // Focus on an ancestor of the window under the pointer would still send the keys to ours:
    // a host that takes the focus itself is asked to, as a window manager asks it.
    auto* x = juce::X11Symbols::getInstance();
    const auto protocols = x->xInternAtom (d, "WM_PROTOCOLS", True);
    const auto takeFocus = x->xInternAtom (d, "WM_TAKE_FOCUS", True);

    if (protocols != None && takeFocus != None && hasProtocol (d, top, protocols, takeFocus))
    {
        // An ICCCM WM_TAKE_FOCUS message: the protocol atom goes in l[0] and the timestamp in
        // l[1], and the event is sent with an empty event mask, so it goes to the window's owning
        // client.
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = top;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) takeFocus;
        event.xclient.data.l[1] = CurrentTime;
        x->xSendEvent (d, top, False, NoEventMask, &event);
    }
    else
    {
        // With RevertToParent, the focus falls back to top's parent if top becomes unviewable.
        x->xSetInputFocus (d, top, RevertToParent, CurrentTime);
    }

    // Flushes so the request goes out now rather than waiting for the next time the event loop
    // flushes.
    x->xFlush (d);
    return true;
}

void attachToOwnerWindow (const juce::Component& window, const juce::Component& owner, const juce::String& fallbackClass)
{
    auto* d = display();
    const auto w = windowOf (window);
    const auto ownerWindow = windowOf (owner);

    if (d == nullptr || w == 0 || ownerWindow == 0)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x = juce::X11Symbols::getInstance();
    const auto self = topLevel (d, w);
    const auto top = topLevel (d, ownerWindow);

    // When both components sit in the same top-level window, for example one host window, there is
    // nothing to attach.
    if (self == 0 || top == 0 || self == top)
        return;

    // WM_TRANSIENT_FOR holds a single 32-bit window id, taken from the address of top.
    x->xChangeProperty (d, self, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace, (unsigned char*) &top, 1);

    // The owner's class as it stands (two strings, each ending in a zero byte).
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads up to 1024 32-bit units (4096 bytes), and only an 8-bit string counts as a class.
    const bool read = x->xGetWindowProperty (d, top, XA_WM_CLASS, 0, 1024, False, XA_STRING, &type, &format, &items, &after, &data) == Success
                      && type == XA_STRING && format == 8 && items > 0;

    if (read)
    {
        // The bytes are copied unchanged, so both zero-terminated strings carry over exactly as
        // the owner has them.
        x->xChangeProperty (d, self, XA_WM_CLASS, XA_STRING, 8, PropModeReplace, data, (int) items);
    }
    else if (auto hint = x->xAllocClassHint())
    {
        // The same text serves as both name and class; name stays alive until xSetClassHint has
        // read it, and only the hint structure is freed.
        auto name = fallbackClass.toStdString();
        hint->res_name = name.data();
        hint->res_class = name.data();
        x->xSetClassHint (d, self, hint);
        x->xFree (hint);
    }

    if (data != nullptr)
        x->xFree (data);

    x->xFlush (d);
}

#else
// Where there is no X11, there is no native window work to do: the functions return 0 or false, or
// do nothing.
juce::uint64 topLevelWindowOf (const juce::Component&) { return 0; }
bool holdsKeyboardFocus (const juce::Component&) { return false; }
bool passKeyboardFocusToTopLevel (const juce::Component&) { return false; }
void attachToOwnerWindow (const juce::Component&, const juce::Component&, const juce::String&) {}
#endif
} // namespace ui::native
