#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui
{
// A text button whose lit amount glides toward its toggle state in 16 ms steps.
// It publishes the amount as the "litAmt" property, which the look-and-feel
// and the owner's glow read.
class AnimatedButton final : public juce::TextButton,
                             public juce::Timer
{
public:
    explicit AnimatedButton (const juce::String& buttonText);
    ~AnimatedButton() override;

    void buttonStateChanged() override;
    void timerCallback() override;

    // Called after every publication of the lit amount (the owner repaints its glow).
    std::function<void()> onLitChange;

    float getLit() const noexcept { return lit; }

    // Ends a fade at once: the light takes its toggle state's amount.
    void finishFade();

private:
    float lit = 0.0f;
    bool initialised = false;

    float target() const noexcept { return getToggleState() ? 1.0f : 0.0f; }
    void publish();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnimatedButton)
};
}
