#include "editor/OutputPanel.h"

namespace ui
{
juce::String noteName (int note)
{
    if (note < 0)
        return "-";

    return params::pitchClassNames[note % 12] + juce::String (note / 12 - 2);
}

void OutputPanel::paint (juce::Graphics&) {}
} // namespace ui
