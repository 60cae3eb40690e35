#pragma once

#include "editor/ShownState.h"
#include "generator/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace ui
{
// The six rest-length toggles of one scale. A click toggles a cell; enabled
// cells are filled in the accent colour, the rest in progress in green.
class RestSelector final : public juce::Component
{
public:
    RestSelector (VeskAudioProcessor& processor, char letter, int scaleIndex, juce::Colour accent);
    ~RestSelector() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    static constexpr int numCells = 6;

    // Cell j's rectangle on a row of size w x h.
    static juce::Rectangle<float> cellBounds (int j, int w, int h);

    // The cell whose column holds x, clamped to 0..5.
    static int cellAt (float x, int w);

    // The cell of the rest in progress in this scale, or -1 when none (or out of range).
    static int restInProgressOf (int currentRest, int currentRestScale, int scaleIndex);

    bool isRestOn (int index) const noexcept { return juce::isPositiveAndBelow (index, numCells) && restOn[(size_t) index]; }

    // The cell of the rest in progress the processor reports now, or -1.
    int liveRest() const;

    // For the editor's tick: repaints the cells whose rest-in-progress light differs from the
    // last paint. True when it asked for a repaint.
    bool refresh();

private:
    VeskAudioProcessor& processor;
    int scaleIndex;
    juce::Colour accent;
    std::array<bool, numCells> restOn {};
    std::array<std::unique_ptr<juce::ParameterAttachment>, numCells> attachments;
    ShownState<int> shown;

    juce::Rectangle<int> cellArea (int j) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RestSelector)
};
}
