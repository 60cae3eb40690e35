#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace ui
{
// Runs `step` on every tick until it reports that nothing moves any more.
// Owners assign `step` and start it at 16 ms when it is idle.
class FrameAnimator final : public juce::Timer
{
public:
    FrameAnimator() = default;
    ~FrameAnimator() override;

    void timerCallback() override;

    // One frame; returns true while anything still moves.
    std::function<bool()> step;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrameAnimator)
};
}
