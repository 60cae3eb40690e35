#pragma once

#include <juce_core/juce_core.h>

namespace vesk
{
// The About dialog's help text: 40 lines separated by LF, no LF after the last.
extern const juce::String aboutText;
} // namespace vesk
