#include "generator/StateBlock.h"

#include "generator/NumberText.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace vesk
{
namespace
{
constexpr juce::uint32 magicXmlNumber = 0x21324356;
constexpr int headerBytes = 8;

// Several times the tags of a state (the root and one per parameter, each opened and
// closed); the parser recurses once per level of nesting.
constexpr int maxTags = 512;

bool startsWith (const char* text, int at, int numBytes, const char* prefix, bool ignoreCase)
{
    for (int k = 0; prefix[k] != 0; ++k)
    {
        if (at + k >= numBytes)
            return false;

        const auto a = text[at + k], b = prefix[k];

        if (ignoreCase ? juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) a) != (juce::juce_wchar) b
                       : a != b)
            return false;
    }

    return true;
}

// Length of the entity reference at text[at] ('&'), or 0 when it is none the parser can
// expand by itself: the five named ones or a character number of a Unicode scalar value.
int entityLength (const char* text, int at, int numBytes)
{
    for (const auto* named : { "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" })
        if (startsWith (text, at, numBytes, named, true))
            return (int) std::strlen (named);

    if (! startsWith (text, at, numBytes, "&#", false))
        return 0;

    int i = at + 2;
    const bool hex = i < numBytes && (text[i] == 'x' || text[i] == 'X');
    i += hex ? 1 : 0;

    const int firstDigit = i;
    juce::int64 code = 0;

    while (i < numBytes && text[i] != ';')
    {
        const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[i])
                               : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);

        if (digit < 0 || i - firstDigit >= 7)
            return 0;

        code = code * (hex ? 16 : 10) + digit;
        ++i;
    }

    if (i >= numBytes || i == firstDigit || code < 1 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return 0;

    return i + 1 - at;
}

// The framework's XML parser loops for ever on a processing instruction after text, reads
// past the end on a cut-off character number, and recurses on nesting and on entities a
// DOCTYPE declares. A state block is plain elements, attributes and character references,
// with every '<' in a value escaped: anything else is refused before it reaches the parser.
// The check looks at every '<' and '&' alike, inside values or not, so no quirk of how the
// parser reads a broken tag can slip markup past it.
bool isPlainXml (const char* text, int numBytes)
{
    int i = 0;

    while (i < numBytes && juce::CharacterFunctions::isWhitespace (text[i]))
        ++i;

    // The XML declaration, first only.
    if (startsWith (text, i, numBytes, "<?", false))
    {
        for (i += 2; ! startsWith (text, i, numBytes, "?>", false); ++i)
            if (i >= numBytes || text[i] == 0)
                return false;

        i += 2;
    }

    int tags = 0;

    while (i < numBytes && text[i] != 0)
    {
        const auto c = text[i];

        if (c == '&')
        {
            const auto length = entityLength (text, i, numBytes);

            if (length == 0)
                return false;

            i += length;
            continue;
        }

        if (c == '<')
        {
            const auto next = i + 1 < numBytes ? text[i + 1] : 0;

            // Bounds the parser's nesting too: no deeper than there are tags.
            if (next == '?' || next == '!' || ++tags > maxTags)
                return false;
        }

        ++i;
    }

    return true;
}
// Values the parameter tree will read as numbers: those of the root's children.
void boundExponents (juce::XmlElement& root)
{
    for (auto* child : root.getChildIterator())
        if (child->hasAttribute ("value"))
            child->setAttribute ("value", withBoundedExponents (child->getStringAttribute ("value")));
}

// A stored number as the framework reads it, or nothing when the text holds no digit (the
// framework reads "" and "abc" as 0) or the number is not finite ("nan", "inf", 1e999).
std::optional<double> finiteNumber (const juce::var& stored)
{
    if (stored.isVoid() || stored.isUndefined())
        return {};

    if (stored.isString())
    {
        const auto text = stored.toString();

        if (! text.containsAnyOf ("0123456789"))
            return {};

        // Bounded as the block reader bounds them, for trees that did not come through it.
        const auto value = withBoundedExponents (text).getDoubleValue();
        return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
    }

    if (! (stored.isInt() || stored.isInt64() || stored.isDouble() || stored.isBool()))
        return {};

    const auto value = (double) stored;
    return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
}

const juce::Identifier paramIdProperty { "id" };
const juce::Identifier paramValueProperty { "value" };
} // namespace

std::unique_ptr<juce::XmlElement> readStateText (const char* utf8, int numBytes)
{
    if (utf8 == nullptr || numBytes <= 0)
        return {};

    // Malformed UTF-8 makes the parser step past the end of the text: such text does not decode.
    if (! juce::CharPointer_UTF8::isValidString (utf8, numBytes) || ! isPlainXml (utf8, numBytes))
        return {};

    auto xml = juce::parseXML (juce::String::fromUTF8 (utf8, numBytes));

    if (xml != nullptr)
        boundExponents (*xml);

    return xml;
}

bool replaceParameterState (juce::AudioProcessorValueTreeState& apvts, const juce::XmlElement& xml)
{
    if (! xml.getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return false;

    auto tree = juce::ValueTree::fromXml (xml);

    if (! tree.isValid())
        return false;

    // A value that is no finite number is replaced by the parameter's own, so it neither
    // reaches the parameter nor stays in the live tree for the next save.
    for (auto child : tree)
    {
        if (! child.hasProperty (paramValueProperty))
            continue;

        const auto* raw = apvts.getRawParameterValue (child.getProperty (paramIdProperty).toString());

        if (raw == nullptr)
            continue;

        if (const auto value = finiteNumber (child.getProperty (paramValueProperty)))
            child.setProperty (paramValueProperty, *value, nullptr);
        else
            child.setProperty (paramValueProperty, raw->load(), nullptr);
    }

    apvts.replaceState (tree);

    // The tree skips a parameter whose denormalised value already matches, so a switch a host
    // set to 0.31 would stay there while its value reads 0: set what the tree now holds.
    for (auto* p : apvts.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);

        if (ranged == nullptr)
            continue;

        const auto* raw = apvts.getRawParameterValue (ranged->paramID);

        if (raw == nullptr)
            continue;

        // Past a float's own rounding only: a continuous value's normalised round trip may
        // differ in the last bit, which is no change worth telling the host about.
        const auto target = ranged->convertTo0to1 (raw->load());

        if (std::abs (ranged->getValue() - target) > 1.0e-6f)
            ranged->setValueNotifyingHost (target);
    }

    return true;
}

int readStateInt (const juce::ValueTree& tree, const juce::Identifier& property, int fallback, int none)
{
    if (! tree.hasProperty (property))
        return fallback;

    const auto value = finiteNumber (tree.getProperty (property));

    if (! value.has_value() || *value != std::floor (*value)
        || *value < (double) std::numeric_limits<int>::min() || *value > (double) std::numeric_limits<int>::max())
        return none;

    return (int) *value;
}

std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerBytes || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};

    // Read as signed, like the framework: a length of 2^31 or more counts as negative.
    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + headerBytes;
    return readStateText (text, juce::jmin (sizeInBytes - headerBytes, length));
}
} // namespace vesk
