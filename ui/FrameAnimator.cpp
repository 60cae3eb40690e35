/*
 * Drives per-frame animations from a timer. Each tick calls step until it returns false. While
 * held reports true, a start or a tick instead stops the timer and runs steps in a tight loop, so
 * the animation lands on its end state at once. glideStep and glideToChoice are step bodies that
 * move lights toward 0 or 1.
 */
#include "FrameAnimator.h"

#include <cmath>

namespace ui
{
namespace
{
    constexpr float glideRate = 0.4f;
    // A swing from 1 to 0 leaves 0.6^n: 0.6^9 is about 0.0101, still outside, and 0.6^10 is about
    // 0.006, which snaps.
    constexpr float snapDistance = 0.01f;
}

FrameAnimator::~FrameAnimator()
{
    stopTimer();
}

void FrameAnimator::timerCallback()
{
    if (held && held())
    {
        finish();
        return;
    }

    if (! step || ! step())
        stopTimer();
}

void FrameAnimator::start (int periodMs)
{
    if (held && held())
        finish();
    else if (! isTimerRunning())
        startTimer (periodMs);
}

void FrameAnimator::finish()
{
    stopTimer();

    // Stops when step is empty, returns false, or after maxFinishFrames frames.
    for (int i = 0; step && i < maxFinishFrames && step(); ++i)
    {
    }
}

bool animationsHeld (const juce::Component& c)
{
    // Only the nearest ancestor that is an AnimationHold decides.
    for (auto* p = c.getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (auto* hold = dynamic_cast<const AnimationHold*> (p))
            return hold->animationsHeld();

    return false;
}

float glideStep (float lit, float target) noexcept
{
    auto next = lit + (target - lit) * glideRate;
    return std::abs (target - next) < snapDistance ? target : next;
}

bool glideToChoice (float* lights, size_t count, int chosen) noexcept
{
    bool moving = false;

    for (size_t i = 0; i < count; ++i)
    {
        auto target = (int) i == chosen ? 1.0f : 0.0f;
        lights[i] = glideStep (lights[i], target);
        moving = moving || lights[i] != target;
    }

    return moving;
}
}
