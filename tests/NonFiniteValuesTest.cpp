// Values that are no finite number, from a saved state, a host's automation or a host's play
// head: no flood of notes, no note-off for no note, nothing but finite numbers in the audio and
// in what the editor reads.

#include "GeneratorHarness.h"
#include "generator/StateBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using gentest::BlockRunner;
using gentest::Event;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// Scale A: C E G, scale B: C Eb G, both at octave 4, root C.
void triads (BlockRunner& r)
{
    r.setScale ('a', { 0, 4, 7 }, {}, 4, 4, 90, 110);
    r.setScale ('b', { 0, 3, 7 }, {}, 4, 4, 90, 110);
    r.set ("morphPos", 50.0f);
    r.set ("intervalMode", 1.0f); // Free, a quarter second
    r.set ("intervalFree", 0.25f);
    r.set ("lengthMode", 1.0f);
    r.set ("lengthFree", 0.1f);
}

bool inScale (int pitch)
{
    const int pc = pitch % 12;
    return pitch >= 0 && pitch <= 127 && (pc == 0 || pc == 3 || pc == 4 || pc == 7);
}

struct Run
{
    int mostNoteOnsInABlock = 0;
    int strayNoteOffs = 0;
    int notesOutOfScale = 0;
    int notes = 0;
    bool audioFinite = true;
    bool liveStateFinite = true;
};

// Blocks of 512 samples with the synth on; counts what a musician would hear as wrong.
Run play (BlockRunner& r, int blocks, const std::function<void (int)>& beforeBlock = nullptr)
{
    Run out;
    int held = -1;

    for (int b = 0; b < blocks; ++b)
    {
        if (beforeBlock)
            beforeBlock (b);

        int ons = 0;

        for (const auto& e : r.run (512))
        {
            if (e.isNoteOn())
            {
                ++ons;
                ++out.notes;
                out.notesOutOfScale += inScale (e.data1) && e.data2 >= 1 ? 0 : 1;
                held = e.data1;
            }
            else if (e.isNoteOff())
            {
                out.strayNoteOffs += e.data1 == held ? 0 : 1;
                held = -1;
            }
            else if (e.isAllNotesOff())
            {
                held = -1;
            }
        }

        out.mostNoteOnsInABlock = std::max (out.mostNoteOnsInABlock, ons);

        for (int ch = 0; ch < r.buffer.getNumChannels(); ++ch)
            for (int i = 0; i < r.buffer.getNumSamples(); ++i)
                out.audioFinite = out.audioFinite && std::isfinite (r.buffer.getSample (ch, i));

        auto& p = r.p();
        out.liveStateFinite = out.liveStateFinite && std::isfinite (p.currentPpq.load())
                           && std::isfinite (p.morphDisplay.load()) && std::isfinite (p.outputPeak.load());
    }

    return out;
}

void expectSane (const Run& run, int expectedNotesAtLeast, int mostInABlock = 1, bool scalesKept = true)
{
    EXPECT_LE (run.mostNoteOnsInABlock, mostInABlock);
    EXPECT_EQ (run.strayNoteOffs, 0);

    if (scalesKept)
    {
        EXPECT_EQ (run.notesOutOfScale, 0);
    }

    EXPECT_GE (run.notes, expectedNotesAtLeast);
    EXPECT_TRUE (run.audioFinite);
    EXPECT_TRUE (run.liveStateFinite);
}
} // namespace

// A state holding "nan" and the like for a float, a choice, a switch and a whole number: the
// parameter keeps its value, the next save holds numbers, and a few hundred blocks sound right.
TEST (NonFinite, StateValuesThenASaveAndPlaying)
{
    BlockRunner source (juce::AudioProcessor::wrapperType_Standalone);
    triads (source);
    juce::MemoryBlock good;
    source.p().getStateInformation (good);
    const auto xml = vesk::readStateBlock (good.getData(), (int) good.getSize());
    ASSERT_NE (xml, nullptr);

    for (const auto* id : { "intervalFree", "intervalMode", "aNote4", "aOctMin", "morphPos", "internalTempo" })
    {
        for (const auto* value : { "nan", "NaN", "nan1.0", "inf", "-inf", "1e999", "" })
        {
            SCOPED_TRACE (juce::String (id) + " = \"" + value + "\"");

            auto edited = std::make_unique<juce::XmlElement> (*xml);
            for (auto* child : edited->getChildIterator())
                if (child->getStringAttribute ("id") == id)
                    child->setAttribute ("value", value);

            juce::MemoryBlock block;
            juce::AudioProcessor::copyXmlToBinary (*edited, block);

            BlockRunner r (juce::AudioProcessor::wrapperType_Standalone);
            triads (r);
            r.p().setStateInformation (block.getData(), (int) block.getSize());

            for (auto* param : r.p().getParameters())
                EXPECT_TRUE (std::isfinite (param->getValue()));

            juce::MemoryBlock saved;
            r.p().getStateInformation (saved);
            EXPECT_FALSE (juce::String::fromUTF8 ((const char*) saved.getData() + 8, (int) saved.getSize() - 9)
                              .containsIgnoreCase ("nan"));

            r.p().synthOn.store (true);
            r.p().transportPlaying.store (true);
            expectSane (play (r, 300), 10);
        }
    }
}

// A host's automation may set any float. A NaN reaches the raw value, and the generator reads it
// as the parameter's default: no flood, no note outside the scales, finite audio. An infinity is
// clamped into the range by the framework, so it is an extreme but ordinary setting.
TEST (NonFinite, HostAutomation)
{
    const char* ids[] = { "intervalFree", "lengthFree", "morphPos", "morphDurFree", "internalTempo", "transpose",
                          "aOctMin", "aOctMax", "aVelMin", "bVelMax", "aRoot", "intervalMode", "morphCurve",
                          "synthVol", "aNote4", "autoSweep" };

    for (const auto* id : ids)
    {
        for (const float value : { notANumber, infinity, -infinity })
        {
            SCOPED_TRACE (juce::String (id) + " = " + juce::String (value));
            BlockRunner r (juce::AudioProcessor::wrapperType_Standalone);
            triads (r);
            r.set ("autoSweep", 1.0f);
            r.set ("morphDurMode", 1.0f); // Free: the sweep's length in seconds
            r.p().synthOn.store (true);
            r.p().transportPlaying.store (true);

            auto* param = r.p().apvts.getParameter (id);
            param->setValueNotifyingHost (value);

            // Half-way through, the sweep is switched off: the morph takes the shown position.
            const auto run = play (r, 200, [&r] (int b) { if (b == 100) r.set ("autoSweep", 0.0f); });

            if (std::isnan (value))
                expectSane (run, 4);
            else
                expectSane (run, 1, 2, false);

            EXPECT_TRUE (std::isfinite (r.get ("morphPos")) || juce::String (id) == "morphPos");
        }
    }
}

// A play head's tempo or beat that is no finite number counts as missing, in every block.
TEST (NonFinite, HostTempoAndBeat)
{
    const double bad[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity() };

    for (const auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_LV2 })
    {
        for (const bool badBeat : { false, true })
        {
            for (const double value : bad)
            {
                SCOPED_TRACE (juce::String ((int) type) + (badBeat ? " beat " : " tempo ") + juce::String (value));
                BlockRunner r (type);
                triads (r);
                r.set ("intervalMode", 0.0f); // Sync 1/4 bar: a note every beat
                r.set ("intervalSync", 4.0f);
                r.manualPlayHead = true;

                double beat = 0.0;
                const auto run = play (r, 300, [&] (int b)
                {
                    juce::AudioPlayHead::PositionInfo info;
                    info.setIsPlaying (true);
                    const bool spoilt = b >= 50 && b < 60;
                    info.setBpm (spoilt && ! badBeat ? value : 120.0);
                    info.setPpqPosition (spoilt && badBeat ? value : beat);

                    // LV2 hosts report only now and then.
                    if (type == juce::AudioProcessor::wrapperType_LV2 && b % 10 != 0 && ! spoilt)
                        r.playHead.position = {};
                    else
                        r.playHead.position = info;

                    beat += 512 * 2.0 / 44100.0;
                });

                expectSane (run, 300 * 512 / 22050 - 1);
                EXPECT_NEAR (r.p().currentPpq.load(), beat - 512 * 2.0 / 44100.0, 0.01) << "back on the host's beat";
            }
        }
    }
}
