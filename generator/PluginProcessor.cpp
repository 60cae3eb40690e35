/*
 * Builds the generator's processor and wires it to its parameters. The constructor caches raw
 * parameter pointers for the audio thread and records each parameter's plain default so a
 * non-finite value can fall back to it. It then loads the first factory preset and, in the
 * stand-alone app, may apply a screenshot pose named on the command line. prepareToPlay resets the
 * generator's timing state before each restart, and readSnapshot turns one scale's cached pointers
 * into plain, clamped numbers. Output choices go through the hand-over object, and appendHistory
 * fills a ring that is indexed by a running count.
 */
#include "generator/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "sound/OutputRouting.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
// Each pose holds a factory preset index, up to three plain parameter values and an output choice
// string; an entry with a null id is skipped when the pose is applied.
const ScreenshotPose screenshotPoses[] = {
    { "glissor-01", 6, { { { "morphPos", 62.0f }, { nullptr, 0.0f }, { nullptr, 0.0f } } }, "synth" },
    { "glissor-02", 2, { { { "autoSweep", 1.0f }, { nullptr, 0.0f }, { nullptr, 0.0f } } }, "piano" },
    { "glissor-03", 8, { { { "morphPos", 40.0f }, { nullptr, 0.0f }, { nullptr, 0.0f } } }, "synth:bells" },
    { "glissor-04", 1, { { { "intervalMode", 2.0f }, { "lengthMode", 1.0f }, { "morphPos", 55.0f } } }, "synth:sine" },
    { "glissor-05", 7, { { { "morphPos", 25.0f }, { nullptr, 0.0f }, { nullptr, 0.0f } } }, "synth:triangle" },
};
} // namespace

const ScreenshotPose* findScreenshotPose (const juce::String& name)
{
    for (const auto& pose : screenshotPoses)
        if (name == pose.name)
            return &pose;

    return nullptr;
}

juce::String poseNameFromArguments (const juce::StringArray& args)
{
    // The bound i + 1 < size keeps a trailing "--pose" with nothing after it from being read:
    // {"--pose"} gives an empty name, while {"x", "--pose", "glissor-02"} gives "glissor-02".
    for (int i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--pose")
            return args[i + 1];

    return {};
}

VeskAudioProcessor::VeskAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "VeskState", params::createLayout())
{
    random.setSeedRandomly();

    cacheScaleRefs ('a', refsA);
    cacheScaleRefs ('b', refsB);

    intervalModeParam = apvts.getRawParameterValue ("intervalMode");
    intervalSyncParam = apvts.getRawParameterValue ("intervalSync");
    intervalFreeParam = apvts.getRawParameterValue ("intervalFree");
    lengthModeParam = apvts.getRawParameterValue ("lengthMode");
    lengthSyncParam = apvts.getRawParameterValue ("lengthSync");
    lengthFreeParam = apvts.getRawParameterValue ("lengthFree");
    morphPosParam = apvts.getRawParameterValue ("morphPos");
    autoSweepParam = apvts.getRawParameterValue ("autoSweep");
    morphDurModeParam = apvts.getRawParameterValue ("morphDurMode");
    morphDurBarsParam = apvts.getRawParameterValue ("morphDurBars");
    morphDurFreeParam = apvts.getRawParameterValue ("morphDurFree");
    morphModeParam = apvts.getRawParameterValue ("morphMode");
    morphCurveParam = apvts.getRawParameterValue ("morphCurve");
    tempoSourceParam = apvts.getRawParameterValue ("tempoSource");
    internalTempoParam = apvts.getRawParameterValue ("internalTempo");
    freezeParam = apvts.getRawParameterValue ("freeze");
    transposeParam = apvts.getRawParameterValue ("transpose");
    synthVolParam = apvts.getRawParameterValue ("synthVol");

    // Defaults are stored in plain units through convertFrom0to1, the same units the raw atomics
    // hold, so valueOf can hand one back unchanged.
    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (const auto* raw = apvts.getRawParameterValue (ranged->paramID))
                rawDefaults.emplace_back (raw, ranged->convertFrom0to1 (ranged->getDefaultValue()));

    // The entries are sorted by address using std::less, which gives a total order on unrelated
    // pointers where < need not, so valueOf can binary-search them.
    std::sort (rawDefaults.begin(), rawDefaults.end(), [] (const auto& a, const auto& b) { return std::less<> {}(a.first, b.first); });

    // The first factory preset is in force before any host restore, and currentPreset records its
    // index.
    presets::apply (apvts, presets::factory()[0]);
    currentPreset.store (0);

    // The built-in synth starts on only in the stand-alone app or outside any wrapper; in every
    // other wrapper it starts off.
    synthOn.store (isStandaloneLike());

    // The command line is read only when an application instance exists to supply it.
    if (wrapperType == wrapperType_Standalone && juce::JUCEApplicationBase::getInstance() != nullptr)
    {
        const auto pose = poseNameFromArguments (juce::JUCEApplicationBase::getCommandLineParameterArray());

        if (pose.isNotEmpty())
            applyScreenshotPose (pose);
    }
}

VeskAudioProcessor::~VeskAudioProcessor() = default;

void VeskAudioProcessor::applyScreenshotPose (const juce::String& name)
{
    // The transport is marked as playing and a sweep resync is requested even when the name
    // matches no pose.
    transportPlaying.store (true);

    if (const auto* pose = findScreenshotPose (name))
    {
        // The pose's values are set after the preset so they override it. convertTo0to1 turns a
        // plain value such as morphPos 62 into the normalised form that setValueNotifyingHost
        // takes.
        presets::apply (apvts, presets::factory()[(size_t) pose->preset]);
        currentPreset.store (pose->preset);

        for (const auto& v : pose->values)
        {
            if (v.id == nullptr)
                continue;

            if (auto* param = apvts.getParameter (v.id))
                param->setValueNotifyingHost (param->convertTo0to1 (v.value));
        }

        vesk::applyOutputChoice (pose->output, synthOn, flavour, midiOutputTarget, true);
    }

    sweepResyncRequested.store (true);
}

const juce::String VeskAudioProcessor::getName() const { return "Vesk Scale Glissor"; }

void VeskAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    juce::ignoreUnused (samplesPerBlock);

    // The held note's note-off goes out with the first block after the restart: a MIDI device
    // or a host's instrument would otherwise sound it on.
    if (heldNote >= 0)
    {
        releaseNote = heldNote;
        releaseChannel = heldChannel;
    }

    heldNote = -1;
    // These values match the members' initialisers, so the first block after a restart sees the
    // same state as a freshly built processor.
    lastBlockEndBeat = -1.0;
    recentSlotCount = 0;
    internalBeat = 0.0;
    wasPlaying = false;
    hostFollower.reset();

    soundEngine.prepare (sampleRate);
    announceParametersToHost();
}

// JUCE's LV2 wrapper reports a parameter to the host only when it hears of a change after it began
// to listen, and ignores a host's request for the values: the constructor's preset, and a restore
// that leaves a value as it was, would never reach the host, whose controls then read 0. It starts
// listening before it prepares the processor, so the values go out with the first block.
void VeskAudioProcessor::announceParametersToHost()
{
    if (wrapperType != wrapperType_LV2)
        return;

    for (auto* p : getParameters())
        p->sendValueChangedMessageToListeners (p->getValue());
}

float VeskAudioProcessor::valueOf (const std::atomic<float>* raw) const noexcept
{
    // A finite value returns at once, so the search runs only for NaN or infinity. A pointer that
    // is not in the table reads as 0.
    const auto value = raw->load();

    if (std::isfinite (value))
        return value;

    const auto it = std::lower_bound (rawDefaults.begin(), rawDefaults.end(), raw,
                                      [] (const auto& entry, const auto* key) { return std::less<> {}(entry.first, key); });

    return it != rawDefaults.end() && it->first == raw ? it->second : 0.0f;
}

void VeskAudioProcessor::releaseResources() {}

double VeskAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool VeskAudioProcessor::acceptsMidi() const { return true; }
bool VeskAudioProcessor::producesMidi() const { return true; }
bool VeskAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* VeskAudioProcessor::createEditor()
{
    return new VeskAudioProcessorEditor (*this);
}

bool VeskAudioProcessor::hasEditor() const { return true; }
int VeskAudioProcessor::getNumPrograms() { return 1; }
int VeskAudioProcessor::getCurrentProgram() { return 0; }
void VeskAudioProcessor::setCurrentProgram (int) {}
// The one program is whatever the processor holds (the factory presets live in the editor); hosts
// list it by this name, the LV2 as its one preset.
const juce::String VeskAudioProcessor::getProgramName (int) { return "Current Settings"; }
void VeskAudioProcessor::changeProgramName (int, const juce::String&) {}

bool VeskAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Only a mono or stereo main output is accepted; every other layout is refused.
    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono();
}

void VeskAudioProcessor::cacheScaleRefs (char letter, ScaleRefs& refs)
{
    for (int i = 0; i < 12; ++i)
        refs.note[(size_t) i] = apvts.getRawParameterValue (params::noteId (letter, i));

    for (int j = 0; j < 6; ++j)
        refs.rest[(size_t) j] = apvts.getRawParameterValue (params::restId (letter, j));

    const juce::String l = juce::String::charToString (letter);
    refs.octMin = apvts.getRawParameterValue (l + "OctMin");
    refs.octMax = apvts.getRawParameterValue (l + "OctMax");
    refs.velMin = apvts.getRawParameterValue (l + "VelMin");
    refs.velMax = apvts.getRawParameterValue (l + "VelMax");
    refs.root = apvts.getRawParameterValue (l + "Root");
}

void VeskAudioProcessor::readSnapshot (const ScaleRefs& refs, ScaleSnapshot& out) const
{
    // The enabled note and rest indices are packed to the front. For example, C, E and G switched
    // on give notes {0, 4, 7} with numNotes 3.
    out.numNotes = 0;
    for (int i = 0; i < 12; ++i)
        if (isOn (refs.note[(size_t) i]))
            out.notes[(size_t) out.numNotes++] = i;

    out.numRests = 0;
    for (int j = 0; j < 6; ++j)
        if (isOn (refs.rest[(size_t) j]))
            out.rests[(size_t) out.numRests++] = j;

    // The casts truncate toward zero. The maxima are clamped so they are never below the minima:
    // octMin 5 with octMax 3 gives octMax 5, and velMin 0 becomes 1.
    out.octMin = (int) valueOf (refs.octMin);
    out.octMax = juce::jmax (out.octMin, (int) valueOf (refs.octMax));
    out.velMin = juce::jmax (1, (int) valueOf (refs.velMin));
    out.velMax = juce::jmax (out.velMin, (int) valueOf (refs.velMax));
    out.root = (int) valueOf (refs.root);
}

void VeskAudioProcessor::sendAllNotesOff (juce::MidiBuffer& midi)
{
    if (heldNote >= 0)
    {
        // The channel is clamped to 1..16 so the status byte stays a note-off on a valid channel;
        // channel 3 gives 0x82. The note's velocity byte is 0.
        const auto channel = juce::jlimit (1, 16, heldChannel);
        const juce::uint8 bytes[] = { (juce::uint8) (0x80 | (channel - 1)), (juce::uint8) (heldNote & 0x7f), 0 };
        midi.addEvent (bytes, 3, 0);
        heldNote = -1;
    }

    // This is controller 123, All Notes Off, on MIDI channel 1 only.
    const juce::uint8 allOff[] = { 0xb0, 0x7b, 0x00 };
    midi.addEvent (allOff, 3, 0);
    midi.addEvent (allOff, 3, 0);

    // Setting soundingNote to -1 lets readers of soundingNote see that no note is sounding.
    soundingNote.store (-1);
}

void VeskAudioProcessor::chooseOutput (const juce::String& choice)
{
    outputHandOver.choose (choice);
}

juce::String VeskAudioProcessor::outputChoice() const
{
    return outputHandOver.current();
}

bool VeskAudioProcessor::isOutputChoiceWaiting() const
{
    return outputHandOver.isWaiting();
}

void VeskAudioProcessor::appendHistory (int entry)
{
    // The slot is the count modulo 64, so a count of 70 writes slot 6. The cast to uint32 keeps
    // the slot in range even after the int count wraps negative. The entry is stored before the
    // count grows, so a reader that loads the new count finds that entry already written.
    const auto slot = (juce::uint32) noteHistoryCount.load() % (juce::uint32) historySize;
    noteHistory[slot].store (entry);
    noteHistoryCount.fetch_add (1);
}

// This is the framework's factory entry point; each plugin wrapper calls it to create a new
// processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VeskAudioProcessor();
}
