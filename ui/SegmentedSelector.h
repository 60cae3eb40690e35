#pragma once

#include "FrameAnimator.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace ui
{
// A row (or column) of hardware keys bound to a choice parameter. A click sets
// the parameter as one gesture; whenever the parameter changes, every
// segment's lit amount glides toward its target.
class SegmentedSelector final : public juce::Component,
                                public juce::TooltipClient
{
public:
    SegmentedSelector (juce::RangedAudioParameter& parameter, const juce::StringArray& labels,
                       juce::Colour accent, const juce::StringArray& tooltips);
    ~SegmentedSelector() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    juce::String getTooltip() override;

    // The segment under pos along an extent split into n equal parts, clamped to 0..n-1.
    static int segmentAt (float pos, float extent, int n);

    // The tooltip under pos: the segment index clamped to the tooltips there are.
    static int tooltipAt (float pos, float extent, int numLabels, int numTooltips);

    // Minimum perceived brightness of an accent that gets a glow.
    static constexpr float glowBrightness = 0.4f;

    int getSelected() const noexcept                  { return selected; }
    const std::vector<float>& getGlow() const noexcept { return glow; }
    FrameAnimator& getAnimator() noexcept             { return animator; }

private:
    juce::StringArray labels;
    juce::StringArray tooltips;

public:
    juce::Colour accent;

private:
    int selected = 0;

public:
    bool vertical = false;

private:
    std::vector<float> glow;
    FrameAnimator animator;
    std::unique_ptr<juce::ParameterAttachment> attachment;

    void parameterChanged (float plainValue);
    juce::Rectangle<float> cellOf (int index) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentedSelector)
};
}
