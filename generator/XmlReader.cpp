#include "generator/XmlReader.h"

#include <expat.h>

#include <climits>
#include <vector>

namespace vesk
{
namespace
{
struct Builder
{
    XML_Parser parser;
    XmlReaderLimits limits;
    std::unique_ptr<juce::XmlElement> root;
    std::vector<juce::XmlElement*> open;
    int elements = 0;
    bool refused = false;

    void refuse()
    {
        refused = true;
        XML_StopParser (parser, XML_FALSE);
    }
};

Builder& builderOf (void* user) { return *static_cast<Builder*> (user); }

void XMLCALL startElement (void* user, const XML_Char* name, const XML_Char** attributes)
{
    auto& b = builderOf (user);

    if (b.refused || ++b.elements > b.limits.maxElements || (int) b.open.size() >= b.limits.maxDepth)
        return b.refuse();

    int numAttributes = 0;
    while (attributes[2 * numAttributes] != nullptr)
        ++numAttributes;

    // The framework searches an element's attributes on every set: bounded, so that stays cheap.
    if (numAttributes > b.limits.maxAttributesPerElement)
        return b.refuse();

    auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));

    for (int i = 0; i < numAttributes; ++i)
        element->setAttribute (juce::Identifier (juce::String::fromUTF8 (attributes[2 * i])),
                               juce::String::fromUTF8 (attributes[2 * i + 1]));

    auto* raw = element.get();

    if (b.open.empty())
    {
        b.root = std::move (element);
    }
    else
    {
        // Walks the siblings to append: fine within the element bound.
        b.open.back()->addChildElement (element.release());
    }

    b.open.push_back (raw);
}

void XMLCALL endElement (void* user, const XML_Char*)
{
    auto& b = builderOf (user);

    if (! b.open.empty())
        b.open.pop_back();
}

// Entities a DOCTYPE declares are where expansion attacks live, and nothing we read needs one.
void XMLCALL startDoctype (void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    builderOf (user).refuse();
}

void XMLCALL processingInstruction (void* user, const XML_Char*, const XML_Char*)
{
    builderOf (user).refuse();
}

void XMLCALL entityDeclaration (void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                const XML_Char*, const XML_Char*, const XML_Char*)
{
    builderOf (user).refuse();
}

struct ParserDeleter
{
    void operator() (XML_Parser p) const { XML_ParserFree (p); }
};
} // namespace

std::unique_ptr<juce::XmlElement> readOutsideXml (const char* utf8, size_t numBytes, const XmlReaderLimits& limits)
{
    if (utf8 == nullptr || numBytes == 0 || numBytes > (size_t) INT_MAX)
        return {};

    // A byte-order mark, as several editors save one, and whitespace before the declaration,
    // which the framework's own reader took as well.
    if (numBytes >= 3 && (unsigned char) utf8[0] == 0xef && (unsigned char) utf8[1] == 0xbb && (unsigned char) utf8[2] == 0xbf)
    {
        utf8 += 3;
        numBytes -= 3;
    }

    while (numBytes > 0 && (*utf8 == ' ' || *utf8 == '\t' || *utf8 == '\r' || *utf8 == '\n'))
    {
        ++utf8;
        --numBytes;
    }

    // UTF-8 whatever the declaration says, as the text is decoded everywhere else.
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));

    if (parser == nullptr)
        return {};

    Builder b { parser.get(), limits, {}, {}, 0, false };
    XML_SetUserData (parser.get(), &b);
    XML_SetElementHandler (parser.get(), startElement, endElement);
    XML_SetStartDoctypeDeclHandler (parser.get(), startDoctype);
    XML_SetEntityDeclHandler (parser.get(), entityDeclaration);
    XML_SetProcessingInstructionHandler (parser.get(), processingInstruction);
    XML_SetParamEntityParsing (parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    const auto status = XML_Parse (parser.get(), utf8, (int) numBytes, XML_TRUE);

    if (status != XML_STATUS_OK || b.refused || ! b.open.empty())
        return {};

    return std::move (b.root);
}
} // namespace vesk
