#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace vesk
{
// Every rectangle of the front panel for one editor size, in main-view coordinates.
// Pure arithmetic, so it can be checked without components; resized() applies it.
struct EditorLayout
{
    juce::Rectangle<int> mainView;

    juce::Rectangle<int> presets, scaleA, scaleB, timing, morph, output;
    int intervalRowY = 0;
    int lengthRowY = 0;

    bool curveSelectorVisible = true;

    // Header.
    juce::Rectangle<int> freezeButton, menuButton, panicButton, tempoBar, tempoSourceSelector, transportButton;

    // One scale panel.
    struct Scale
    {
        juce::Rectangle<int> rootBox, keyboard, rests;
        std::array<juce::Rectangle<int>, 4> knobs; // OctMin, OctMax, VelMin, VelMax
    };
    Scale a, b;

    // Timing panel: the Sync and Free knob of a row share one place.
    juce::Rectangle<int> intervalModeSelector, lengthModeSelector, intervalKnob, lengthKnob;

    // Morph panel: the Bars and Free duration knobs share one place.
    juce::Rectangle<int> morphBar, autoSweepButton, morphDurModeSelector, morphDurKnob, morphModeSelector, curveSelector;

    juce::Rectangle<int> outputPanel;

    juce::Rectangle<int> saveButton, loadButton;

    juce::Rectangle<int> routingHelpLink;

    // Size rules of the editor.
    static constexpr int defaultWidth = 920;
    static constexpr int standaloneHeight = 738;
    static constexpr int pluginHeight = 758;
    static constexpr int minWidth = 736;
    static constexpr int maxWidth = 1840;
    static constexpr int minStandaloneHeight = 692;
    static constexpr int minPluginHeight = 712;
};

EditorLayout computeEditorLayout (int width, int height, bool standalone);

// Preset button i (list order), five to a row in the presets panel.
juce::Rectangle<int> presetButtonBounds (juce::Rectangle<int> presetsPanel, int index);

// Where a value field sits under its knob.
juce::Rectangle<int> valueFieldBounds (juce::Rectangle<int> knob, int gap);

} // namespace vesk
