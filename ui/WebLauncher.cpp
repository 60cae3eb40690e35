#include "ui/WebLauncher.h"

#include <memory>

namespace ui
{
bool isWebAddressChar (juce::juce_wchar c) noexcept
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;

    for (auto allowed : { '-', '.', '_', '~', ':', '/', '?', '#', '@', '!', '$', '&', '+', ',', ';', '=', '%' })
        if (c == (juce::juce_wchar) allowed)
            return true;

    return false;
}

bool isOpenableWebAddress (const juce::String& address)
{
    static const juce::String scheme ("https://");

    if (address.length() > maxWebAddressLength || ! address.startsWith (scheme))
        return false;

    for (auto p = address.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isWebAddressChar (*p))
            return false;

    auto host = address.substring (scheme.length()).upToFirstOccurrenceOf ("/", false, false)
                                                   .upToFirstOccurrenceOf ("?", false, false)
                                                   .upToFirstOccurrenceOf ("#", false, false);
    return host.isNotEmpty();
}

juce::StringArray webOpenerArguments (const juce::String& address)
{
    return { juce::String (webOpenerProgram), address };
}

bool openWebPage (const juce::String& address)
{
    if (! isOpenableWebAddress (address))
        return false;

    // No pipes: the opener's output goes to /dev/null, so nothing blocks on a full pipe.
    auto process = std::make_shared<juce::ChildProcess>();

    if (! process->start (webOpenerArguments (address), 0))
        return false;

    // Reap the opener once it hands over to the browser, so no zombie is left behind; an opener
    // that stays (some run the browser in the foreground) is simply let go.
    juce::Thread::launch ([process] { process->waitForProcessToFinish (60 * 1000); });
    return true;
}
} // namespace ui
