/*
 * Builds the plugin's parameter layout: two scale groups (A and B), each with twelve note toggles,
 * octave and velocity ranges, rest toggles and a root, then the timing, morph, freeze, transpose,
 * volume and tempo controls. Small adders wrap each JUCE parameter type so every one is registered
 * with the same version hint. The text functions turn seconds, semitones and decibels into display
 * strings. Code that looks up note or rest parameters must build their IDs with noteId and restId.
 */
#include "generator/Parameters.h"

#include <array>
#include <cmath>
#include <locale>
#include <memory>
#include <sstream>

namespace params
{

namespace
{
    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
    using FloatText = std::function<juce::String (float, int)>;

    // Given to every ParameterID made by the adders below.
    constexpr int versionHint = 1;

    // Six significant digits, no trailing zeros, '.' whatever the process locale.
    juce::String generalNumber (double value)
    {
        // The classic locale keeps '.' as the separator, and the default float format with
        // precision 6 drops trailing zeros, so 600.0 gives "600" and 123.45 gives "123.45".
        std::ostringstream out;
        out.imbue (std::locale::classic());
        out.precision (6);
        out << value;
        return juce::String (out.str());
    }

    void addBool (Layout& layout, const juce::String& id, const juce::String& name, bool defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, versionHint }, name, defaultValue));
    }

    void addInt (Layout& layout, const juce::String& id, const juce::String& name,
                 int minValue, int maxValue, int defaultValue,
                 std::function<juce::String (int, int)> text = nullptr)
    {
        layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { id, versionHint }, name,
                                                               minValue, maxValue, defaultValue,
                                                               juce::AudioParameterIntAttributes().withStringFromValueFunction (std::move (text))));
    }

    void addChoice (Layout& layout, const juce::String& id, const juce::String& name,
                    const juce::StringArray& choices, int defaultIndex)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, versionHint }, name, choices, defaultIndex));
    }

    void addFloat (Layout& layout, const juce::String& id, const juce::String& name,
                   float start, float end, float interval, float skew, float defaultValue,
                   FloatText text = nullptr)
    {
        // Interval 0 makes the range continuous, and a skew below 1 gives more of the control's
        // travel to the low end. For example, intervalFree spans 0.01 to 60 s with skew 0.3.
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, versionHint }, name,
                                                                 juce::NormalisableRange<float> { start, end, interval, skew, false },
                                                                 defaultValue,
                                                                 juce::AudioParameterFloatAttributes().withStringFromValueFunction (std::move (text))));
    }

    void addScale (Layout& layout, char letter, const juce::String& prefix,
                   const std::array<bool, 12>& defaultNotes, int defaultRest)
    {
        // The letter prefixes every ID in the group, so 'a' gives "aOctMin" and "aRoot".
        const juce::String l = juce::String::charToString ((juce::juce_wchar) letter);

        // IDs count from 0 ("aNote0") while display names count from 1 ("A: Note 1").
        for (int i = 0; i < 12; ++i)
            addBool (layout, noteId (letter, i), prefix + " Note " + juce::String (i + 1), defaultNotes[(size_t) i]);

        addInt (layout, l + "OctMin", prefix + " Octave Min", 0, 8, 3);
        addInt (layout, l + "OctMax", prefix + " Octave Max", 0, 8, 5);

        // Only the rest at defaultRest starts on. Passing -1, as B does, leaves every rest off.
        for (int j = 0; j < restNames.size(); ++j)
            addBool (layout, restId (letter, j), prefix + " Rest " + restNames[j], j == defaultRest);

        addChoice (layout, l + "Root", prefix + " Root", pitchClassNames, 0);
        // Each group's velocity range defaults to the whole 0..127 span.
        addInt (layout, l + "VelMin", prefix + " Velocity Min", 0, 127, 1);
        addInt (layout, l + "VelMax", prefix + " Velocity Max", 0, 127, 127);
    }

    // Each pattern marks semitones above the root: C major sets steps 0, 2, 4, 5, 7, 9 and 11.
    constexpr std::array<bool, 12> cMajor        { true, false, true, false, true, true, false, true, false, true, false, true };
    constexpr std::array<bool, 12> cNaturalMinor { true, false, true, true, false, true, false, true, true, false, true, false };
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    Layout layout;

    // A starts in C major with rest index 3 on; B starts in C natural minor with no rests.
    addScale (layout, 'a', "A:", cMajor, 3);
    addScale (layout, 'b', "B:", cNaturalMinor, -1);

    addChoice (layout, "intervalMode", "Interval Mode", timingModes, 0);
    addChoice (layout, "intervalSync", "Note Interval", divisionNames, 4);
    addFloat  (layout, "intervalFree", "Interval (Free)", 0.01f, 60.0f, 0.0f, 0.3f, 0.5f, shortTimeString);
    addChoice (layout, "lengthMode", "Length Mode", timingModes, 0);
    addChoice (layout, "lengthSync", "Note Length", divisionNames, 5);
    addFloat  (layout, "lengthFree", "Length (Free)", 0.01f, 60.0f, 0.0f, 0.3f, 0.25f, shortTimeString);
    // Its range is 0..100, but followControllers writes the normalised value, so CC 127 gives 100
    // and CC 64 gives about 50.4.
    addFloat  (layout, "morphPos", "Morph Position", 0.0f, 100.0f, 0.0f, 1.0f, 0.0f);
    addBool   (layout, "autoSweep", "Auto-Sweep", false);
    addChoice (layout, "morphDurMode", "Morph Duration Mode", morphDurModes, 0);
    addChoice (layout, "morphDurBars", "Morph Duration (bars)", morphDurBarNames, 3);
    // The range runs from 1 s to 36000 s (600 minutes); skew 0.13 keeps short durations reachable.
    addFloat  (layout, "morphDurFree", "Morph Duration (time)", 1.0f, 36000.0f, 0.0f, 0.13f, 30.0f, morphTimeString);
    addChoice (layout, "morphMode", "Morph Mode", morphModes, 0);
    addChoice (layout, "morphCurve", "Morph Curve", morphCurves, 0);
    addBool   (layout, "freeze", "Freeze", false);
    addInt    (layout, "transpose", "Transpose", -24, 24, 0, transposeString);
    // The range is -36 to +6 dB in 0.1 dB steps; handOver converts it to gain with a -100 dB
    // floor.
    addFloat  (layout, "synthVol", "Synth Volume", -36.0f, 6.0f, 0.1f, 1.0f, 0.0f, decibelString);
    addChoice (layout, "tempoSource", "Tempo Source", tempoSources, 0);
    addFloat  (layout, "internalTempo", "Internal Tempo", 20.0f, 300.0f, 0.1f, 1.0f, 120.0f);

    return layout;
}

juce::String noteId (char letter, int index)
{
    return juce::String::charToString ((juce::juce_wchar) letter) + "Note" + juce::String (index);
}

juce::String restId (char letter, int index)
{
    return juce::String::charToString ((juce::juce_wchar) letter) + "Rest" + juce::String (index);
}

juce::String shortTimeString (float seconds, int)
{
    // Rounded in float, so a value just under 1 s reads 1000 ms rather than 999 ms.
    if (seconds < 1.0f)
        return juce::String (std::lround (seconds * 1000.0f)) + " ms";

    // From 1 s on, one decimal: 12.34 gives "12.3 s".
    return juce::String (seconds, 1) + " s";
}

juce::String morphTimeString (float seconds, int)
{
    // Under a minute it shows whole seconds, so 59.6 rounds to "60 s".
    if (seconds < 60.0f)
        return juce::String (std::lround (seconds)) + " s";

    const auto minutes = (double) seconds / 60.0;

    // Under ten minutes it shows one decimal: 90 s gives "1.5 min". Longer times use
    // generalNumber, so 36000 s gives "600 min".
    if (minutes < 10.0)
        return juce::String (minutes, 1) + " min";

    return generalNumber (minutes) + " min";
}

juce::String transposeString (int semitones, int)
{
    // Only positive values get a '+'; zero reads "0 semitones" and negatives keep their own minus.
    return (semitones > 0 ? "+" : "") + juce::String (semitones) + " semitones";
}

juce::String decibelString (float decibels, int)
{
    return juce::String (decibels, 1) + " dB";
}

} // namespace params
