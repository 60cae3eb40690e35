/*
 * Tests VeskAudioProcessor's fixed answers, its construction under different plug-in wrappers,
 * screenshot poses chosen by command-line arguments, scale snapshots, All Notes Off, the note
 * history ring, prepareToPlay, state restore and what listeners hear. VeskProcessorTestAccess
 * applies poses, sets a held note, and reads or writes the generator's plain state as a vector of
 * doubles in a fixed order. makeUnder sets JUCE's wrapper type for the next plug-in only around a
 * single construction and then resets it to undefined. Most tests build their own processor; the
 * LV2 test reuses one processor for a prepare step followed by a restore step.
 */
#include "ParameterTestProcessor.h"

#include "generator/PluginProcessor.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

// Static functions through which the tests reach the processor's members by name, such as
// applyScreenshotPose, refsA and the generator's fields.
struct VeskProcessorTestAccess
{
    static void applyPose (VeskAudioProcessor& p, const juce::String& name) { p.applyScreenshotPose (name); }
    // Sets the held note and channel directly, so that sendAllNotesOff has a note to end.
    static void holdNote (VeskAudioProcessor& p, int note, int channel)
    {
        p.heldNote = note;
        p.heldChannel = channel;
    }
    static const VeskAudioProcessor::ScaleRefs& refsA (const VeskAudioProcessor& p) { return p.refsA; }

    // The generator's plain state, as doubles, in declaration order.
    static std::vector<double> generatorState (const VeskAudioProcessor& p)
    {
        // Ints and bools are widened to double so that the thirteen fields compare as one vector;
        // this order must match the indexes setGeneratorState reads.
        return { p.nextNoteBeat, p.noteOffBeat, (double) p.heldNote, (double) p.heldChannel, p.internalBeat,
                 p.restEndBeat, p.lastBlockEndBeat, (double) p.wasPlaying, (double) p.internalClockLast,
                 (double) p.frozen, p.sweepStartBeat, (double) p.sweepWasOn, p.lastBpm };
    }

    // Reads indexes 0 to 12 in the same order as generatorState, so the vector must have all 13
    // entries; doubles are truncated to int, and any non-zero value sets a flag.
    static void setGeneratorState (VeskAudioProcessor& p, const std::vector<double>& s)
    {
        p.nextNoteBeat = s[0];
        p.noteOffBeat = s[1];
        p.heldNote = (int) s[2];
        p.heldChannel = (int) s[3];
        p.internalBeat = s[4];
        p.restEndBeat = s[5];
        p.lastBlockEndBeat = s[6];
        p.wasPlaying = s[7] != 0.0;
        p.internalClockLast = s[8] != 0.0;
        p.frozen = s[9] != 0.0;
        p.sweepStartBeat = s[10];
        p.sweepWasOn = s[11] != 0.0;
        p.lastBpm = s[12];
    }
};

namespace
{
// Reads the raw atomic value, which is the plain value in the parameter's own range, not the
// normalised one.
float valueOf (VeskAudioProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

// Sets a plain value as a host edit would; on an unknown ID, ASSERT_NE returns only from this
// helper, so the calling test goes on.
void setValue (VeskAudioProcessor& p, const juce::String& id, float value)
{
    auto* param = p.apvts.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// Builds a processor as a given plug-in wrapper would.
std::unique_ptr<VeskAudioProcessor> makeUnder (juce::AudioProcessor::WrapperType type)
{
    // The wrapper type is static state that applies to the next processor built; resetting it
    // right after construction makes processors built later count as undefined.
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto p = std::make_unique<VeskAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return p;
}

std::vector<std::vector<juce::uint8>> eventsOf (const juce::MidiBuffer& midi)
{
    std::vector<std::vector<juce::uint8>> out;
    // Every event must sit at sample 0, and each one is returned as its raw bytes in buffer order.
    for (const auto meta : midi)
    {
        EXPECT_EQ (meta.samplePosition, 0);
        out.emplace_back (meta.data, meta.data + meta.numBytes);
    }
    return out;
}
} // namespace

TEST (Processor, SynthOnFollowsTheWrapperType)
{
    struct Case
    {
        juce::AudioProcessor::WrapperType type;
        bool synthOn;
    };

    // Undefined and Standalone build with the synth on; the VST3 and LV2 wrappers build with it
    // off.
    const Case cases[] = {
        { juce::AudioProcessor::wrapperType_Undefined, true },
        { juce::AudioProcessor::wrapperType_Standalone, true },
        { juce::AudioProcessor::wrapperType_VST3, false },
        { juce::AudioProcessor::wrapperType_LV2, false },
    };

    for (const auto& c : cases)
    {
        auto p = makeUnder (c.type);
        EXPECT_EQ (p->synthOn.load(), c.synthOn) << (int) c.type;
        EXPECT_EQ (p->currentPreset.load(), 0);
        // A processor made outside the app reads no pose.
        EXPECT_FALSE (p->transportPlaying.load());
        EXPECT_FALSE (p->sweepResyncRequested.load());
    }
}

TEST (Processor, FixedAnswers)
{
    VeskAudioProcessor p;
    EXPECT_EQ (p.getName(), "Vesk Scale Glissor");
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_TRUE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Current Settings");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    // The processor has no input channels and one stereo output bus named Output.
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
}

TEST (Processor, BusLayouts)
{
    VeskAudioProcessor p;
    juce::AudioProcessor::BusesLayout layout;

    // Only a mono or stereo output is accepted; three channels, four channels and a disabled bus
    // are refused.
    const std::pair<juce::AudioChannelSet, bool> cases[] = {
        { juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::mono(), true },
        { juce::AudioChannelSet::createLCR(), false },
        { juce::AudioChannelSet::quadraphonic(), false },
        { juce::AudioChannelSet::disabled(), false },
    };

    for (const auto& [set, ok] : cases)
    {
        layout.outputBuses = { set };
        layout.inputBuses = { juce::AudioChannelSet::stereo() }; // the input side is not looked at
        EXPECT_EQ (p.isBusesLayoutSupported (layout), ok) << set.getDescription();
    }
}

TEST (Processor, PoseArguments)
{
    struct Case
    {
        juce::StringArray args;
        juce::String pose;
    };

    // The word after the first --pose wins, even when that word is --pose itself; a trailing
    // --pose, an empty value or a name without --pose gives the empty name.
    const Case cases[] = {
        { { "--pose", "glissor-04" }, "glissor-04" },
        { { "-x", "--pose", "glissor-01", "--pose", "glissor-02" }, "glissor-01" },
        { { "--pose" }, "" },
        { { "--pose", "" }, "" },
        { { "glissor-01" }, "" },
        { { "--pose", "--pose" }, "--pose" },
        { {}, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (poseNameFromArguments (c.args), c.pose) << c.args.joinIntoString (" ");
}

TEST (Processor, PoseTable)
{
    struct Expected
    {
        const char* name;
        int preset;
        const char* output;
        int flavour;
        std::vector<std::pair<const char*, float>> values;
    };

    // Each pose names a factory preset, an output, a flavour and extra parameter values laid over
    // the preset.
    const Expected poses[] = {
        { "glissor-01", 6, "synth", 0, { { "morphPos", 62.0f } } },
        { "glissor-02", 2, "piano", 4, { { "autoSweep", 1.0f } } },
        { "glissor-03", 8, "synth:bells", 9, { { "morphPos", 40.0f } } },
        { "glissor-04", 1, "synth:sine", 2, { { "intervalMode", 2.0f }, { "lengthMode", 1.0f }, { "morphPos", 55.0f } } },
        { "glissor-05", 7, "synth:triangle", 3, { { "morphPos", 25.0f } } },
    };

    for (const auto& e : poses)
    {
        VeskAudioProcessor p;
        // The synth is switched off first, so the check below shows that the pose turns it on.
        p.synthOn.store (false);
        VeskProcessorTestAccess::applyPose (p, e.name);

        EXPECT_TRUE (p.transportPlaying.load()) << e.name;
        EXPECT_TRUE (p.sweepResyncRequested.load()) << e.name;
        EXPECT_EQ (p.currentPreset.load(), e.preset) << e.name;
        EXPECT_TRUE (p.synthOn.load()) << e.name;
        EXPECT_EQ (p.flavour.load(), e.flavour) << e.name;

        for (const auto& [id, value] : e.values)
            EXPECT_FLOAT_EQ (valueOf (p, id), value) << e.name << " " << id;

        // The preset's own values are in force underneath the extras.
        const auto& preset = presets::factory()[(size_t) e.preset];
        // Two of the preset's own fields, checked against the factory table, stand in for the rest
        // of the preset.
        EXPECT_FLOAT_EQ (valueOf (p, "aOctMin"), (float) preset.aOctMin) << e.name;
        EXPECT_FLOAT_EQ (valueOf (p, "bRoot"), (float) preset.bRoot) << e.name;
    }
}

TEST (Processor, UnknownPoseStartsTheTransportOnly)
{
    VeskAudioProcessor p;
    setValue (p, "transpose", 3.0f);
    // Pose names are matched with case, so Glissor-01 is unknown: only the transport and resync
    // flags change, while transpose, morphPos and the preset stay as they were.
    VeskProcessorTestAccess::applyPose (p, "Glissor-01");

    EXPECT_TRUE (p.transportPlaying.load());
    EXPECT_TRUE (p.sweepResyncRequested.load());
    EXPECT_EQ (p.currentPreset.load(), 0);
    EXPECT_FLOAT_EQ (valueOf (p, "transpose"), 3.0f);
    EXPECT_FLOAT_EQ (valueOf (p, "morphPos"), 0.0f);
}

TEST (Processor, SnapshotNormalisesTheScale)
{
    VeskAudioProcessor p;
    VeskAudioProcessor::ScaleSnapshot s;

    // With no notes, no rests, the lowest octave above the highest and zero velocities, the
    // snapshot must still describe a usable scale.
    for (int i = 0; i < 12; ++i)
        setValue (p, params::noteId ('a', i), 0.0f);
    for (int j = 0; j < 6; ++j)
        setValue (p, params::restId ('a', j), 0.0f);
    setValue (p, "aOctMin", 6.0f);
    setValue (p, "aOctMax", 2.0f);
    setValue (p, "aVelMin", 0.0f);
    setValue (p, "aVelMax", 0.0f);
    setValue (p, "aRoot", 9.0f);

    p.readSnapshot (VeskProcessorTestAccess::refsA (p), s);
    // Empty note and rest lists give zero counts; octMax is raised to octMin, giving 6 and 6
    // instead of a swap, and velocities of 0 become 1.
    EXPECT_EQ (s.numNotes, 0);
    EXPECT_EQ (s.numRests, 0);
    EXPECT_EQ (s.octMin, 6);
    EXPECT_EQ (s.octMax, 6);
    EXPECT_EQ (s.velMin, 1);
    EXPECT_EQ (s.velMax, 1);
    EXPECT_EQ (s.root, 9);

    // Notes and rests set out of order come back sorted in ascending order, and a velocity maximum
    // below the minimum is raised to it: 90 and 40 give 90 and 90.
    setValue (p, params::noteId ('a', 11), 1.0f);
    setValue (p, params::noteId ('a', 3), 1.0f);
    setValue (p, params::restId ('a', 5), 1.0f);
    setValue (p, params::restId ('a', 0), 1.0f);
    setValue (p, "aVelMin", 90.0f);
    setValue (p, "aVelMax", 40.0f);

    p.readSnapshot (VeskProcessorTestAccess::refsA (p), s);
    ASSERT_EQ (s.numNotes, 2);
    EXPECT_EQ (s.notes[0], 3);
    EXPECT_EQ (s.notes[1], 11);
    ASSERT_EQ (s.numRests, 2);
    EXPECT_EQ (s.rests[0], 0);
    EXPECT_EQ (s.rests[1], 5);
    EXPECT_EQ (s.velMin, 90);
    EXPECT_EQ (s.velMax, 90);
}

TEST (Processor, AllNotesOff)
{
    // The All Notes Off message as three bytes; every call to sendAllNotesOff below ends with it
    // twice.
    const std::vector<juce::uint8> allOff { 0xb0, 0x7b, 0x00 };

    {
        VeskAudioProcessor p;
        juce::MidiBuffer midi;
        p.soundingNote.store (64);
        p.sendAllNotesOff (midi);
        // Without a held note only the pair of messages is sent, yet soundingNote is still reset
        // to -1.
        EXPECT_EQ (eventsOf (midi), (std::vector<std::vector<juce::uint8>> { allOff, allOff }));
        EXPECT_EQ (p.soundingNote.load(), -1);
    }

    // A held note is ended on its own channel (clamped), its number masked to 7 bits.
    const std::tuple<int, int, std::vector<juce::uint8>> held[] = {
        { 60, 1, { 0x80, 60, 0 } },
        { 61, 16, { 0x8f, 61, 0 } },
        { 62, 0, { 0x80, 62, 0 } },
        { 200, 20, { 0x8f, 200 & 0x7f, 0 } },
    };

    // Channels 0 and 1 give the same byte, and so do 16 and 20, so the channel is clamped to
    // 1..16; note 200 keeps only its low seven bits.
    for (const auto& [note, channel, noteOff] : held)
    {
        VeskAudioProcessor p;
        juce::MidiBuffer midi;
        VeskProcessorTestAccess::holdNote (p, note, channel);
        p.sendAllNotesOff (midi);
        EXPECT_EQ (eventsOf (midi), (std::vector<std::vector<juce::uint8>> { noteOff, allOff, allOff })) << note;

        // The note is no longer held: a second call only repeats the All Notes Off pair.
        juce::MidiBuffer again;
        p.sendAllNotesOff (again);
        EXPECT_EQ (eventsOf (again).size(), 2u);
    }
}

TEST (Processor, HistoryRingWraps)
{
    VeskAudioProcessor p;

    // 65 appends go into a 64-slot ring: the 65th value, 1064, wraps to slot 0 and overwrites
    // 1000, while slots 1 to 63 keep 1001 to 1063.
    for (int i = 0; i < 65; ++i)
        p.appendHistory (1000 + i);

    EXPECT_EQ (p.noteHistoryCount.load(), 65);
    EXPECT_EQ (p.noteHistory[0].load(), 1064);
    EXPECT_EQ (p.noteHistory[1].load(), 1001);
    EXPECT_EQ (p.noteHistory[63].load(), 1063);

    // Past 2^31 and 2^32 entries the slots keep counting 0..63 without a jump.
    const std::pair<juce::uint32, int> cases[] = { { 0x7fffffffu, 63 }, { 0xffffffffu, 63 }, { 0xffffffc0u, 0 } };

    // The count is stored as an int but compared as 32-bit unsigned: 0x7fffffff and 0xffffffff
    // both write next to slot 63 and 0xffffffc0 to slot 0. The second append goes to the following
    // slot, and the count rises by two with wrap-around.
    for (const auto& [count, slot] : cases)
    {
        p.noteHistoryCount.store ((int) count);
        p.appendHistory (7);
        EXPECT_EQ (p.noteHistory[(size_t) slot].load(), 7) << count;
        p.appendHistory (8);
        EXPECT_EQ (p.noteHistory[(size_t) ((slot + 1) % 64)].load(), 8) << count;
        EXPECT_EQ ((juce::uint32) p.noteHistoryCount.load(), count + 2u);
    }
}

TEST (Processor, StartsOnFactoryPresetZeroWithIdleLiveState)
{
    VeskAudioProcessor p;

    // The constructor applies preset 0 exactly as the preset code does.
    ParameterTestProcessor reference;
    // ParameterTestProcessor provides a second parameter tree to apply factory preset 0 to, as the
    // reference.
    presets::apply (reference.apvts, presets::factory()[0]);

    ASSERT_EQ (p.getParameters().size(), reference.getParameters().size());

    // Normalised values are compared index by index, so both processors must declare the same
    // parameters in the same order.
    for (int i = 0; i < p.getParameters().size(); ++i)
        EXPECT_FLOAT_EQ (p.getParameters()[i]->getValue(), reference.getParameters()[i]->getValue())
            << p.getParameters()[i]->getName (64);

    struct Live { const char* name; double actual, expected; };

    // The live state starts idle: -1 marks no note, rest, index, jump request or morph CC, and 0
    // marks off or empty.
    const Live live[] = {
        { "isPlaying", (double) p.isPlaying.load(), 0 },
        { "currentPpq", p.currentPpq.load(), 0 },
        { "morphDisplay", p.morphDisplay.load(), 0 },
        { "lastNote", (double) p.lastNote.load(), -1 },
        { "soundingNote", (double) p.soundingNote.load(), -1 },
        { "lastNoteScale", (double) p.lastNoteScale.load(), 0 },
        { "currentRest", (double) p.currentRest.load(), -1 },
        { "currentRestScale", (double) p.currentRestScale.load(), 0 },
        { "lastVelocity", (double) p.lastVelocity.load(), 0 },
        { "lastNoteIndex", (double) p.lastNoteIndex.load(), -1 },
        { "outputPeak", (double) p.outputPeak.load(), 0 },
        { "randomIntervalIndex", (double) p.randomIntervalIndex.load(), -1 },
        { "randomLengthIndex", (double) p.randomLengthIndex.load(), -1 },
        { "panicRequested", (double) p.panicRequested.load(), 0 },
        { "currentPreset", (double) p.currentPreset.load(), 0 },
        { "transportPlaying", (double) p.transportPlaying.load(), 0 },
        { "flavour", (double) p.flavour.load(), 0 },
        { "sweepJumpRequest", (double) p.sweepJumpRequest.load(), -1 },
        { "ccLearnArmed", (double) p.ccLearnArmed.load(), 0 },
        { "morphCC", (double) p.morphCC.load(), -1 },
        { "sweepResyncRequested", (double) p.sweepResyncRequested.load(), 0 },
        { "noteHistoryCount", (double) p.noteHistoryCount.load(), 0 },
    };

    for (const auto& l : live)
        EXPECT_EQ (l.actual, l.expected) << l.name;

    // Every history slot starts at 0.
    for (const auto& slot : p.noteHistory)
        EXPECT_EQ (slot.load(), 0);
}

TEST (Processor, PrepareResetsOnlyTheClock)
{
    VeskAudioProcessor p;
    // Every field is set away from its starting value, so the comparison shows exactly which ones
    // prepareToPlay resets.
    VeskProcessorTestAccess::setGeneratorState (p, { 17.5, 18.25, 64, 3, 9.0, 16.0, 20.0, 1, 1, 1, 4.0, 1, 98.0 });

    p.prepareToPlay (48000.0, 256);

    // The held note, the clock and the play flag start afresh (so the next playing block resyncs);
    // slots, rests, freeze and the sweep's bookkeeping carry over a device restart.
    const std::vector<double> expected { 17.5, 18.25, -1, 3, 0.0, 16.0, -1.0, 0, 1, 1, 4.0, 1, 98.0 };
    // Only heldNote goes to -1, internalBeat to 0, lastBlockEndBeat to -1 and wasPlaying to false;
    // the other nine fields, including heldChannel 3, keep their values.
    EXPECT_EQ (VeskProcessorTestAccess::generatorState (p), expected);

    // Nothing is held any more: the next All Notes Off carries no note-off.
    juce::MidiBuffer midi;
    p.sendAllNotesOff (midi);
    EXPECT_EQ (eventsOf (midi).size(), 2u);
}

TEST (Processor, RestoredStateReplacesThePoseButNotItsTransport)
{
    juce::MemoryBlock saved;
    {
        VeskAudioProcessor source;
        VeskProcessorTestAccess::applyPose (source, "glissor-04");
        // The saved state comes from pose glissor-04, which uses preset 1 with morphPos 55,
        // intervalMode 2, the synth on and flavour 2.
        source.getStateInformation (saved);
    }

    VeskAudioProcessor p;
    VeskProcessorTestAccess::applyPose (p, "glissor-01");
    // Restoring over pose glissor-01 brings back glissor-04's preset, values, synth and flavour,
    // while the transport and resync flags set by the first pose stay on.
    p.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (p.currentPreset.load(), 1);
    EXPECT_FLOAT_EQ (valueOf (p, "morphPos"), 55.0f);
    EXPECT_FLOAT_EQ (valueOf (p, "intervalMode"), 2.0f);
    EXPECT_TRUE (p.synthOn.load());
    EXPECT_EQ (p.flavour.load(), 2);
    EXPECT_TRUE (p.transportPlaying.load());
    EXPECT_TRUE (p.sweepResyncRequested.load());
}

namespace
{
// What a wrapper listening to the processor hears: each parameter's last reported value.
struct HeardParameters final : juce::AudioProcessorListener
{
    // Keeps only the last value reported for each parameter index, so the size of the map counts
    // how many distinct parameters were heard.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { heard[index] = value; }
    // Other change notices are ignored.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::map<int, float> heard;
};
} // namespace

// JUCE's LV2 wrapper tells its host only what it hears after it starts listening, which is before
// it prepares the processor: the values in force must be heard then, and after any restore, even
// one that changes nothing. Other wrappers report edits to their hosts: they hear nothing extra.
TEST (Processor, AnLv2HostHearsEveryValueWhenPreparedAndRestored)
{
    const struct
    {
        juce::AudioProcessor::WrapperType type;
        bool heard;
    } cases[] = { { juce::AudioProcessor::wrapperType_LV2, true }, { juce::AudioProcessor::wrapperType_VST3, false } };

    for (const auto& c : cases)
    {
        auto p = makeUnder (c.type);
        setValue (*p, "internalTempo", 137.0f);
        juce::MemoryBlock saved;
        p->getStateInformation (saved);

        // The same processor goes through prepare and then restore, with a fresh listener attached
        // only around each step, so each step's reports are counted on their own.
        for (const auto& step : { "prepare", "restore" })
        {
            HeardParameters listener;
            p->addListener (&listener);

            if (juce::String (step) == "prepare")
                p->prepareToPlay (48000.0, 512);
            else
                p->setStateInformation (saved.getData(), (int) saved.getSize());

            p->removeListener (&listener);
            SCOPED_TRACE (juce::String (step) + (c.heard ? " under LV2" : " under VST3"));

            if (! c.heard)
            {
                EXPECT_TRUE (listener.heard.empty());
                continue;
            }

            const auto& params = p->getParameters();
            // Under LV2, every parameter must be heard in each step, even though restoring the
            // just-saved state changes no value.
            ASSERT_EQ (listener.heard.size(), (size_t) params.size());

            // Each heard value must equal the normalised value in force.
            for (auto* param : params)
                EXPECT_EQ (listener.heard[param->getParameterIndex()], param->getValue());

            auto* tempo = p->apvts.getParameter ("internalTempo");
            // The 137 set before saving must be among the values heard once converted back from
            // normalised.
            EXPECT_FLOAT_EQ (tempo->convertFrom0to1 (listener.heard[tempo->getParameterIndex()]), 137.0f);
        }
    }
}
