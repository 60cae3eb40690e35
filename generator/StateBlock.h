#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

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

// The same checks for plain XML text (a preset file, or the text of a state block): null when
// the text is refused or does not parse.
std::unique_ptr<juce::XmlElement> readStateText (const char* utf8, int numBytes);

// Makes the element the parameter tree, as replaceState does, when its tag is the tree's type in
// any letter case; else returns false and changes nothing. A stored value that is not a finite
// number (empty, "nan", "inf", "1e999") never reaches its parameter: that parameter keeps its
// value. Afterwards every parameter reads back exactly what the tree holds, even a switch a
// host left between its two states.
bool replaceParameterState (juce::AudioProcessorValueTreeState& apvts, const juce::XmlElement& xml);

// A whole number stored as a property (a controller, a preset index): the fallback when it is
// missing, and none when it is not a whole number in int range ("nan", "", "2.5").
int readStateInt (const juce::ValueTree& tree, const juce::Identifier& property, int fallback, int none);
} // namespace vesk
