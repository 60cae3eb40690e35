#pragma once

#include <juce_core/juce_core.h>

namespace vesk
{
// The text with every exponent of five significant digits or more written as 99999: the same
// value (infinity or zero), but the framework's number reader no longer overflows a signed int
// on an exponent of ten digits. Everything else stays as it is.
juce::String withBoundedExponents (const juce::String& text);
} // namespace vesk
