#pragma once

#include "editor/ShownState.h"
#include "generator/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
// Percent (0..100) for a mouse x on a bar of this width; outside the bar clamps to its ends.
float morphPercentAt (float x, float width) noexcept;

// What the bar shows: the live sweep position while auto-sweep runs, else the parameter;
// clamped to 0..100, a non-finite value shows as 0.
float morphShownPercent (bool autoSweepOn, double sweepDisplay, float parameterValue) noexcept;

// The thumb's left edge for a fill of width f on a bar of width w.
float morphThumbX (float fill, float width) noexcept;

// The controller-learning menu for the learned controller (-1: none) and the armed flag read
// when it opens; its actions write the processor's request atomics.
juce::PopupMenu buildCcMenu (int learnedCc, bool learnArmed, std::atomic<bool>& ccLearnArmed,
                             std::atomic<int>& morphCC);

// Menu item IDs (only the waiting item's matters to anyone).
enum CcMenuItem
{
    ccMenuWaiting = 1,
    ccMenuLearn = 2,
    ccMenuForget = 3
};

// The 0..100 % morph bar: a drag sets morphPos as one host gesture, or, while auto-sweep runs,
// asks the sweep to jump there; a right click opens the controller-learning menu.
// The editor repaints it on its timer, which is how the sweep position moves.
class MorphBar final : public juce::Component
{
public:
    explicit MorphBar (VeskAudioProcessor& processor);
    ~MorphBar() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // Opens the controller-learning menu (asynchronously, on this bar).
    void showCcMenu();

    // The menu showCcMenu opens, built from the processor's state now.
    juce::PopupMenu createCcMenu();

    // The position the bar shows now, in percent.
    float livePercent() const;

    // For the editor's tick: repaints the bar when the position differs from the last paint.
    // True when it asked for a repaint.
    bool refresh();

private:
    bool autoSweepOn() const;

    VeskAudioProcessor& processor;
    float morphValue = 0.0f;
    bool dragging = false;
    bool sweepDrag = false;
    juce::ParameterAttachment attachment;
    ShownState<float> shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorphBar)
};
} // namespace ui
