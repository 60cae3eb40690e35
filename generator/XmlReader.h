#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace vesk
{
// Bounds on what one outside text may build: a state is a root and a flat list of parameters.
struct XmlReaderLimits
{
    int maxDepth = 16;
    int maxElements = 1024;
    int maxAttributesPerElement = 64;
};

// Reads XML text that came from outside (a host's state, a file) with expat, which refuses
// malformed and overlong UTF-8 and never recurses. Null unless the text is one well-formed
// UTF-8 document within the limits, with no DOCTYPE and no processing instruction other than
// the XML declaration. A UTF-8 byte-order mark, whitespace before the declaration and comments
// are fine. Elements and attributes are kept; text and CDATA between elements are dropped,
// since nothing the program reads holds any.
std::unique_ptr<juce::XmlElement> readOutsideXml (const char* utf8, size_t numBytes, const XmlReaderLimits& limits = {});
} // namespace vesk
