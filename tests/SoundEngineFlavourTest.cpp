/*
 * Checks the flavour voice helpers in two ways: by calling the free functions in vesk directly
 * with tabled inputs, and by driving a whole engine with Blocks. The helpers checked are partial
 * count, pluck line and period length, velocity gain, release time, pluck burst and pluck
 * feedback. The engine tests start a note with one Block that carries a note-on, advance time with
 * further Blocks, and then read voice state through Access. The first note lands in voice 0. Each
 * test builds its own engine, so no state carries over from one test to the next.
 */
#include "SoundEngineTestSupport.h"
#include "sound/FlavourVoice.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
// Equal-tempered frequency with note 69 at 440 Hz, so 57 gives 220 Hz and 81 gives 880 Hz.
double midiHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }
} // namespace

// The cases fit a count of floor(0.35 × rate / freq), held between 3 and 9, with any frequency
// under 20 Hz taken as 20. For example, 2000 Hz at 44100 gives 15435 / 2000 = 7.7, so 7, and 5000
// Hz at 96000 gives 33600 / 5000 = 6.72, so 6.
TEST (FlavourVoice, PartialCountFallsWithPitchBetweenThreeAndNine)
{
    struct Case
    {
        double freq, sampleRate;
        int partials;
    };
    const Case cases[] = {
        { 5000.0, 44100.0, 3 },  // 15435 / 5000 = 3.09
        { 440.0, 44100.0, 9 },   // 35 capped at 9
        { 2400.0, 44100.0, 6 },
        { 2000.0, 44100.0, 7 },
        { 12000.0, 44100.0, 3 }, // 1.29 raised to 3
        { 5.0, 44100.0, 9 },     // below 20 Hz counts as 20
        { 5000.0, 96000.0, 6 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (vesk::partialCount (c.freq, c.sampleRate), c.partials) << c.freq << " Hz at " << c.sampleRate;
}

TEST (FlavourVoice, PluckLineLengths)
{
    // These fit an eighth of the rate with a floor of 1024: 44100 / 8 = 5512.5 becomes 5512, while
    // 8000 / 8 = 1000 is raised to 1024.
    EXPECT_EQ (vesk::pluckLineLength (44100.0), 5512);
    EXPECT_EQ (vesk::pluckLineLength (48000.0), 6000);
    EXPECT_EQ (vesk::pluckLineLength (8000.0), 1024);

    struct Case
    {
        double sampleRate, freq;
        int length;
    };
    // The period is floor(rate / freq), at least 2 and at most one less than the line. For
    // example, 44100 / 440 = 100.2 gives 100, and 8000 / 8.18 = 978.5 gives 978.
    const Case cases[] = {
        { 44100.0, 30.0, 1470 },
        { 44100.0, midiHz (0), 5393 },    // the lowest MIDI note still fits the line
        { 8000.0, midiHz (0), 978 },
        { 22050.0, midiHz (127), 2 },     // a period of one sample becomes two
        { 44100.0, midiHz (69), 100 },
        { 44100.0, 5.0, 5511 },           // longer than the line: one short of its size
    };
    for (const auto& c : cases)
    {
        // The line length is recomputed for each rate because pluckLength clamps the period
        // against it.
        const int line = vesk::pluckLineLength (c.sampleRate);
        EXPECT_EQ (vesk::pluckLength (c.sampleRate, c.freq, line), c.length) << c.freq << " Hz at " << c.sampleRate;
    }
}

TEST (FlavourVoice, VelocityCurves)
{
    struct Case
    {
        int flavour;
        int velocity;
        float gain;
    };
    // The expected gains follow v^k × (1 − floor) + floor, where v = velocity / 127. Flavour 4
    // uses k 1.35 and floor 0.08, and flavour 9 uses k 1.7 and floor 0.06. Velocity 127 always
    // gives 1 and velocity 0 gives the floor.
    const Case cases[] = {
        { 0, 127, 1.0f },  { 0, 0, 0.06f },  { 4, 127, 1.0f }, { 4, 0, 0.08f },
        { 9, 64, std::pow (64.0f / 127.0f, 1.7f) * 0.94f + 0.06f },
        { 4, 64, std::pow (64.0f / 127.0f, 1.35f) * 0.92f + 0.08f },
    };
    // Velocity goes in as a fraction from 0 to 1, so 127 maps to 1 and 64 to about 0.504.
    for (const auto& c : cases)
        EXPECT_NEAR (vesk::velocityGain (c.flavour, (float) c.velocity * (1.0f / 127.0f)), c.gain, 1.0e-6f)
            << "flavour " << c.flavour << " velocity " << c.velocity;
}

TEST (FlavourVoice, LongNotesReleaseLongerForTheFlavoursThatSaySo)
{
    struct Case
    {
        int flavour;
        double heldSeconds;
        float release;
    };
    // Flavours 0, 1, 2, 3, 5 and 7 lengthen their release with held time, reaching 2.6 s for a 3 s
    // note. Flavours 4, 6, 8 and 9 keep one short release however long the note was held.
    const Case cases[] = {
        { 0, 0.0, 0.9f },  { 0, 0.5, 0.9f }, { 0, 1.0, 1.1f }, { 0, 3.0, 2.6f },
        { 1, 3.0, 2.6f },  { 2, 3.0, 2.6f }, { 3, 3.0, 2.6f }, { 5, 3.0, 2.6f }, { 7, 3.0, 2.6f },
        { 1, 0.1, 0.45f }, { 7, 0.5, 0.8f }, { 5, 2.0, 2.2f },
        { 4, 3.0, 0.18f }, { 6, 3.0, 0.09f }, { 8, 3.0, 0.25f }, { 9, 3.0, 0.35f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (vesk::releaseTime (c.flavour, (int) (c.heldSeconds * 44100.0), 44100.0), c.release, 1.0e-4f)
            << "flavour " << c.flavour << " held " << c.heldSeconds << " s";

    // Through the engine: the held samples are counted and the release is set at note-off.
    auto engine = makeEngine();
    // One block plus 99 more of 441 samples each makes exactly one second. The note-off at offset
    // 0 of the next block therefore finds the voice 44100 samples old, and flavour 0 gives that
    // age a 1.1 s release, as in the table.
    Block (2, 441).add (on (60), 0).render (*engine, 0);
    for (int b = 0; b < 99; ++b)
        Block (2, 441).render (*engine, 0);
    Block (2, 441).add (off (60), 0).render (*engine, 0);
    EXPECT_EQ (Access::voice (*engine, 0).ageSamples, 44100);
    EXPECT_NEAR (Access::voice (*engine, 0).amp.getParameters().release, 1.1f, 1.0e-5f);
}

TEST (FlavourVoice, ASineNoteSoundsAtItsPitch)
{
    for (int note : { 45, 69, 76, 93 })
    {
        SCOPED_TRACE (note);
        // A sine note at a 48 kHz rate must peak within 0.2 % of its equal-tempered pitch.
        auto engine = makeEngine (48000.0);
        Block (2, 512).add (on (note, 100), 0).render (*engine, 2);
        const auto x = renderMono (*engine, 2, 1 << 15);
        const double hz = peakFrequency (x, 15, 48000.0);
        EXPECT_NEAR (hz / midiHz (note), 1.0, 0.002);
    }
}

TEST (FlavourVoice, TriangleHarmonicsFollowThePartialCount)
{
    // Note 98 (2349 Hz) at 44100 Hz has six partials: harmonics 1, 3 and 5, no 7th.
    constexpr int note = 98;
    const double f = midiHz (note);
    ASSERT_EQ (vesk::partialCount (f, 44100.0), 6);

    auto engine = makeEngine();
    // The render is made at a gain of 0.1.
    Block (2, 512).add (on (note, 100), 0).render (*engine, 3, 0.1f);
    const auto mag = spectrum (renderMono (*engine, 3, 1 << 15, 0.1f), 15);

    // The delays and the reverb colour the levels, so only presence is compared: 1/9, 1/25, none.
    const double first = magnitudeNear (mag, f, 44100.0, 15);
    // The odd harmonics of a triangle fall as 1/n², so each threshold sits well under its ideal
    // ratio.
    EXPECT_GT (magnitudeNear (mag, 3.0 * f, 44100.0, 15) / first, 0.05);
    EXPECT_GT (magnitudeNear (mag, 5.0 * f, 44100.0, 15) / first, 0.015);
    EXPECT_LT (magnitudeNear (mag, 7.0 * f, 44100.0, 15) / first, 0.002);
}

TEST (FlavourVoice, PluckBurstIsSeededByNoteAndVelocity)
{
    // Renders 20 blocks of flavour 8 for one note and returns the left channel together with voice
    // 0's pluck length and feedback.
    auto pluck = [] (int note, int velocity)
    {
        auto engine = makeEngine();
        Block block (2, 512);
        block.add (on (note, velocity), 0);
        std::vector<float> out;
        for (int b = 0; b < 20; ++b)
        {
            block.render (*engine, 8);
            // Clearing the MIDI after the first render sends the note-on only once; otherwise
            // every block would strike the string again.
            block.midi.clear();
            out.insert (out.end(), block.audio.getReadPointer (0), block.audio.getReadPointer (0) + 512);
        }
        const auto& v = Access::voice (*engine, 0);
        return std::make_tuple (out, v.pluckLen, v.pluckFeedback);
    };

    const auto a = pluck (57, 100);
    const auto b = pluck (57, 100);
    EXPECT_EQ (std::get<0> (a), std::get<0> (b)); // the same note at the same velocity, sample for sample
    // Note 57 is 220 Hz, and 44100 / 220.0 = 200.45 is floored to 200.
    EXPECT_EQ (std::get<1> (a), 200);

    const auto loud = pluck (57, 127);
    const auto soft = pluck (57, 1);
    EXPECT_NE (std::get<0> (loud), std::get<0> (soft));
    EXPECT_EQ (std::get<2> (loud), std::get<2> (soft)); // the same decay

    std::vector<float> burst127 (64), burst1 (64), again (64);
    // The burst depends only on its inputs: the same velocity and note always give the same cells,
    // and all of them stay strictly inside ±1.
    vesk::fillPluckBurst (burst127.data(), 64, 1.0f, 57);
    vesk::fillPluckBurst (burst1.data(), 64, 1.0f / 127.0f, 57);
    vesk::fillPluckBurst (again.data(), 64, 1.0f, 57);
    EXPECT_EQ (burst127, again);
    EXPECT_NE (burst127, burst1);
    for (float x : burst127)
        EXPECT_LT (std::abs (x), 1.0f);

    // Softer notes are smoothed more: smaller steps from cell to cell.
    auto roughness = [] (const std::vector<float>& x)
    {
        // Roughness is the sum of absolute steps between neighbouring cells.
        double sum = 0.0;
        for (size_t i = 1; i < x.size(); ++i)
            sum += std::abs (x[i] - x[i - 1]);
        return sum;
    };
    EXPECT_LT (roughness (burst1), roughness (burst127));
}

TEST (FlavourVoice, PluckRingTimeIsLongerForLowNotes)
{
    // 60 dB over T = clamp(750 / f + 0.6, 0.8, 3.0) seconds, per period of the string.
    struct Case
    {
        double freq, ringSeconds;
    };
    // By the formula above: 750 / 110 + 0.6 = 7.4 is capped at 3.0, 750 / 1000 + 0.6 = 1.35, and
    // 750 / 4000 + 0.6 = 0.79 is raised to 0.8.
    const Case cases[] = { { 110.0, 3.0 }, { 1000.0, 1.35 }, { 4000.0, 0.8 } };
    for (const auto& c : cases)
    {
        // Feedback applies once per period, so raising it to the power of freq gives the gain over
        // one second. Twenty times its log10, multiplied by T, must come to −60 dB.
        const double perSecond = std::pow ((double) vesk::pluckFeedback (c.freq), c.freq);
        EXPECT_NEAR (std::log10 (perSecond) * 20.0 * c.ringSeconds, -60.0, 0.05) << c.freq;
    }
}

TEST (FlavourVoice, AHeldBellFallsSilentButKeepsItsVoice)
{
    auto engine = makeEngine();
    Block (2, 512).add (on (72, 127), 0).render (*engine, 9);
    // 258 + 100 blocks of 512 samples come to about 4.16 s at 44100.
    for (int b = 0; b < 3 * 44100 / 512 + 100; ++b) // past 3.5 s
        Block (2, 512).render (*engine, 9);

    const auto& bell = Access::voice (*engine, 0);
    EXPECT_TRUE (bell.amp.isActive());
    EXPECT_EQ (bell.note, 72);

    // Its amp sits at level 0 in its sustain: the next note must take another voice.
    auto amp = bell.amp;
    EXPECT_EQ (amp.getNextSample(), 0.0f);
    Block (2, 512).add (on (74), 0).render (*engine, 9);
    // A voice whose amp is still active counts as busy even though it is silent, so note 74 goes
    // to voice 1.
    EXPECT_EQ (Access::voice (*engine, 1).note, 74);
    EXPECT_EQ (Access::voice (*engine, 0).note, 72);
}

TEST (FlavourVoice, EveryFlavourSoundsAndEnds)
{
    for (int flavour = 0; flavour < vesk::numFlavours; ++flavour)
    {
        if (flavour == vesk::pianoFlavour)
            continue; // the piano has tests of its own
        SCOPED_TRACE (flavour);
        auto engine = makeEngine();
        float peak = Block (2, 512).add (on (60, 100), 0).render (*engine, flavour).peak;
        // The note is held for 17 blocks in all, and the loudest of them must exceed 0.01.
        for (int b = 0; b < 16; ++b)
            peak = std::max (peak, Block (2, 512).render (*engine, flavour).peak);
        Block (2, 512).add (off (60), 0).render (*engine, flavour);
        EXPECT_GT (peak, 0.01f);

        // 172 blocks, about 2 s after the note-off, must be enough for the amp envelope of every
        // flavour to finish.
        for (int b = 0; b < 2 * 44100 / 512; ++b)
            Block (2, 512).render (*engine, flavour);
        EXPECT_FALSE (Access::voice (*engine, 0).amp.isActive());
    }
}
