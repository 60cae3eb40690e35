#pragma once

#include <juce_events/juce_events.h>

#include <cstddef>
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

// One frame of a light's glide toward `target`: 0.4 of the way, snapping onto the
// target once closer than 0.01, so a full swing ends exactly on its tenth frame.
float glideStep (float lit, float target) noexcept;

// One frame of a row of lights gliding toward the chosen one (lit fully, the others
// dark); true while any of them still moves.
bool glideToChoice (float* lights, size_t count, int chosen) noexcept;
}
