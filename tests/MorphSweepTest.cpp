#include "GeneratorHarness.h"
#include "generator/MorphSweep.h"

#include <gtest/gtest.h>

using gentest::BlockRunner;

namespace
{
constexpr auto standalone = juce::AudioProcessor::wrapperType_Standalone;
constexpr auto plugin = juce::AudioProcessor::wrapperType_Undefined;

// morphDurBars indices of params::morphDurBarNames.
constexpr int bars4 = 2, bars8 = 3;

void sweep (BlockRunner& r, int mode, int curve, int barsIndex)
{
    r.set ("morphDurMode", 0.0f);
    r.set ("morphDurBars", (float) barsIndex);
    r.set ("morphMode", (float) mode);
    r.set ("morphCurve", (float) curve);
}

// Beats per 512-sample block at 120 BPM and 44.1 kHz.
constexpr double blockBeats = 512 * 2.0 / 44100.0;
} // namespace

TEST (MorphSweep, ShapesAndCurves)
{
    struct Case
    {
        double phase;
        int mode;
        double shape;
    };

    const Case shapes[] = {
        { 0.5, vesk::sweepOneShot, 0.5 }, { 1.0, vesk::sweepOneShot, 1.0 }, { 7.3, vesk::sweepOneShot, 1.0 },
        { 0.25, vesk::sweepLoop, 0.25 },  { 1.0, vesk::sweepLoop, 0.0 },    { 2.75, vesk::sweepLoop, 0.75 },
        { 1.0, vesk::sweepBounce, 1.0 },  { 1.5, vesk::sweepBounce, 0.5 },  { 2.0, vesk::sweepBounce, 0.0 },
        { 3.25, vesk::sweepBounce, 0.75 }, { 0.3, 7, 1.0 },
    };

    for (const auto& c : shapes)
        EXPECT_NEAR (vesk::sweepShape (c.phase, c.mode), c.shape, 1.0e-12) << c.phase << " mode " << c.mode;

    struct CurveCase
    {
        int curve;
        double x, y;
    };

    const CurveCase curves[] = {
        { vesk::curveLinear, 0.3, 0.3 },       { vesk::curveExponential, 0.5, 0.25 },
        { vesk::curveSCurve, 0.25, 0.15625 },  { vesk::curveSCurve, 0.5, 0.5 },
        { vesk::curveLogarithmic, 0.5, 0.75 }, { 9, 0.3, 0.3 },
    };

    for (const auto& c : curves)
    {
        EXPECT_NEAR (vesk::sweepCurve (c.x, c.curve), c.y, 1.0e-12) << c.curve;
        EXPECT_NEAR (vesk::sweepCurve (0.0, c.curve), 0.0, 1.0e-12);
        EXPECT_NEAR (vesk::sweepCurve (1.0, c.curve), 1.0, 1.0e-12); // a finished one-shot stays at B
    }
}

TEST (MorphSweep, InverseCurve)
{
    struct Case
    {
        double value;
        int curve;
        double x;
        double tolerance;
    };

    const Case cases[] = {
        { 0.4, vesk::curveLinear, 0.4, 1e-12 },      { 0.25, vesk::curveExponential, 0.5, 1e-12 },
        { 0.75, vesk::curveLogarithmic, 0.5, 1e-12 }, { 0.15625, vesk::curveSCurve, 0.25, 1e-9 },
        { 0.001, vesk::curveSCurve, 0.019091, 1e-6 }, // five Newton steps stop short of 0.018370
        { 0.0, vesk::curveSCurve, 0.0, 0.0 },         { 1.0, vesk::curveSCurve, 1.0, 0.0 },
        { -0.5, vesk::curveExponential, 0.0, 0.0 },   { 1.7, vesk::curveLogarithmic, 1.0, 0.0 },
        { 0.6, 42, 0.6, 1e-12 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (vesk::inverseCurve (c.value, c.curve), c.x, c.tolerance) << c.value << " curve " << c.curve;

    EXPECT_DOUBLE_EQ (vesk::sweepLengthBeats (0, bars8, 30.0, 120.0), 32.0);
    EXPECT_DOUBLE_EQ (vesk::sweepLengthBeats (1, bars8, 30.0, 120.0), 60.0);
    EXPECT_DOUBLE_EQ (vesk::sweepLengthBeats (0, 99, 30.0, 120.0), 256.0); // out of the table: the last entry
}

TEST (MorphSweep, MorphAtFollowsTheRunningSweep)
{
    struct Case
    {
        int mode, curve, bars;
        double beat, morph;
    };

    const Case cases[] = {
        { vesk::sweepOneShot, vesk::curveLinear, bars8, 16.0, 0.5 },
        { vesk::sweepOneShot, vesk::curveLinear, bars8, 32.0, 1.0 },
        { vesk::sweepOneShot, vesk::curveLinear, bars8, 100.0, 1.0 },
        { vesk::sweepLoop, vesk::curveLinear, bars4, 8.0, 0.5 },
        { vesk::sweepLoop, vesk::curveLinear, bars4, 15.999, 0.999937 },
        { vesk::sweepLoop, vesk::curveLinear, bars4, 16.0, 0.0 },
        { vesk::sweepBounce, vesk::curveLinear, bars4, 16.0, 1.0 },
        { vesk::sweepBounce, vesk::curveLinear, bars4, 24.0, 0.5 },
        { vesk::sweepBounce, vesk::curveLinear, bars4, 32.0, 0.0 },
        { vesk::sweepOneShot, vesk::curveExponential, bars4, 8.0, 0.25 },
        { vesk::sweepOneShot, vesk::curveSCurve, bars4, 4.0, 0.15625 },
        { vesk::sweepOneShot, vesk::curveLogarithmic, bars4, 8.0, 0.75 },
        { vesk::sweepOneShot, vesk::curveLinear, bars4, -3.0, 0.0 }, // before the start: phase 0
    };

    for (const auto& c : cases)
    {
        BlockRunner r (standalone);
        r.set ("autoSweep", 1.0f);
        sweep (r, c.mode, c.curve, c.bars);
        r.p().transportPlaying.store (true);
        r.run (512); // a start: the sweep begins at beat 0
        ASSERT_EQ (VeskGeneratorTestAccess::sweepStartBeat (r.p()), 0.0);
        EXPECT_NEAR (r.p().morphAt (c.beat, 120.0), c.morph, 1.0e-6) << c.mode << "/" << c.curve << " at " << c.beat;
    }

    BlockRunner r (standalone);
    r.set ("morphPos", 37.0f);
    for (const double beat : { 0.0, 5.5, 1000.0 })
        EXPECT_NEAR (r.p().morphAt (beat, 120.0), 0.37, 1.0e-6);

    // No length: the sweep counts as finished.
    r.set ("autoSweep", 1.0f);
    r.set ("morphDurMode", 1.0f);
    EXPECT_EQ (r.p().morphAt (3.0, 0.0), 1.0);
}

TEST (MorphSweep, DisplayFollowsTheSweepWhilePlaying)
{
    BlockRunner r (standalone);
    r.set ("autoSweep", 1.0f);
    sweep (r, vesk::sweepOneShot, vesk::curveLinear, bars4);
    r.set ("morphPos", 70.0f);
    r.run (512);
    EXPECT_DOUBLE_EQ (r.p().morphDisplay.load(), 70.0); // armed while stopped: shows the manual morph

    r.p().transportPlaying.store (true);
    r.run (512);
    EXPECT_DOUBLE_EQ (r.p().morphDisplay.load(), 0.0); // the start begins at phase 0
    r.runSamples (44100 * 4, 512);
    EXPECT_NEAR (r.p().morphDisplay.load(), r.p().currentPpq.load() / 16.0 * 100.0, 1.0e-9);
}

TEST (MorphSweep, SwitchOnWhilePlayingContinuesFromTheManualMorph)
{
    struct Case
    {
        int mode, curve;
        float morphPos;
        double shown;
    };

    const Case cases[] = {
        { vesk::sweepOneShot, vesk::curveLinear, 50.0f, 50.0 },
        { vesk::sweepOneShot, vesk::curveLinear, 100.0f, 0.0 }, // a finished one-shot starts again
        { vesk::sweepBounce, vesk::curveLinear, 100.0f, 100.0 },
        { vesk::sweepOneShot, vesk::curveExponential, 25.0f, 25.0 },
        { vesk::sweepLoop, vesk::curveSCurve, 15.625f, 15.625 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.morphPos);
        BlockRunner r (standalone);
        sweep (r, c.mode, c.curve, bars8);
        r.set ("morphPos", c.morphPos);
        r.p().transportPlaying.store (true);
        r.runSamples (44100, 512);

        r.set ("autoSweep", 1.0f);
        r.run (512);
        EXPECT_NEAR (r.p().morphDisplay.load(), c.shown, 1.0e-6);
    }

    // From 50 % a linear one-shot over 8 bars reaches 100 % after 16 beats.
    BlockRunner r (standalone);
    sweep (r, vesk::sweepOneShot, vesk::curveLinear, bars8);
    r.set ("morphPos", 50.0f);
    r.p().transportPlaying.store (true);
    r.runSamples (44100, 512);
    r.set ("autoSweep", 1.0f);
    r.run (512);
    const double from = r.p().currentPpq.load();
    EXPECT_NEAR (r.p().morphAt (from + 8.0, 120.0), 0.75, 1.0e-9);
    EXPECT_NEAR (r.p().morphAt (from + 16.0, 120.0), 1.0, 1.0e-9);
}

TEST (MorphSweep, SwitchOffWritesTheShownMorphBack)
{
    for (const bool playing : { true, false })
    {
        SCOPED_TRACE (playing ? "playing" : "stopped");
        BlockRunner r (standalone);
        r.set ("autoSweep", 1.0f);
        sweep (r, vesk::sweepOneShot, vesk::curveLinear, bars8);
        r.p().transportPlaying.store (true);
        r.runSamples (44100 * 10, 512); // 20 of 32 beats
        const double shown = r.p().morphDisplay.load();
        ASSERT_GT (shown, 55.0);
        ASSERT_LT (shown, 70.0);

        if (! playing)
        {
            r.p().transportPlaying.store (false);
            r.run (512);
            EXPECT_DOUBLE_EQ (r.p().morphDisplay.load(), shown); // nothing moves while stopped
        }

        r.set ("autoSweep", 0.0f);
        r.run (512);
        EXPECT_NEAR (r.get ("morphPos"), shown, 1.0e-4);
        r.runSamples (44100, 512);
        EXPECT_NEAR (r.p().morphDisplay.load(), shown, 1.0e-4); // and the morph stays there
    }
}

TEST (MorphSweep, JumpRequests)
{
    BlockRunner r (standalone);
    r.set ("autoSweep", 1.0f);
    sweep (r, vesk::sweepOneShot, vesk::curveLinear, bars8);
    r.p().transportPlaying.store (true);
    r.runSamples (44100, 512);

    r.p().sweepJumpRequest.store (80.0f);
    r.run (512);
    EXPECT_NEAR (r.p().morphDisplay.load(), 80.0, 1.0e-4);
    EXPECT_EQ (r.p().sweepJumpRequest.load(), -1.0f);
    r.run (512);
    EXPECT_NEAR (r.p().morphDisplay.load(), 80.0 + blockBeats / 32.0 * 100.0, 1.0e-4); // and on from there

    // No one-shot exception for a jump, and a jump past the end is clamped.
    r.p().sweepJumpRequest.store (150.0f);
    r.run (512);
    EXPECT_NEAR (r.p().morphDisplay.load(), 100.0, 1.0e-9);

    // With the sweep off the request is dropped.
    r.set ("autoSweep", 0.0f);
    r.run (512);
    r.p().sweepJumpRequest.store (20.0f);
    r.run (512);
    EXPECT_EQ (r.p().sweepJumpRequest.load(), -1.0f);
    EXPECT_NEAR (r.p().morphDisplay.load(), 100.0, 1.0e-4);
}

TEST (MorphSweep, FreeSweepKeepsItsPhaseAcrossATempoChange)
{
    struct Case
    {
        int durationMode;
        double afterChange; // percent at the first block after the change
    };

    // 30 s at 120 BPM is 60 beats; a quarter of the way is beat 15. The Sync row (16 bars, 64 beats)
    // keeps its phase in beats instead.
    const Case cases[] = { { 1, 25.0 }, { 0, 15.0 / 64.0 * 100.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.durationMode);
        BlockRunner r (plugin, 44100.0, 441);
        r.set ("autoSweep", 1.0f);
        r.set ("morphDurMode", (float) c.durationMode);
        r.set ("morphDurFree", 30.0f);
        r.set ("morphDurBars", 4.0f);
        r.host (true, 120.0, 0.0);
        r.runSamples (44100 * 15 / 2, 441); // 7.5 s: beat 15
        r.hostBpm = 60.0;
        r.run (441);
        EXPECT_NEAR (r.p().morphDisplay.load(), c.afterChange, 1.0e-4); // 30 s after the skewed range's round trip
        EXPECT_NEAR (r.p().currentPpq.load(), 15.0, 1.0e-9);

        if (c.durationMode == 1)
        {
            // From here the 30 beats at 60 BPM still take 30 s: 7.5 s more is halfway.
            r.runSamples (44100 * 15 / 2 - 441, 441);
            r.run (441);
            EXPECT_NEAR (r.p().morphDisplay.load(), 50.0, 1.0e-4);
        }
    }
}

TEST (MorphSweep, ResyncRequestRestartsTheSweepWithNoSwitchSeen)
{
    BlockRunner r (standalone);
    sweep (r, vesk::sweepOneShot, vesk::curveLinear, bars8);
    r.p().transportPlaying.store (true);
    r.runSamples (44100 * 2, 512);
    const double blockStart = r.p().currentPpq.load();

    // A preset turning the sweep on: it restarts at phase 0 from the last block start.
    r.set ("autoSweep", 1.0f);
    r.set ("morphPos", 40.0f);
    r.p().sweepResyncRequested.store (true);
    r.run (512);
    EXPECT_FALSE (r.p().sweepResyncRequested.load());
    EXPECT_DOUBLE_EQ (VeskGeneratorTestAccess::sweepStartBeat (r.p()), blockStart);
    EXPECT_NEAR (r.p().morphDisplay.load(), blockBeats / 32.0 * 100.0, 1.0e-9);

    // A preset turning it off keeps its own morph instead of receiving the sweep position.
    r.runSamples (44100 * 4, 512);
    r.set ("autoSweep", 0.0f);
    r.set ("morphPos", 0.0f);
    r.p().sweepResyncRequested.store (true);
    r.run (512);
    EXPECT_EQ (r.get ("morphPos"), 0.0f);
    EXPECT_EQ (r.p().morphDisplay.load(), 0.0);

    // Stopped, the request still acts and shows the manual morph.
    r.p().transportPlaying.store (false);
    r.run (512);
    r.set ("morphPos", 12.0f);
    r.p().sweepResyncRequested.store (true);
    r.run (512);
    EXPECT_EQ (r.p().morphDisplay.load(), 12.0);
}

// The sweep's morph is taken at each slot's own beat: a one-shot from A to B moves the draws.
TEST (MorphSweep, SlotsDrawWithTheMorphAtTheirBeat)
{
    BlockRunner r (standalone);
    r.setScale ('a', { 0 }, {}, 3, 3, 100, 100);
    r.setScale ('b', { 0 }, {}, 7, 7, 100, 100);
    r.set ("intervalSync", 6.0f);
    r.set ("lengthSync", 6.0f);
    r.set ("autoSweep", 1.0f);
    sweep (r, vesk::sweepOneShot, vesk::curveLinear, 0); // one bar
    r.p().transportPlaying.store (true);
    r.runSamples (44100 * 4, 512); // two bars

    const auto ons = r.noteOns();
    ASSERT_GE (ons.size(), 32u);
    EXPECT_EQ (ons[0].data1, 12 * 3 + 24); // morph 0 at beat 0
    for (size_t k = 16; k < ons.size(); ++k)
        EXPECT_EQ (ons[k].data1, 12 * 7 + 24) << k; // morph 1 from the bar line on
}
