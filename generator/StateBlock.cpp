#include "generator/StateBlock.h"

namespace vesk
{
namespace
{
constexpr juce::uint32 magicXmlNumber = 0x21324356;
constexpr int headerBytes = 8;
} // namespace

std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerBytes || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};

    // Read as signed, like the framework: a length of 2^31 or more counts as negative.
    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + headerBytes;
    const auto numBytes = juce::jmin (sizeInBytes - headerBytes, length);

    // The XML parser steps through malformed UTF-8 past the end of the text and can loop for
    // ever there: such a block is text that does not decode, and is ignored.
    if (! juce::CharPointer_UTF8::isValidString (text, numBytes))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, numBytes));
}
} // namespace vesk
