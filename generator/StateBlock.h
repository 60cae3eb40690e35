#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vesk
{
// The XML element of a saved state block (JUCE's binary XML: "VC2!", the text length, the
// text), or null when the block is too short, has another magic number, a length below 1,
// or text that readOutsideXml refuses (malformed or overlong UTF-8, a DOCTYPE, a processing
// instruction after the declaration, nesting or tags past its bounds). The text ends at the
// length or at a zero byte; a length past the data is cut to the data. Exponents of five
// digits or more in the parameters' values are written as 99999 (same value, read safely).
std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int sizeInBytes);

// The same checks for plain XML text (a preset file, or the text of a state block): null when
// the text is refused or does not parse.
std::unique_ptr<juce::XmlElement> readStateText (const char* utf8, int numBytes);

// The plain value the parameter holds for a stored one: the value its own conversions
// (normalised and back) lead to and then keep. A skewed float range does not convert back
// exactly, so a stored value would move a little on each load; this one stays. A stepped value
// is snapped as the parameter snaps it.
float settledValue (const juce::RangedAudioParameter& parameter, float plain);

// The parameter tree as it is saved: a copy with each parameter's own value, settled, so what
// loads again is what was written; a value that is no finite number (a host's automation) as the
// default.
juce::ValueTree savedParameterState (juce::AudioProcessorValueTreeState& apvts);

// Each parameter made to hold a settled value, its normalised value the one that value gives,
// both exactly; the host hears only of those that change.
void settleParameters (juce::AudioProcessorValueTreeState& apvts);

// Makes the element the parameter tree, as replaceState does, when its tag is the tree's type in
// any letter case; else returns false and changes nothing. Only what the program uses is kept:
// the root properties "stateVersion", "morphCC", "standaloneOutput" and "currentPreset" (each
// of at most 1024 characters) and one child per parameter; so whatever was accepted saves
// again as a state of the usual size, which loads again. A stored value that is not a finite
// number (empty, "nan", "inf", "1e999") never reaches its parameter: that parameter keeps its
// value. Every value is settled, and the tree holds exactly the value its parameter holds, so
// the next save writes what every later load and save gives again; a parameter the element
// lacks takes its default, as in the parameter tree. Afterwards every parameter reads
// back exactly what the tree holds, even a switch a host left between its two states.
bool replaceParameterState (juce::AudioProcessorValueTreeState& apvts, const juce::XmlElement& xml);

// A whole number stored as a property (a controller, a preset index): the fallback when it is
// missing, and none when it is not a whole number in int range ("nan", "", "2.5").
int readStateInt (const juce::ValueTree& tree, const juce::Identifier& property, int fallback, int none);

// A learned controller as stored: a whole number from 0 to 119 and nothing else, else -1 (none):
// missing, "CC74", "0x40", "128", a channel mode message.
int readStateController (const juce::ValueTree& tree, const juce::Identifier& property);
} // namespace vesk
