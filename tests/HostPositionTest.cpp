// The generator's clock when a host reports little: tempo changes mid-roll, a tempo and a time
// but no beat, a relocation, and an audio restart; and the LV2 build's output per block.

#include "GeneratorHarness.h"
#include "generator/GeneratorMath.h"
#include "sound/OutputRouting.h"
#include "support/FakeMidiDevices.h"

#include <gtest/gtest.h>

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

    // The host relocates to the start: a jump back at the current tempo.
    time = 0;
    r.playHead.position = rolling (60.0, time);
    const auto back = r.run (block);
    EXPECT_EQ (countAllNotesOff (back), 2u);
    EXPECT_DOUBLE_EQ (r.p().currentPpq.load(), 0.0);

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

// How Ardour 7's GUI starts its transport (1024-sample cycles): while stopped it reports a time 272
// samples past the start, then it runs the cycle of the start split in two: 752 samples rolling
// from 752 before the start (the track's pre-roll), then 272 from the start. An LV2 hears only the
// time; a VST3 also the beat, rounded to 1/1920, with a time that does not go below 0. Every note
// from the start on is on the session's 1/16 grid, the first on the first line at or after the
// start: its notes before the start are not in the take.
TEST (HostPosition, ArdourStartCyclesKeepTheFirstNoteOnTheStartLine)
{
    const double rate = 48000.0;
    const int cycle = 1024, lead = 752;
    const double sixteenth = 6000.0;

    for (const auto type : { juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_VST3 })
    {
        const bool vst3 = type == juce::AudioProcessor::wrapperType_VST3;

        for (const juce::int64 start : { 0, 48000, 49000, 96000, 100000, 101250 })
        {
            SCOPED_TRACE (testing::Message() << (vst3 ? "VST3" : "LV2") << " from " << start);
            BlockRunner r (type, rate, cycle);
            oneNoteEverySixteenth (r);
            r.manualPlayHead = true;

            std::vector<std::pair<juce::int64, Event>> ons; // at host time
            const auto block = [&] (bool playing, juce::int64 time, int n)
            {
                auto info = rolling (120.0, vst3 ? juce::jmax<juce::int64> (time, 0) : time);
                info.setIsPlaying (playing);
                if (vst3)
                    info.setPpqPosition (std::round ((double) time / rate * 2.0 * 1920.0) / 1920.0);
                r.playHead.position = info;
                const auto clock = r.clock;
                for (const auto& e : r.run (n))
                    if (e.isNoteOn())
                        ons.emplace_back (time + (e.sample - clock), e);
            };

            // A roll elsewhere first, so the follower holds an old position.
            for (juce::int64 t = 300000; t < 310000; t += cycle)
                block (true, t, cycle);
            for (int k = 0; k < 8; ++k)
                block (false, start + cycle - lead, cycle);
            ons.clear();

            block (true, start - lead, lead);
            block (true, start, cycle - lead);
            for (juce::int64 t = start + cycle - lead; t < start + 96000; t += cycle)
                block (true, t, cycle);

            std::vector<juce::int64> taken;
            for (const auto& on : ons)
                if (on.first >= start)
                    taken.push_back (on.first);

            ASSERT_GT (taken.size(), 10u);
            // A VST3 within half of Ardour's 1/1920 beat and a sample; an LV2's beat, summed
            // block by block, may put a note a sample early.
            const double tolerance = vst3 ? 7.25 : 1.0;
            EXPECT_NEAR ((double) taken.front(), std::ceil ((double) start / sixteenth) * sixteenth, tolerance)
                << "the first note of the take";
            for (const auto t : taken)
                EXPECT_NEAR (std::remainder ((double) t, sixteenth), 0.0, tolerance) << "note-on at " << t;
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
