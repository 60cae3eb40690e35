#pragma once

#include "ui/FrameAnimator.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace ui
{
// Four buttons choosing the sweep's curve, each showing a drawing of its
// curve. The chosen one is lit in `accent`; the light glides between buttons.
class CurveSelector final : public juce::Component,
                            public juce::TooltipClient
{
public:
    CurveSelector (juce::RangedAudioParameter& parameter, juce::Colour accent);
    ~CurveSelector() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    juce::String getTooltip() override;

    // The lit colour; the owner writes it (and repaints) when auto-sweep turns on or off.
    juce::Colour accent;

    static constexpr int numCurves = 4;

    // The button under x on a selector of this width, clamped to 0..3.
    static int buttonAt (float x, float width);

    // Button i's rectangle on a selector of size w x h.
    static juce::Rectangle<float> buttonBounds (int i, float w, float h);

    // The box the curve drawing fills inside a button's rectangle.
    static juce::Rectangle<float> iconBox (juce::Rectangle<float> button);

    // Curve c (0 Linear, 1 Exponential, 2 S-Curve, 3 Logarithmic) at t in 0..1.
    static float curveValue (int curve, float t);

    // The chosen curve for a parameter value: truncated and clamped to 0..3;
    // a value that is not finite keeps `previous`.
    static int curveIndexOf (float value, int previous);

    // Minimum perceived brightness of an accent that gets a glow.
    static constexpr float glowBrightness = 0.4f;

    int getSelected() const noexcept                                  { return selected; }
    const std::array<float, numCurves>& getHighlight() const noexcept { return highlight; }
    FrameAnimator& getAnimator() noexcept                             { return animator; }

private:
    int selected = 0;
    std::array<float, numCurves> highlight {};
    FrameAnimator animator;
    juce::ParameterAttachment attachment;

    void parameterChanged (float value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveSelector)
};
}
