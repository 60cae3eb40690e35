#pragma once

#include <juce_core/juce_core.h>

namespace ui
{
/** The one way the program opens a web page. JUCE's URL::launchInDefaultBrowser builds a shell
    command line on Linux, so addresses go to the desktop's opener as a single argument instead,
    without a shell. */

/** The opener that receives the address (looked up on PATH). */
inline constexpr const char* webOpenerProgram = "xdg-open";

/** Longest address the program hands to the opener. */
inline constexpr int maxWebAddressLength = 2048;

/** True for the characters an address may carry: RFC 3986 unreserved and the delimiters that
    have no meaning to a shell or to the opener's own argument handling. */
bool isWebAddressChar (juce::juce_wchar c) noexcept;

/** An "https://" address with a non-empty host, at most maxWebAddressLength characters, made of
    isWebAddressChar characters only. Only such addresses are opened. */
bool isOpenableWebAddress (const juce::String& address);

/** The opener's argument list for an address: the program and the address, nothing else. */
juce::StringArray webOpenerArguments (const juce::String& address);

/** Starts the opener for an openable address and returns at once; false when the address is
    refused or the opener could not be started. */
bool openWebPage (const juce::String& address);
} // namespace ui
