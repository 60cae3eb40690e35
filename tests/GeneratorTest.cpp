#include "GeneratorHarness.h"
#include "generator/GeneratorMath.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <set>

using gentest::BlockRunner;
using gentest::Event;

namespace
{
constexpr auto standalone = juce::AudioProcessor::wrapperType_Standalone;
constexpr auto plugin = juce::AudioProcessor::wrapperType_Undefined;

// Division indices of params::divisionNames.
constexpr int div1_4 = 4, div1_8 = 5, div1_16 = 6, div1_128 = 9;

// One note (C of the given octave) at one velocity: every slot is a note-on of known pitch.
void singleNote (BlockRunner& r, int octave = 4, int velocity = 100)
{
    r.setScale ('a', { 0 }, {}, octave, octave, velocity, velocity);
    r.setScale ('b', { 0 }, {}, octave, octave, velocity, velocity);
    r.set ("morphPos", 0.0f);
    r.set ("autoSweep", 0.0f);
}

void syncTiming (BlockRunner& r, int interval, int length)
{
    r.set ("intervalMode", 0.0f);
    r.set ("intervalSync", (float) interval);
    r.set ("lengthMode", 0.0f);
    r.set ("lengthSync", (float) length);
}

juce::MidiMessage cc (int channel, int number, int value)
{
    return juce::MidiMessage::controllerEvent (channel, number, value);
}

std::vector<Event> ofKind (const std::vector<Event>& events, bool (Event::*kind)() const)
{
    std::vector<Event> out;
    for (const auto& e : events)
        if ((e.*kind)())
            out.push_back (e);
    return out;
}
} // namespace

TEST (GeneratorMath, SampleOffsetIsTheNearestSampleAndClamps)
{
    const double bps = 120.0 / 60.0 / 44100.0;
    EXPECT_EQ (vesk::sampleOffset (0.25, 0.0, bps, 8192), 5512); // 5512.5 samples in: the earlier
    EXPECT_EQ (vesk::sampleOffset (5512.6 * bps, 0.0, bps, 8192), 5513);
    EXPECT_EQ (vesk::sampleOffset (5512.4 * bps, 0.0, bps, 8192), 5512);
    EXPECT_EQ (vesk::sampleOffset (-1.0, 0.0, bps, 512), 0);      // already due
    EXPECT_EQ (vesk::sampleOffset (100.0, 0.0, bps, 512), 511);
    EXPECT_EQ (vesk::sampleOffset (1.0e300, 0.0, bps, 512), 511);
    EXPECT_EQ (vesk::sampleOffset (1.0, 0.0, bps, 1), 0);
}

TEST (GeneratorMath, RoundingBlendsAndFreeTimes)
{
    EXPECT_EQ (vesk::blendBound (3, 6, 0.5), 5); // 4.5 rounds away from zero
    EXPECT_EQ (vesk::blendBound (5, 7, 0.5), 6);
    EXPECT_EQ (vesk::blendBound (70, 110, 0.0), 70);
    EXPECT_EQ (vesk::blendBound (70, 110, 1.0), 110);
    EXPECT_EQ (vesk::roundHalfAway (-2.5), -3);

    EXPECT_DOUBLE_EQ (vesk::freeTimeBeats (120.0, 0.5), 1.0);
    EXPECT_DOUBLE_EQ (vesk::freeTimeBeats (20.0, 0.0001), 0.001); // raised to the shortest time
    EXPECT_DOUBLE_EQ (vesk::hostJumpThreshold (512, 120.0 / 60.0 / 44100.0), 0.1);
    EXPECT_DOUBLE_EQ (vesk::hostJumpThreshold (44100, 120.0 / 60.0 / 44100.0), 4.0);
}

// A jump back that is a loop's wrap, and the line its pass begins on: for a host that tells only
// times, a landing less than a block (the one before the jump or the one after) past a line; for
// one that tells its loop, a jump of the loop's length into it. Anything else starts afresh.
TEST (GeneratorMath, LoopWrapLandsLessThanABlockPastItsLine)
{
    struct Case
    {
        const char* name;
        double pos, lastEnd, step;
        int blockBefore, blockAfter; // samples
        vesk::HostLoop loop;
        bool wraps;
        double passLine;
    };

    const double past = 272.0 / 24000.0, sample = 1.0 / 24000.0;
    const vesk::HostLoop none;
    const Case cases[] = {
        { "Ardour's wrap, 272 samples late", 4.0 + past, 12.0 + past, 0.25, 512, 512, none, true, 4.0 },
        { "the cycle after the wrap shorter than the landing", 4.0 + past, 8.0 + past, 0.25, 768, 256, none, true, 4.0 },
        { "the cycle before it shorter", 4.0 + past, 8.0 + past, 0.25, 100, 924, none, true, 4.0 },
        { "a wrap on the loop's end", 4.0, 12.0, 0.25, 1024, 1024, none, true, 4.0 },
        { "a loop of no whole number of steps", 4.0 + past, 11.6 + past, 0.25, 1024, 1024, none, true, 4.0 },
        { "a loop shorter than a block", 4.0 + past, 4.25 + past, 0.25, 4096, 4096, none, true, 4.0 },
        { "half a sample short of a line", 4.0 - 0.4 * sample, 8.0, 0.25, 1024, 1024, none, true, 4.0 },
        { "more than either block past the line", 4.0 + past, 12.0 + past, 0.25, 200, 64, none, false, 0.0 },
        { "no jump beyond the tolerance", 4.0, 4.0 + 0.5 * sample, 0.25, 1024, 1024, none, false, 0.0 },
        { "a told loop", 4.0 + past, 12.0 + past, 0.25, 200, 64, { true, 4.0, 12.0 }, true, 4.0 },
        { "a told loop off the lines", 4.1 + past, 12.1 + past, 0.25, 200, 64, { true, 4.1, 12.1 }, true, 4.25 },
        { "a told loop and another jump", 2.0 + past, 12.0 + past, 0.25, 1024, 1024, { true, 4.0, 12.0 }, false, 0.0 },
    };

    for (const auto& c : cases)
    {
        const auto wrap = vesk::loopWrap (c.pos, c.lastEnd, c.loop, c.step, sample, vesk::onGridSamples * sample,
                                          c.blockBefore * sample, c.blockAfter * sample);
        EXPECT_EQ (wrap.wraps, c.wraps) << c.name;
        if (c.wraps)
        {
            EXPECT_DOUBLE_EQ (wrap.passLine, c.passLine) << c.name;
            EXPECT_DOUBLE_EQ (wrap.distance, c.lastEnd - c.pos) << c.name;
        }
    }
}

// The first line at or after a position, a position a little past a line counting as on it; a
// tolerance as large as the step (an absurd tempo or rate) never reaches further back than itself,
// nor as far as half a step.
TEST (GeneratorMath, FirstGridLineStaysNearThePosition)
{
    struct Case
    {
        double pos, step, tolerance, line;
    };

    for (const auto c : { Case { 4.0, 0.25, 0.001, 4.0 }, Case { 4.0005, 0.25, 0.001, 4.0 },
                          Case { 4.002, 0.25, 0.001, 4.25 }, Case { -0.3, 0.25, 0.001, -0.25 },
                          Case { 10.1, 0.25, 1.0, 10.0 }, Case { 10.1, 0.25, 0.125, 10.0 },
                          Case { 10.2, 0.25, 0.125, 10.25 }, Case { 10.1, 0.25, 1.0e9, 10.0 },
                          Case { 3.0, 0.0, 1.0, 3.0 } })
    {
        const auto line = vesk::firstGridLine (c.pos, c.step, c.tolerance);
        EXPECT_DOUBLE_EQ (line, c.line) << c.pos << " on " << c.step << " within " << c.tolerance;
        EXPECT_GE (line, c.pos - c.tolerance);
        if (c.step > 0.0)
        {
            EXPECT_GT (line, c.pos - c.step / 2);
        }
    }
}

// The slots fall on the tempo grid whatever the block size: the first at sample 0 of the first
// block, each later one at its distance from its block's start, truncated.
TEST (Generator, NoteGridAtSeveralTemposRatesAndBlockSizes)
{
    struct Case
    {
        double bpm;
        int division;
        int blockSize;
        double sampleRate;
    };

    const Case cases[] = {
        { 120.0, div1_16, 512, 44100.0 }, { 120.0, div1_16, 100, 44100.0 }, { 97.3, div1_4, 4096, 48000.0 },
        { 300.0, div1_128, 64, 44100.0 }, { 20.0, div1_8, 1000, 96000.0 },  { 133.7, div1_16, 1, 44100.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bpm) + " BPM, division " + juce::String (c.division) + ", block "
                      + juce::String (c.blockSize));
        BlockRunner r (standalone, c.sampleRate, c.blockSize);
        singleNote (r);
        syncTiming (r, c.division, div1_128);
        r.set ("internalTempo", (float) c.bpm);
        const double bpm = (double) r.get ("internalTempo"); // the parameter's own step
        r.p().transportPlaying.store (true);

        const int numBlocks = juce::jmax (40, (int) (c.sampleRate * 2 / c.blockSize));
        std::vector<juce::int64> expected;

        // Replays the generator's own accumulation of beats (see the offset rule).
        const double interval = params::divisionBars[c.division] * 4.0;
        const double bps = bpm / 60.0 / c.sampleRate;
        double pos = 0.0, t = 0.0;

        for (int b = 0; b < numBlocks; ++b)
        {
            r.run (c.blockSize);

            if (b == 0)
            {
                EXPECT_TRUE (r.p().isPlaying.load());
                EXPECT_EQ (r.p().currentPpq.load(), 0.0);
            }

            const double blockEnd = pos + c.blockSize * bps;

            for (; t < vesk::dueBeforeBlockEnd (blockEnd, bps); t += interval)
                expected.push_back ((juce::int64) b * c.blockSize + vesk::sampleOffset (t, pos, bps, c.blockSize));

            pos = blockEnd;
        }

        const auto ons = r.noteOns();
        ASSERT_EQ (ons.size(), expected.size());
        ASSERT_FALSE (ons.empty());
        EXPECT_EQ (ons[0].sample, 0);

        for (size_t k = 0; k < ons.size(); ++k)
        {
            ASSERT_EQ (ons[k].sample, expected[k]) << "slot " << k;
            // And the grid itself: k intervals in samples, to within a sample.
            EXPECT_NEAR ((double) ons[k].sample, k * interval / bps, 0.5 + 1.0e-3) << "slot " << k;
            EXPECT_EQ (ons[k].status, 0x90);
            EXPECT_EQ (ons[k].data1, 72);
            EXPECT_EQ (ons[k].data2, 100);
        }
    }
}

// Every draw of the slot table, in its order, against the C library's drand48 from the same seed.
TEST (Generator, RandomDrawOrderMatchesAnIndependentDrand48Model)
{
    struct Scale
    {
        std::vector<int> notes, rests;
        int octMin, octMax, velMin, velMax, root;
    };

    struct Case
    {
        const char* name;
        Scale a, b;
        float morph;
        int transpose;
    };

    const Case cases[] = {
        // B's high octaves with root B push some of its pitches above 127: those are dropped.
        { "dropped pitches", { { 0, 4, 7 }, { 3, 5 }, 3, 5, 40, 90, 0 }, { { 1, 11 }, {}, 8, 8, 100, 120, 11 }, 50.0f, 0 },
        // B empty: its slots draw the scale and the interval only.
        { "empty scale", { { 0, 2, 5, 9 }, { 4 }, 2, 6, 1, 127, 3 }, { {}, {}, 3, 3, 1, 127, 0 }, 37.0f, -5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BlockRunner r (standalone, 44100.0, 512);
        auto setScale = [&r] (char l, const Scale& s)
        {
            for (int i = 0; i < 12; ++i)
                r.set (params::noteId (l, i), std::find (s.notes.begin(), s.notes.end(), i) != s.notes.end());
            for (int j = 0; j < 6; ++j)
                r.set (params::restId (l, j), std::find (s.rests.begin(), s.rests.end(), j) != s.rests.end());
            const juce::String p = juce::String::charToString (l);
            r.set (p + "OctMin", (float) s.octMin);
            r.set (p + "OctMax", (float) s.octMax);
            r.set (p + "VelMin", (float) s.velMin);
            r.set (p + "VelMax", (float) s.velMax);
            r.set (p + "Root", (float) s.root);
        };
        setScale ('a', c.a);
        setScale ('b', c.b);
        r.set ("morphPos", c.morph);
        r.set ("transpose", (float) c.transpose);
        r.set ("intervalMode", 2.0f);
        r.set ("lengthMode", 2.0f);
        r.set ("internalTempo", 120.0f);

        const juce::int64 seed = 0x1234abcd5678LL;
        r.seed (seed);
        r.p().transportPlaying.store (true);
        r.runSamples (44100 * 12, 512);

        const auto history = r.history();
        const auto ons = r.noteOns();
        ASSERT_LT (r.p().noteHistoryCount.load(), VeskAudioProcessor::historySize);
        ASSERT_GT (history.size(), 10u);

        // The model: the same slots, drawn from drand48 in the order of the slot table.
        gentest::Drand48 rng (seed);
        const double m = (double) r.get ("morphPos") / 100.0;
        std::vector<int> modelHistory;
        std::vector<std::pair<int, int>> modelOns;
        std::vector<double> modelOnBeats;
        int lastInterval = -1, lastLength = -1;
        double t = 0.0;

        while (modelHistory.size() < history.size())
        {
            const bool isB = rng.nextDouble() >= 1.0 - m;
            const auto& s = isB ? c.b : c.a;
            const int numNotes = (int) s.notes.size();
            const int count = numNotes + (int) s.rests.size();

            if (count == 0)
            {
                lastInterval = rng.nextInt (4);
                t += params::randomPoolBars[lastInterval] * 4.0;
                continue;
            }

            const int k = rng.nextInt (count);
            const int bit = isB ? 0x100 : 0;

            if (k >= numNotes)
            {
                const int j = s.rests[(size_t) (k - numNotes)];
                modelHistory.push_back (j | 0x200 | bit);
                t += params::restBars[j] * 4.0;
                continue;
            }

            const int octLo = vesk::blendBound (c.a.octMin, c.b.octMin, m);
            const int octHi = std::max (octLo, vesk::blendBound (c.a.octMax, c.b.octMax, m));
            const int velLo = vesk::blendBound (c.a.velMin, c.b.velMin, m);
            const int velHi = std::max (velLo, vesk::blendBound (c.a.velMax, c.b.velMax, m));
            const int octave = octLo + rng.nextInt (octHi - octLo + 1);
            lastInterval = rng.nextInt (4);
            const int pitch = 12 * octave + s.root + s.notes[(size_t) k] + c.transpose + 24;
            const double slot = t;
            t += params::randomPoolBars[lastInterval] * 4.0;

            if (pitch < 0 || pitch > 127)
                continue;

            const int velocity = velLo + rng.nextInt (velHi - velLo + 1);
            lastLength = rng.nextInt (4);
            modelHistory.push_back (pitch | velocity << 10 | bit);
            modelOns.emplace_back (pitch, velocity);
            modelOnBeats.push_back (slot);
        }

        EXPECT_EQ (history, modelHistory);
        ASSERT_EQ (ons.size(), modelOns.size());

        for (size_t i = 0; i < ons.size(); ++i)
        {
            EXPECT_EQ (ons[i].data1, modelOns[i].first) << i;
            EXPECT_EQ (ons[i].data2, modelOns[i].second) << i;
            EXPECT_NEAR ((double) ons[i].sample, modelOnBeats[i] * 60.0 / 120.0 * 44100.0, 1.0) << i;
        }

        EXPECT_EQ (r.p().randomIntervalIndex.load(), lastInterval);
        if (lastLength >= 0)
        {
            EXPECT_EQ (r.p().randomLengthIndex.load(), lastLength);
        }
    }
}

TEST (Generator, NoteLengthAgainstTheInterval)
{
    struct Case
    {
        int length;
        double offAfterBeats; // where each note ends, from its slot
    };

    // Interval 1/4 bar (one beat): a 1/2-bar note is cut by the next note-on, a 1/16 leaves a gap.
    const Case cases[] = { { 3, 1.0 }, { 6, 0.25 }, { 4, 1.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        BlockRunner r (standalone, 44100.0, 441);
        singleNote (r);
        syncTiming (r, div1_4, c.length);
        r.p().transportPlaying.store (true);
        r.runSamples (44100 * 3, 441);

        const auto& ev = r.events;
        std::vector<juce::int64> offs, ons;
        for (size_t i = 0; i < ev.size(); ++i)
        {
            if (ev[i].isNoteOff())
            {
                offs.push_back (ev[i].sample);
                EXPECT_EQ (ev[i].status, 0x80);
                EXPECT_EQ (ev[i].data1, 72);
                EXPECT_EQ (ev[i].data2, 0);
                // A note cut by the next one: its note-off comes first, at the same sample.
                if (c.offAfterBeats == 1.0)
                {
                    ASSERT_LT (i + 1, ev.size());
                    EXPECT_TRUE (ev[i + 1].isNoteOn());
                    EXPECT_EQ (ev[i + 1].sample, ev[i].sample);
                }
            }
            else if (ev[i].isNoteOn())
            {
                ons.push_back (ev[i].sample);
            }
        }

        ASSERT_GE (ons.size(), 5u);
        ASSERT_GE (offs.size(), 4u);
        for (size_t k = 0; k < offs.size(); ++k)
            EXPECT_NEAR ((double) (offs[k] - ons[k]), c.offAfterBeats * 22050.0, 1.0);
    }
}

TEST (Generator, StopEndsTheHeldNoteAndPanicWorksWhileStopped)
{
    BlockRunner r (standalone, 44100.0, 512);
    singleNote (r);
    syncTiming (r, div1_4, 2); // long notes: one is held when the transport stops
    r.p().transportPlaying.store (true);
    r.runSamples (44100, 512);
    ASSERT_EQ (r.p().soundingNote.load(), 72);

    r.p().transportPlaying.store (false);
    const auto stop = r.run (512);
    ASSERT_EQ (stop.size(), 3u);
    EXPECT_TRUE (stop[0].isNoteOff());
    EXPECT_EQ (stop[0].data1, 72);
    EXPECT_TRUE (stop[1].isAllNotesOff());
    EXPECT_TRUE (stop[2].isAllNotesOff());
    for (const auto& e : stop)
    {
        EXPECT_EQ (e.sample, r.clock - 512);
        EXPECT_EQ (e.status & 0x0f, 0); // channel 1
    }
    EXPECT_EQ (r.p().soundingNote.load(), -1);
    EXPECT_FALSE (r.p().isPlaying.load());
    EXPECT_EQ (r.p().currentRest.load(), -1);

    EXPECT_TRUE (r.run (512).empty()); // stopped blocks stay silent

    r.p().panicRequested.store (true);
    const auto panic = r.run (512);
    ASSERT_EQ (panic.size(), 2u);
    EXPECT_TRUE (panic[0].isAllNotesOff() && panic[1].isAllNotesOff());
    EXPECT_FALSE (r.p().panicRequested.load());
    EXPECT_TRUE (r.run (512).empty()); // a request acts once

    // The next start begins again at the internal clock's beat 0, with its first slot at sample 0.
    r.p().transportPlaying.store (true);
    const auto start = r.run (512);
    ASSERT_EQ (start.size(), 1u);
    EXPECT_TRUE (start[0].isNoteOn());
    EXPECT_EQ (start[0].sample, r.clock - 512);
    EXPECT_EQ (r.p().currentPpq.load(), 0.0);
}

TEST (Generator, PanicWhilePlayingEndsTheNoteAndPlayingGoesOn)
{
    BlockRunner r (standalone, 44100.0, 512);
    singleNote (r);
    syncTiming (r, div1_4, 2);
    r.p().transportPlaying.store (true);
    r.run (512);
    r.p().panicRequested.store (true);
    const auto ev = r.run (512);
    ASSERT_EQ (ev.size(), 3u);
    EXPECT_TRUE (ev[0].isNoteOff());
    EXPECT_TRUE (ev[1].isAllNotesOff() && ev[2].isAllNotesOff());
    EXPECT_EQ (r.p().soundingNote.load(), -1);

    r.runSamples (44100, 512);
    EXPECT_GE (r.noteOns().size(), 2u);
}

// The plug-in path: the host's play head starts, stops and positions the generator.
TEST (Generator, HostPlayHeadDrivesTheClock)
{
    BlockRunner r (plugin, 44100.0, 512);
    singleNote (r);
    syncTiming (r, div1_4, div1_8);

    // No play head position: not playing.
    r.hostSilent();
    EXPECT_TRUE (r.run (512).empty());
    EXPECT_FALSE (r.p().isPlaying.load());

    // Host at 90 BPM from beat 10: the first slot at the block start, then one per beat.
    r.host (true, 90.0, 10.0);
    r.runSamples (44100 * 4, 512);
    EXPECT_TRUE (r.p().isPlaying.load());
    const auto ons = r.noteOns();
    ASSERT_GE (ons.size(), 5u);
    EXPECT_EQ (ons[0].sample, 512);
    for (size_t k = 1; k < ons.size(); ++k)
        EXPECT_NEAR ((double) (ons[k].sample - ons[0].sample), k * 29400.0, 1.0);

    // The host stops: note-off (if held) and two All Notes Off.
    r.host (false, 90.0, r.hostPpq);
    const auto stop = r.run (512);
    ASSERT_GE (stop.size(), 2u);
    EXPECT_TRUE (stop[stop.size() - 1].isAllNotesOff() && stop[stop.size() - 2].isAllNotesOff());
    EXPECT_FALSE (r.p().isPlaying.load());
}

TEST (Generator, HostJumpsBackAndForward)
{
    BlockRunner r (plugin, 44100.0, 512);
    singleNote (r);
    syncTiming (r, div1_4, 2); // notes longer than the interval: one is always held
    r.host (true, 120.0, 16.0);
    r.runSamples (44100 * 2, 512);
    ASSERT_GE (r.p().soundingNote.load(), 0);

    // Loop back 8.5 beats, to between two beats: All Notes Off and a resync at the new position,
    // whose first slot and sweep start wait for the host's next beat.
    r.hostPpq -= 8.5;
    const auto back = r.run (512);
    ASSERT_EQ (back.size(), 3u);
    EXPECT_TRUE (back[0].isNoteOff());
    EXPECT_TRUE (back[1].isAllNotesOff() && back[2].isAllNotesOff());
    for (const auto& e : back)
        EXPECT_EQ (e.sample, r.clock - 512);
    const double backAt = r.hostPpq - 512 * 2.0 / 44100.0;
    EXPECT_DOUBLE_EQ (r.p().currentPpq.load(), backAt);
    EXPECT_DOUBLE_EQ (VeskGeneratorTestAccess::nextNoteBeat (r.p()), std::ceil (backAt));
    EXPECT_DOUBLE_EQ (VeskGeneratorTestAccess::sweepStartBeat (r.p()), std::ceil (backAt));

    // A jump back smaller than the threshold (0.1 beat here) is ordinary playing.
    r.run (512);
    r.hostPpq -= 0.05;
    for (const auto& e : r.run (512))
        EXPECT_FALSE (e.isAllNotesOff());

    // Forward 8 beats: no All Notes Off; the held note ends at once and the pending slot moves to
    // the host's next beat.
    r.runSamples (44100 / 2 + 256, 512);
    r.hostPpq += 8.0;
    const double fwdAt = r.hostPpq;
    const auto jumped = r.clock;
    const auto before = r.events.size();
    r.runSamples (44100, 512);
    ASSERT_GT (r.events.size(), before + 2);
    EXPECT_TRUE (r.events[before].isNoteOff());
    EXPECT_EQ (r.events[before].sample, jumped);
    EXPECT_TRUE (r.events[before + 1].isNoteOn());
    EXPECT_NEAR ((double) r.events[before + 1].sample, (double) jumped + (std::ceil (fwdAt) - fwdAt) * 22050.0, 1.0);
    for (auto i = before; i < r.events.size(); ++i)
        EXPECT_FALSE (r.events[i].isAllNotesOff());
}

// On the host's clock a run starts on the host's grid, counted from its beat 0, wherever
// playback starts or jumps to: Sync on the interval's lines, Random on sixteenths (the
// pool's finest, which every random interval and rest keeps), Free at the position itself.
TEST (Generator, HostStartsOnTheHostsGrid)
{
    constexpr double rate = 48000.0, samplesPerBeat = 24000.0; // 120 BPM
    constexpr double sample = 1.0 / samplesPerBeat;

    struct Mode
    {
        const char* name;
        int intervalMode;
        int division;
        double step; // beats between lines; 0: Free, one beat (0.5 s) from a start on the sixteenths,
                     // or from the position after a jump forward
    };

    const Mode modes[] = { { "Sync 1/16", 0, div1_16, 0.25 },
                           { "Sync 1/4", 0, div1_4, 1.0 },
                           { "Sync 1 bar", 0, 2, 4.0 },
                           { "Random", 2, div1_16, 0.25 },
                           { "Free", 1, div1_16, 0.0 } };

    struct Case
    {
        const char* name;
        double rolling;   // from a roll at this beat, else (a negative value) a start from stopped
        double beat;      // where the host starts or jumps to
        double first[4];  // the first slot for each mode but Free, which starts as Random does
    };

    const Case cases[] = {
        { "on a line", -1.0, 4.0, { 4.0, 4.0, 4.0, 4.0 } },
        { "a thousandth of a sample past a line", -1.0, 4.0 + 0.001 * sample, { 4.0, 4.0, 4.0, 4.0 } },
        { "a sample before a line", -1.0, 4.0 - sample, { 4.0, 4.0, 4.0, 4.0 } },
        { "a sample past a line", -1.0, 4.0 + sample, { 4.25, 5.0, 8.0, 4.25 } },
        { "between lines (sample 49000)", -1.0, 49000.0 * sample, { 2.25, 3.0, 4.0, 2.25 } },
        { "before the host's beat 0", -1.0, -0.3, { -0.25, 0.0, 0.0, -0.25 } },
        { "a loop back between lines", 20.0, 8.1, { 8.25, 9.0, 12.0, 8.25 } },
        { "a loop back to a bar", 20.0, 8.0, { 8.0, 8.0, 8.0, 8.0 } },
        { "a jump forward between lines", 2.0, 37.3, { 37.5, 38.0, 40.0, 37.5 } },
        { "a jump forward to a bar", 2.0, 40.0, { 40.0, 40.0, 40.0, 40.0 } },
    };

    for (const auto& c : cases)
    {
        for (size_t m = 0; m < std::size (modes); ++m)
        {
            const auto& mode = modes[m];
            SCOPED_TRACE (testing::Message() << c.name << ", " << mode.name);
            BlockRunner r (plugin, rate, 512);
            singleNote (r);
            syncTiming (r, mode.division, div1_128);
            r.set ("intervalMode", (float) mode.intervalMode);
            r.set ("intervalFree", 0.5f);

            if (c.rolling >= 0.0)
            {
                r.host (true, 120.0, c.rolling);
                r.runSamples (24000, 512);
            }

            const bool forward = c.rolling >= 0.0 && c.beat > c.rolling;
            const double sweepStart = VeskGeneratorTestAccess::sweepStartBeat (r.p());
            r.host (true, 120.0, c.beat);
            const auto start = r.clock;
            const auto startEvents = r.events.size();
            r.runSamples (10 * 24000, 512); // past the second line of the longest grid

            const double first = mode.step > 0.0 ? c.first[m] : (forward ? c.beat : c.first[3]);
            if (forward)
            {
                EXPECT_DOUBLE_EQ (VeskGeneratorTestAccess::sweepStartBeat (r.p()), sweepStart) << "the sweep goes on";
                for (auto i = startEvents; i < r.events.size(); ++i)
                    EXPECT_FALSE (r.events[i].isAllNotesOff());
            }
            else
            {
                EXPECT_DOUBLE_EQ (VeskGeneratorTestAccess::sweepStartBeat (r.p()), first) << "the sweep starts with it";
            }

            std::vector<double> beats; // of the note-ons since the start, by their samples
            for (auto i = startEvents; i < r.events.size(); ++i)
                if (r.events[i].isNoteOn())
                    beats.push_back (c.beat + (double) (r.events[i].sample - start) * sample);

            ASSERT_GE (beats.size(), 2u);
            EXPECT_NEAR (beats[0], first, 1.0001 * sample);

            for (size_t k = 1; k < beats.size(); ++k)
            {
                if (mode.intervalMode == 0)
                {
                    EXPECT_NEAR (beats[k], first + (double) k * mode.step, 1.0001 * sample) << k;
                }
                else if (mode.intervalMode == 2)
                {
                    const double sixteenths = beats[k] * 4.0;
                    EXPECT_LE (std::abs (sixteenths - std::round (sixteenths)) / 4.0, 1.0001 * sample) << k;
                }
                else
                {
                    EXPECT_NEAR (beats[k], first + (double) k, 1.0001 * sample) << k;
                }
            }
        }
    }
}

// A shorter interval chosen while a start waits for the host's next line starts on that line.
TEST (Generator, ShorterIntervalWhileWaitingForTheGridStartsOnTheLine)
{
    BlockRunner r (plugin, 48000.0, 480);
    singleNote (r);
    syncTiming (r, 2, div1_128); // one bar
    r.host (true, 120.0, 4.1);
    r.runSamples (4800, 480); // to beat 4.3
    EXPECT_TRUE (r.noteOns().empty());

    r.set ("intervalSync", (float) div1_16);
    r.runSamples (24000 * 5, 480);
    const auto ons = r.noteOns();
    ASSERT_GE (ons.size(), 2u);
    EXPECT_NEAR ((double) ons[0].sample, (8.0 - 4.1) * 24000.0, 1.0);
    EXPECT_NEAR ((double) (ons[1].sample - ons[0].sample), 6000.0, 1.0);
}

TEST (Generator, HostTempoAndFreeRun)
{
    // A position without a tempo uses the internal tempo.
    {
        BlockRunner r (plugin, 44100.0, 512);
        singleNote (r);
        syncTiming (r, div1_4, div1_16);
        r.set ("internalTempo", 60.0f);
        r.host (true, 60.0, 0.0);
        r.hostHasBpm = false;
        r.runSamples (44100 * 3 + 512, 512);
        const auto ons = r.noteOns();
        ASSERT_EQ (ons.size(), 4u);
        for (size_t k = 1; k < ons.size(); ++k)
            EXPECT_NEAR ((double) (ons[k].sample - ons[k - 1].sample), 44100.0, 1.0);
    }

    // Free-Run: the host's play state starts and stops the generator, the internal tempo times it,
    // and the internal beat starts at 0 on each host start.
    BlockRunner r (plugin, 44100.0, 512);
    singleNote (r);
    syncTiming (r, div1_4, div1_16);
    r.set ("tempoSource", 1.0f);
    r.set ("internalTempo", 120.0f);
    r.host (true, 90.0, 50.0);
    r.run (512);
    EXPECT_EQ (r.p().currentPpq.load(), 0.0);
    r.runSamples (44100 * 2, 512);
    auto ons = r.noteOns();
    ASSERT_GE (ons.size(), 4u);
    EXPECT_NEAR ((double) (ons[1].sample - ons[0].sample), 22050.0, 1.0);

    r.host (false, 90.0, 60.0);
    r.run (512);
    r.host (true, 90.0, 70.0);
    r.run (512);
    EXPECT_EQ (r.p().currentPpq.load(), 0.0);

    // Switching the source while playing is a clock change: All Notes Off and a resync at the
    // host's position, between two beats here: the first slot waits for the host's next beat.
    r.runSamples (44100, 512);
    r.set ("tempoSource", 0.0f);
    const auto change = r.run (512);
    ASSERT_GE (change.size(), 2u);
    EXPECT_TRUE (change[change.size() - 2].isAllNotesOff() && change.back().isAllNotesOff());
    const double changeAt = r.hostPpq - 512 * 90.0 / 60.0 / 44100.0;
    EXPECT_DOUBLE_EQ (r.p().currentPpq.load(), changeAt);
    EXPECT_DOUBLE_EQ (VeskGeneratorTestAccess::nextNoteBeat (r.p()), std::ceil (changeAt));
}

// A tempo change keeps a Free interval's length in seconds; a Sync interval follows the beats.
TEST (Generator, TempoChangeRescalesFreeTimes)
{
    struct Case
    {
        int intervalMode;
        juce::int64 secondNoteAt;
    };

    const Case cases[] = { { 1, 22050 }, { 0, 33075 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.intervalMode);
        BlockRunner r (plugin, 44100.0, 441);
        singleNote (r);
        r.set ("intervalMode", (float) c.intervalMode);
        r.set ("intervalFree", 0.5f); // one beat at 120 BPM
        r.set ("intervalSync", (float) div1_4);
        r.set ("lengthMode", 0.0f);
        r.set ("lengthSync", (float) div1_128);
        r.host (true, 120.0, 0.0);
        r.runSamples (11025, 441); // to beat 0.5
        r.hostBpm = 60.0;
        r.runSamples (44100 * 2, 441);

        const auto ons = r.noteOns();
        ASSERT_GE (ons.size(), 3u);
        EXPECT_EQ (ons[0].sample, 0);
        EXPECT_NEAR ((double) ons[1].sample, (double) c.secondNoteAt, 1.0);
        // Afterwards 0.5 s per slot (Free) or one beat at 60 BPM (Sync).
        EXPECT_NEAR ((double) (ons[2].sample - ons[1].sample), c.intervalMode == 1 ? 22050.0 : 44100.0, 1.0);
    }
}

TEST (Generator, ShortenedIntervalTakesEffectAtOnce)
{
    BlockRunner r (standalone, 44100.0, 441);
    singleNote (r);
    syncTiming (r, 2, div1_128); // one bar
    r.p().transportPlaying.store (true);
    r.run (441);
    r.runSamples (441 * 9, 441); // to beat 0.2
    r.set ("intervalSync", (float) div1_4);
    r.runSamples (44100, 441);
    const auto ons = r.noteOns();
    ASSERT_GE (ons.size(), 2u);
    // Pulled in to one beat after the block start at beat 0.2.
    EXPECT_NEAR ((double) ons[1].sample, 4410.0 + 22050.0, 1.0);
}

// A restart or a host jump back ends any rest: the end of a rest from before it must not hold a
// shortened interval back.
TEST (Generator, ShortenedIntervalAfterARestartIgnoresAnOldRest)
{
    struct Case
    {
        const char* name;
        juce::AudioProcessor::WrapperType type;
        double restartBeat; // where the second run starts
    };

    const Case cases[] = { { "stand-alone restart", standalone, 0.0 }, { "host jump back", plugin, 16.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BlockRunner r (c.type, 44100.0, 441);
        r.setScale ('a', {}, { 0 }, 4, 4, 100, 100); // only two-bar rests: one runs to 8 beats ahead
        r.set ("morphPos", 0.0f);
        syncTiming (r, div1_4, div1_128);
        r.host (true, 120.0, 20.0);
        r.p().transportPlaying.store (true);
        r.run (441);
        ASSERT_EQ (r.p().currentRest.load(), 0);

        if (c.type == standalone)
        {
            r.p().transportPlaying.store (false);
            r.run (441);
            r.p().transportPlaying.store (true);
        }
        else
        {
            r.hostPpq = c.restartBeat;
        }

        r.setScale ('a', { 0 }, {}, 4, 4, 100, 100);
        syncTiming (r, 0, div1_128); // four bars
        const auto start = r.clock;
        r.run (441);
        r.runSamples (441 * 9, 441); // a fifth of a beat in
        r.set ("intervalSync", (float) div1_4);
        r.runSamples (44100, 441);

        std::vector<juce::int64> ons;
        for (const auto& e : r.noteOns())
            if (e.sample >= start)
                ons.push_back (e.sample - start);

        ASSERT_GE (ons.size(), 2u);
        EXPECT_EQ (ons[0], 0);
        EXPECT_NEAR ((double) ons[1], 4410.0 + 22050.0, 1.0); // one beat after the block at beat 0.2
    }
}

TEST (Generator, MorphBlendsScaleChoiceAndRanges)
{
    struct Case
    {
        float morph;
        std::vector<int> pitches;
        int velLo, velHi;
        int scaleBits; // 1 = A seen, 2 = B seen
    };

    // A: octaves 3..5, velocity 10..20, B: octaves 6..7, velocity 100..110; both only C.
    const Case cases[] = {
        { 0.0f, { 60, 72, 84 }, 10, 20, 1 },
        { 100.0f, { 96, 108 }, 100, 110, 2 },
        { 50.0f, { 84, 96 }, 55, 65, 3 }, // octaves 4.5 -> 5 and 6 whatever the scale
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.morph);
        BlockRunner r (standalone, 44100.0, 512);
        r.setScale ('a', { 0 }, {}, 3, 5, 10, 20);
        r.setScale ('b', { 0 }, {}, 6, 7, 100, 110);
        r.set ("morphPos", c.morph);
        syncTiming (r, div1_16, div1_16);
        r.p().transportPlaying.store (true);
        r.runSamples (44100 * 10, 512);

        std::set<int> pitches;
        int seen = 0;
        for (const auto& e : r.noteOns())
        {
            pitches.insert (e.data1);
            EXPECT_GE (e.data2, c.velLo);
            EXPECT_LE (e.data2, c.velHi);
        }
        for (const auto h : r.history())
            seen |= (h & 0x100) ? 2 : 1;

        EXPECT_EQ (pitches, std::set<int> (c.pitches.begin(), c.pitches.end()));
        EXPECT_EQ (seen, c.scaleBits);
        EXPECT_DOUBLE_EQ (r.p().morphDisplay.load(), (double) c.morph);
    }
}

TEST (Generator, PitchOutsideTheMidiRangeIsDropped)
{
    BlockRunner r (standalone, 44100.0, 512);
    singleNote (r);
    syncTiming (r, div1_4, 1); // two bars: the first note is still held when the next ones drop
    r.p().transportPlaying.store (true);
    r.run (512);
    ASSERT_EQ (r.p().lastNote.load(), 72);

    r.setScale ('a', { 11 }, {}, 8, 8, 100, 100, 11);
    r.set ("transpose", 24.0f);
    r.runSamples (44100 * 3, 512);

    EXPECT_EQ (r.noteOns().size(), 1u);
    EXPECT_EQ (r.p().noteHistoryCount.load(), 1);
    EXPECT_EQ (r.p().lastNote.load(), 72);
    // The held note ends at its own length (two bars = eight beats), not before.
    EXPECT_EQ (r.p().soundingNote.load(), 72);
    r.runSamples (44100 * 2, 512);
    EXPECT_EQ (r.p().soundingNote.load(), -1);
    EXPECT_EQ (ofKind (r.events, &Event::isNoteOff).size(), 1u);
}

TEST (Generator, RestLetsTheHeldNoteRunAndDelaysTheNextSlot)
{
    BlockRunner r (standalone, 44100.0, 441);
    singleNote (r);
    syncTiming (r, div1_4, 3); // notes of two beats, slots every beat
    r.p().transportPlaying.store (true);
    r.run (441);
    r.setScale ('a', {}, { 3 }, 4, 4, 100, 100); // only one-beat rests from now on
    r.runSamples (22050 + 441 * 2, 441);         // past the slot at beat 1

    EXPECT_EQ (r.p().currentRest.load(), 3);
    EXPECT_EQ (r.p().currentRestScale.load(), 0);
    EXPECT_EQ (r.p().soundingNote.load(), 72); // the note runs on through the rest
    EXPECT_EQ (r.history().back(), 3 | 0x200);

    r.setScale ('a', { 0 }, {}, 4, 4, 100, 100);
    r.runSamples (44100, 441);
    const auto ons = r.noteOns();
    ASSERT_GE (ons.size(), 2u);
    EXPECT_NEAR ((double) ons[1].sample, 44100.0, 1.0); // the rest's end
    const auto offs = ofKind (r.events, &Event::isNoteOff);
    ASSERT_GE (offs.size(), 1u);
    EXPECT_NEAR ((double) offs[0].sample, 44100.0, 1.0); // its own end, two beats in
}

TEST (Generator, FreezeInARestAfterANoteAndOnRelease)
{
    // After a note, nothing held: the last note is struck again and holds until release.
    {
        BlockRunner r (standalone, 44100.0, 441);
        singleNote (r, 4, 93);
        syncTiming (r, div1_4, div1_16);
        r.p().transportPlaying.store (true);
        r.runSamples (441 * 20, 441); // the note (0.25 beat) has ended at 0.4 beat
        ASSERT_EQ (r.p().soundingNote.load(), -1);

        r.set ("freeze", 1.0f);
        const auto strike = r.run (441);
        ASSERT_EQ (strike.size(), 1u);
        EXPECT_TRUE (strike[0].isNoteOn());
        EXPECT_EQ (strike[0].data1, 72);
        EXPECT_EQ (strike[0].data2, 93);
        EXPECT_EQ (strike[0].sample, r.clock - 441);
        EXPECT_EQ (r.p().soundingNote.load(), 72);
        EXPECT_EQ (r.p().noteHistoryCount.load(), 1);

        const auto before = r.events.size();
        r.runSamples (44100 * 2, 441); // nothing while frozen, the note holds
        EXPECT_EQ (r.events.size(), before);

        r.set ("freeze", 0.0f);
        const auto release = r.run (441);
        ASSERT_EQ (release.size(), 2u);
        EXPECT_TRUE (release[0].isNoteOff());
        EXPECT_TRUE (release[1].isNoteOn()); // a new slot at once
        EXPECT_EQ (release[0].sample, r.clock - 441);
        EXPECT_EQ (release[1].sample, r.clock - 441);
    }

    // In a rest: nothing is struck, and the rest shows until freeze ends and the rest has passed.
    {
        BlockRunner r (standalone, 44100.0, 441);
        singleNote (r);
        syncTiming (r, div1_4, div1_16);
        r.p().transportPlaying.store (true);
        r.run (441);
        r.setScale ('a', {}, { 3 }, 4, 4, 100, 100);
        r.runSamples (22050 + 441, 441); // the rest of one beat from beat 1
        ASSERT_EQ (r.p().currentRest.load(), 3);

        r.set ("freeze", 1.0f);
        const auto before = r.events.size();
        r.runSamples (44100 * 2, 441);
        EXPECT_EQ (r.events.size(), before);
        EXPECT_EQ (r.p().currentRest.load(), 3);

        r.setScale ('a', { 0 }, {}, 4, 4, 100, 100);
        r.set ("freeze", 0.0f);
        const auto release = r.run (441);
        ASSERT_EQ (release.size(), 1u);
        EXPECT_TRUE (release[0].isNoteOn());
        EXPECT_EQ (r.p().currentRest.load(), -1);
    }

    // While a note is held: it sounds on past its end and stops at the release block's start.
    {
        BlockRunner r (standalone, 44100.0, 441);
        singleNote (r);
        syncTiming (r, div1_4, div1_8);
        r.p().transportPlaying.store (true);
        r.run (441);
        r.set ("freeze", 1.0f);
        r.runSamples (44100, 441);
        EXPECT_EQ (r.events.size(), 1u);
        EXPECT_EQ (r.p().soundingNote.load(), 72);
        r.set ("freeze", 0.0f);
        const auto release = r.run (441);
        ASSERT_EQ (release.size(), 2u);
        EXPECT_TRUE (release[0].isNoteOff());
        EXPECT_EQ (release[0].sample, r.clock - 441);
    }
}

TEST (Generator, ControllerLearningOnAnyChannel)
{
    BlockRunner r (standalone, 44100.0, 512);
    EXPECT_EQ (r.p().morphCC.load(), -1);

    // Not learned: controllers change nothing and never reach the output.
    EXPECT_TRUE (r.run (512, { cc (1, 7, 100) }).empty());
    EXPECT_EQ (r.get ("morphPos"), 0.0f);

    r.p().ccLearnArmed.store (true);
    EXPECT_TRUE (r.run (512, { cc (5, 21, 127) }).empty());
    EXPECT_FALSE (r.p().ccLearnArmed.load());
    EXPECT_EQ (r.p().morphCC.load(), 21);
    EXPECT_FLOAT_EQ (r.get ("morphPos"), 100.0f); // the learning message moves the morph too

    r.run (512, { cc (3, 22, 0), juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });
    EXPECT_FLOAT_EQ (r.get ("morphPos"), 100.0f);

    r.run (512, { cc (16, 21, 64) });
    EXPECT_NEAR (r.get ("morphPos"), 64.0f / 127.0f * 100.0f, 1.0e-3);

    // In buffer order: the last message of the block wins.
    r.run (512, { cc (1, 21, 0), cc (2, 21, 127) });
    EXPECT_FLOAT_EQ (r.get ("morphPos"), 100.0f);
}

// Channel mode messages (120 to 127) are no controllers: Ardour sends 121 and 123 on all 16
// channels at each stop, and neither an armed learn nor a learned morph takes them.
TEST (Generator, ChannelModeMessagesAreNeitherLearnedNorFollowed)
{
    BlockRunner r (standalone, 44100.0, 512);
    r.set ("morphPos", 40.0f);
    r.p().ccLearnArmed.store (true);

    for (int channel = 1; channel <= 16; ++channel)
        r.run (512, { cc (channel, 121, 0), cc (channel, 123, 0) });

    for (int number = 120; number <= 127; ++number)
        r.run (512, { cc (1, number, 127) });

    EXPECT_TRUE (r.p().ccLearnArmed.load()) << "still waiting for a controller";
    EXPECT_EQ (r.p().morphCC.load(), -1);
    EXPECT_FLOAT_EQ (r.get ("morphPos"), 40.0f);

    r.run (512, { cc (2, 123, 0), cc (2, 119, 127) });
    EXPECT_FALSE (r.p().ccLearnArmed.load());
    EXPECT_EQ (r.p().morphCC.load(), 119);
    EXPECT_FLOAT_EQ (r.get ("morphPos"), 100.0f);

    // One of them set as the morph's controller (as an older state may hold) is not followed.
    r.p().morphCC.store (123);
    r.run (512, { cc (1, 123, 0) });
    EXPECT_FLOAT_EQ (r.get ("morphPos"), 100.0f);
}

// The 4096-event cap: the block stops there and the pending slots follow in the next block.
TEST (Generator, EventCapBoundsABlock)
{
    BlockRunner r (standalone, 1000.0, 65536);
    singleNote (r);
    syncTiming (r, div1_128, div1_128);
    r.set ("internalTempo", 300.0f);
    r.p().transportPlaying.store (true);

    const auto first = r.run (65536);
    EXPECT_EQ (first.size(), (size_t) vesk::maxEventsPerBlock);
    for (size_t i = 1; i < first.size(); ++i)
        ASSERT_LE (first[i - 1].sample, first[i].sample);

    // Another long block carries on with the slots left over (2048 of them were played), all due
    // at its sample 0: the threshold is two such blocks, so nothing is skipped.
    const auto second = r.run (65536);
    ASSERT_EQ (second.size(), (size_t) vesk::maxEventsPerBlock);
    EXPECT_EQ (second.front().sample, 65536);
    EXPECT_EQ (second.back().sample, 65536);

    // A short block after that finds the slot far behind and moves it to its start instead of
    // playing a burst: a note at its start, then the grid goes on (82 slots in 2.56 beats).
    const auto third = r.run (512);
    ASSERT_FALSE (third.empty());
    EXPECT_LT (third.size(), 200u);
    EXPECT_TRUE (third[0].isNoteOn());
    EXPECT_EQ (third[0].sample, 2 * 65536);
    EXPECT_GT (third.back().sample, 2 * 65536 + 500);
}

TEST (Generator, SteadyProcessingAllocatesNothing)
{
    struct Case
    {
        const char* name;
        juce::AudioProcessor::WrapperType type;
        bool synthOn;
    };

    const Case cases[] = { { "stand-alone, synth", standalone, true },
                           { "stand-alone, MIDI", standalone, false },
                           { "plug-in", plugin, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BlockRunner r (c.type, 44100.0, 512);
        r.setScale ('a', { 0, 2, 4, 7, 11 }, { 4, 5 }, 4, 6, 70, 115);
        syncTiming (r, div1_16, div1_16);
        r.set ("intervalMode", 2.0f);
        r.set ("autoSweep", 1.0f);
        r.p().synthOn.store (c.synthOn);
        r.p().transportPlaying.store (true);
        r.host (true, 120.0, 0.0);
        r.runSamples (44100, 512);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        std::size_t allocations = 0;
        int events = 0;

        for (int block = 0; block < 2000; ++block)
        {
            juce::AudioPlayHead::PositionInfo info;
            info.setIsPlaying (true);
            info.setBpm (120.0);
            info.setPpqPosition (1000.0 + block * 512 * 2.0 / 44100.0);
            r.playHead.position = info;

            testsupport::AllocationCounter counter;
            r.p().processBlock (buffer, midi);
            allocations += counter.count();
            events += midi.getNumEvents();
        }

        EXPECT_EQ (allocations, 0u);
        EXPECT_GT (events, 50);
    }
}

// LV2 hosts send a position only when the transport changes, and JUCE's wrapper passes it on only
// in that block: the LV2 build keeps it rolling. Other formats take the play head as it comes.
TEST (Generator, Lv2KeepsTheHostPositionBetweenTransportMessages)
{
    struct Case
    {
        juce::AudioProcessor::WrapperType type;
        bool keepsPlaying;
    };

    const Case cases[] = { { juce::AudioProcessor::wrapperType_LV2, true },
                           { juce::AudioProcessor::wrapperType_VST3, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.type);
        BlockRunner r (c.type, 48000.0, 480);
        singleNote (r);
        syncTiming (r, div1_16, div1_16);
        r.manualPlayHead = true;

        // The transport starts at two seconds in, at 120 BPM: a time in samples but no beat.
        juce::AudioPlayHead::PositionInfo start;
        start.setIsPlaying (true);
        start.setBpm (120.0);
        start.setTimeInSamples (96000);
        r.playHead.position = start;
        r.run (480);
        EXPECT_TRUE (r.p().isPlaying.load());

        r.playHead.position = {};
        r.runSamples (48000 * 2, 480);

        if (! c.keepsPlaying)
        {
            EXPECT_FALSE (r.p().isPlaying.load());
            EXPECT_EQ (r.noteOns().size(), 1u);
            continue;
        }

        EXPECT_TRUE (r.p().isPlaying.load());
        EXPECT_NEAR (r.p().currentPpq.load(), 4.0 + (r.clock - 480) * 2.0 / 48000.0, 1.0e-9);
        const auto ons = r.noteOns();
        ASSERT_EQ (ons.size(), 17u); // beat 4 to beat 8 in sixteenths, and the slot at beat 8
        for (size_t k = 0; k < ons.size(); ++k)
            EXPECT_NEAR ((double) ons[k].sample, k * 6000.0, 1.0) << k;

        // A beat position from the host wins over the derived one.
        juce::AudioPlayHead::PositionInfo relocate = start;
        relocate.setPpqPosition (1.0);
        r.playHead.position = relocate;
        const auto back = r.run (480);
        // A jump back onto a line, as a loop's wrap lands: the held note ends, then the first slot
        // (no All Notes Off: a host that tells only times cannot be told from a loop there).
        ASSERT_EQ (back.size(), 2u);
        EXPECT_TRUE (back[0].isNoteOff());
        EXPECT_TRUE (back[1].isNoteOn());
        EXPECT_DOUBLE_EQ (r.p().currentPpq.load(), 1.0);

        // The host's stop message ends it, and the blocks after it stay stopped.
        juce::AudioPlayHead::PositionInfo stop;
        stop.setIsPlaying (false);
        stop.setBpm (120.0);
        r.playHead.position = stop;
        r.run (480);
        EXPECT_FALSE (r.p().isPlaying.load());
        r.playHead.position = {};
        const auto before = r.events.size();
        r.runSamples (48000, 480);
        EXPECT_FALSE (r.p().isPlaying.load());
        EXPECT_EQ (r.events.size(), before);
    }
}

// A host reporting a zero tempo: no clock work and no notes, but the block still reaches the engine.
TEST (Generator, ZeroHostTempoGeneratesNothing)
{
    BlockRunner r (plugin, 44100.0, 512);
    singleNote (r);
    r.p().synthOn.store (true);
    r.p().outputPeak.store (-1.0f);
    r.host (true, 0.0, 4.0);
    r.runSamples (44100, 512);
    EXPECT_TRUE (r.events.empty());
    EXPECT_TRUE (r.p().isPlaying.load());
    EXPECT_EQ (r.p().currentPpq.load(), 0.0);
    EXPECT_NE (r.p().outputPeak.load(), -1.0f); // the hand-over ran

    // Once the tempo is back, the first playing block starts at the host's position.
    r.hostBpm = 120.0;
    const auto first = r.run (512);
    ASSERT_EQ (first.size(), 1u);
    EXPECT_TRUE (first[0].isNoteOn());
    EXPECT_DOUBLE_EQ (r.p().currentPpq.load(), 4.0);
}
