#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
// The application's one look-and-feel (hardware keys, slide switches, wells,
// knobs, the "bpm" LCD readout) with the embedded interface font as its
// default sans-serif typeface. Built on first use, lives until exit.
juce::LookAndFeel_V4& hardwareLookAndFeel();

// The rules the look-and-feel draws by, kept apart so they can be checked alone.
namespace lnf
{
    float textButtonFontHeight (int buttonHeight);
    float buttonTextHeight (int buttonHeight);
    float labelFontHeight (int labelHeight);

    // Label colour of a text button at this lit amount.
    juce::Colour buttonTextColour (juce::Colour off, juce::Colour on, float lit, bool highlighted);

    // Left edge of the slide switch's thumb; it travels from 7 to 27.
    float switchThumbX (float lit);

    // Track colours too faint to show are replaced by the green bar colour.
    juce::Colour barFillColour (juce::Colour track);

    // A range symmetric about 0 gets a knob whose arc starts at 12 o'clock.
    bool isBipolarRange (double minimum, double maximum);

    // The number part of a tempo text: everything before the first space.
    juce::String bpmNumberText (const juce::String& valueText);

    // Width of the readout's progress line over a track of trackWidth px.
    float bpmProgressWidth (double value, double minimum, double maximum, float trackWidth);

    // The readout's text colour, dimmed when the slider or a parent is disabled.
    juce::Colour bpmTextColour (bool enabled);
}
}
