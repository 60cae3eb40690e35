#include "editor/PresetFile.h"
#include "generator/PluginProcessor.h"
#include "generator/StateBlock.h"
#include "sound/OutputRouting.h"
#include "support/FakeMidiDevices.h"
#include "support/MessagePump.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <thread>

namespace
{
constexpr juce::uint32 magic = 0x21324356;

std::unique_ptr<VeskAudioProcessor> makeUnder (juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto p = std::make_unique<VeskAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return p;
}

juce::MemoryBlock stateOf (VeskAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restore (VeskAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

juce::uint32 readLE (const juce::MemoryBlock& block, size_t offset)
{
    const auto* b = static_cast<const juce::uint8*> (block.getData()) + offset;
    return (juce::uint32) b[0] | ((juce::uint32) b[1] << 8) | ((juce::uint32) b[2] << 16) | ((juce::uint32) b[3] << 24);
}

// The XML text of a block (between the header and the closing zero byte).
juce::String textOf (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

// Frames text as a state block, with the true length unless another is given.
juce::MemoryBlock frame (const juce::String& text, std::optional<juce::uint32> length = {}, juce::uint32 magicNumber = magic)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magicNumber);
    out.writeInt ((int) length.value_or ((juce::uint32) text.getNumBytesAsUTF8()));
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// The text with two bytes that are no UTF-8 (a lead byte without its continuation) in a value.
juce::MemoryBlock withMalformedUtf8 (const juce::String& text)
{
    auto raw = text.toStdString();
    const auto at = raw.find ("value=\"") + 7;
    raw.insert (at, "\xc6\xc3");
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt ((int) raw.size());
    out.write (raw.data(), raw.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// A valid block whose last byte is the first of a four-byte UTF-8 sequence, length past the data.
juce::MemoryBlock cutAfterLead (const juce::MemoryBlock& good)
{
    auto b = good;
    auto* bytes = static_cast<juce::uint8*> (b.getData());
    bytes[4] = bytes[5] = bytes[6] = 0xff;
    bytes[7] = 0x7f;
    bytes[b.getSize() - 1] = 0xf0;
    return b;
}

// Everything a restore may change, to compare before and after.
struct Snapshot
{
    std::vector<float> values;
    int morphCC;
    int currentPreset;
    bool synthOn;
    int flavour;
    juce::String output;

    explicit Snapshot (VeskAudioProcessor& p)
        : morphCC (p.morphCC.load()),
          currentPreset (p.currentPreset.load()),
          synthOn (p.synthOn.load()),
          flavour (p.flavour.load()),
          output (vesk::currentOutputChoice (p.synthOn, p.flavour, p.midiOutputTarget))
    {
        for (auto* param : p.getParameters())
            values.push_back (p.apvts.getRawParameterValue (static_cast<juce::RangedAudioParameter*> (param)->paramID)->load());
    }

    bool operator== (const Snapshot& o) const
    {
        return values == o.values && morphCC == o.morphCC && currentPreset == o.currentPreset && synthOn == o.synthOn
            && flavour == o.flavour && output == o.output;
    }
};

// Moves every parameter away from factory preset 0, in a way that differs per parameter.
void scramble (VeskAudioProcessor& p)
{
    int k = 0;
    for (auto* p0 : p.getParameters())
    {
        auto* param = static_cast<juce::RangedAudioParameter*> (p0);
        const auto legal = param->convertFrom0to1 (std::fmod (0.37f + 0.29f * (float) k++, 1.0f));
        param->setValueNotifyingHost (param->convertTo0to1 (legal));
    }
}

int countDifferences (const Snapshot& a, const Snapshot& b)
{
    int n = 0;
    for (size_t i = 0; i < a.values.size(); ++i)
        n += a.values[i] != b.values[i] ? 1 : 0;
    return n;
}

struct State : ::testing::Test
{
    FakeMidiDevices devices { "alpha" };
    ScopedFakeMidiDevices installed { devices };

    // A processor with settings of its own, saved.
    std::unique_ptr<VeskAudioProcessor> source = makeUnder (juce::AudioProcessor::wrapperType_Undefined);

    void SetUp() override
    {
        scramble (*source);
        source->morphCC = 42;
        source->currentPreset = 7;
        vesk::applyOutputChoice ("synth:pluck", source->synthOn, source->flavour, source->midiOutputTarget, true);
    }
};
} // namespace

TEST (StateBlock, FreshProcessorByteByByte)
{
    VeskAudioProcessor p;
    juce::MemoryBlock block ("stale contents that must go", 27);
    p.getStateInformation (block);

    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    EXPECT_EQ (readLE (block, 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    juce::String expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> "
                            "<VeskState stateVersion=\"2\" morphCC=\"-1\" standaloneOutput=\"synth\" currentPreset=\"0\">";
    for (const auto child : p.apvts.copyState())
    {
        const auto id = child["id"].toString();
        const auto value = juce::var ((double) p.apvts.getRawParameterValue (id)->load()).toString();
        expected << "<PARAM id=\"" << id << "\" value=\"" << value << "\"/>";
    }
    expected << "</VeskState>";

    EXPECT_EQ (textOf (block), expected);
    EXPECT_EQ (p.apvts.copyState().getNumChildren(), 64);
    EXPECT_EQ ((size_t) expected.getNumBytesAsUTF8() + 9, block.getSize()) << "nothing else in the block";
}

TEST_F (State, RoundTripIntoAProcessorSetDifferently)
{
    const auto block = stateOf (*source);
    const Snapshot expected (*source);

    auto target = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_GT (countDifferences (Snapshot (*target), expected), 30);

    restore (*target, block);
    const Snapshot restored (*target);

    EXPECT_EQ (restored.values, expected.values);
    EXPECT_EQ (restored.morphCC, 42);
    EXPECT_EQ (restored.currentPreset, 7);
    EXPECT_TRUE (restored.synthOn);
    EXPECT_EQ (restored.flavour, 8);
    EXPECT_EQ (restored.output, "synth:pluck");

    // A save after a restore carries the live values, not the restored properties.
    target->currentPreset = -1;
    target->morphCC = 3;
    const auto text = textOf (stateOf (*target));
    EXPECT_TRUE (text.contains ("currentPreset=\"-1\"")) << text.substring (0, 200);
    EXPECT_TRUE (text.contains ("morphCC=\"3\""));
}

TEST_F (State, ADeviceOutputRoundTripsAndAGoneDeviceLeavesNone)
{
    vesk::applyOutputChoice ("alpha", source->synthOn, source->flavour, source->midiOutputTarget, true);
    const auto block = stateOf (*source);
    EXPECT_TRUE (textOf (block).contains ("standaloneOutput=\"alpha\""));

    auto target = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
    restore (*target, block);
    EXPECT_FALSE (target->synthOn.load());
    EXPECT_EQ (target->midiOutputTarget.getDeviceId(), "alpha");
    EXPECT_EQ (devices.device ("alpha").opened, 2);

    // The device is gone: no device, the engine stays off.
    FakeMidiDevices none {};
    ScopedFakeMidiDevices noDevices { none };
    auto later = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
    restore (*later, block);
    EXPECT_FALSE (later->synthOn.load());
    EXPECT_TRUE (later->midiOutputTarget.getDeviceId().isEmpty());
    EXPECT_EQ (vesk::currentOutputChoice (later->synthOn, later->flavour, later->midiOutputTarget), "");
}

TEST_F (State, RejectedBlocksLeaveTheProcessorUntouched)
{
    const auto good = stateOf (*source);
    const auto text = textOf (good);

    auto withByte = [&good] (size_t offset, juce::uint8 value)
    {
        auto b = good;
        static_cast<juce::uint8*> (b.getData())[offset] = value;
        return b;
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };

    const Case cases[] = {
        { "empty", {} },
        { "header only", juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic", withByte (0, 0x57) },
        { "magic of another byte order", frame (text, {}, 0x56433221) },
        { "zero length", frame (text, 0u) },
        { "negative length", frame (text, 0x80000000u) },
        { "not XML", frame ("this is not xml at all") },
        { "XML cut short", frame (text.substring (0, text.length() / 2)) },
        { "another root", frame (text.replace ("VeskState", "VeskStates")) },
        { "a preset of another product", frame ("<?xml version=\"1.0\"?> <PluginState morphCC=\"5\"/>") },
        { "malformed UTF-8", withMalformedUtf8 (text) },
        { "a sequence cut by the end of the data", cutAfterLead (good) },
        // Markup the framework's parser hangs on, reads past the end of, or recurses into.
        { "processing instruction after text", frame (text.replace ("<PARAM ", "x<?pi?>y<PARAM ")) },
        { "processing instruction inside a tag", frame (text.replace ("\"/><PARAM", "\"/<?xml?> <PARAM")) },
        { "character number cut off", frame (text.upToLastOccurrenceOf ("/>", false, false) + "&#x") },
        { "DOCTYPE with an entity",
          frame ("<?xml version=\"1.0\"?><!DOCTYPE VeskState [<!ENTITY e \"<VeskState/>\">]>"
                 + text.fromFirstOccurrenceOf ("?>", false, false).replace ("value=\"1.0\"", "value=\"&e;\"")) },
        { "unknown entity", frame (text.replace ("value=\"1.0\"", "value=\"&nbsp;\"")) },
        { "character number of no character", frame (text.replace ("value=\"1.0\"", "value=\"&#xD800;\"")) },
        { "too many tags", frame (text.replace ("<PARAM ", juce::String::repeatedString ("<a>", 512) + "<PARAM ")) },
        { "processing instruction after a broken quote",
          frame (text.replace ("value=\"1.0\"", "value=!1.0\" x=\"<?a?>\"")) },
    };

    // The processor to restore into, set apart from the source.
    auto target = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
    target->morphCC = 5;
    target->currentPreset = 3;
    vesk::applyOutputChoice ("synth:organ", target->synthOn, target->flavour, target->midiOutputTarget, true);
    const Snapshot before (*target);

    for (const auto& c : cases)
    {
        restore (*target, c.block);
        EXPECT_TRUE (Snapshot (*target) == before) << c.what;
    }

    target->setStateInformation (nullptr, 100);
    EXPECT_TRUE (Snapshot (*target) == before) << "null data";

    // The same text correctly framed is accepted.
    restore (*target, frame (text));
    EXPECT_EQ (target->morphCC.load(), 42);
}

TEST_F (State, RootNameIgnoresLetterCaseAndALongLengthIsCut)
{
    const auto text = textOf (stateOf (*source));

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };

    const Case cases[] = {
        { "root in other letter case", frame (text.replace ("VeskState", "vESKsTATE")) },
        { "root in lower case", frame (text.replace ("VeskState", "veskstate")) },
        { "length past the data", frame (text, 0x7fffffffu) },
        { "length one past the data", frame (text, (juce::uint32) text.getNumBytesAsUTF8() + 2) },
    };

    for (const auto& c : cases)
    {
        auto target = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
        restore (*target, c.block);
        EXPECT_TRUE (Snapshot (*target) == Snapshot (*source)) << c.what;
    }
}

TEST_F (State, WithoutCurrentPresetTheFirstFactoryPresetIsApplied)
{
    auto text = textOf (stateOf (*source));
    text = text.replace ("currentPreset=\"7\"", "");

    auto target = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
    scramble (*target);
    target->currentPreset = 4;
    restore (*target, frame (text));

    const auto fresh = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
    EXPECT_EQ (Snapshot (*target).values, Snapshot (*fresh).values);
    EXPECT_EQ (target->currentPreset.load(), 0);
    EXPECT_EQ (target->morphCC.load(), 42) << "the rest of the block still counts";
}

TEST_F (State, MissingPropertiesTakeTheirDefaults)
{
    auto text = textOf (stateOf (*source));
    text = text.replace ("morphCC=\"42\"", "").replace ("standaloneOutput=\"synth:pluck\"", "");
    const auto block = frame (text);

    struct Case
    {
        juce::AudioProcessor::WrapperType type;
        bool synthOn;
    };

    const Case cases[] = {
        { juce::AudioProcessor::wrapperType_Undefined, true },
        { juce::AudioProcessor::wrapperType_VST3, false },
        { juce::AudioProcessor::wrapperType_LV2, false },
    };

    for (const auto& c : cases)
    {
        auto target = makeUnder (c.type);
        target->morphCC = 9;
        vesk::applyOutputChoice ("synth:organ", target->synthOn, target->flavour, target->midiOutputTarget, true);
        restore (*target, block);

        EXPECT_EQ (target->morphCC.load(), -1);
        EXPECT_EQ (target->synthOn.load(), c.synthOn) << (int) c.type;
        EXPECT_EQ (vesk::currentOutputChoice (target->synthOn, target->flavour, target->midiOutputTarget),
                   c.synthOn ? "synth" : "");
    }
}

TEST_F (State, APlugInNeverOpensTheSavedDevice)
{
    vesk::applyOutputChoice ("alpha", source->synthOn, source->flavour, source->midiOutputTarget, true);
    const auto block = stateOf (*source);

    auto target = makeUnder (juce::AudioProcessor::wrapperType_VST3);
    restore (*target, block);
    EXPECT_FALSE (target->synthOn.load());
    EXPECT_TRUE (target->midiOutputTarget.getDeviceId().isEmpty());
    EXPECT_EQ (devices.device ("alpha").opened, 1);
}

namespace
{
// A host restoring its session from a thread of its own, as Ardour does.
void restoreFromAnotherThread (VeskAudioProcessor& p, const juce::MemoryBlock& block)
{
    std::thread host ([&] { restore (p, block); });
    host.join();
}

juce::MemoryBlock stateOfFromAnotherThread (VeskAudioProcessor& p)
{
    juce::MemoryBlock block;
    std::thread host ([&] { p.getStateInformation (block); });
    host.join();
    return block;
}

juce::String savedOutput (const juce::MemoryBlock& block)
{
    const auto xml = vesk::readStateBlock (block.getData(), (int) block.getSize());
    return xml != nullptr ? xml->getStringAttribute ("standaloneOutput") : "(no state)";
}

juce::String outputOf (VeskAudioProcessor& p)
{
    return vesk::currentOutputChoice (p.synthOn, p.flavour, p.midiOutputTarget);
}
} // namespace

// Devices open and the piano decodes on the message thread only: a restore from another thread
// changes the OUTPUT when the message loop runs next, and a save before that keeps the choice.
TEST_F (State, ARestoreFromAnotherThreadPutsTheOutputIntoForceOnTheMessageLoop)
{
    const auto text = textOf (stateOf (*source));

    struct Case
    {
        juce::AudioProcessor::WrapperType type;
        const char* before; // in force before the restore
        const char* saved;
        const char* after; // in force once the message loop ran
        bool synthOn;
    };

    const Case cases[] = {
        { juce::AudioProcessor::wrapperType_Undefined, "synth:organ", "synth", "synth", true },
        { juce::AudioProcessor::wrapperType_Undefined, "synth:organ", "piano", "piano", true },
        { juce::AudioProcessor::wrapperType_Undefined, "synth:organ", "alpha", "alpha", false },
        { juce::AudioProcessor::wrapperType_Standalone, "", "synth:bells", "synth:bells", true },
        { juce::AudioProcessor::wrapperType_VST3, "", "synth", "synth", true },
        { juce::AudioProcessor::wrapperType_LV2, "", "piano", "piano", true },
        { juce::AudioProcessor::wrapperType_LV2, "synth:organ", "", "", false },
        // A plug-in never opens a device of its own.
        { juce::AudioProcessor::wrapperType_VST3, "synth:organ", "alpha", "", false },
    };

    for (const auto& c : cases)
    {
        const auto what = juce::String ((int) c.type) + " " + c.before + " -> " + c.saved;
        const auto block = frame (text.replace ("standaloneOutput=\"synth:pluck\"",
                                                "standaloneOutput=\"" + juce::String (c.saved) + "\""));
        const auto opened = devices.device ("alpha").opened;

        auto target = makeUnder (c.type);
        vesk::applyOutputChoice (c.before, target->synthOn, target->flavour, target->midiOutputTarget, true);

        restoreFromAnotherThread (*target, block);

        EXPECT_EQ (target->morphCC.load(), 42) << what;
        EXPECT_EQ (target->currentPreset.load(), 7) << what;
        EXPECT_EQ (outputOf (*target), c.before) << what << ": nothing changed off the message thread";
        EXPECT_EQ (devices.device ("alpha").opened, opened) << what;

        // Saved before the message loop ran, from either thread: the restored choice.
        EXPECT_TRUE (target->isOutputChoiceWaiting()) << what;
        EXPECT_EQ (savedOutput (stateOf (*target)), c.saved) << what;
        EXPECT_EQ (savedOutput (stateOfFromAnotherThread (*target)), c.saved) << what;

        testsupport::dispatchPendingMessages();

        EXPECT_FALSE (target->isOutputChoiceWaiting()) << what;
        EXPECT_EQ (outputOf (*target), c.after) << what;
        EXPECT_EQ (target->synthOn.load(), c.synthOn) << what;
        EXPECT_EQ (savedOutput (stateOf (*target)), c.after) << what;
    }
}

// A later restore, from any thread, or a choice made on the message thread, replaces a waiting
// one: the device it named is never opened.
TEST_F (State, ALaterChoiceReplacesAWaitingOne)
{
    vesk::applyOutputChoice ("alpha", source->synthOn, source->flavour, source->midiOutputTarget, true);
    const auto toDevice = stateOf (*source);
    vesk::applyOutputChoice ("synth:bells", source->synthOn, source->flavour, source->midiOutputTarget, true);
    const auto toBells = stateOf (*source);
    const auto opened = devices.device ("alpha").opened;

    struct Case
    {
        const char* what;
        std::function<void (VeskAudioProcessor&)> replace;
    };

    const Case cases[] = {
        { "a second restore from another thread", [&] (VeskAudioProcessor& p) { restoreFromAnotherThread (p, toBells); } },
        { "a restore on the message thread", [&] (VeskAudioProcessor& p) { restore (p, toBells); } },
        { "a choice on the message thread", [] (VeskAudioProcessor& p) { p.chooseOutput ("synth:bells"); } },
    };

    for (const auto& c : cases)
    {
        auto target = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
        restoreFromAnotherThread (*target, toDevice);
        c.replace (*target);
        EXPECT_EQ (savedOutput (stateOf (*target)), "synth:bells") << c.what;

        testsupport::dispatchPendingMessages();

        EXPECT_EQ (outputOf (*target), "synth:bells") << c.what;
        EXPECT_EQ (target->flavour.load(), 9) << c.what;
        EXPECT_FALSE (target->isOutputChoiceWaiting()) << c.what;
        EXPECT_EQ (devices.device ("alpha").opened, opened) << c.what;
    }
}

TEST_F (State, NothingRunsForAProcessorGoneBeforeTheMessageLoop)
{
    vesk::applyOutputChoice ("alpha", source->synthOn, source->flavour, source->midiOutputTarget, true);
    const auto block = stateOf (*source);
    const auto opened = devices.device ("alpha").opened;

    for (int i = 0; i < 3; ++i)
    {
        auto target = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
        restoreFromAnotherThread (*target, block);
        target.reset();
    }

    testsupport::dispatchPendingMessages();
    EXPECT_EQ (devices.device ("alpha").opened, opened);
}

// A plug-in may be destroyed on a host thread while the message thread puts its restored choice
// into force: the destruction waits for that to end.
TEST_F (State, ADestructionOnAnotherThreadWaitsForTheHandOverRunning)
{
    vesk::applyOutputChoice ("alpha", source->synthOn, source->flavour, source->midiOutputTarget, true);
    const auto block = stateOf (*source);

    auto target = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
    restoreFromAnotherThread (*target, block);

    std::atomic<bool> destroyed { false };
    bool destroyedWhileOpening = true;
    std::thread host;

    devices.onOpen = [&] (const juce::String&)
    {
        if (host.joinable())
            return;

        host = std::thread ([&] { target.reset(); destroyed = true; });
        juce::Thread::sleep (100);
        destroyedWhileOpening = destroyed.load();
    };

    testsupport::dispatchPendingMessages();
    ASSERT_TRUE (host.joinable()) << "the hand-over opened the device";
    host.join();
    devices.onOpen = nullptr;

    EXPECT_FALSE (destroyedWhileOpening);
    EXPECT_TRUE (destroyed.load());
}

TEST_F (State, OddDeviceIdentifiersAndCharacterNumbersRoundTrip)
{
    const char* id = "hw:1,0 \"<Port & 'Out'>\"\n\t\xc3\xa9";
    FakeMidiDevices odd { id };
    ScopedFakeMidiDevices installedOdd { odd };
    vesk::applyOutputChoice (juce::CharPointer_UTF8 (id), source->synthOn, source->flavour, source->midiOutputTarget, true);
    const auto block = stateOf (*source);

    auto target = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
    restore (*target, block);
    EXPECT_EQ (target->midiOutputTarget.getDeviceId(), juce::String (juce::CharPointer_UTF8 (id)));

    // Written by hand: character numbers and named entities are plain text.
    auto text = textOf (block).replace ("morphCC=\"42\"", "morphCC=\"&#52;&#x33;\"");
    restore (*target, frame (text));
    EXPECT_EQ (target->morphCC.load(), 43);

    // The source outlives these devices.
    vesk::applyOutputChoice ({}, source->synthOn, source->flavour, source->midiOutputTarget, true);
}

// A huge exponent is no finite number, so its parameter keeps its value; a tiny one reads as 0.
TEST_F (State, HugeExponentsAreReadSafely)
{
    auto text = textOf (stateOf (*source));

    auto setValueText = [&text] (const juce::String& id, const juce::String& value)
    {
        const auto from = text.indexOf ("id=\"" + id + "\"");
        const auto start = text.indexOf (from, "value=\"") + 7;
        const auto end = text.indexOf (start, "\"");
        text = text.replaceSection (start, end - start, value);
    };

    setValueText ("morphPos", "1e99999999999");
    setValueText ("internalTempo", "-1E+00000000000099999999999");
    setValueText ("transpose", "3e-99999999999");

    auto target = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
    target->apvts.getParameter ("morphPos")->setValueNotifyingHost (0.25f);
    target->apvts.getParameter ("internalTempo")->setValueNotifyingHost (0.5f);
    const auto morphPos = target->apvts.getRawParameterValue ("morphPos")->load();
    const auto tempo = target->apvts.getRawParameterValue ("internalTempo")->load();
    restore (*target, frame (text));

    auto range = [&target] (const char* id) { return target->apvts.getParameterRange (id); };
    auto value = [&target] (const char* id) { return target->apvts.getRawParameterValue (id)->load(); };
    EXPECT_EQ (value ("morphPos"), morphPos);
    EXPECT_EQ (value ("internalTempo"), tempo);
    EXPECT_EQ (value ("transpose"), range ("transpose").snapToLegalValue (0.0f));
    EXPECT_EQ (target->morphCC.load(), 42);
}

TEST_F (State, PropertiesAreTakenAsStored)
{
    auto text = textOf (stateOf (*source));
    text = text.replace ("currentPreset=\"7\"", "currentPreset=\"55\"");

    auto target = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
    restore (*target, frame (text));
    EXPECT_EQ (target->currentPreset.load(), 55);
}

// A channel mode message (120 to 127) is no controller the morph can follow: a state that
// learned one loads with none, so the menu offers Learn; the controllers below stay as stored.
TEST_F (State, AStoredChannelModeMessageReadsAsNoController)
{
    const auto text = textOf (stateOf (*source));
    // Nor is anything above them, or text that is not a whole number and nothing else: "0x40" and
    // "CC74" once learned Bank Select.
    const std::pair<const char*, int> cases[] = { { "0", 0 }, { "119", 119 }, { "120", -1 }, { "123", -1 },
                                                  { "127", -1 }, { "128", -1 }, { "255", -1 }, { "300", -1 },
                                                  { "1e9", -1 }, { "-1", -1 }, { "CC74", -1 }, { "0x40", -1 },
                                                  { "abc5", -1 }, { "74abc", -1 }, { " 74 ", 74 }, { "7.4e1", 74 } };

    for (const auto& [stored, read] : cases)
    {
        auto target = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
        target->morphCC = 9;
        restore (*target, frame (text.replace ("morphCC=\"42\"", "morphCC=\"" + juce::String (stored) + "\"")));
        EXPECT_EQ (target->morphCC.load(), read) << stored;
        EXPECT_EQ (target->currentPreset.load(), 7) << "the rest of the block counts";
    }
}

namespace
{
// The block's text with one parameter's stored value replaced.
juce::String withValueText (juce::String text, const juce::String& id, const juce::String& value)
{
    const auto from = text.indexOf ("id=\"" + id + "\"");
    const auto start = text.indexOf (from, "value=\"") + 7;
    const auto end = text.indexOf (start, "\"");
    return text.replaceSection (start, end - start, value);
}

float rawValue (VeskAudioProcessor& p, const juce::String& id)
{
    return p.apvts.getRawParameterValue (id)->load();
}
} // namespace

TEST (StateText, PlainTextGetsTheBlockChecks)
{
    const juce::String preset = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<VeskState stateVersion=\"2\">\r\n"
                                "  <PARAM id=\"morphPos\" value=\"1e000000000000000000012345\"/>\r\n</VeskState>\r\n";

    auto read = [] (const juce::String& text) { return vesk::readStateText (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()); };

    const auto xml = read (preset);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("VeskState"));
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("value"), "1e99999") << "exponent bounded";

    // Every exponent after the number too, each of five significant digits or more.
    const auto many = read (preset.replace ("1e000000000000000000012345", "5e123456e7e0001234567E-000012345e+9999"
                                            + juce::String::repeatedString ("e123456", 3000) + "x"));
    ASSERT_NE (many, nullptr);
    EXPECT_EQ (many->getChildElement (0)->getStringAttribute ("value"),
               "5e99999e7e99999E-99999e+9999" + juce::String::repeatedString ("e99999", 3000) + "x");

    const char* refused[] = {
        "<?xml version=\"1.0\"?><!DOCTYPE VeskState [<!ENTITY e \"x\">]><VeskState/>",
        "<?xml version=\"1.0\"?><VeskState>x<?pi?></VeskState>",
        "<VeskState a=\"&#xD800;\"/>",
        "<VeskState a=\"&bogus;\"/>",
        "<VeskState a=\"\xc6\xc3\"/>",
        "not xml",
    };

    for (const auto* text : refused)
        EXPECT_EQ (vesk::readStateText (text, (int) std::strlen (text)), nullptr) << text;

    EXPECT_EQ (read (juce::String::repeatedString ("<a>", 600) + juce::String::repeatedString ("</a>", 600)), nullptr);
    EXPECT_EQ (vesk::readStateText (nullptr, 10), nullptr);
    EXPECT_EQ (vesk::readStateText ("<VeskState/>", 0), nullptr);
}

TEST_F (State, AnotherRootChangesNothingThroughTheGate)
{
    auto target = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
    const Snapshot before (*target);

    const auto xml = vesk::readStateBlock (stateOf (*source).getData(), (int) stateOf (*source).getSize());
    ASSERT_NE (xml, nullptr);
    xml->setTagName ("PluginState");

    EXPECT_FALSE (vesk::replaceParameterState (target->apvts, *xml));
    EXPECT_TRUE (Snapshot (*target) == before);
    EXPECT_EQ (target->apvts.state.getType().toString(), "VeskState");
}

// Stored values that are no finite number, for each kind of parameter: the parameter keeps its
// value, the rest of the block still counts, and the next save holds only numbers.
TEST_F (State, ValuesThatAreNoFiniteNumberNeverReachAParameter)
{
    const auto text = textOf (stateOf (*source));

    const char* ids[] = { "intervalFree", "intervalMode", "aNote1", "aOctMin", "internalTempo" };
    // Text is a number only when it begins with one after blanks: the framework reads the rest as 0.
    const juce::String values[] = { "nan", "NaN", "-nan", "nan1.0", "inf", "-inf", "Infinity", "1e999", "-1e400", "", " ",
                                    "abc", "abc5", "e5", ".e5", "--5", "+-5", "v2", "- 5", "tempo 150", ".", "+.",
                                    juce::String::fromUTF8 ("\xc2\xa0" "5"), juce::String::fromUTF8 ("\xd9\xa5" "5") };

    for (const auto* id : ids)
    {
        for (const auto& value : values)
        {
            auto target = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
            auto* param = target->apvts.getParameter (id);
            param->setValueNotifyingHost (0.4f);
            const auto kept = rawValue (*target, id);

            restore (*target, frame (withValueText (text, id, value)));

            EXPECT_EQ (rawValue (*target, id), kept) << id << " = \"" << value << "\"";
            EXPECT_EQ (param->getValue(), param->convertTo0to1 (kept)) << id << " = \"" << value << "\"";
            EXPECT_EQ (target->morphCC.load(), 42) << "the rest of the block counts";
            EXPECT_EQ (rawValue (*target, "morphPos"), rawValue (*source, "morphPos"));

            const auto saved = vesk::readStateBlock (stateOf (*target).getData(), (int) stateOf (*target).getSize());
            ASSERT_NE (saved, nullptr);

            for (auto* child : saved->getChildIterator())
            {
                EXPECT_TRUE (std::isfinite (child->getStringAttribute ("value").getDoubleValue()))
                    << child->getStringAttribute ("id") << " after " << id << " = \"" << value << "\"";
            }
        }
    }
}

// What reads as a number today still does: a leading number after blanks, whatever follows it.
TEST_F (State, TextThatBeginsWithANumberReadsAsThatNumber)
{
    const auto text = textOf (stateOf (*source));
    const std::pair<const char*, float> cases[] = { { "5abc", 5.0f }, { "+5", 5.0f }, { ".5", 0.5f }, { "5.", 5.0f },
                                                    { " \t7", 7.0f }, { "-.5", 0.0f }, { "0x40", 0.0f }, { "5e1", 50.0f } };

    for (const auto& [stored, read] : cases)
    {
        auto target = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
        target->apvts.getParameter ("morphPos")->setValueNotifyingHost (0.3f);
        restore (*target, frame (withValueText (text, "morphPos", stored)));
        EXPECT_EQ (rawValue (*target, "morphPos"), read) << stored;
    }
}

TEST_F (State, AControllerOrPresetThatIsNoWholeNumberReadsAsNone)
{
    const auto text = textOf (stateOf (*source));

    const char* values[] = { "nan", "", "2.5", "abc", "1e999", "-inf", "99999999999" };

    for (const auto* value : values)
    {
        auto target = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
        target->morphCC = 9;
        restore (*target, frame (text.replace ("morphCC=\"42\"", "morphCC=\"" + juce::String (value) + "\"")
                                     .replace ("currentPreset=\"7\"", "currentPreset=\"" + juce::String (value) + "\"")));

        EXPECT_EQ (target->morphCC.load(), -1) << "\"" << value << "\"";
        EXPECT_EQ (target->currentPreset.load(), -1) << "\"" << value << "\"";
        EXPECT_EQ (Snapshot (*target).values, Snapshot (*source).values) << "no preset applied over the block";
    }

    auto target = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
    restore (*target, frame (text.replace ("morphCC=\"42\"", "morphCC=\"12.0\"")));
    EXPECT_EQ (target->morphCC.load(), 12);
}

// A host may leave a switch, a choice or a whole number anywhere between its steps; after a
// restore each parameter reads back exactly what the block holds.
TEST_F (State, EveryParameterReadsBackWhatTheBlockHolds)
{
    const auto block = stateOf (*source);
    const auto xml = vesk::readStateBlock (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);

    auto target = makeUnder (juce::AudioProcessor::wrapperType_VST3);
    int k = 0;

    for (auto* param : target->getParameters())
        param->setValueNotifyingHost (std::fmod (0.31f + 0.137f * (float) k++, 1.0f));

    // The same odd values as the source's legal ones where they round alike.
    for (auto* p0 : source->getParameters())
    {
        auto* from = static_cast<juce::RangedAudioParameter*> (p0);
        auto* to = target->apvts.getParameter (from->paramID);

        if (from->getNumSteps() == 2)
            to->setValueNotifyingHost (from->getValue() > 0.5f ? 0.69f : 0.31f);
    }

    restore (*target, block);

    for (auto* child : xml->getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        auto* param = target->apvts.getParameter (id);
        ASSERT_NE (param, nullptr) << id;

        const auto expected = param->convertTo0to1 ((float) child->getDoubleAttribute ("value"));
        EXPECT_EQ (param->getValue(), expected) << id;
    }
}

namespace
{
// Every digit a double holds, as a stored value.
juce::String storedText (double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.17g", value);
    return text;
}

// A double near m, and the doubles at and either side of where the floats next to m round apart:
// the framework reads a stored value as a float first.
void addNear (std::vector<double>& values, double m)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    const auto f = (float) m;
    values.push_back (m);

    for (const auto neighbour : { std::nextafter (f, -HUGE_VALF), std::nextafter (f, HUGE_VALF) })
    {
        const auto boundary = ((double) f + (double) neighbour) / 2.0;
        values.insert (values.end(), { std::nextafter (boundary, -inf), boundary, std::nextafter (boundary, inf) });
    }
}

// Stored values for one parameter: its ends, just past them and far outside; near every step's
// midpoint; through a continuous range a dense walk, both of stored numbers and of the values a
// host's normalised ones give.
std::vector<double> storedValuesFor (const juce::RangedAudioParameter& p)
{
    const auto range = p.getNormalisableRange();
    const double start = range.start, end = range.end;
    std::vector<double> values { -1.0e9, 1.0e9, start - 1.0, end + 1.0 };
    addNear (values, start);
    addNear (values, end);

    if (range.interval > 0.0f)
    {
        // Every midpoint of the switches, choices and whole numbers; of the tenths, one in so many.
        const auto steps = (int) std::lround ((end - start) / range.interval);
        const auto every = (steps + 127) / 128;

        for (int k = 0; k < steps; k += every)
            addNear (values, start + range.interval * (k + 0.5));

        return values;
    }

    constexpr int walk = 400;

    for (int i = 0; i <= walk; ++i)
    {
        const auto t = (double) i / walk;
        values.push_back (range.skew != 1.0f ? start * std::pow (end / start, t) : start + (end - start) * t);
        values.push_back (p.convertFrom0to1 ((float) t));
    }

    return values;
}

// What the program holds of each parameter: the normalised value a host sees, the plain one the
// generator reads.
std::vector<float> heldValues (VeskAudioProcessor& p)
{
    std::vector<float> values;

    for (auto* param : p.getParameters())
    {
        values.push_back (param->getValue());
        values.push_back (rawValue (p, static_cast<juce::RangedAudioParameter*> (param)->paramID));
    }

    return values;
}

// The first parameter whose held values differ, or empty.
juce::String firstDifference (VeskAudioProcessor& p, const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return static_cast<juce::RangedAudioParameter*> (p.getParameters()[(int) (i / 2)])->paramID
                 + (i % 2 == 0 ? " (normalised " : " (plain ") + juce::String (a[i], 9) + " against " + juce::String (b[i], 9) + ")";

    return a.size() == b.size() ? juce::String() : juce::String ("a different count");
}

// What Save writes and Load reads, without the disk.
juce::String presetFileText (VeskAudioProcessor& p)
{
    return vesk::presetFileText (vesk::savedParameterState (p.apvts));
}

bool loadPresetText (VeskAudioProcessor& p, const juce::String& text)
{
    const auto xml = vesk::readStateText (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
    return xml != nullptr && vesk::replaceParameterState (p.apvts, *xml);
}
} // namespace

// Whatever value a state or a preset file stores for any parameter, the first save after loading
// it is what loads back to the same values and saves again to the same bytes, through both paths
// alike; a stepped value reads as the parameter always read it, a continuous one within a few
// float steps of what was stored.
TEST (SavedValues, EveryStoredValueLoadsToWhatItsFirstSaveWrites)
{
    auto fromState = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
    auto stateAgain = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
    auto fromFile = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
    auto fileAgain = makeUnder (juce::AudioProcessor::wrapperType_Undefined);

    std::vector<juce::RangedAudioParameter*> params;
    std::vector<std::vector<double>> stored;
    size_t rows = 0;

    for (auto* param : fromState->getParameters())
    {
        params.push_back (static_cast<juce::RangedAudioParameter*> (param));
        stored.push_back (storedValuesFor (*params.back()));
        rows = std::max (rows, stored.back().size());
    }

    // Found by the fuzzer and a probe: each moved on a round trip.
    const std::pair<const char*, double> found[] = { { "morphDurFree", 60.00000381469727 }, { "morphDurFree", 2.08293294906616 },
                                                     { "aVelMin", 1.4999999403953554 }, { "aVelMax", 101.49999618530275 } };

    for (const auto& [id, value] : found)
        for (size_t i = 0; i < params.size(); ++i)
            if (params[i]->paramID == id)
                stored[i].insert (stored[i].begin(), value);

    ScratchFolder scratch;
    const auto input = scratch.file ("input.vesk");
    const auto saved = scratch.file ("saved.vesk");
    const auto savedAgain = scratch.file ("again.vesk");

    for (size_t row = 0; row < rows; ++row)
    {
        juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> "
                            "<VeskState stateVersion=\"2\" morphCC=\"-1\" standaloneOutput=\"\" currentPreset=\"-1\">";
        std::vector<juce::String> values;

        for (size_t i = 0; i < params.size(); ++i)
        {
            values.push_back (storedText (stored[i][row % stored[i].size()]));
            text << "<PARAM id=\"" << params[i]->paramID << "\" value=\"" << values.back() << "\"/>";
        }

        text << "</VeskState>";

        restore (*fromState, frame (text));
        const auto state = stateOf (*fromState);
        restore (*stateAgain, state);
        const auto held = heldValues (*fromState);

        ASSERT_EQ (firstDifference (*fromState, heldValues (*stateAgain), held), "") << "state, row " << row;
        ASSERT_EQ (textOf (stateOf (*stateAgain)), textOf (state)) << "state, row " << row;

        // The preset file's path: on disk now and then, else the same reader and writer in memory.
        juce::String preset, presetAgain;

        if (row % 16 == 0)
        {
            ASSERT_TRUE (input.replaceWithText (text));
            ASSERT_TRUE (vesk::loadPresetFile (fromFile->apvts, input).wasOk());
            ASSERT_TRUE (vesk::savePresetFile (fromFile->apvts, saved).wasOk());
            ASSERT_TRUE (vesk::loadPresetFile (fileAgain->apvts, saved).wasOk());
            ASSERT_TRUE (vesk::savePresetFile (fileAgain->apvts, savedAgain).wasOk());
            preset = saved.loadFileAsString();
            presetAgain = savedAgain.loadFileAsString();
            ASSERT_EQ (preset, presetFileText (*fromFile)) << "row " << row;
        }
        else
        {
            ASSERT_TRUE (loadPresetText (*fromFile, text));
            preset = presetFileText (*fromFile);
            ASSERT_TRUE (loadPresetText (*fileAgain, preset));
            presetAgain = presetFileText (*fileAgain);
        }

        ASSERT_EQ (firstDifference (*fromState, heldValues (*fromFile), held), "") << "preset file against state, row " << row;
        ASSERT_EQ (firstDifference (*fromState, heldValues (*fileAgain), held), "") << "preset file, row " << row;
        ASSERT_EQ (presetAgain, preset) << "preset file, row " << row;

        for (size_t i = 0; i < params.size(); ++i)
        {
            const auto& p = *params[i];
            const auto range = p.getNormalisableRange();
            const auto plain = juce::jlimit (range.start, range.end, (float) values[i].getDoubleValue());
            const auto read = rawValue (*fromState, p.paramID);

            if (range.interval > 0.0f)
                ASSERT_EQ (read, p.convertFrom0to1 (p.convertTo0to1 (plain))) << p.paramID << " = " << values[i];
            else
                ASSERT_NEAR (read, plain, 1.0e-5f * std::max (1.0f, plain)) << p.paramID << " = " << values[i];
        }
    }
}

// A host's automation leaves values a stored number cannot quite bring back (the skewed ranges do
// not convert back exactly): the save writes what a load gives, so it loads and saves again to
// the same bytes.
TEST (SavedValues, ValuesAHostLeftSaveAsTheyLoad)
{
    auto host = makeUnder (juce::AudioProcessor::wrapperType_VST3);
    auto fromState = makeUnder (juce::AudioProcessor::wrapperType_VST3);
    auto fromFile = makeUnder (juce::AudioProcessor::wrapperType_VST3);

    for (int walk = 0; walk < 500; ++walk)
    {
        int k = 0;

        for (auto* param : host->getParameters())
            param->setValueNotifyingHost (std::fmod (0.0021f * (float) walk + 0.137f * (float) k++, 1.0f));

        const auto state = stateOf (*host);
        restore (*fromState, state);
        ASSERT_EQ (textOf (stateOf (*fromState)), textOf (state)) << "walk " << walk;

        const auto preset = presetFileText (*host);
        ASSERT_TRUE (loadPresetText (*fromFile, preset));
        ASSERT_EQ (presetFileText (*fromFile), preset) << "walk " << walk;
    }
}

// A preset file that lacks parameters gives them their defaults, as the parameter tree always
// did, and the next save writes them.
TEST (SavedValues, AParameterAFileLacksTakesItsDefaultAndIsSaved)
{
    auto p = makeUnder (juce::AudioProcessor::wrapperType_Undefined);

    for (const auto& [id, value] : { std::pair<const char*, float> { "internalTempo", 97.0f }, { "aVelMin", 12.0f } })
        p->apvts.getParameter (id)->setValueNotifyingHost (p->apvts.getParameter (id)->convertTo0to1 (value));

    ASSERT_TRUE (loadPresetText (*p, "<VeskState><PARAM id=\"aVelMax\" value=\"100\"/></VeskState>"));
    EXPECT_EQ (rawValue (*p, "aVelMax"), 100.0f);
    EXPECT_EQ (rawValue (*p, "internalTempo"), 120.0f);
    EXPECT_EQ (rawValue (*p, "aVelMin"), 1.0f);

    const auto preset = presetFileText (*p);
    auto again = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_TRUE (loadPresetText (*again, preset));
    EXPECT_EQ (firstDifference (*p, heldValues (*again), heldValues (*p)), "");
    EXPECT_EQ (presetFileText (*again), preset);
    EXPECT_EQ (again->apvts.state.getNumChildren(), 64);
}

namespace
{
// Every value a save writes, through the state block and the preset file alike, is exactly what
// the processor holds (as the float it is read into), and each loads back into a processor that
// then holds the same.
void expectSavesWhatItHolds (VeskAudioProcessor& p)
{
    const auto block = stateOf (p);
    const auto state = vesk::readStateBlock (block.getData(), (int) block.getSize());
    const auto preset = presetFileText (p);
    const auto file = vesk::readStateText (preset.toRawUTF8(), (int) preset.getNumBytesAsUTF8());
    ASSERT_NE (state, nullptr);
    ASSERT_NE (file, nullptr);

    for (const auto* saved : { state.get(), file.get() })
    {
        for (const auto* child : saved->getChildIterator())
        {
            const auto id = child->getStringAttribute ("id");
            EXPECT_EQ ((float) child->getDoubleAttribute ("value"), rawValue (p, id))
                << id << (saved == state.get() ? " (state)" : " (preset file)");
        }
    }

    auto fromState = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
    restore (*fromState, block);
    EXPECT_EQ (firstDifference (p, heldValues (*fromState), heldValues (p)), "") << "state";

    auto fromFile = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_TRUE (loadPresetText (*fromFile, preset));
    EXPECT_EQ (firstDifference (p, heldValues (*fromFile), heldValues (p)), "") << "preset file";
}
} // namespace

// A stored value within the framework's absolute epsilon (2.2e-16) of the one the processor then
// settles on: the tree compares them equal and kept the stored one, which the save wrote.
TEST (SavedValues, AValueTheTreeTakesForEqualSavesAsTheProcessorHoldsIt)
{
    const juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> "
                              "<VeskState stateVersion=\"2\" morphCC=\"-1\" standaloneOutput=\"\">"
                              "<PARAM id=\"morphPos\" value=\"1e-20\"/><PARAM id=\"lengthFree\" value=\"1e-17\"/></VeskState>";

    auto p = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
    restore (*p, frame (text));
    ASSERT_EQ (p->currentPreset.load(), 0) << "no preset in the block: the first factory preset";
    EXPECT_EQ (rawValue (*p, "morphPos"), 0.0f);
    expectSavesWhatItHolds (*p);

    ASSERT_TRUE (loadPresetText (*p, text));
    p->apvts.getParameter ("morphPos")->setValueNotifyingHost (0.0f);
    expectSavesWhatItHolds (*p);
}

// Each factory preset, over whatever was loaded before it.
TEST (SavedValues, AFactoryPresetSavesAsTheProcessorHoldsIt)
{
    for (size_t i = 0; i < presets::factory().size(); ++i)
    {
        SCOPED_TRACE ("factory preset " + juce::String ((int) i));
        auto p = makeUnder (juce::AudioProcessor::wrapperType_Undefined);
        presets::apply (p->apvts, presets::factory()[i]);
        expectSavesWhatItHolds (*p);
    }
}
