/*
 * Plays one scripted 3.5 s performance through the engine and through LiteralSoundEngine, for
 * every flavour at 44100, 48000 and 96000 Hz. Both receive the same MIDI, the same block sizes and
 * the same gain. The largest difference in any sample, and in the peak each returns, must stay
 * within 1e-5. The script is sorted so that events at one sample reach the engine in the order a
 * generator would send them.
 */
#include "SoundEngineTestSupport.h"
#include "sound/FlavourVoice.h"
#include "sound/PianoZones.h"
#include "support/LiteralSoundEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <tuple>

using namespace enginetest;

namespace
{
struct TimedEvent
{
    // The position is an absolute sample in the whole run; it is made relative to each block when
    // the event is sent.
    int64_t position;
    juce::MidiMessage message;
};

// A few seconds of playing: notes all over the keyboard at every velocity, short and long, a
// cluster of more notes than voices (steals), a note-off and note-on on one sample, high notes
// held long enough for their phases to wrap, and an All Notes Off on another channel.
std::vector<TimedEvent> script (double sampleRate, int64_t length)
{
    std::vector<TimedEvent> events;
    // The seed is fixed, so every run at one rate replays the same notes.
    juce::Random random (0x5eed);
    const auto at = [sampleRate] (double seconds) { return (int64_t) (seconds * sampleRate); };
    const auto note = [&] (int64_t start, int64_t duration, int pitch, int velocity)
    {
        events.push_back ({ start, on (pitch, velocity) });
        events.push_back ({ start + duration, off (pitch) });
    };

    // Notes start every 20 to 90 ms until 0.3 s before the end. Each lasts 10 ms to 1.21 s, with
    // pitch 21 to 127 and velocity 1 to 127.
    for (int64_t t = 0; t < length - at (0.3); t += at (0.02 + 0.07 * random.nextDouble()))
        note (t, at (0.01 + 1.2 * random.nextDouble()), 21 + random.nextInt (107), 1 + random.nextInt (127));

    note (at (0.05), at (3.0), 118, 90);
    note (at (0.1), at (3.0), 127, 127);
    note (at (0.15), at (3.0), 33, 60);
    // 36 notes start together, more than the engine's 32 voices, with pitches 40 to 110 and
    // lengths staggered by 10 ms.
    for (int i = 0; i < 36; ++i)
        note (at (1.0), at (0.4 + 0.01 * i), 40 + 2 * i, 30 + 2 * i);

    for (int pitch = 96; pitch <= 127; ++pitch) // the top octaves, where the partials thin out
        note (at (2.6 + 0.015 * (pitch - 96)), at (0.2), pitch, 100);

    events.push_back ({ at (1.7), off (64) });
    events.push_back ({ at (1.7), on (64, 100) });
    events.push_back ({ at (2.4), juce::MidiMessage::allNotesOff (5) });

    // Note-offs before note-ons at one sample, as the generator emits them.
    std::stable_sort (events.begin(), events.end(), [] (const TimedEvent& a, const TimedEvent& b)
                      {
                          if (a.position != b.position)
                              return a.position < b.position;
                          return ! a.message.isNoteOn() && b.message.isNoteOn();
                      });
    return events;
}

std::string caseName (const ::testing::TestParamInfo<std::tuple<int, double>>& c)
{
    // Yields names such as flavour3_44100; the rate is truncated to an integer.
    return "flavour" + std::to_string (std::get<0> (c.param)) + "_" + std::to_string ((int) std::get<1> (c.param));
}
} // namespace

class SoundEngineOracle : public ::testing::TestWithParam<std::tuple<int, double>>
{
};

// The engine's quick oscillators against the one-sine-per-partial form, sample for sample.
TEST_P (SoundEngineOracle, EverySampleMatchesThePlainSineForm)
{
    const auto [flavour, sampleRate] = GetParam();
    // The piano zones are built before rendering, as the other tests do before playing the piano.
    if (flavour == vesk::pianoFlavour)
        vesk::pianoZones();

    const auto length = (int64_t) (3.5 * sampleRate);
    const auto events = script (sampleRate, length);

    std::set<int> partialCounts;
    for (const auto& e : events)
        if (e.message.isNoteOn())
            partialCounts.insert (vesk::partialCount (440.0 * std::pow (2.0, (e.message.getNoteNumber() - 69) / 12.0),
                                                      sampleRate));
    // Guards that every partial count from 3 to 9 occurs, so each oscillator path gets compared.
    ASSERT_EQ (partialCounts, (std::set<int> { 3, 4, 5, 6, 7, 8, 9 })) << "the notes cover every partial count";

    auto engine = makeEngine (sampleRate);
    LiteralSoundEngine literal;
    literal.prepare (sampleRate);

    // Blocks of changing sizes, so runs start and end everywhere.
    const int sizes[] = { 512, 333, 2048, 64, 1024, 7, 4096 };
    size_t next = 0;
    double worst = 0.0;
    int64_t worstAt = 0;
    float loudest = 0.0f;

    for (int64_t start = 0, b = 0; start < length; ++b)
    {
        const int n = sizes[(size_t) b % std::size (sizes)];
        juce::MidiBuffer midi;
        // Every event before the end of this block is taken, at an offset from the block's start.
        for (; next < events.size() && events[next].position < start + n; ++next)
            midi.addEvent (events[next].message, (int) (events[next].position - start));

        juce::AudioBuffer<float> fast (2, n), plain (2, n);
        fast.clear();
        plain.clear();
        const float fastPeak = engine->render (fast, midi, flavour, 0.4f);
        const float plainPeak = literal.render (plain, midi, flavour, 0.4f);
        // worst takes in the peak differences as well, but worstAt moves only when a single sample
        // is the worst.
        worst = std::max (worst, (double) std::abs (fastPeak - plainPeak));

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const double d = std::abs ((double) fast.getSample (ch, i) - (double) plain.getSample (ch, i));
                // The loudest reference sample shows that the comparison was not made on silence.
                loudest = std::max (loudest, std::abs (plain.getSample (ch, i)));
                if (d > worst)
                {
                    worst = d;
                    worstAt = start + i;
                }
            }
        start += n;
    }

    EXPECT_LE (worst, 1.0e-5) << "at sample " << worstAt;
    EXPECT_GT (loudest, 0.05f) << "the run was audible";
    std::ostringstream text;
    text << std::scientific << worst;
    // The worst difference is stored as a test property in scientific notation.
    RecordProperty ("worst_difference", text.str());
}

// Every flavour index, including the piano's, is run at each of the three rates.
INSTANTIATE_TEST_SUITE_P (EveryFlavourAndRate, SoundEngineOracle,
                          ::testing::Combine (::testing::Range (0, vesk::numFlavours),
                                              ::testing::Values (44100.0, 48000.0, 96000.0)),
                          caseName);
