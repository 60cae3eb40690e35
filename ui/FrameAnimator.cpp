#include "FrameAnimator.h"

namespace ui
{
FrameAnimator::~FrameAnimator()
{
    stopTimer();
}

void FrameAnimator::timerCallback()
{
    if (! step || ! step())
        stopTimer();
}
}
