#pragma once

#include "generator/FactoryPresets.h"
#include "generator/GeneratorMath.h"
#include "generator/HostPositionFollower.h"
#include "generator/Parameters.h"
#include "sound/MidiOutputTarget.h"
#include "sound/OutputHandOver.h"
#include "sound/SoundEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <utility>
#include <vector>

struct VeskProcessorTestAccess;
struct VeskGeneratorTestAccess;

// One command-line pose: a factory preset, a few fixed values and an OUTPUT choice.
struct ScreenshotPose
{
    struct Value
    {
        const char* id;
        float value;
    };

    const char* name;
    int preset;
    std::array<Value, 3> values; // unused entries have a null id
    const char* output;
};

// The five poses, looked up by exact name; null for any other name.
const ScreenshotPose* findScreenshotPose (const juce::String& name);

// The pose name the arguments select: the argument after the first "--pose" that is not last.
juce::String poseNameFromArguments (const juce::StringArray& args);

class VeskAudioProcessor final : public juce::AudioProcessor
{
public:
    struct ScaleRefs
    {
        std::array<std::atomic<float>*, 12> note {};
        std::array<std::atomic<float>*, 6> rest {};
        std::atomic<float>* octMin = nullptr;
        std::atomic<float>* octMax = nullptr;
        std::atomic<float>* velMin = nullptr;
        std::atomic<float>* velMax = nullptr;
        std::atomic<float>* root = nullptr;
    };

    struct ScaleSnapshot
    {
        std::array<int, 12> notes {};
        int numNotes = 0;
        std::array<int, 6> rests {};
        int numRests = 0;
        int octMin = 0;
        int octMax = 0;
        int velMin = 1;
        int velMax = 127;
        int root = 0;
    };

    static constexpr int historySize = 64;

    // History entry bits: low byte note or rest index, then scale B, rest marker, velocity.
    static constexpr int historyScaleB = 0x100;
    static constexpr int historyRest = 0x200;
    static constexpr int historyVelocityShift = 10;

    VeskAudioProcessor();
    ~VeskAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void cacheScaleRefs (char letter, ScaleRefs& refs);
    void readSnapshot (const ScaleRefs& refs, ScaleSnapshot& out) const;
    void sendAllNotesOff (juce::MidiBuffer& midi);
    double morphAt (double beat, double bpm) const;

    // Puts an OUTPUT choice into force (message thread), replacing one a restore left waiting.
    void chooseOutput (const juce::String& choice);

    // The OUTPUT choice a save stores: one a restore left waiting, else the one in force.
    juce::String outputChoice() const;

    // A restore off the message thread left an OUTPUT choice waiting for the message loop.
    bool isOutputChoiceWaiting() const;

    // Appends one entry to the history ring (audio thread).
    void appendHistory (int entry);

    // The stand-alone app (or a processor made outside any wrapper).
    bool isStandaloneLike() const noexcept
    {
        return wrapperType == wrapperType_Standalone || wrapperType == wrapperType_Undefined;
    }

    juce::AudioProcessorValueTreeState apvts;

    std::atomic<bool> isPlaying { false };
    std::atomic<double> currentPpq { 0.0 };
    std::atomic<double> morphDisplay { 0.0 };
    std::atomic<int> lastNote { -1 };
    std::atomic<int> soundingNote { -1 };
    std::atomic<int> lastNoteScale { 0 };
    std::atomic<int> currentRest { -1 };
    std::atomic<int> currentRestScale { 0 };
    std::atomic<int> lastVelocity { 0 };
    std::atomic<int> lastNoteIndex { -1 };
    std::atomic<float> outputPeak { 0.0f };
    std::atomic<int> randomIntervalIndex { -1 };
    std::atomic<int> randomLengthIndex { -1 };
    std::atomic<bool> panicRequested { false };
    std::atomic<int> currentPreset { -1 };
    std::atomic<bool> transportPlaying { false };
    std::atomic<bool> synthOn { false };
    std::atomic<int> flavour { 0 };
    std::atomic<float> sweepJumpRequest { -1.0f };
    std::atomic<bool> ccLearnArmed { false };
    std::atomic<int> morphCC { -1 };
    std::atomic<bool> sweepResyncRequested { false };
    std::array<std::atomic<int>, historySize> noteHistory {};
    std::atomic<int> noteHistoryCount { 0 };

    vesk::MidiOutputTarget midiOutputTarget;
    vesk::SoundEngine soundEngine;

private:
    friend struct ::VeskProcessorTestAccess;
    friend struct ::VeskGeneratorTestAccess;

    void applyScreenshotPose (const juce::String& name);

    // Under the LV2 wrapper: every parameter's value to the host (see the definition).
    void announceParametersToHost();

    // A raw parameter value as the audio thread uses it: one that is not a finite number (a
    // host's automation can set one) reads as the parameter's default.
    float valueOf (const std::atomic<float>* raw) const noexcept;
    bool isOn (const std::atomic<float>* raw) const noexcept { return valueOf (raw) > 0.5f; }
    int choiceOf (const std::atomic<float>* raw) const noexcept { return (int) valueOf (raw); }

    // Note generator (NoteGenerator.cpp).
    void generate (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void followControllers (const juce::MidiBuffer& midi);
    void runEvents (juce::MidiBuffer& midi, double pos, double dueBefore, double bps, double bpm, int n, int eventLimit);
    void handOver (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    double takeTime (int mode, int syncIndex, float freeSeconds, double bpm, std::atomic<int>& randomIndex);
    double takeInterval (double bpm);
    double takeLength (double bpm);
    double hostGridStep() const;
    double firstSlotOnHostGrid (double pos, double bps) const;
    static vesk::HostLoop hostLoop (const HostPosition& host);
    void rememberSlot (double beat) noexcept;
    void beginPass (double loopEnd, double line);
    void wrapLoop (const vesk::LoopWrap& wrap, double pos, double bps, double rounding);

    // Sweep bookkeeping (MorphSweep.cpp).
    double sweepLength (double bpm) const;
    void setMorphPosFromAudio (double percent);
    void resyncSweep();
    void stoppedSweepRule();
    void playingSweepRule (double pos, double bpm);

    ScaleRefs refsA, refsB;

    std::atomic<float>* intervalModeParam = nullptr;
    std::atomic<float>* intervalSyncParam = nullptr;
    std::atomic<float>* intervalFreeParam = nullptr;
    std::atomic<float>* lengthModeParam = nullptr;
    std::atomic<float>* lengthSyncParam = nullptr;
    std::atomic<float>* lengthFreeParam = nullptr;
    std::atomic<float>* morphPosParam = nullptr;
    std::atomic<float>* autoSweepParam = nullptr;
    std::atomic<float>* morphDurModeParam = nullptr;
    std::atomic<float>* morphDurBarsParam = nullptr;
    std::atomic<float>* morphDurFreeParam = nullptr;
    std::atomic<float>* morphModeParam = nullptr;
    std::atomic<float>* morphCurveParam = nullptr;
    std::atomic<float>* tempoSourceParam = nullptr;
    std::atomic<float>* internalTempoParam = nullptr;
    std::atomic<float>* freezeParam = nullptr;
    std::atomic<float>* transposeParam = nullptr;
    std::atomic<float>* synthVolParam = nullptr;

    juce::Random random;

    // Every parameter's raw value with its default, ordered by address (valueOf).
    std::vector<std::pair<const std::atomic<float>*, float>> rawDefaults;

    // Generator state: audio thread only after construction.
    double nextNoteBeat = 0.0;
    double noteOffBeat = 0.0;
    int heldNote = -1;
    int heldChannel = 1;
    double internalBeat = 0.0;
    double restEndBeat = 0.0;
    double lastBlockEndBeat = -1.0;
    double lastBlockBeats = 0.0;
    std::array<double, 32> recentSlots {}; // the beats of the last slots, for a loop's wrap
    int recentSlotCount = 0, recentSlotNext = 0;
    bool wasPlaying = false;
    bool internalClockLast = false;
    bool frozen = false;
    bool engineWasOn = false; // the sound engine rendered the previous block
    double sweepStartBeat = 0.0;
    bool sweepWasOn = false;
    double lastBpm = -1.0;
    int releaseNote = -1; // held when the audio restarted: its note-off opens the next block
    int releaseChannel = 1;

    HostPositionFollower hostFollower;

    // Last, so it is gone before anything it puts into force.
    vesk::OutputHandOver outputHandOver { synthOn, flavour, midiOutputTarget, isStandaloneLike() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskAudioProcessor)
};
