#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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

    // True while the animation must not run over time (its window is hidden): a start, or a
    // frame already due, then plays every frame at once, so it ends where it would have.
    std::function<bool()> held;

    // Starts the frames at this period unless they run already (or plays them out while held).
    void start (int periodMs);

    // Stops the timer and plays the remaining frames at once.
    void finish();

    // A run-away step still ends: a glide settles in far fewer frames.
    static constexpr int maxFinishFrames = 1000;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrameAnimator)
};

// True when an ancestor of c holds its animations (see AnimationHold).
bool animationsHeld (const juce::Component& c);

// A component that can hold the animations of everything inside it: an editor whose window is
// hidden stops its glides and fades and lets them end at once.
struct AnimationHold
{
    virtual ~AnimationHold() = default;
    virtual bool animationsHeld() const = 0;
};

// One frame of a light's glide toward `target`: 0.4 of the way, snapping onto the
// target once closer than 0.01, so a full swing ends exactly on its tenth frame.
float glideStep (float lit, float target) noexcept;

// One frame of a row of lights gliding toward the chosen one (lit fully, the others
// dark); true while any of them still moves.
bool glideToChoice (float* lights, size_t count, int chosen) noexcept;
}
