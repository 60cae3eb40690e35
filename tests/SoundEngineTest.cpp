/*
 * Tests the sound engine as a whole: silence, buffers and rates it cannot use, MIDI note-on,
 * note-off and All Notes Off on every channel, round-robin voice stealing among 32 voices, flavour
 * and release fixed per voice, channel use, the output ceiling, gain, prepare, delay line decay,
 * allocation and very long notes. Each test builds a fresh engine with makeEngine, runs 44100 Hz
 * unless a rate is given, and inspects private state through Access. Voices are handed out in
 * order, so the first note takes voice 0 and the next takes voice 1.
 */
#include "SoundEngineTestSupport.h"
#include "sound/FlavourVoice.h"
#include "sound/PianoZones.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
// Flavour indices used here. For notes held only briefly, their release times are 0.9 s for the
// warm pad, 0.09 s for the organ and 0.35 s for the bells.
constexpr int warmPad = 0;
constexpr int pureSine = 2;
constexpr int organ = 6;
constexpr int bells = 9;

// A voice is idle only once its amp envelope has stopped. A released voice with note −1 whose tail
// is still sounding is not idle.
bool isIdle (const vesk::SoundEngine& e, int i) { return ! Access::voice (e, i).amp.isActive(); }
} // namespace

TEST (SoundEngine, SilenceInSilenceOut)
{
    auto engine = makeEngine();
    Block block (2, 512);

    for (int i = 0; i < 20; ++i)
    {
        // With no notes, every sample is exactly zero, delays and reverb included.
        block.render (*engine, warmPad);
        EXPECT_EQ (block.peak, 0.0f);
        EXPECT_EQ (block.maxAbs (0), 0.0f);
        EXPECT_EQ (block.maxAbs (1), 0.0f);
    }
}

TEST (SoundEngine, UnusableBlocksAreLeftUntouchedAndGiveThePreviousPeak)
{
    auto engine = makeEngine();
    Block loud (2, 512);
    loud.add (on (60, 127), 0).render (*engine, warmPad);
    ASSERT_GT (loud.peak, 0.0f);

    juce::AudioBuffer<float> empty (2, 0);
    // A zero-length buffer or a buffer with no channels renders nothing and returns the peak of
    // the last real block.
    EXPECT_EQ (engine->render (empty, {}, warmPad, 1.0f), loud.peak);

    juce::AudioBuffer<float> noChannels (0, 512);
    EXPECT_EQ (engine->render (noChannels, {}, warmPad, 1.0f), loud.peak);

    vesk::SoundEngine unprepared;
    // Preparing at rate 0 leaves the engine unusable: render returns 0 and leaves the buffer as it
    // was, including the 0.5 set at sample 3.
    unprepared.prepare (0.0);
    Block untouched (2, 64);
    untouched.audio.setSample (0, 3, 0.5f);
    untouched.midi.addEvent (on (60), 0);
    EXPECT_EQ (unprepared.render (untouched.audio, untouched.midi, warmPad, 1.0f), 0.0f);
    EXPECT_EQ (untouched.audio.getSample (0, 3), 0.5f);
}

TEST (SoundEngine, NoteOffThenNoteOnAtOneSampleRestartsThere)
{
    auto engine = makeEngine();
    Block (2, 512).add (on (60), 0).render (*engine, warmPad);
    ASSERT_EQ (Access::voice (*engine, 0).note, 60);

    // The off and the on both fall on sample 100. The off releases voice 0, and the on takes voice
    // 1, which ages 412 samples by the end of the block.
    Block (2, 512).add (off (60), 100).add (on (60, 90), 100).render (*engine, warmPad);

    const auto& old = Access::voice (*engine, 0);
    const auto& fresh = Access::voice (*engine, 1);
    EXPECT_EQ (old.note, -1);
    EXPECT_TRUE (old.amp.isActive()); // in its release
    EXPECT_EQ (fresh.note, 60);
    EXPECT_EQ (fresh.ageSamples, 512 - 100);
}

TEST (SoundEngine, MidiEventKindsOnEveryChannel)
{
    // The channel makes no difference: each case expects the same voice state on every one of the
    // 16 channels.
    for (int channel = 1; channel <= 16; ++channel)
    {
        SCOPED_TRACE (channel);
        auto engine = makeEngine();
        Block start (2, 256);
        start.add (on (60, 100, channel), 0).add (on (64, 100, channel), 0);
        start.add (on (67, 0, channel), 0); // velocity 0 is a note-off, starts nothing
        start.render (*engine, warmPad);
        EXPECT_EQ (Access::voice (*engine, 0).note, 60);
        EXPECT_EQ (Access::voice (*engine, 1).note, 64);
        EXPECT_TRUE (isIdle (*engine, 2));

        // Voice 1 loses its note at once, while voice 0 keeps note 60.
        Block (2, 256).add (off (64, channel), 10).render (*engine, warmPad);
        EXPECT_EQ (Access::voice (*engine, 0).note, 60);
        EXPECT_EQ (Access::voice (*engine, 1).note, -1);

        // Controller 64 is sent and must leave the held note alone.
        Block (2, 256).add (juce::MidiMessage::controllerEvent (channel, 64, 127), 0).render (*engine, warmPad);
        EXPECT_EQ (Access::voice (*engine, 0).note, 60); // only controller 123 matters
    }
}

TEST (SoundEngine, AllNotesOffOnAnyChannelReleasesEachVoiceWithItsOwnRelease)
{
    for (int channel : { 1, 2, 10, 16 })
    {
        SCOPED_TRACE (channel);
        auto engine = makeEngine();
        // The three notes start under three different flavours, and All Notes Off is then sent
        // while flavour 2 is selected.
        Block (2, 512).add (on (60), 0).render (*engine, warmPad);
        Block (2, 512).add (on (62), 0).render (*engine, organ);
        Block (2, 512).add (on (64), 0).render (*engine, bells);

        Block (2, 512).add (juce::MidiMessage::allNotesOff (channel), 0).render (*engine, pureSine);

        for (int i = 0; i < 3; ++i)
        {
            const auto& v = Access::voice (*engine, i);
            EXPECT_EQ (v.note, -1);
            EXPECT_TRUE (v.amp.isActive() || v.flavour == bells); // a bell's release from 0 ends at once
            // The release must be releaseTime computed from the voice's own flavour and age, not
            // from the selected flavour.
            EXPECT_FLOAT_EQ (v.amp.getParameters().release, vesk::releaseTime (v.flavour, v.ageSamples, 44100.0));
        }
        EXPECT_FLOAT_EQ (Access::voice (*engine, 0).amp.getParameters().release, 0.9f);
        EXPECT_FLOAT_EQ (Access::voice (*engine, 1).amp.getParameters().release, 0.09f);
        EXPECT_FLOAT_EQ (Access::voice (*engine, 2).amp.getParameters().release, 0.35f);
    }
}

TEST (SoundEngine, TheThirtyThirdNoteStealsVoiceZero)
{
    auto engine = makeEngine();
    Block block (2, 512);
    // The notes are staggered by one sample, and the 32 of them fill every voice, which leaves
    // stealIndex at 0.
    for (int i = 0; i < 32; ++i)
        block.add (on (40 + i), i);
    block.render (*engine, warmPad);
    EXPECT_EQ (Access::stealIndex (*engine), 0);

    // The 33rd note replaces voice 0, ages it a full 512 samples, and moves the turn on to voice
    // 1.
    Block (2, 512).add (on (100), 0).render (*engine, warmPad);
    EXPECT_EQ (Access::voice (*engine, 0).note, 100);
    EXPECT_EQ (Access::voice (*engine, 0).ageSamples, 512);
    EXPECT_EQ (Access::stealIndex (*engine), 1);

    // A voice in its release is not idle either: voice 5 releases, but voice 1 is next in turn.
    Block (2, 512).add (off (45), 0).add (on (101), 1).render (*engine, warmPad);
    EXPECT_EQ (Access::voice (*engine, 1).note, 101);
    EXPECT_EQ (Access::voice (*engine, 5).note, -1);
    EXPECT_TRUE (Access::voice (*engine, 5).amp.isActive());
    EXPECT_EQ (Access::stealIndex (*engine), 2);
}

TEST (SoundEngine, AStolenVoiceInItsReleaseRisesFromItsLevelInEveryFlavour)
{
    // All 32 voices in their release; the next note steals voice 0, whose envelopes still sound.
    for (int flavour = 0; flavour < vesk::numFlavours; ++flavour)
    {
        if (flavour == vesk::pianoFlavour)
            continue; // its voice ends without a recording
        SCOPED_TRACE (flavour);
        // All 32 voices start in flavour 0. About 0.35 s later releaseAll puts them all in their
        // release, and the 64-sample block lets that release begin.
        auto engine = makeEngine();
        Block start (2, 512);
        for (int i = 0; i < 32; ++i)
            start.add (on (40 + i), 0);
        start.render (*engine, warmPad);
        for (int b = 0; b < 30; ++b) // into the sustain
            Block (2, 512).render (*engine, warmPad);
        engine->releaseAll();
        Block (2, 64).render (*engine, warmPad);

        // These are copies, so reading their next levels leaves the engine untouched.
        auto before = Access::voice (*engine, 0);
        const float ampLevel = before.amp.getNextSample();
        const float modLevel = before.mod.getNextSample();
        ASSERT_GT (ampLevel, 0.5f);
        ASSERT_GT (modLevel, 0.2f);

        // A one-sample block starts the stolen voice, so its envelopes have taken just one step
        // from where they were.
        Block (2, 1).add (on (100), 0).render (*engine, flavour);
        ASSERT_EQ (Access::voice (*engine, 0).note, 100);
        auto after = Access::voice (*engine, 0);
        EXPECT_GE (after.amp.getNextSample(), ampLevel);
        // The extra step brings the copy level with flavours 0, 5 and 9, whose one-sample render
        // already advanced mod, so every flavour compares the same sample.
        if (flavour != 0 && flavour != 5 && flavour != 9)
            after.mod.getNextSample(); // stepped only by the flavours that read it
        EXPECT_GE (after.mod.getNextSample(), modLevel);
    }
}

TEST (SoundEngine, FlavourChangeKeepsTheSoundingVoicesFlavour)
{
    auto engine = makeEngine();
    Block (2, 512).add (on (60), 0).render (*engine, warmPad);
    Block (2, 512).add (on (64), 0).render (*engine, organ);
    EXPECT_EQ (Access::voice (*engine, 0).flavour, warmPad);
    EXPECT_EQ (Access::voice (*engine, 1).flavour, organ);

    // The notes are released under the bells flavour, yet each voice keeps the release of the
    // flavour it was started with.
    Block (2, 512).add (off (60), 0).add (off (64), 0).render (*engine, bells);
    EXPECT_EQ (Access::voice (*engine, 0).flavour, warmPad);
    EXPECT_FLOAT_EQ (Access::voice (*engine, 0).amp.getParameters().release, 0.9f);
    EXPECT_FLOAT_EQ (Access::voice (*engine, 1).amp.getParameters().release, 0.09f);
}

TEST (SoundEngine, AFlavourOutsideTheTablePlaysAsWarmPad)
{
    auto engine = makeEngine();
    // Indices 12 and −1 both fall back to flavour 0.
    Block (2, 512).add (on (60), 0).add (on (62), 0).render (*engine, 12);
    Block (2, 512).add (on (64), 0).render (*engine, -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (Access::voice (*engine, i).flavour, warmPad);
}

TEST (SoundEngine, MonoOutputUsesTheLeftLineOnly)
{
    auto engine = makeEngine();
    Block block (1, 512);
    block.add (on (60, 120), 0).render (*engine, warmPad);
    for (int i = 0; i < 40; ++i)
        block.render (*engine, warmPad); // past the left line's 0.32 s

    EXPECT_GT (block.peak, 0.0f);
    EXPECT_FLOAT_EQ (block.peak, block.maxAbs (0));
    // The left write position moves one step per rendered sample. 41 × 512 = 20992 samples,
    // wrapped by the line's length.
    EXPECT_EQ (Access::delayPosL (*engine), (41 * 512) % (int) Access::delayL (*engine).size());
    // The right line is never written in mono, so its position stays at 0 and its contents stay
    // zero.
    EXPECT_EQ (Access::delayPosR (*engine), 0);
    for (float x : Access::delayR (*engine))
        ASSERT_EQ (x, 0.0f);
}

TEST (SoundEngine, ChannelsBeyondTheSecondAreLeftAlone)
{
    auto engine = makeEngine();
    juce::AudioBuffer<float> buffer (3, 256);
    buffer.clear();
    buffer.setSample (2, 10, 0.25f);
    juce::MidiBuffer midi;
    midi.addEvent (on (60, 127), 0);
    engine->render (buffer, midi, warmPad, 1.0f);
    EXPECT_GT (buffer.getMagnitude (0, 0, 256), 0.0f);
    // Only the first two channels are written. The 0.25 in channel 2 is still its only nonzero
    // sample.
    EXPECT_EQ (buffer.getSample (2, 10), 0.25f);
    EXPECT_EQ (buffer.getMagnitude (2, 0, 256), 0.25f);
}

TEST (SoundEngine, PeakNeverExceedsOneWithThirtyTwoLoudVoices)
{
    for (int flavour = 0; flavour < vesk::numFlavours; ++flavour)
    {
        SCOPED_TRACE (flavour);
        auto engine = makeEngine();
        Block block (2, 512);
        // Thirty-two velocity-127 notes at a gain of 16 push the output as hard as these tests go.
        for (int i = 0; i < 32; ++i)
            block.add (on (36 + i, 127), i);

        for (int b = 0; b < 40; ++b)
        {
            block.render (*engine, flavour, 16.0f);
            block.midi.clear();
            ASSERT_LE (block.peak, 1.0f);
            ASSERT_LE (block.maxAbs (0), 1.0f);
            ASSERT_LE (block.maxAbs (1), 1.0f);
            // The returned peak must be exactly the larger of the two channel maxima.
            ASSERT_FLOAT_EQ (block.peak, std::max (block.maxAbs (0), block.maxAbs (1)));
        }
    }
}

TEST (SoundEngine, GainScalesTheOutputAndZeroIsSilent)
{
    // The processor's gain law: synthVol in dB, -100 dB and below silent.
    EXPECT_EQ (juce::Decibels::decibelsToGain (-100.0f), 0.0f);
    EXPECT_NEAR (juce::Decibels::decibelsToGain (-36.0f), 0.0158f, 0.0001f);

    auto peakAt = [] (float gain)
    {
        auto engine = makeEngine();
        Block block (2, 512);
        block.add (on (69, 100), 0);
        float peak = 0.0f;
        for (int b = 0; b < 8; ++b)
        {
            peak = std::max (peak, block.render (*engine, pureSine, gain).peak);
            block.midi.clear();
        }
        return peak;
    };

    EXPECT_EQ (peakAt (0.0f), 0.0f);
    // −36 dB and −30 dB are 6 dB apart, so the peaks should differ by about 1.995 times.
    const float quiet = peakAt (juce::Decibels::decibelsToGain (-36.0f));
    const float louder = peakAt (juce::Decibels::decibelsToGain (-30.0f));
    EXPECT_GT (quiet, 0.0f);
    EXPECT_NEAR (louder / quiet, juce::Decibels::decibelsToGain (6.0f), 0.01f); // tanh is linear down here
}

TEST (SoundEngine, PrepareSilencesEveryVoiceAndForgetsHeldNotes)
{
    auto engine = makeEngine();
    Block (2, 512).add (on (60), 0).add (on (67), 0).render (*engine, warmPad);

    // Preparing at 48 kHz idles every voice and sizes the pluck lines to 6000, which is 48000 / 8.
    // It sizes the delay lines to 15360 and 23040, which are 0.32 s and 0.48 s.
    engine->prepare (48000.0);
    for (int i = 0; i < vesk::SoundEngine::numVoices; ++i)
    {
        EXPECT_TRUE (isIdle (*engine, i));
        EXPECT_EQ (Access::voice (*engine, i).note, -1);
        EXPECT_EQ (Access::voice (*engine, i).pluckLine.size(), 6000u);
    }
    EXPECT_EQ (Access::delayL (*engine).size(), 15360u);
    EXPECT_EQ (Access::delayR (*engine).size(), 23040u);

    Block block (2, 512);
    // The engine no longer holds note 60, so this note-off finds nothing and the output stays
    // silent.
    block.add (off (60), 0).render (*engine, warmPad);
    EXPECT_EQ (block.peak, 0.0f);
    EXPECT_TRUE (isIdle (*engine, 0));
}

TEST (SoundEngine, EventsBeyondTheBlockApplyAtItsEnd)
{
    auto engine = makeEngine();
    Block block (2, 256);
    // An event at offset 1000 in a 256-sample block takes effect at the block's end, so the voice
    // exists but has aged 0 samples and made no sound.
    block.add (on (60), 1000).render (*engine, warmPad);
    EXPECT_EQ (Access::voice (*engine, 0).note, 60);
    EXPECT_EQ (Access::voice (*engine, 0).ageSamples, 0);
    EXPECT_EQ (block.peak, 0.0f);
}

TEST (SoundEngine, LongBlocksGrowTheMixBuffers)
{
    auto engine = makeEngine();
    Block block (2, 10000);
    // A 10000-sample block grows the mix buffers to fit it. The note at 9000 sounds only from that
    // sample on.
    block.add (on (60, 127), 9000).render (*engine, warmPad);
    EXPECT_EQ (Access::mixBufferSize (*engine), 10000u);
    EXPECT_EQ (block.audio.getMagnitude (0, 0, 9000), 0.0f);
    EXPECT_GT (block.audio.getMagnitude (0, 9000, 1000), 0.0f);
}

TEST (SoundEngine, ReleaseAllEndsEveryHeldNoteSoNothingResumesStuck)
{
    auto engine = makeEngine();
    Block block (2, 512);
    block.add (on (60), 0).add (on (64), 0).render (*engine, warmPad);
    Block (2, 512).add (on (67), 0).render (*engine, organ);

    // The engine is switched off here: the note-offs for these notes go elsewhere.
    engine->releaseAll();

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (Access::voice (*engine, i).note, -1);
    EXPECT_FLOAT_EQ (Access::voice (*engine, 2).amp.getParameters().release, 0.09f);

    // Back on later: the tails finish and the voices end without any note-off.
    Block later (2, 512);
    // 200 blocks, about 2.3 s, let every tail finish.
    for (int b = 0; b < 200; ++b)
        later.render (*engine, warmPad);
    for (int i = 0; i < vesk::SoundEngine::numVoices; ++i)
        EXPECT_TRUE (isIdle (*engine, i));
}

TEST (SoundEngine, DelayLinesDecayToZeroWithoutSubnormals)
{
    auto engine = makeEngine (48000.0);
    Block block (2, 512);
    // The note is on from sample 0 to sample 4000, about 83 ms at 48 kHz, and what follows is 60 s
    // of silence.
    block.add (on (60, 127), 0).add (off (60), 4000).render (*engine, warmPad);
    block.midi.clear();

    auto hasSubnormal = [] (const std::vector<float>& line)
    {
        for (float x : line)
            if (std::fpclassify (x) == FP_SUBNORMAL)
                return true;
        return false;
    };

    // 60 s: long enough for an unguarded 0.35 feedback loop to pass through the subnormal range.
    for (int b = 0; b < 60 * 48000 / 512; ++b)
    {
        block.render (*engine, warmPad);
        // Every eighth block, both delay lines are checked for subnormal values; by the end every
        // sample must be exactly zero.
        if (b % 8 == 0)
        {
            ASSERT_FALSE (hasSubnormal (Access::delayL (*engine))) << "block " << b;
            ASSERT_FALSE (hasSubnormal (Access::delayR (*engine))) << "block " << b;
        }
    }

    for (float x : Access::delayL (*engine))
        ASSERT_EQ (x, 0.0f);
    for (float x : Access::delayR (*engine))
        ASSERT_EQ (x, 0.0f);
}

TEST (SoundEngine, SteadyRenderingAllocatesNothing)
{
    auto engine = makeEngine (48000.0);
    // The piano zones are built before counting starts, so that work stays out of the count.
    vesk::pianoZones(); // decoded on the message thread, as choosing the piano does

    // Warm up: every flavour sounding, a pluck and a piano note included.
    for (int f = 0; f < vesk::numFlavours; ++f)
        Block (2, 512).add (on (48 + f, 100), 0).render (*engine, f);

    // All MIDI buffers are filled before counting, so their own allocations are not counted.
    std::vector<juce::MidiBuffer> events (200);
    for (int b = 0; b < (int) events.size(); ++b)
    {
        // Notes cycle from 40 to 87. The off aims at the note seven below, which is the previous
        // block's note except where the cycle wraps. Every 50th block also sends All Notes Off at
        // sample 300.
        const int note = 40 + (b * 7) % 48;
        events[(size_t) b].addEvent (off (note - 7), 64);
        events[(size_t) b].addEvent (on (note, 20 + b % 100), 64);
        if (b % 50 == 49)
            events[(size_t) b].addEvent (juce::MidiMessage::allNotesOff (1), 300);
    }
    juce::AudioBuffer<float> audio (2, 512);

    testsupport::AllocationCounter counter;
    for (int b = 0; b < (int) events.size(); ++b)
    {
        audio.clear();
        engine->render (audio, events[(size_t) b], b % vesk::numFlavours, 1.0f);
    }
    // releaseAll runs while the counter is still counting, so it must not allocate either.
    engine->releaseAll();
    EXPECT_EQ (counter.count(), 0u);
}

// A note held for more than 2^31 samples (13.5 hours at 44.1 kHz, freeze can do it) still
// releases over the long-note release, not the short one.
TEST (SoundEngine, AVeryLongHeldNoteKeepsItsLongRelease)
{
    auto engine = makeEngine (384000.0);
    Block (2, 512).add (on (60), 0).render (*engine, warmPad);

    // Starting 700 below the int maximum, two 512-sample blocks would overflow; the age must
    // instead stop at the maximum.
    Access::voiceToChange (*engine, 0).ageSamples = std::numeric_limits<int>::max() - 700;
    Block (2, 512).render (*engine, warmPad);
    Block (2, 512).render (*engine, warmPad);
    EXPECT_EQ (Access::voice (*engine, 0).ageSamples, std::numeric_limits<int>::max());

    Block (2, 512).add (off (60), 0).render (*engine, warmPad);
    // 2.6 s is the long-note release of flavour 0, the value for notes held three seconds or more.
    EXPECT_FLOAT_EQ (Access::voice (*engine, 0).amp.getParameters().release, 2.6f);
}

// Rates the reverb cannot take leave the engine silent, without a crash; a usable rate after
// them plays again.
TEST (SoundEngine, RatesOutsideTheReverbsRangeAreSilent)
{
    for (const double rate : { 100.0, 195.0, 2.0e6, 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN() })
    {
        SCOPED_TRACE (rate);
        auto engine = makeEngine (44100.0);
        // Note 64 is left sounding when the engine is prepared again at the rejected rate.
        Block (2, 512).add (on (64), 0).render (*engine, warmPad);

        engine->prepare (rate);
        Block block (2, 512);
        // At the rejected rate a note-on at velocity 127 gives exact silence.
        block.add (on (60, 127), 0).render (*engine, warmPad);
        EXPECT_EQ (block.maxAbs (0), 0.0f);
        EXPECT_EQ (block.peak, 0.0f);

        engine->prepare (48000.0);
        // The block still carries its note-on, so this render starts the note again at the usable
        // rate.
        block.render (*engine, warmPad);
        EXPECT_GT (block.peak, 0.0f);
    }

    // Both ends of the accepted range must produce a finite peak.
    for (const double rate : { vesk::SoundEngine::lowestSampleRate, vesk::SoundEngine::highestSampleRate })
    {
        SCOPED_TRACE (rate);
        auto engine = makeEngine (rate);
        Block block (2, 512);
        block.add (on (60, 127), 0).render (*engine, warmPad);
        EXPECT_TRUE (std::isfinite (block.peak));
    }
}
