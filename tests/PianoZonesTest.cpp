/*
 * Tests the piano sample zones: how choosePianoZone picks a recording by note and velocity, the
 * step that pitches a recording from its root to the note at the engine rate, reading notes from
 * resource names, and loading every recording through vesk::pianoZones(). Other tests render
 * through the engine helpers in SoundEngineTestSupport: notes before loading finishes stay silent
 * while rendering goes on, loaded zones are shared rather than decoded again, a voice plays the
 * chosen zone at the expected step, ends with its recording even while held, and sounds near its
 * pitch.
 */
#include "SoundEngineTestSupport.h"
#include "sound/FlavourVoice.h"
#include "sound/PianoZones.h"

#include <gtest/gtest.h>

#include <thread>

using namespace enginetest;

namespace
{
constexpr int piano = vesk::pianoFlavour;

// Zones with the recorded notes and layers, without audio: enough for the zone choice.
std::vector<vesk::PianoZone> recordedLayout()
{
    const int notes[] = { 21, 23, 24, 27, 30, 33, 35, 36, 39, 42, 45, 47, 48, 51, 54, 57, 59, 60, 63,
                          66, 69, 71, 72, 75, 78, 81, 83, 84, 87, 90, 93, 95, 96, 99, 102, 105, 107, 108 };
    std::vector<vesk::PianoZone> zones;
    for (int note : notes)
    {
        // Same layout as the resource list: no hard zone for 45 and 60, and no soft zone where
        // note % 12 is 11 (23, 35, ... 107); the fields are root, hard, sample rate and an empty
        // buffer.
        if (note != 45 && note != 60)
            zones.push_back ({ note, true, 44100.0, {} });
        if (note % 12 != 11)
            zones.push_back ({ note, false, 44100.0, {} });
    }
    return zones;
}

// Maps MIDI velocity to 0..1: 127 gives 1.0, 80 gives about 0.630.
float velocityOf (int midiVelocity) { return (float) midiVelocity * (1.0f / 127.0f); }
} // namespace

TEST (PianoZones, ZoneChoiceTable)
{
    const auto zones = recordedLayout();
    ASSERT_EQ (zones.size(), 66u);

    struct Case
    {
        int note, velocity;
        int root;
        bool hard;
    };
    // 79 picks soft and 80 hard, so the layer split lies between 79/127 ≈ 0.622 and 80/127 ≈
    // 0.630; within the layer the nearest root wins, ties go to the lower, and notes outside the
    // range take the end zone.
    const Case cases[] = {
        { 60, 79, 60, false },  // soft layer, exact root
        { 60, 80, 59, true },   // hard: 59 is 1 away, 63 is 3; the soft 60 does not count
        { 22, 100, 21, true },  // 21 and 23 both 1 away: the lower root wins
        { 23, 50, 24, false },  // no soft 23: soft 24 (1 away) beats soft 21 (2 away)
        { 45, 100, 47, true },  // no hard 45: hard 47 (2 away) beats hard 42 (3 away)
        { 45, 10, 45, false },
        { 0, 127, 21, true },   // below the range
        { 127, 1, 108, false }, // above the range
        { 66, 127, 66, true },
        { 65, 81, 66, true },
    };
    for (const auto& c : cases)
    {
        const int z = vesk::choosePianoZone (zones, c.note, velocityOf (c.velocity));
        ASSERT_GE (z, 0);
        EXPECT_EQ (zones[(size_t) z].rootNote, c.root) << "note " << c.note << " velocity " << c.velocity;
        EXPECT_EQ (zones[(size_t) z].hard, c.hard) << "note " << c.note << " velocity " << c.velocity;
    }
}

TEST (PianoZones, TheOtherLayerOnlyWhenTheWantedOneIsEmpty)
{
    std::vector<vesk::PianoZone> softOnly;
    softOnly.push_back ({ 48, false, 44100.0, {} });
    softOnly.push_back ({ 72, false, 44100.0, {} });
    // Velocity 1.0 wants hard, but there is none, so soft is used: 72 is 2 from 70 and 48 is 22,
    // giving index 1; an empty list gives -1.
    EXPECT_EQ (vesk::choosePianoZone (softOnly, 70, 1.0f), 1);
    EXPECT_EQ (vesk::choosePianoZone ({}, 60, 1.0f), -1);
}

TEST (PianoZones, SampleStepPitchesToTheEngineRate)
{
    // The step is the zone rate over the engine rate times 2^((note - root) / 12): 44100 / 48000 =
    // 0.91875, and 59 to 71 is one octave, 2.0.
    EXPECT_DOUBLE_EQ (vesk::pianoSampleStep (44100.0, 60, 60, 44100.0), 1.0);
    EXPECT_DOUBLE_EQ (vesk::pianoSampleStep (44100.0, 60, 60, 48000.0), 0.91875);
    EXPECT_NEAR (vesk::pianoSampleStep (44100.0, 59, 71, 44100.0), 2.0, 1e-12);
    EXPECT_NEAR (vesk::pianoSampleStep (44100.0, 24, 23, 44100.0), std::pow (2.0, -1.0 / 12.0), 1e-12);
}

TEST (PianoZones, NoteNumbersFromResourceNames)
{
    EXPECT_EQ (vesk::noteFromResourceName ("p021_hard_ogg"), 21);
    EXPECT_EQ (vesk::noteFromResourceName ("p108_soft_ogg"), 108);
    // With no digits after the p the result is 0.
    EXPECT_EQ (vesk::noteFromResourceName ("hard_ogg"), 0);
}

// Runs first in its own process under ctest; in a single run it is skipped once something loaded.
TEST (PianoZones, NotesBeforeTheLoadAreSilentAndNeverWait)
{
    // pianoZonesLoaded is process-wide; once it is set, the state before loading cannot be
    // recreated.
    if (vesk::pianoZonesLoaded.load())
        GTEST_SKIP() << "the piano was loaded earlier in this process";

    auto engine = makeEngine();
    Block first (2, 512);
    first.add (on (60, 100), 0).render (*engine, piano);
    EXPECT_EQ (first.peak, 0.0f);
    EXPECT_FALSE (Access::voice (*engine, 0).amp.isActive()); // ended at its first sample
    EXPECT_EQ (Access::voice (*engine, 0).sample, nullptr);

    // While the message thread decodes, the audio side keeps rendering; notes that found no
    // zones stay silent.
    std::thread loader ([] { vesk::pianoZones(); });
    int silentBlocks = 0;
    while (! vesk::pianoZonesLoaded.load())
    {
        Block block (2, 512);
        block.add (on (60, 100), 0).render (*engine, piano);
        // Read again after rendering, because a block that overlapped the end of loading may
        // already sound; only blocks finished before the flag was set must be silent.
        if (! vesk::pianoZonesLoaded.load())
        {
            EXPECT_EQ (block.peak, 0.0f);
            ++silentBlocks;
        }
    }
    loader.join();
    // At least one block rendered during the load, so rendering went on without waiting for it.
    EXPECT_GT (silentBlocks, 0);

    Block after (2, 512);
    after.add (on (60, 100), 0).render (*engine, piano);
    EXPECT_GT (after.peak, 0.0f);
}

TEST (PianoZones, LoadsEveryRecordingOnceSortedByRoot)
{
    const auto& zones = vesk::pianoZones();
    EXPECT_TRUE (vesk::pianoZonesLoaded.load());
    ASSERT_EQ (zones.size(), 66u);

    int hard = 0;
    long long samples = 0;
    for (size_t i = 0; i < zones.size(); ++i)
    {
        const auto& z = zones[i];
        if (i > 0)
        {
            // Non-decreasing rather than strictly rising, since a hard and a soft zone can share a
            // root.
            EXPECT_LE (zones[i - 1].rootNote, z.rootNote);
        }
        EXPECT_EQ (z.sampleRate, 44100.0);
        EXPECT_EQ (z.buffer.getNumChannels(), 1);
        // 352800 samples is 8 s at 44100 Hz.
        EXPECT_LE (z.buffer.getNumSamples(), 352800);
        hard += z.hard ? 1 : 0;
        samples += z.buffer.getNumSamples();
    }
    // One hard zone for each of the 38 notes except 45 and 60.
    EXPECT_EQ (hard, 36);
    EXPECT_EQ (samples, 12821273);

    // A second choice of the piano decodes nothing: the same zones, the same audio.
    std::vector<const float*> audio;
    for (const auto& z : zones)
        audio.push_back (z.buffer.getReadPointer (0));
    const auto& again = vesk::pianoZones();
    // The same address shows the function hands back one stored vector.
    EXPECT_EQ (&again, &zones);
    ASSERT_EQ (again.size(), 66u);
    for (size_t i = 0; i < again.size(); ++i)
        EXPECT_EQ (again[i].buffer.getReadPointer (0), audio[i]);
    EXPECT_EQ (vesk::readyPianoZones(), &zones);
}

TEST (PianoZones, APianoNotePlaysItsZoneAtTheRightStep)
{
    const auto& zones = vesk::pianoZones();
    struct Case
    {
        double rate;
        int note, velocity;
        int root;
        bool hard;
        double step;
    };
    const Case cases[] = {
        { 44100.0, 60, 79, 60, false, 1.0 },
        { 44100.0, 60, 80, 59, true, std::pow (2.0, 1.0 / 12.0) },
        { 48000.0, 60, 79, 60, false, 0.91875 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.note);
        auto engine = makeEngine (c.rate);
        Block block (2, 512);
        block.add (on (c.note, c.velocity), 0).render (*engine, piano);
        EXPECT_GT (block.peak, 0.0f);

        const auto& v = Access::voice (*engine, 0);
        const auto z = (size_t) vesk::choosePianoZone (zones, c.note, velocityOf (c.velocity));
        EXPECT_EQ (zones[z].rootNote, c.root);
        EXPECT_EQ (zones[z].hard, c.hard);
        EXPECT_EQ (v.sample, &zones[z].buffer);
        EXPECT_NEAR (v.sampleStep, c.step, 1e-12);
        // After one 512-sample block the read position has moved 512 steps, e.g. 512 × 0.91875 =
        // 470.4 at 48 kHz.
        EXPECT_NEAR (v.samplePos, 512.0 * c.step, 1e-6);
    }
}

TEST (PianoZones, APianoNoteEndsWithItsRecordingEvenWhileHeld)
{
    const auto& zones = vesk::pianoZones();
    // Velocity 40 selects the soft layer, which exists for 108.
    const auto z = (size_t) vesk::choosePianoZone (zones, 108, velocityOf (40));
    const int length = zones[z].buffer.getNumSamples();

    auto engine = makeEngine();
    Block block (2, 512);
    block.add (on (108, 40), 0);
    int rendered = 0;
    // Stops once the rendered count reaches length - 2 and requires the voice to stay active after
    // every block before that.
    while (rendered < length - 2)
    {
        block.render (*engine, piano);
        // Clearing the MIDI makes the note-on arrive only in the first block.
        block.midi.clear();
        rendered += 512;
        if (rendered < length - 2)
        {
            ASSERT_TRUE (Access::voice (*engine, 0).amp.isActive()) << rendered;
        }
    }
    EXPECT_FALSE (Access::voice (*engine, 0).amp.isActive());
    EXPECT_EQ (Access::voice (*engine, 0).note, 108); // still held, but the voice is free

    Block late (2, 512);
    // A note-off after the recording ended must not bring the voice back.
    late.add (off (108), 0).render (*engine, piano);
    EXPECT_FALSE (Access::voice (*engine, 0).amp.isActive());

    Block (2, 512).add (on (50), 0).render (*engine, 0);
    // A new note takes voice 0, so the ended voice counts as free.
    EXPECT_EQ (Access::voice (*engine, 0).note, 50);
}

TEST (PianoZones, APianoNoteSoundsAtItsPitch)
{
    // Loads the zones first so the notes below find them.
    vesk::pianoZones();
    for (int note : { 57, 64, 76 })
    {
        SCOPED_TRACE (note);
        auto engine = makeEngine (48000.0);
        Block (2, 512).add (on (note, 100), 0).render (*engine, piano);
        const auto x = renderMono (*engine, piano, 1 << 15);
        const double hz = peakFrequency (x, 15, 48000.0);
        // Distance in semitones from the equal-tempered pitch of the note, with note 69 at 440 Hz.
        const double semitones = 12.0 * std::log2 (hz / (440.0 * std::pow (2.0, (note - 69) / 12.0)));
        // The strongest partial is the fundamental or an octave above; a piano is tuned a little wide.
        const double fromOctave = semitones - 12.0 * std::round (semitones / 12.0);
        EXPECT_NEAR (fromOctave, 0.0, 0.3) << hz << " Hz";
    }
}
