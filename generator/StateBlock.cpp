#include "generator/StateBlock.h"

#include "generator/GeneratorMath.h"
#include "generator/NumberText.h"
#include "generator/XmlReader.h"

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

// Values the parameter tree will read as numbers: those of the root's children.
void boundExponents (juce::XmlElement& root)
{
    for (auto* child : root.getChildIterator())
        if (child->hasAttribute ("value"))
            child->setAttribute ("value", withBoundedExponents (child->getStringAttribute ("value")));
}

// A stored number as the framework reads it, or nothing when the text does not begin with one
// (the framework reads "", "abc" and "abc5" as 0) or the number is not finite ("nan", "inf", 1e999).
std::optional<double> finiteNumber (const juce::var& stored)
{
    if (stored.isVoid() || stored.isUndefined())
        return {};

    if (stored.isString())
    {
        const auto text = stored.toString();

        if (! beginsWithNumber (text))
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
const juce::Identifier paramType { "PARAM" };

// The root properties the program reads or writes back; anything else is dropped.
const juce::Identifier knownRootProperties[] = { "stateVersion", "morphCC", "standaloneOutput", "currentPreset" };

// Longer than any flavour id, device identifier or number the program writes.
constexpr int maxPropertyChars = 1024;

bool isKnownRootProperty (const juce::Identifier& name)
{
    for (const auto& known : knownRootProperties)
        if (name == known)
            return true;

    return false;
}

// Only what the program itself uses: the known root properties (in the order given) and, for
// each parameter, the first child naming it (the one the parameter tree would take), with its
// value as a finite number. Whatever else outside input carries would stay in the live tree
// and be written into every later save, which then might no longer load.
juce::ValueTree knownState (juce::AudioProcessorValueTreeState& apvts, const juce::XmlElement& xml)
{
    juce::ValueTree tree { juce::Identifier (xml.getTagName()) };

    for (int i = 0; i < xml.getNumAttributes(); ++i)
    {
        const juce::Identifier name (xml.getAttributeName (i));
        const auto& value = xml.getAttributeValue (i);

        if (isKnownRootProperty (name) && value.length() <= maxPropertyChars)
            tree.setProperty (name, value, nullptr);
    }

    const auto addParameter = [&tree] (const juce::RangedAudioParameter& parameter, float plain)
    {
        juce::ValueTree param { paramType };
        param.setProperty (paramIdProperty, parameter.paramID, nullptr);
        param.setProperty (paramValueProperty, (double) settledValue (parameter, plain), nullptr);
        tree.appendChild (param, nullptr);
    };

    for (const auto* child : xml.getChildIterator())
    {
        const auto id = child->getStringAttribute (paramIdProperty);
        const auto* parameter = apvts.getParameter (id);
        const auto* raw = apvts.getRawParameterValue (id);

        if (parameter == nullptr || raw == nullptr || tree.getChildWithProperty (paramIdProperty, id).isValid())
            continue;

        // A value that is no finite number is replaced by the parameter's own, so it neither
        // reaches the parameter nor stays in the live tree for the next save. A missing one
        // gives the default, as the parameter tree does.
        auto plain = raw->load();

        if (! child->hasAttribute (paramValueProperty))
            plain = parameter->convertFrom0to1 (parameter->getDefaultValue());
        else if (const auto value = finiteNumber (child->getStringAttribute (paramValueProperty)))
            plain = (float) *value;

        addParameter (*parameter, plain);
    }

    // A parameter the element lacks takes its default, as the parameter tree gives it, here
    // settled like the others.
    for (auto* p : apvts.processor.getParameters())
        if (const auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (! tree.getChildWithProperty (paramIdProperty, parameter->paramID).isValid())
                addParameter (*parameter, parameter->convertFrom0to1 (parameter->getDefaultValue()));

    return tree;
}
} // namespace

std::unique_ptr<juce::XmlElement> readStateText (const char* utf8, int numBytes)
{
    if (utf8 == nullptr || numBytes <= 0)
        return {};

    // The text ends at a zero byte, as the framework's own reader took it: a block whose length
    // runs past the data carries its closing zero.
    const auto* end = static_cast<const char*> (std::memchr (utf8, 0, (size_t) numBytes));
    auto xml = readOutsideXml (utf8, end != nullptr ? (size_t) (end - utf8) : (size_t) numBytes);

    if (xml != nullptr)
        boundExponents (*xml);

    return xml;
}

float settledValue (const juce::RangedAudioParameter& parameter, float plain)
{
    if (std::isnan (plain))
        plain = parameter.convertFrom0to1 (parameter.getDefaultValue());

    // Sixteen steps at most over morphDurFree's whole range, one for every other parameter; the
    // bound only keeps a range that never settles from looping.
    for (int step = 0; step < 64; ++step)
    {
        const auto next = parameter.convertFrom0to1 (parameter.convertTo0to1 (plain));

        if (next == plain)
            return next; // the parameter's own zero, not a stored -0

        plain = next;
    }

    return plain;
}

juce::ValueTree savedParameterState (juce::AudioProcessorValueTreeState& apvts)
{
    auto state = apvts.copyState();

    for (auto child : state)
    {
        const auto* parameter = apvts.getParameter (child.getProperty (paramIdProperty).toString());

        if (parameter == nullptr)
            continue;

        // The parameter's own value, not the tree's: a tree compares doubles within 2.2e-16 and
        // keeps the old one for a change smaller than that (a stored 1e-20 under the 0 the
        // processor then took), so the old one is removed first. A value a host's automation
        // left that is no finite number cannot be written: the default is saved in its place.
        const auto plain = apvts.getRawParameterValue (parameter->paramID)->load();
        const auto finite = std::isfinite (plain) ? plain : parameter->convertFrom0to1 (parameter->getDefaultValue());
        child.removeProperty (paramValueProperty, nullptr);
        child.setProperty (paramValueProperty, (double) settledValue (*parameter, finite), nullptr);
    }

    return state;
}

void settleParameters (juce::AudioProcessorValueTreeState& apvts)
{
    for (auto* p : apvts.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);

        if (ranged == nullptr)
            continue;

        const auto* raw = apvts.getRawParameterValue (ranged->paramID);

        if (raw == nullptr)
            continue;

        // Setting the normalised value of a settled one gives back that very value, also as
        // the tree's denormalised value.
        const auto plain = settledValue (*ranged, raw->load());
        const auto normalised = ranged->convertTo0to1 (plain);

        if (ranged->getValue() != normalised || raw->load() != plain)
            ranged->setValueNotifyingHost (normalised);
    }
}

bool replaceParameterState (juce::AudioProcessorValueTreeState& apvts, const juce::XmlElement& xml)
{
    if (! xml.getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return false;

    const auto tree = knownState (apvts, xml);

    apvts.replaceState (tree);

    // The tree skips a parameter whose denormalised value already matches, so a switch a host
    // set to 0.31 would stay there while its value reads 0: set what the tree now holds.
    settleParameters (apvts);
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

int readStateController (const juce::ValueTree& tree, const juce::Identifier& property)
{
    const auto stored = tree.getProperty (property);
    auto value = finiteNumber (stored);

    // The whole text is the number: "0x40" or "74abc" would read as a controller it never was.
    if (value.has_value() && stored.isString())
    {
        const auto text = withBoundedExponents (stored.toString().trim());
        auto p = text.getCharPointer();
        juce::CharacterFunctions::readDoubleValue (p);

        if (! p.isEmpty())
            value.reset();
    }

    if (! value.has_value() || *value != std::floor (*value) || *value < 0.0 || *value >= (double) firstChannelModeController)
        return -1;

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
