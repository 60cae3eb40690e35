#include "AnimatedButton.h"

#include "ui/FrameAnimator.h"

#include <cmath>

namespace ui
{
namespace
{
    constexpr int frameMs = 16;
    constexpr float restDistance = 0.001f;
}

AnimatedButton::AnimatedButton (const juce::String& buttonText)
    : juce::TextButton (buttonText)
{
}

AnimatedButton::~AnimatedButton() = default;

void AnimatedButton::publish()
{
    getProperties().set ("litAmt", (double) lit);
}

void AnimatedButton::buttonStateChanged()
{
    // The first state change places the light without a fade, so a button
    // that starts toggled on shows lit at once.
    if (! initialised)
    {
        initialised = true;
        lit = target();
        publish();

        if (onLitChange)
            onLitChange();

        return;
    }

    // A running timer reads the target afresh on each step, so a change
    // mid-fade turns the fade around.
    if (std::abs (target() - lit) > restDistance && ! isTimerRunning())
    {
        // A hidden window gets no fade: the light ends where the fade would.
        if (animationsHeld (*this))
            finishFade();
        else
            startTimer (frameMs);
    }
}

void AnimatedButton::finishFade()
{
    stopTimer();

    if (lit == target())
        return;

    lit = target();
    publish();
    repaint();

    if (onLitChange)
        onLitChange();
}

void AnimatedButton::timerCallback()
{
    if (animationsHeld (*this))
    {
        finishFade();
        return;
    }

    auto goal = target();
    lit = glideStep (lit, goal);

    if (lit == goal)
        stopTimer();

    publish();
    repaint();

    if (onLitChange)
        onLitChange();
}
}
