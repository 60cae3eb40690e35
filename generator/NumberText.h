#pragma once

#include <juce_core/juce_core.h>

namespace vesk
{
// The text with its numbers spelt so that the framework's number reader gets them right. That
// reader keeps 18 digits and counts the rest into an exponent, which it writes in three digits
// (so a run of 1,018 digits or more wraps to a small number), and it reads an exponent of ten
// digits into a signed int that overflows. So a leading number with an exponent or more than 18
// digits is written as d.ddd...eX: the same digits as the reader keeps, X its true decimal
// exponent, and X of five digits or more as 99999 (infinity or zero, as it was). Every other
// exponent of five significant digits or more is written as 99999 too. Everything else stays.
juce::String withBoundedExponents (const juce::String& text);

// Whether the text begins with a number after the blanks the framework's reader skips: a sign at
// most, then a digit, or a point and a digit. The reader takes any other text as 0 ("abc5", "e5",
// "- 5", a no-break space or another script's digit before the number).
bool beginsWithNumber (const juce::String& text);
} // namespace vesk
