#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// The texts the editor's knobs show for a value, and the reading of what is typed into a
// value field.
namespace vesk
{
// The display twin of params::divisionNames, index for index.
const juce::StringArray& divisionDisplay();

juce::String divisionText (double value);      // "1/4 note"
juce::String bpmText (double value);           // "121 BPM"
juce::String morphDurBarsText (double value);  // "1 bar", "64 bars"
juce::String morphDurFreeText (double value);  // "59 s", "10.0 min", "600 min"

// The typed text with each comma between two digits made a decimal point: "0,5" is 0.5 where
// much of Europe writes it so. Other commas stay.
juce::String withDecimalPoints (const juce::String& text);

// Seconds from typed text: only digits and '.' count (a comma between digits is a point), "min"
// (any case) multiplies by 60, "ms" divides by 1000.
double parseTimeText (const juce::String& text);

using TextParser = std::function<double (const juce::String&)>;

// The normalised value (0..1, never NaN) a field edit gives its parameter: through the parser in
// the parameter's own unit, else the parameter's own text rules. A number too large for either
// ends at the range end its sign points to.
float fieldValueFromText (const juce::RangedAudioParameter& parameter, const juce::String& text,
                          const TextParser& parser);
} // namespace vesk
