/*
 * Pins the highlight glide: each call closes 40% of the remaining gap, so after step k the value
 * is 1 − 0.6^k, and the tenth call must land exactly on the target.
 */
#include "ui/FrameAnimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST (UiGlideRules, AFullSwingTakesTenStepsAndEndsExactly)
{
    float lit = 0.0f;

    for (int step = 1; step <= 9; ++step)
    {
        lit = ui::glideStep (lit, 1.0f);
        EXPECT_NEAR (lit, 1.0f - std::pow (0.6f, (float) step), 1.0e-5f) << step;
        EXPECT_LT (lit, 1.0f) << step;
    }

    // After nine steps the gap is about 0.010; the tenth call, like a 0.005 gap toward zero, must
    // end exactly on the target.
    EXPECT_EQ (ui::glideStep (lit, 1.0f), 1.0f);
    EXPECT_EQ (ui::glideStep (0.005f, 0.0f), 0.0f);
}

TEST (UiGlideRules, ARowGlidesTowardTheChoiceInTenFramesAndEndsExactly)
{
    std::vector<float> glow { 1.0f, 0.0f, 0.0f };

    for (int frame = 1; frame <= 9; ++frame)
    {
        EXPECT_TRUE (ui::glideToChoice (glow.data(), glow.size(), 2)) << "frame " << frame;
        EXPECT_NEAR (glow[2], 1.0f - std::pow (0.6f, (float) frame), 1.0e-5f);
        EXPECT_NEAR (glow[0], std::pow (0.6f, (float) frame), 1.0e-5f);
    }

    // The tenth frame sets every entry to exactly 0 or 1 and reports false.
    EXPECT_FALSE (ui::glideToChoice (glow.data(), glow.size(), 2));
    EXPECT_EQ (glow, (std::vector<float> { 0.0f, 0.0f, 1.0f }));
}
