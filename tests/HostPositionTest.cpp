// The generator's clock when a host reports little: tempo changes mid-roll, a tempo and a time
// but no beat, a relocation, and an audio restart; and the LV2 build's output per block.

#include "GeneratorHarness.h"
#include "generator/GeneratorMath.h"
#include "sound/OutputRouting.h"
#include "support/FakeMidiDevices.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using gentest::BlockRunner;
using gentest::Event;

namespace
{
constexpr int div1_16 = 6;

void oneNoteEverySixteenth (BlockRunner& r)
{
    r.setScale ('a', { 0 }, {}, 4, 4, 100, 100);
    r.setScale ('b', { 0 }, {}, 4, 4, 100, 100);
    r.set ("morphPos", 0.0f);
    r.set ("autoSweep", 0.0f);
    r.set ("intervalMode", 0.0f);
    r.set ("intervalSync", (float) div1_16);
    r.set ("lengthMode", 0.0f);
    r.set ("lengthSync", (float) div1_16);
}

juce::AudioPlayHead::PositionInfo rolling (double bpm, juce::int64 samples)
{
    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (true);
    info.setBpm (bpm);
    info.setTimeInSamples (samples);
    return info;
}

size_t countAllNotesOff (const std::vector<Event>& events)
{
    size_t n = 0;
    for (const auto& e : events)
        n += e.isAllNotesOff() ? 1u : 0u;
    return n;
}

// Every note-on is ended by a note-off of its pitch before the next note-on, and no note-off
// comes for a note that is not held; after a stop nothing may hang.
void expectEveryNoteEndsOnce (const std::vector<Event>& events, bool stopped = false)
{
    int held = -1;

    for (const auto& e : events)
    {
        if (e.isNoteOn())
        {
            EXPECT_EQ (held, -1) << "note-on at " << e.sample << " while " << held << " is held";
            held = e.data1;
        }
        else if (e.isNoteOff())
        {
            EXPECT_EQ ((int) e.data1, held) << "note-off at " << e.sample;
            held = -1;
        }
        else if (e.isAllNotesOff())
        {
            held = -1;
        }
    }

    if (stopped)
    {
        EXPECT_EQ (held, -1) << "a note still hangs at the end";
    }
}

using HostEvents = std::vector<std::pair<juce::int64, Event>>;

// Runs a block of n samples told the host's time, keeping its events at that time.
void runAtHostTime (BlockRunner& r, juce::int64 time, int n, HostEvents& events)
{
    const auto clock = r.clock;
    for (const auto& e : r.run (n))
        events.emplace_back (time + (e.sample - clock), e);
}

// What Ardour 7.3's window tells the plug-in, cycle by cycle: an LV2 gets a time and a tempo, a
// VST3 also a beat rounded to 1/1920 (and, while it loops, the loop's points in beats), with a time
// that does not go below 0. Note events are kept at the host's time they were played at.
struct ArdourWindow
{
    ArdourWindow (juce::AudioProcessor::WrapperType type, std::function<double (double)> beatOfTime,
                  std::function<double (double)> tempoOfTime, int cycleSamples = cycle)
        : r (type, rate, cycleSamples), vst3 (type == juce::AudioProcessor::wrapperType_VST3),
          beatAt (std::move (beatOfTime)), tempoAt (std::move (tempoOfTime)), cycleLength (cycleSamples),
          lagLength (cycleSamples * lag / cycle)
    {
        oneNoteEverySixteenth (r);
        r.manualPlayHead = true;
    }

    void block (bool playing, juce::int64 time, int n)
    {
        auto info = rolling (tempoAt ((double) time), vst3 ? juce::jmax<juce::int64> (time, 0) : time);
        info.setIsPlaying (playing);
        if (vst3)
        {
            info.setPpqPosition (std::round (beatAt ((double) time) * 1920.0) / 1920.0);
            if (loopBeats.ppqEnd > loopBeats.ppqStart)
            {
                info.setIsLooping (true);
                info.setLoopPoints (loopBeats);
            }
        }
        r.playHead.position = info;
        runAtHostTime (r, time, n, events);
    }

    // Rolls whole cycles from time to before end; returns where the next cycle starts.
    juce::int64 roll (juce::int64 time, juce::int64 end)
    {
        for (; time < end; time += cycleLength)
            block (true, time, cycleLength);
        return time;
    }

    // A start at S: stopped while told S + 272, then the cycle of the start split in two (the
    // track's pre-roll from S - 752, then S); returns where the next cycle starts.
    juce::int64 start (juce::int64 at)
    {
        for (int k = 0; k < 8; ++k)
            block (false, at + lagLength, cycleLength);
        block (true, at - (cycleLength - lagLength), cycleLength - lagLength);
        block (true, at, lagLength);
        return at + lagLength;
    }

    static constexpr double rate = 48000.0;
    static constexpr int cycle = 1024, lag = 272;

    BlockRunner r;
    bool vst3;
    std::function<double (double)> beatAt, tempoAt;
    int cycleLength, lagLength; // the track's latency, which Ardour tells the times ahead by
    juce::AudioPlayHead::LoopPoints loopBeats {}; // told to a VST3 while set
    HostEvents events;
};

// What Qtractor 0.9.31 tells an LV2, in whole blocks: a position only in a block whose start is
// in another whole beat than the last block's, and at a locate, a start and a stop; at the
// block's start, with the exact time and tempo and, as the beat, the whole beat in the bar
// counted from 1. Note events are kept at the host time they were played at.
struct QtractorLv2
{
    QtractorLv2 (double tempo, int blockSize)
        : r (juce::AudioProcessor::wrapperType_LV2, rate, blockSize), bpm (tempo), cycle (blockSize)
    {
        oneNoteEverySixteenth (r);
        r.manualPlayHead = true;
    }

    double wholeBeat (juce::int64 time) const { return std::floor ((double) time * bpm / (60.0 * rate)); }

    void block (bool playing, juce::int64 time, bool report)
    {
        r.playHead.position = {};
        if (report)
        {
            auto info = rolling (bpm, time);
            info.setIsPlaying (playing);
            info.setPpqPosition (std::fmod (wholeBeat (time), 4.0) + 1.0);
            r.playHead.position = info;
        }
        runAtHostTime (r, time, cycle, events);
    }

    // A locate to from while stopped, a roll from there to before end, and the stop; returns
    // where it stopped.
    juce::int64 take (juce::int64 from, juce::int64 end)
    {
        block (false, from, true);
        for (int k = 0; k < 4; ++k)
            block (false, from, false);
        auto time = from;
        for (; time < end; time += cycle)
            block (true, time, time == from || wholeBeat (time) != wholeBeat (time - cycle));
        block (false, time, true);
        return time;
    }

    static constexpr double rate = 48000.0;

    BlockRunner r;
    double bpm;
    int cycle;
    HostEvents events;
};
} // namespace

// An LV2 host such as jalv reports a time and a tempo, no beat, and only when the transport
// changes. A slower tempo mid-roll is no jump back: the notes go on, on the new tempo's grid.
TEST (HostPosition, Lv2TempoChangeMidRollKeepsTheBeatContinuous)
{
    const double rate = 48000.0;
    const int block = 480;

    for (const double newTempo : { 90.0, 180.0 })
    {
        SCOPED_TRACE (newTempo);
        BlockRunner r (juce::AudioProcessor::wrapperType_LV2, rate, block);
        oneNoteEverySixteenth (r);
        r.manualPlayHead = true;

        // The transport starts ten seconds in at 120 BPM.
        r.playHead.position = rolling (120.0, 480000);
        r.run (block);
        r.playHead.position = {};
        r.runSamples (48000 - block, block); // one second: beats 20 to 22

        const auto beatBefore = r.p().currentPpq.load();
        const auto changeAt = r.clock;
        r.playHead.position = rolling (newTempo, 480000 + changeAt);
        r.run (block);
        EXPECT_NEAR (r.p().currentPpq.load(), beatBefore + block * 2.0 / rate, 1.0e-9) << "no jump at the change";

        r.playHead.position = {};
        r.runSamples (96000, block);

        std::vector<Event> after;
        for (const auto& e : r.events)
            if (e.sample >= changeAt)
                after.push_back (e);

        EXPECT_EQ (countAllNotesOff (r.events), 0u);

        // Sixteenths of the new tempo, counted from the grid the old one left.
        const double samplesPerSixteenth = rate * 60.0 / newTempo / 4.0;
        std::vector<Event> ons;
        for (const auto& e : after)
            if (e.isNoteOn())
                ons.push_back (e);

        ASSERT_GT (ons.size(), 10u);
        for (size_t k = 1; k < ons.size(); ++k)
            EXPECT_NEAR ((double) (ons[k].sample - ons[k - 1].sample), samplesPerSixteenth, 1.0) << k;

        expectEveryNoteEndsOnce (r.events);
    }
}

// A host that sends the beat (time:beat) may send a tempo change from inside a cycle; JUCE's LV2
// wrapper then hands the whole block that position, without the sample it was sent at. The
// followed beat is the host's from the change on, wherever in the block it came and whether the
// host reports every cycle or only on changes.
TEST (HostPosition, Lv2TempoChangeInsideABlockWithTheHostsBeat)
{
    const double rate = 48000.0;
    const int block = 1024;

    struct Case
    {
        const char* name;
        juce::int64 changeAt; // 120 to 90 BPM here
        juce::int64 reportAt; // the position that tells of it, sent in the block holding this sample
        bool everyBlock;      // else the host reports only on changes
    };

    const Case cases[] = {
        { "sent at the change, inside the block", 192000, 192000, false },
        { "sent at the next block's start", 192000, 192512, false },
        { "at a block's start", 191488, 191488, false },
        { "sent at the change by a host that reports every block", 192000, 192000, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BlockRunner r (juce::AudioProcessor::wrapperType_LV2, rate, block);
        oneNoteEverySixteenth (r);
        r.manualPlayHead = true;

        const auto tempoAt = [&] (juce::int64 t) { return t < c.changeAt ? 120.0 : 90.0; };
        const auto beatAt = [&] (juce::int64 t)
        {
            const double change = (double) c.changeAt / rate * 2.0;
            return t < c.changeAt ? (double) t / rate * 2.0 : change + (double) (t - c.changeAt) / rate * 1.5;
        };
        const auto report = [&] (juce::int64 t)
        {
            auto info = rolling (tempoAt (t), t);
            info.setPpqPosition (beatAt (t));
            return info;
        };

        const juce::int64 reportBlock = c.reportAt / block * block;

        while (r.clock < 288000)
        {
            if (r.clock == reportBlock)
                r.playHead.position = report (c.reportAt);
            else if (r.clock == 0 || c.everyBlock)
                r.playHead.position = report (r.clock);
            else
                r.playHead.position = {};

            r.run (block);

            if (r.clock == reportBlock + 2 * block)
            {
                EXPECT_NEAR (r.p().currentPpq.load(), beatAt (r.clock - block), 1.0e-9);
            }
        }

        EXPECT_EQ (countAllNotesOff (r.events), 0u);

        size_t after = 0;
        for (const auto& on : r.noteOns())
        {
            const double sixteenths = beatAt (on.sample) * 4.0;
            const double samplesPerSixteenth = rate * 60.0 / tempoAt (on.sample) / 4.0;
            EXPECT_LE (std::abs (sixteenths - std::round (sixteenths)) * samplesPerSixteenth, 1.001)
                << "note-on at " << on.sample;
            after += on.sample >= c.changeAt ? 1u : 0u;
        }

        EXPECT_GT (after, 10u);
        expectEveryNoteEndsOnce (r.events);
    }
}

// Under load JACK skips cycles: jalv's next report carries a time ahead of the blocks the plug-in
// ran, at the same tempo. The followed beat moves on with the host's time, so the notes stay on
// the host's grid, with or without an earlier tempo change, and nothing is switched off.
TEST (HostPosition, Lv2SkippedBlocksKeepTheHostsGrid)
{
    const double rate = 48000.0;
    const int block = 500;

    struct Case
    {
        double tempoAfter;    // from one second in; 120 is no change
        juce::int64 skipped;  // host time the plug-in never ran, two seconds in (under a tenth of a
                              // beat: a longer jump moves the pending slot to the new position)
    };

    for (const auto c : { Case { 120.0, 500 }, Case { 120.0, 1500 }, Case { 90.0, 500 }, Case { 90.0, 1500 } })
    {
        SCOPED_TRACE (testing::Message() << c.tempoAfter << " BPM, " << c.skipped << " samples skipped");
        BlockRunner r (juce::AudioProcessor::wrapperType_LV2, rate, block);
        oneNoteEverySixteenth (r);
        r.manualPlayHead = true;

        const juce::int64 changeAt = 48000;
        const auto hostBeat = [&] (juce::int64 t)
        {
            return t < changeAt ? (double) t / rate * 2.0
                                : changeAt / rate * 2.0 + (double) (t - changeAt) / rate * c.tempoAfter / 60.0;
        };

        r.playHead.position = rolling (120.0, 0);
        r.run (block);
        r.playHead.position = {};
        r.runSamples (changeAt - block, block);

        r.playHead.position = rolling (c.tempoAfter, changeAt);
        r.run (block);
        r.playHead.position = {};
        r.runSamples (48000 - block, block);

        // The host's time jumps ahead of the plug-in's by the skipped cycles.
        const auto skipAt = r.clock;
        r.playHead.position = rolling (c.tempoAfter, skipAt + c.skipped);
        r.run (block);
        EXPECT_NEAR (r.p().currentPpq.load(), hostBeat (skipAt + c.skipped), 1.0e-9);
        r.playHead.position = {};
        r.runSamples (96000, block);

        EXPECT_EQ (countAllNotesOff (r.events), 0u);

        // A slot inside the skipped time may play at the start of the block after it; every later
        // note is on the host's 1/16 grid.
        const double samplesPerSixteenth = rate * 60.0 / c.tempoAfter / 4.0;
        size_t checked = 0;
        for (const auto& e : r.events)
        {
            if (! e.isNoteOn() || e.sample < skipAt + block)
                continue;

            const auto sixteenths = hostBeat (e.sample + c.skipped) * 4.0;
            EXPECT_LE (std::abs (sixteenths - std::round (sixteenths)) * samplesPerSixteenth, 1.0)
                << "note-on at host time " << e.sample + c.skipped;
            ++checked;
        }

        EXPECT_GT (checked, 10u);
        expectEveryNoteEndsOnce (r.events);
    }
}

// VST3 hosts may send a tempo and a time in every block but no beat: the beat follows the time,
// and a time that jumps is a relocation.
TEST (HostPosition, ATempoAndATimeWithoutABeatKeepPlaying)
{
    const double rate = 44100.0;
    const int block = 441;
    BlockRunner r (juce::AudioProcessor::wrapperType_VST3, rate, block);
    oneNoteEverySixteenth (r);
    r.manualPlayHead = true;

    juce::int64 time = 0;

    auto runFor = [&] (double bpm, juce::int64 samples)
    {
        for (juce::int64 done = 0; done < samples; done += block)
        {
            r.playHead.position = rolling (bpm, time);
            r.run (block);
            time += block;
        }
    };

    runFor (120.0, 44100 - block); // just short of two beats: eight sixteenths
    EXPECT_EQ (r.noteOns().size(), 8u);
    EXPECT_NEAR (r.p().currentPpq.load(), 2.0 - 2 * block * 2.0 / rate, 1.0e-9); // the last block's start

    runFor (60.0, 44100); // one more beat at the slower tempo
    EXPECT_EQ (r.noteOns().size(), 12u);
    EXPECT_EQ (countAllNotesOff (r.events), 0u);

    // The host relocates to the start: a jump back at the current tempo, onto a line, where a
    // loop's wrap would land: the held note ends and the first slot plays.
    time = 0;
    r.playHead.position = rolling (60.0, time);
    const auto back = r.run (block);
    ASSERT_EQ (back.size(), 2u);
    EXPECT_TRUE (back[0].isNoteOff() && back[1].isNoteOn());
    EXPECT_DOUBLE_EQ (r.p().currentPpq.load(), 0.0);

    // Back between lines, more than a block past one: All Notes Off.
    time += block;
    runFor (60.0, 44100);
    time = 44100 / 3;
    r.playHead.position = rolling (60.0, time);
    EXPECT_EQ (countAllNotesOff (r.run (block)), 2u);
    time += block;

    // Playing with a tempo and neither beat nor time: counted from beat 0 on.
    BlockRunner bare (juce::AudioProcessor::wrapperType_VST3, rate, block);
    oneNoteEverySixteenth (bare);
    bare.manualPlayHead = true;
    juce::AudioPlayHead::PositionInfo tempoOnly;
    tempoOnly.setIsPlaying (true);
    tempoOnly.setBpm (120.0);
    bare.playHead.position = tempoOnly;
    bare.runSamples (44100 - block, block);
    EXPECT_EQ (bare.noteOns().size(), 8u);
}

// A host that reports the exact beat in every block (most VST3 hosts): every note-on and note-off
// on its own sample, at any block size and tempo, from any start. A host that rounds its beat to
// 1/1920 plays every line once, within its rounding.
TEST (HostPosition, ExactBeatsPlayOnTheirOwnSample)
{
    struct Case
    {
        double bpm;
        int block;
        double rate;
        bool rounded; // to 1/1920 beat, as Ardour gives a VST3
    };

    const Case cases[] = {
        { 120.0, 1, 48000.0, false },    { 120.0, 4, 44100.0, false },   { 20.0, 64, 48000.0, false },
        { 120.0, 6003, 44100.0, false }, { 10.0, 1024, 48000.0, false }, { 300.0, 8192, 44100.0, false },
        { 97.3, 512, 44100.0, false },   { 300.0, 1, 44100.0, false },   { 120.0, 1024, 48000.0, true },
        { 90.0, 1024, 48000.0, true },   { 133.0, 333, 44100.0, true },
    };

    for (const auto& c : cases)
    {
        for (const double from : { 0.0, 1.37 })
        {
            SCOPED_TRACE (testing::Message() << c.bpm << " BPM, blocks of " << c.block << " at " << c.rate
                                             << (c.rounded ? ", rounded beats" : "") << ", from beat " << from);
            BlockRunner r (juce::AudioProcessor::wrapperType_VST3, c.rate, c.block);
            oneNoteEverySixteenth (r);
            r.set ("lengthSync", 7.0f); // half a sixteenth: note-offs between the lines
            r.manualPlayHead = true;

            const double bps = c.bpm / 60.0 / c.rate;
            const juce::int64 first = 12345; // the host's time at the start
            const int notes = 17;
            const auto end = (juce::int64) std::ceil ((notes * 0.25 + 0.25) / bps);

            while (r.clock < end)
            {
                const double beat = from + (double) r.clock * bps;
                auto info = rolling (c.bpm, first + r.clock);
                info.setPpqPosition (c.rounded ? std::round (beat * 1920.0) / 1920.0 : beat);
                r.playHead.position = info;
                r.run (c.block);
            }

            // The exact sample of each event, counted from the start.
            const double firstLine = std::ceil (from * 4.0) / 4.0;
            const double tolerance = c.rounded ? 1.0 / 3840.0 / bps + 1.0 : 0.0;
            int on = 0, off = 0;
            for (const auto& e : r.events)
            {
                ASSERT_TRUE (e.isNoteOn() || e.isNoteOff()) << "at " << e.sample;
                const auto k = e.isNoteOn() ? on++ : off++;
                const double beat = firstLine + k * 0.25 + (e.isNoteOn() ? 0.0 : 0.125);
                const double exact = (beat - from) / bps;

                if (c.rounded)
                {
                    EXPECT_NEAR ((double) e.sample, exact, tolerance) << (e.isNoteOn() ? "note-on " : "note-off ") << k;
                }
                else
                {
                    EXPECT_NEAR ((double) e.sample, exact, 0.5 + 1.0e-3)
                        << (e.isNoteOn() ? "note-on " : "note-off ") << k << " at " << e.sample << ", due at " << exact;
                }
            }

            EXPECT_GE (on, notes);
            EXPECT_LE (on - off, 1);
            expectEveryNoteEndsOnce (r.events);
        }
    }
}

// A host with exact beats that loops, splitting the block at the loop's end: a line just before
// the end (1 to 5 samples) plays on every pass, on its own sample, as does every other line.
TEST (HostPosition, ALineJustBeforeALoopsEndPlaysOnEveryPass)
{
    constexpr double rate = 48000.0, samplesPerBeat = 24000.0;
    constexpr int block = 512;

    for (const int late : { 1, 2, 3, 5 })
    {
        SCOPED_TRACE (testing::Message() << "the loop ends " << late << " samples after a line");
        BlockRunner r (juce::AudioProcessor::wrapperType_VST3, rate, block);
        oneNoteEverySixteenth (r);
        r.set ("lengthSync", 7.0f);
        r.manualPlayHead = true;

        const juce::int64 loopStart = 48000, loopEnd = 96000 + late; // beats 2 to 4, and a little
        juce::int64 time = loopStart;
        std::vector<std::pair<int, juce::int64>> ons; // pass, host time

        for (int pass = 0; pass < 4; ++pass)
        {
            while (time < loopEnd)
            {
                const auto n = (int) juce::jmin<juce::int64> (block, loopEnd - time);
                auto info = rolling (120.0, time);
                info.setPpqPosition ((double) time / samplesPerBeat);
                r.playHead.position = info;
                const auto clock = r.clock;
                for (const auto& e : r.run (n))
                    if (e.isNoteOn())
                        ons.emplace_back (pass, time + (e.sample - clock));
                time += n;
            }

            time = loopStart;
        }

        for (int pass = 0; pass < 4; ++pass)
        {
            std::vector<juce::int64> lines;
            for (const auto& [p, t] : ons)
                if (p == pass)
                    lines.push_back (t);

            ASSERT_EQ (lines.size(), 9u) << "pass " << pass;
            for (size_t k = 0; k < lines.size(); ++k)
                EXPECT_EQ (lines[k], loopStart + (juce::int64) k * 6000) << "pass " << pass << ", line " << k;
        }
    }
}

// How Ardour 7's GUI starts its transport (1024-sample cycles): while stopped it reports a time 272
// samples past the start, then it runs the cycle of the start split in two: 752 samples rolling
// from 752 before the start (the track's pre-roll), then 272 from the start. Every note from the
// start on is on the session's 1/16 grid, the first on the first line at or after the start: its
// notes before the start are not in the take.
TEST (HostPosition, ArdourStartCyclesKeepTheFirstNoteOnTheStartLine)
{
    const double sixteenth = 6000.0;
    const auto beat = [] (double t) { return t / 24000.0; };
    const auto tempo = [] (double) { return 120.0; };

    for (const auto type : { juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_VST3 })
    {
        for (const juce::int64 start : { 0, 48000, 49000, 96000, 100000, 101250 })
        {
            ArdourWindow w (type, beat, tempo);
            SCOPED_TRACE (testing::Message() << (w.vst3 ? "VST3" : "LV2") << " from " << start);

            // A roll elsewhere first, so the follower holds an old position.
            w.roll (300000, 310000);
            w.events.clear();
            w.roll (w.start (start), start + 96000);

            std::vector<juce::int64> taken;
            for (const auto& [time, e] : w.events)
                if (e.isNoteOn() && time >= start)
                    taken.push_back (time);

            ASSERT_GT (taken.size(), 10u);
            // A VST3 within half of Ardour's 1/1920 beat and a sample.
            const double tolerance = w.vst3 ? 7.25 : 0.0;
            EXPECT_NEAR ((double) taken.front(), std::ceil ((double) start / sixteenth) * sixteenth, tolerance)
                << "the first note of the take";
            for (const auto t : taken)
                EXPECT_NEAR (std::remainder ((double) t, sixteenth), 0.0, tolerance) << "note-on at " << t;
        }
    }
}

// A stop and a start again without a locate, in Ardour's window, after a tempo change (120 to
// 100 BPM at a cycle's start): the last cycle ends at T, the stopped transport is told T, and the
// start runs its pre-roll from a cycle before T. The LV2 hears no beat, only times and tempos: it
// resumes on the session's grid, as the VST3 does with Ardour's beat.
TEST (HostPosition, ArdourResumeAfterATempoChangeKeepsTheSessionsGrid)
{
    constexpr double change = 48400.0; // a cycle's start: cycles start 272 samples past a start at 0
    const auto beat = [] (double t) { return t < change ? t / 24000.0 : change / 24000.0 + (t - change) / 28800.0; };
    const auto tempo = [] (double t) { return t < change ? 120.0 : 100.0; };

    for (const auto type : { juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_VST3 })
    {
        ArdourWindow w (type, beat, tempo);
        SCOPED_TRACE (w.vst3 ? "VST3" : "LV2");

        const auto stop = w.roll (w.start (0), 144000);
        for (int k = 0; k < 8; ++k)
            w.block (false, stop, ArdourWindow::cycle);
        const auto resumed = w.events.size();
        const auto pre = stop - ArdourWindow::cycle;
        w.block (true, pre, ArdourWindow::cycle - ArdourWindow::lag);
        w.block (true, stop - ArdourWindow::lag, ArdourWindow::lag);
        w.roll (stop, stop + 96000);

        size_t after = 0;
        for (size_t i = 0; i < w.events.size(); ++i)
        {
            const auto& [time, e] = w.events[i];
            if (! e.isNoteOn() || time < 1000)
                continue;

            const double sixteenths = beat ((double) time) * 4.0;
            const double samplesPerSixteenth = ArdourWindow::rate * 60.0 / tempo ((double) time) / 4.0;
            EXPECT_LE (std::abs (sixteenths - std::round (sixteenths)) * samplesPerSixteenth, w.vst3 ? 7.25 : 1.0)
                << "note-on at " << time << (i >= resumed ? ", after the resume" : "");
            after += i >= resumed ? 1u : 0u;
        }

        EXPECT_GT (after, 10u);
    }
}

// Loops as hosts play them, pass by pass, and what a take records: Ardour's window (both formats)
// wraps a part of a cycle (the track's latency) after the loop's end, splitting the cycle there,
// and tells the times past the end before it jumps back to as far past the start; a host with
// exact beats splits its block at the end; one that reports only block starts lets a block run past
// the end and starts the next as far past the start. A time past the loop's end is recorded at the
// next pass's start. Every pass holds what the first held, at the same samples from the loop's
// start: its first note whole, no All Notes Off, nothing held across its end.
namespace
{
enum class LoopHost
{
    ardourLv2,
    ardourVst3,
    splitsAtItsEnd,
    blockStarts
};

const char* nameOf (LoopHost h)
{
    switch (h)
    {
        case LoopHost::ardourLv2: return "Ardour's window, LV2";
        case LoopHost::ardourVst3: return "Ardour's window, VST3";
        case LoopHost::splitsAtItsEnd: return "exact beats, the block split at the end";
        case LoopHost::blockStarts: return "block starts only";
    }
    return "";
}

struct LoopCase
{
    const char* name;
    double bpm;
    juce::int64 from, to; // samples
    int mode = vesk::timingSync;
    int division = div1_16;
    int cycle = 1024;
    // Alike only where the host tells its loop: its start is off the grid's lines, its length no
    // whole number of steps, or its lines are drawn anew (Random). A host that tells only times
    // jumps to as far past the start as it ran past the end, which it never tells: the block
    // before the jump played the old pass's grid there, and the pass's first line comes late.
    bool toldOnly = false;
};

struct Recorded
{
    int pass;
    double at; // samples from the loop's start
    Event e;
};

// Plays four passes of the loop (after a start at its beginning) and returns the take.
std::vector<Recorded> recordLoop (LoopHost host, const LoopCase& c)
{
    const double samplesPerBeat = ArdourWindow::rate * 60.0 / c.bpm;
    const auto beat = [=] (double t) { return t / samplesPerBeat; };
    const bool ardour = host == LoopHost::ardourLv2 || host == LoopHost::ardourVst3;
    const auto type = host == LoopHost::ardourLv2 ? juce::AudioProcessor::wrapperType_LV2
                                                  : juce::AudioProcessor::wrapperType_VST3;
    ArdourWindow w (type, beat, [=] (double) { return c.bpm; }, juce::jmax (c.cycle, 8192));
    w.cycleLength = c.cycle;
    w.lagLength = c.cycle * ArdourWindow::lag / ArdourWindow::cycle;
    w.r.set ("intervalMode", (float) c.mode);
    w.r.set ("intervalSync", (float) c.division);
    w.r.set ("lengthSync", (float) div1_16);
    w.r.set ("intervalFree", 0.5f);
    if (host == LoopHost::ardourVst3)
        w.loopBeats = { beat ((double) c.from), beat ((double) c.to) };

    const auto length = c.to - c.from;
    const auto exact = [&] (juce::int64 time, int n)
    {
        auto info = rolling (c.bpm, time);
        info.setPpqPosition (beat ((double) time));
        w.r.playHead.position = info;
        runAtHostTime (w.r, time, n, w.events);
    };

    const int passes = 4;
    std::vector<int> passOfEvent; // the pass each event of w.events was played in
    int playing = 0;
    const auto tag = [&] { passOfEvent.resize (w.events.size(), playing); };
    if (ardour || host == LoopHost::splitsAtItsEnd)
    {
        // Ardour wraps the track's latency past the end, a host with exact beats at the end.
        const auto wrapAt = ardour ? c.to + w.lagLength : c.to;
        auto time = ardour ? w.start (c.from) : c.from;
        tag();
        int cut = c.cycle; // the rest of a cycle split at the wrap
        for (int pass = 0; pass < passes; ++pass)
        {
            while (time < wrapAt)
            {
                const auto n = (int) juce::jmin<juce::int64> (cut, wrapAt - time);
                if (ardour)
                    w.block (true, time, n);
                else
                    exact (time, n);
                tag();
                time += n;
                cut = n < cut ? cut - n : c.cycle;
            }
            time = wrapAt - length;
            ++playing;
        }
    }
    else
    {
        // Blocks that vary, some shorter than where the wrap lands past the loop's start.
        const int sizes[] = { c.cycle, 200, c.cycle * 3 / 4 + 7, 64, c.cycle / 2 };
        auto time = c.from;
        size_t k = 0;
        for (int pass = 0; pass < passes;)
        {
            const int n = sizes[k++ % std::size (sizes)];
            exact (time, n);
            tag();
            time += n;
            if (time >= c.to)
            {
                time -= length;
                ++pass;
                ++playing;
            }
        }
    }

    std::vector<Recorded> take;
    for (size_t i = 0; i < w.events.size(); ++i)
    {
        const auto& [t, e] = w.events[i];
        const int pass = passOfEvent[i];
        if (t < c.from && pass == 0)
            continue; // the start's pre-roll, which no take records
        // A rounded beat may end the pass's last note a little past the end.
        const auto lateOff = host == LoopHost::ardourVst3 && e.isNoteOff() ? 7 : 0;
        const bool next = t > c.to + lateOff || (t == c.to && ! e.isNoteOff());
        // A note-off on the loop's start before the pass plays anything ends the pass before.
        const bool endsPassBefore = t == c.from && e.isNoteOff() && (take.empty() || take.back().pass < pass);
        if (endsPassBefore)
            take.push_back ({ pass - 1, (double) length, e });
        else
            take.push_back ({ pass + (next ? 1 : 0), (double) ((next ? t - length : t) - c.from), e });
    }
    return take;
}

struct Pass
{
    std::vector<double> ons;
    double firstLength = -1.0;
    int allNotesOff = 0;
    bool heldAtEnd = false;
};

Pass passOf (const std::vector<Recorded>& take, int p)
{
    Pass out;
    int held = -1;
    for (const auto& rec : take)
    {
        if (rec.pass != p)
            continue;
        if (rec.e.isNoteOn())
        {
            out.ons.push_back (rec.at);
            held = rec.e.data1;
        }
        else if (rec.e.isNoteOff() && rec.e.data1 == held)
        {
            if (out.ons.size() == 1 && out.firstLength < 0.0)
                out.firstLength = rec.at - out.ons[0];
            held = -1;
        }
        else if (rec.e.isAllNotesOff())
        {
            ++out.allNotesOff;
        }
    }
    out.heldAtEnd = held >= 0;
    return out;
}

void expectPassesAlike (LoopHost host, const LoopCase& c)
{
    const auto take = recordLoop (host, c);
    const double tolerance = host == LoopHost::ardourVst3 ? 0.5 / 3840.0 * ArdourWindow::rate * 60.0 / c.bpm + 1.0 : 1.0;
    const double sixteenth = ArdourWindow::rate * 15.0 / c.bpm;
    const auto first = passOf (take, 0);
    ASSERT_FALSE (first.ons.empty());
    EXPECT_NEAR (first.firstLength, sixteenth, tolerance) << "the first note is whole";

    for (int p = 1; p < 3; ++p)
    {
        SCOPED_TRACE (testing::Message() << "pass " << p);
        const auto pass = passOf (take, p);
        EXPECT_EQ (pass.allNotesOff, 0);
        EXPECT_FALSE (pass.heldAtEnd) << "a note held across the loop's end";
        ASSERT_FALSE (pass.ons.empty());
        EXPECT_NEAR (pass.ons[0], first.ons[0], tolerance) << "the first line";
        EXPECT_NEAR (pass.firstLength, sixteenth, tolerance) << "the first note is whole";

        if (c.mode == vesk::timingRandom)
            continue; // its lines are drawn anew

        ASSERT_EQ (pass.ons.size(), first.ons.size());
        for (size_t k = 0; k < pass.ons.size(); ++k)
            EXPECT_NEAR (pass.ons[k], first.ons[k], tolerance) << "note " << k;
    }
}
} // namespace

TEST (HostPosition, EveryPassOfALoopPlaysAsTheFirst)
{
    const LoopCase cases[] = {
        { "bar 3 to bar 7", 120.0, 192000, 576000 },
        { "bar 3 to bar 7", 90.0, 256000, 768000 },
        { "one bar", 120.0, 192000, 288000 },
        { "two bars", 97.3, 236793, 473587 },
        { "three bars", 120.0, 96000, 384000, vesk::timingSync, div1_16, 512 },
        { "four bars, 2048-sample cycles", 140.0, 82286, 411429, vesk::timingSync, div1_16, 2048 },
        { "bar 3 to bar 5", 110.0, 209455, 418909 },
        { "bar 3 to bar 5", 130.0, 177231, 354462 },
        { "bar 3 to bar 5, 256-sample cycles", 140.0, 164571, 329143, vesk::timingSync, div1_16, 256 },
        { "off the lines, a whole number of steps", 120.0, 99000, 195000, vesk::timingSync, div1_16, 1024, true },
        { "no whole number of steps", 120.0, 96000, 280000, vesk::timingSync, div1_16, 1024, true },
        { "no whole number of steps", 90.0, 256000, 500000, vesk::timingSync, div1_16, 1024, true },
        { "three beats in half notes", 120.0, 96000, 168000, vesk::timingSync, 4 },
        { "1.375 beats", 120.0, 96000, 129000, vesk::timingSync, div1_16, 1024, true },
        { "three bars, a two-bar interval", 120.0, 96000, 384000, vesk::timingSync, 1, 1024, true },
        { "one bar, a two-bar interval", 120.0, 192000, 288000, vesk::timingSync, 1, 1024, true },
        { "a sixteenth at 4096-sample blocks", 120.0, 96000, 102000, vesk::timingSync, div1_16, 4096 },
        { "a sixteenth at 180 BPM, 2048", 180.0, 64000, 68000, vesk::timingSync, div1_16, 2048 },
        { "an eighth at 8192", 120.0, 96000, 108000, vesk::timingSync, div1_16, 8192 },
        { "a beat at 300 BPM, 8192", 300.0, 96000, 105600, vesk::timingSync, div1_16, 8192 },
        { "Free, bar 3 to bar 7", 120.0, 192000, 576000, vesk::timingFree },
        { "Free, one bar", 120.0, 192000, 288000, vesk::timingFree },
        { "Random, bar 3 to bar 7", 120.0, 192000, 576000, vesk::timingRandom, div1_16, 1024, true },
        { "Random, no whole number of steps", 120.0, 96000, 280000, vesk::timingRandom, div1_16, 1024, true },
    };

    for (const auto host : { LoopHost::ardourLv2, LoopHost::ardourVst3, LoopHost::splitsAtItsEnd, LoopHost::blockStarts })
    {
        for (const auto& c : cases)
        {
            if (c.toldOnly && host != LoopHost::ardourVst3)
                continue;

            SCOPED_TRACE (testing::Message() << nameOf (host) << ": " << c.name << " at " << c.bpm << " BPM ("
                                             << c.from << " to " << c.to << ", " << c.cycle << "-sample cycles)");
            expectPassesAlike (host, c);
        }
    }
}

// Qtractor gives an LV2 the whole beat in the bar as its beat, only where that changes: a beat that
// does not move with the host's time, whose time and tempo are followed instead. From a start on
// a bar, on a beat or between lines, at 120 and 90 BPM, every note is on the session's 1/16 grid
// once and nothing is switched off while rolling. In the first roll since the plug-in started the
// host's beat is all there is until it is seen not to move with the time, by the roll's first bar
// line at the latest (the beat in the bar goes back there): there the notes from a beat after it.
TEST (HostPosition, QtractorsBeatInTheBarGivesWayToItsTime)
{
    struct Start
    {
        const char* name;
        double beat;
    };

    const Start starts[] = { { "at the session's start", 0.0 }, { "on a bar", 8.0 }, { "on a beat", 5.0 },
                             { "between lines", 5.125 } };

    for (const double bpm : { 120.0, 90.0 })
    {
        for (const int block : { 1024, 128 })
        {
            for (const auto& start : starts)
            {
                for (const bool firstRoll : { true, false })
                {
                    SCOPED_TRACE (testing::Message() << bpm << " BPM, blocks of " << block << ", " << start.name
                                                     << (firstRoll ? ", the first roll" : ", a later roll"));
                    QtractorLv2 q (bpm, block);
                    const double samplesPerBeat = QtractorLv2::rate * 60.0 / bpm;
                    const double sixteenth = samplesPerBeat / 4.0;

                    if (! firstRoll)
                        q.take ((juce::int64) (41.3 * samplesPerBeat), (juce::int64) (45.0 * samplesPerBeat));
                    q.events.clear();

                    const auto from = (juce::int64) (start.beat * samplesPerBeat);
                    const auto stop = q.take (from, from + (juce::int64) (12.0 * samplesPerBeat));

                    const double firstBar = (std::floor (q.wholeBeat (from) / 4.0) + 1.0) * 4.0 * samplesPerBeat;
                    const double checkedFrom = firstRoll ? firstBar + samplesPerBeat : (double) from;
                    std::vector<Event> all, roll;
                    std::vector<double> ons;
                    for (const auto& [time, e] : q.events)
                    {
                        all.push_back (e);
                        if (time >= stop || (double) time < checkedFrom)
                            continue;
                        roll.push_back (e);
                        if (e.isNoteOn())
                            ons.push_back ((double) time);
                    }

                    ASSERT_GT (ons.size(), 20u);
                    const double firstLine = std::ceil (checkedFrom / sixteenth) * sixteenth;
                    for (size_t k = 0; k < ons.size(); ++k)
                        EXPECT_NEAR (ons[k], firstLine + (double) k * sixteenth, 1.0) << "note " << k;
                    EXPECT_EQ (countAllNotesOff (roll), 0u);
                    expectEveryNoteEndsOnce (all, true);
                }
            }
        }
    }
}

// A restart forgets the followed position: the first block after it starts at the host's time.
TEST (HostPosition, PrepareForgetsThePosition)
{
    BlockRunner r (juce::AudioProcessor::wrapperType_LV2, 48000.0, 480);
    oneNoteEverySixteenth (r);
    r.manualPlayHead = true;
    r.playHead.position = rolling (120.0, 48000);
    r.run (480);
    r.playHead.position = {};
    r.runSamples (4800, 480);
    EXPECT_TRUE (r.p().isPlaying.load());

    r.prepare (480);
    r.run (480);
    EXPECT_FALSE (r.p().isPlaying.load()) << "no report since the restart";

    r.playHead.position = rolling (120.0, 96000);
    r.run (480);
    EXPECT_DOUBLE_EQ (r.p().currentPpq.load(), 4.0);
}

// A note held when the audio restarts (a new rate or block size) gets its note-off in the first
// block after the restart, whatever that block does.
TEST (AudioRestart, AHeldNoteGetsItsNoteOffInAPlugIn)
{
    for (const bool playsOn : { true, false })
    {
        SCOPED_TRACE (playsOn);
        BlockRunner r (juce::AudioProcessor::wrapperType_VST3, 44100.0, 512);
        oneNoteEverySixteenth (r);
        r.set ("lengthSync", 3.0f); // half a bar: the note is held across the restart
        r.host (true, 120.0, 0.0);
        r.run (512);
        ASSERT_EQ (r.noteOns().size(), 1u);
        const int note = r.noteOns()[0].data1;

        r.prepare (256);
        r.rate = 44100.0;
        if (! playsOn)
            r.host (false, 120.0, 0.0);

        const auto first = r.run (256);
        ASSERT_FALSE (first.empty());
        EXPECT_TRUE (first[0].isNoteOff());
        EXPECT_EQ ((int) first[0].data1, note);
        EXPECT_EQ (first[0].sample, r.clock - 256);
        // A host that plays on gets its next note on its own grid: the next sixteenth, not the
        // block the audio came back in.
        EXPECT_EQ (r.p().soundingNote.load(), -1);

        r.runSamples (44100, 256);
        if (playsOn)
        {
            ASSERT_GE (r.noteOns().size(), 2u);
            EXPECT_NEAR ((double) r.noteOns()[1].sample, 5512.5, 1.0);
        }
        r.host (false, 120.0, 0.0);
        r.run (256);
        expectEveryNoteEndsOnce (r.events, true);
    }
}

TEST (AudioRestart, AHeldNoteGetsItsNoteOffOnTheMidiDevice)
{
    FakeMidiDevices devices { "alpha" };
    ScopedFakeMidiDevices installed { devices };

    BlockRunner r (juce::AudioProcessor::wrapperType_Standalone, 44100.0, 512);
    oneNoteEverySixteenth (r);
    r.set ("lengthSync", 3.0f);
    vesk::applyOutputChoice ("alpha", r.p().synthOn, r.p().flavour, r.p().midiOutputTarget, true);
    r.p().transportPlaying.store (true);
    r.run (512);

    // The device's rate changes; the transport stops before the next block.
    r.p().prepareToPlay (48000.0, 1024);
    r.p().transportPlaying.store (false);
    r.run (512);

    std::map<int, int> balance; // note-ons minus note-offs per pitch, as the device heard them
    for (const auto& bytes : devices.bytesOf ("alpha"))
    {
        if (bytes.size() == 3 && (bytes[0] & 0xf0) == 0x90 && bytes[2] > 0)
            ++balance[bytes[1]];
        else if (bytes.size() == 3 && (bytes[0] & 0xf0) == 0x80)
            --balance[bytes[1]];
    }

    ASSERT_FALSE (balance.empty());
    for (const auto& [note, count] : balance)
        EXPECT_EQ (count, 0) << "note " << note;

    vesk::applyOutputChoice ({}, r.p().synthOn, r.p().flavour, r.p().midiOutputTarget, true);
}

// The shortest interval at a host tempo far beyond music: an LV2 block never carries more MIDI
// than JUCE's minimum output buffer takes, so nothing is cut off there, and every note ends.
TEST (Lv2Output, ABlockFitsTheMinimumBufferAndEveryNoteEnds)
{
    constexpr int parameters = 64;
    constexpr int minimumBuffer = parameters * 72 + 8192;

    BlockRunner r (juce::AudioProcessor::wrapperType_LV2, 48000.0, 4096);
    oneNoteEverySixteenth (r);
    r.set ("intervalSync", 9.0f); // 1/128 bar
    r.set ("lengthSync", 9.0f);
    r.manualPlayHead = true;
    r.playHead.position = rolling (100000.0, 0);

    size_t most = 0;
    for (int b = 0; b < 40; ++b)
    {
        const auto events = r.run (4096);
        most = std::max (most, events.size());

        // Sequence header, every parameter changed, the state note, then 24 bytes per event.
        EXPECT_LE (16 + parameters * 72 + 24 + 24 * (int) events.size(), minimumBuffer) << "block " << b;

        r.playHead.position = {};
    }

    EXPECT_EQ (most, (size_t) vesk::lv2MaxOutputEvents - 1) << "the budget is used, a slot short of odd";

    r.playHead.position = juce::AudioPlayHead::PositionInfo {}; // stopped
    r.run (4096);
    expectEveryNoteEndsOnce (r.events, true);
}

// A host time at the end of the 64-bit range: the followed time stops there instead of
// overflowing, and the position stays a number.
TEST (HostPosition, ATimeAtTheEndOfItsRangeDoesNotOverflow)
{
    BlockRunner r (juce::AudioProcessor::wrapperType_LV2, 48000.0, 480);
    oneNoteEverySixteenth (r);
    r.manualPlayHead = true;
    r.playHead.position = rolling (120.0, std::numeric_limits<juce::int64>::max() - 1000);
    r.run (480);
    r.playHead.position = {};
    r.runSamples (4800, 480);

    EXPECT_TRUE (r.p().isPlaying.load());
    EXPECT_TRUE (std::isfinite (r.p().currentPpq.load()));

    // The host carries on from where its time stopped: no relocation.
    r.playHead.position = rolling (120.0, std::numeric_limits<juce::int64>::max());
    r.run (480);
    EXPECT_EQ (countAllNotesOff (r.events), 0u);
}

// A skip forward shorter than the jump threshold (a host's jump, a skipped cycle) plays no burst of
// the slots it passed: never two note-ons on one sample nor a note that ends where it begins, and
// on the host's clock the next note on its grid (Free at once).
TEST (HostPosition, AShortSkipForwardPlaysNoBurst)
{
    struct Case
    {
        const char* name;
        juce::AudioProcessor::WrapperType type;
        int block, mode, division;
        float freeSeconds;
    };

    const Case cases[] = {
        { "VST3, 8192-sample blocks, 1/16", juce::AudioProcessor::wrapperType_VST3, 8192, vesk::timingSync, div1_16, 0.5f },
        { "VST3, 2048, 1/64", juce::AudioProcessor::wrapperType_VST3, 2048, vesk::timingSync, 8, 0.5f },
        { "VST3, 2048, Free 10 ms", juce::AudioProcessor::wrapperType_VST3, 2048, vesk::timingFree, div1_16, 0.01f },
        { "LV2 times only, Free 10 ms", juce::AudioProcessor::wrapperType_LV2, 1024, vesk::timingFree, div1_16, 0.01f },
        { "LV2 times only, 1/128", juce::AudioProcessor::wrapperType_LV2, 1024, vesk::timingSync, 9, 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const bool vst3 = c.type == juce::AudioProcessor::wrapperType_VST3;
        BlockRunner r (c.type, 48000.0, c.block);
        oneNoteEverySixteenth (r);
        r.set ("intervalMode", (float) c.mode);
        r.set ("intervalSync", (float) c.division);
        r.set ("lengthMode", (float) c.mode);
        r.set ("lengthSync", (float) c.division);
        r.set ("intervalFree", c.freeSeconds);
        r.set ("lengthFree", c.freeSeconds / 2);
        r.manualPlayHead = true;

        juce::int64 time = 0;
        const auto play = [&]
        {
            auto info = rolling (120.0, time);
            if (vst3)
                info.setPpqPosition ((double) time / 24000.0);
            r.playHead.position = info;
            r.run (c.block);
            time += c.block;
        };

        for (int k = 0; k < 8; ++k)
            play();
        time += c.block; // one block the plug-in never ran: under the threshold of two
        const auto skipped = r.events.size();
        for (int k = 0; k < 8; ++k)
            play();

        EXPECT_EQ (countAllNotesOff (r.events), 0u);
        juce::int64 lastOn = -1, heldSince = -1;
        for (auto i = skipped; i < r.events.size(); ++i)
        {
            const auto& e = r.events[i];
            if (e.isNoteOn())
            {
                EXPECT_NE (e.sample, lastOn) << "two note-ons at " << e.sample;
                lastOn = heldSince = e.sample;
            }
            else if (e.isNoteOff() && heldSince >= 0)
            {
                EXPECT_GT (e.sample, heldSince) << "a note that ends where it begins, at " << e.sample;
                heldSince = -1;
            }
        }

        // The first note after the skip, at the host's time.
        const auto ons = r.noteOns();
        std::vector<Event> after;
        for (const auto& on : ons)
            if (on.sample >= 8 * c.block)
                after.push_back (on);
        ASSERT_FALSE (after.empty());
        const double hostTime = (double) after[0].sample + c.block;
        if (c.mode == vesk::timingSync)
        {
            const double line = 48000.0 * 2.0 * params::divisionBars[(size_t) c.division];
            EXPECT_NEAR (std::remainder (hostTime, line), 0.0, 0.5) << "on the grid";
        }
        else
        {
            EXPECT_EQ (after[0].sample, 8 * c.block) << "Free at once";
        }
    }
}

// A host with exact beats whose time is the whole sample nearest its beat: a start on a bar line
// is no rounding, so the first note plays on the start line, in the first block, and no later run
// is held back.
TEST (HostPosition, AnExactBeatOnABarIsNoRounding)
{
    struct Case
    {
        double bpm;
        int block;
    };

    for (const auto c : { Case { 10.3, 64 }, Case { 97.3, 4 }, Case { 33.3, 16 } })
    {
        SCOPED_TRACE (testing::Message() << c.bpm << " BPM, blocks of " << c.block);
        BlockRunner r (juce::AudioProcessor::wrapperType_VST3, 48000.0, c.block);
        oneNoteEverySixteenth (r);
        r.manualPlayHead = true;
        const double samplesPerBeat = 48000.0 * 60.0 / c.bpm;

        for (const double bar : { 8.0, 16.0 })
        {
            const auto time = (juce::int64) std::llround (bar * samplesPerBeat);
            const auto from = r.clock;
            for (int k = 0; k < 3; ++k)
            {
                auto info = rolling (c.bpm, time + k * c.block);
                info.setPpqPosition (bar + (double) (k * c.block) / samplesPerBeat);
                r.playHead.position = info;
                r.run (c.block);
            }
            const auto ons = r.noteOns();
            ASSERT_FALSE (ons.empty());
            EXPECT_EQ (ons.back().sample, from) << "the first note on the start line, bar " << bar;

            juce::AudioPlayHead::PositionInfo stopped;
            stopped.setBpm (c.bpm);
            r.playHead.position = stopped;
            r.run (c.block);
        }
    }
}

// A host under load may report a time a block ahead and then its real time again (Qtractor at
// 128-sample periods on a dummy JACK): a time a little behind is no loop. Nothing is switched off
// and the notes stay on the host's grid.
TEST (HostPosition, ATimeWaveringByABlockKeepsTheGrid)
{
    for (const auto type : { juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_VST3 })
    {
        SCOPED_TRACE ((int) type);
        const bool vst3 = type == juce::AudioProcessor::wrapperType_VST3;
        BlockRunner r (type, 48000.0, 128);
        oneNoteEverySixteenth (r);
        r.manualPlayHead = true;

        for (juce::int64 time = 0; time < 96000; time += 128)
        {
            // Every 37th block is told a block ahead.
            const auto told = time + ((time / 128) % 37 == 36 ? 128 : 0);
            auto info = rolling (120.0, told);
            if (vst3)
                info.setPpqPosition ((double) told / 24000.0);
            r.playHead.position = info;
            r.run (128);
        }

        EXPECT_EQ (countAllNotesOff (r.events), 0u);
        const auto ons = r.noteOns();
        ASSERT_GE (ons.size(), 15u);
        for (size_t k = 0; k < ons.size(); ++k)
            EXPECT_NEAR (std::remainder ((double) ons[k].sample, 6000.0), 0.0, 128.0) << "note " << k;
        expectEveryNoteEndsOnce (r.events);
    }
}
