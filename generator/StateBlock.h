#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vesk
{
// The XML element of a saved state block (JUCE's binary XML: "VC2!", the text length, the
// text), or null when the block is too short, has another magic number, a length below 1,
// or text that does not parse. Text that is not valid UTF-8, or holds markup beyond plain
// elements, attributes and character references (processing instructions after the
// declaration, DOCTYPE, comments, CDATA, unknown entities, more than 512 tags), counts as
// text that does not parse. A length past the data is cut to the data. Exponents of
// five digits or more in the parameters' values are written as 99999 (same value, read safely).
std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int sizeInBytes);
} // namespace vesk
