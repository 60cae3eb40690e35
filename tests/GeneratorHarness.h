/*
 * Runs a note generator processor block by block for tests and benchmarks, recording its MIDI
 * output as events at absolute sample positions. BlockRunner builds the processor under a chosen
 * wrapper type, attaches its own FakePlayHead to it and prepares it. Tests set parameters through
 * set and setScale and choose a transport with host, hostSilent or manualPlayHead. Each run then
 * fills the play head, calls processBlock, and reads the output back from the same MIDI buffer.
 * Drand48 gives an independent model of the random draws, and VeskGeneratorTestAccess exposes
 * processor state for checks.
 */
#pragma once

// Block runner for the note generator: a prepared processor under a chosen wrapper type, an
// optional fake play head, and every generated event recorded at its absolute sample position.
// Shared by the generator tests and the benchmarks; no test framework here.

#include "generator/PluginProcessor.h"

#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <vector>

// Exposes the processor's random generator and clock state; random returns a reference, so seeding
// through it changes every later draw.
struct VeskGeneratorTestAccess
{
    static juce::Random& random (VeskAudioProcessor& p) { return p.random; }
    static double sweepStartBeat (const VeskAudioProcessor& p) { return p.sweepStartBeat; }
    static double nextNoteBeat (const VeskAudioProcessor& p) { return p.nextNoteBeat; }
    static int heldNote (const VeskAudioProcessor& p) { return p.heldNote; }
};

namespace gentest
{
class FakePlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    juce::Optional<PositionInfo> position;
};

struct Event
{
    juce::int64 sample = 0;
    juce::uint8 status = 0;
    juce::uint8 data1 = 0;
    juce::uint8 data2 = 0;

    // Masks off the channel, so any channel counts; a 0x90 status with velocity 0 counts as
    // neither a note-on nor a note-off here.
    bool isNoteOn() const { return (status & 0xf0) == 0x90 && data2 > 0; }
    bool isNoteOff() const { return (status & 0xf0) == 0x80; }
    // Compares the whole status byte, so only controller 123 on channel 1 matches.
    bool isAllNotesOff() const { return status == 0xb0 && data1 == 0x7b; }
};

// The drand48 step that juce::Random uses, taken from the C library as an independent model.
class Drand48
{
public:
    // Splits the low 48 bits of the seed into three words, lowest first: a seed of 0x10002 gives
    // {2, 1, 0}, and bits above 47 are dropped.
    explicit Drand48 (juce::int64 seed)
    {
        state[0] = (unsigned short) (seed & 0xffff);
        state[1] = (unsigned short) ((seed >> 16) & 0xffff);
        state[2] = (unsigned short) ((seed >> 32) & 0xffff);
    }

    // jrand48 returns a signed 32-bit value; the cast keeps its bit pattern.
    juce::uint32 next() { return (juce::uint32) jrand48 (state); }
    // Dividing by 2^32 gives a result in [0, 1).
    double nextDouble() { return next() / 4294967296.0; }
    // Keeps the top 32 bits of next() * k, giving 0..k-1 without a modulo: next() = 0x80000000 and
    // k = 4 give 2.
    int nextInt (int k) { return (int) (((juce::uint64) next() * (juce::uint64) k) >> 32); }

private:
    unsigned short state[3] {};
};

class BlockRunner
{
public:
    explicit BlockRunner (juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_Standalone,
                          double sampleRate = 44100.0, int maxBlock = 512)
        : rate (sampleRate)
    {
        // The processor reads this wrapper type when it is constructed, so it is set first and
        // reset afterwards so that later processors do not inherit it.
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        processor = std::make_unique<VeskAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        processor->synthOn.store (false);
        processor->setPlayHead (&playHead);
        prepare (maxBlock);
    }

    ~BlockRunner() { processor->setPlayHead (nullptr); }

    VeskAudioProcessor& p() { return *processor; }

    void prepare (int maxBlock)
    {
        processor->setRateAndBufferSizeDetails (rate, maxBlock);
        processor->prepareToPlay (rate, maxBlock);
        buffer.setSize (2, maxBlock);
        midi.ensureSize (4096 * 8);
    }

    void set (const juce::String& id, float value)
    {
        auto* param = processor->apvts.getParameter (id);
        jassert (param != nullptr);
        // The value is given in the parameter's own units and normalised through the parameter's
        // range before it is set.
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }

    // Reads the raw atomic, so changes the processor makes itself, such as a learned controller
    // moving the morph, show here.
    float get (const juce::String& id) { return processor->apvts.getRawParameterValue (id)->load(); }

    void seed (juce::int64 s) { VeskGeneratorTestAccess::random (*processor).setSeed (s); }

    // A scale's whole pattern: the notes and rests that are on, octave and velocity bounds, root.
    void setScale (char letter, std::initializer_list<int> notes, std::initializer_list<int> rests, int octMin,
                   int octMax, int velMin, int velMax, int root = 0)
    {
        // Writes every switch, so notes and rests not listed are turned off.
        for (int i = 0; i < 12; ++i)
            set (params::noteId (letter, i), std::find (notes.begin(), notes.end(), i) != notes.end() ? 1.0f : 0.0f);

        for (int j = 0; j < 6; ++j)
            set (params::restId (letter, j), std::find (rests.begin(), rests.end(), j) != rests.end() ? 1.0f : 0.0f);

        const juce::String l = juce::String::charToString (letter);
        set (l + "OctMin", (float) octMin);
        set (l + "OctMax", (float) octMax);
        set (l + "VelMin", (float) velMin);
        set (l + "VelMax", (float) velMax);
        set (l + "Root", (float) root);
    }

    // The host's transport, reported at every block start; it advances while it plays.
    void host (bool playing, double bpm, double ppq)
    {
        hostPlaying = playing;
        hostBpm = bpm;
        hostPpq = ppq;
        hostGivesPosition = true;
        manualPlayHead = false;
    }

    void hostSilent() { hostGivesPosition = false; }

    // Runs one block; incoming MIDI goes in at sample 0. Returns the block's events.
    std::vector<Event> run (int n, std::initializer_list<juce::MidiMessage> incoming = {})
    {
        // Keeps the existing allocation when n fits the prepared size.
        buffer.setSize (2, n, false, false, true);
        midi.clear();

        for (const auto& m : incoming)
            midi.addEvent (m, 0);

        // Leaves playHead.position exactly as the test set it.
        if (manualPlayHead)
        {
        }
        else if (hostGivesPosition)
        {
            juce::AudioPlayHead::PositionInfo info;
            info.setIsPlaying (hostPlaying);
            // With hostHasBpm false the position carries no tempo at all.
            if (hostHasBpm)
                info.setBpm (hostBpm);
            info.setPpqPosition (hostPpq);
            playHead.position = info;
        }
        else
        {
            // An empty Optional: the play head reports no position.
            playHead.position = {};
        }

        processor->processBlock (buffer, midi);

        std::vector<Event> out;

        // After processBlock the buffer holds the processor's output, not the incoming messages.
        for (const auto meta : midi)
        {
            Event e;
            e.sample = clock + meta.samplePosition;
            e.status = meta.data[0];
            e.data1 = meta.numBytes > 1 ? meta.data[1] : 0;
            e.data2 = meta.numBytes > 2 ? meta.data[2] : 0;
            out.push_back (e);
        }

        // Moves the host forward by the block's length in beats so the next block starts where
        // this one ended: 512 samples at 120 BPM and 44100 Hz add about 0.0232 beats.
        if (hostGivesPosition && hostPlaying)
            hostPpq += n * hostBpm / 60.0 / rate;

        clock += n;
        events.insert (events.end(), out.begin(), out.end());
        return out;
    }

    // Runs whole blocks until at least numSamples have passed.
    void runSamples (juce::int64 numSamples, int blockSize)
    {
        // Stops only after whole blocks, so 1000 samples in blocks of 512 run 1024.
        const auto end = clock + numSamples;

        while (clock < end)
            run (blockSize);
    }

    std::vector<Event> noteOns() const
    {
        std::vector<Event> out;
        for (const auto& e : events)
            if (e.isNoteOn())
                out.push_back (e);
        return out;
    }

    // The history ring's entries, oldest first (only the last 64 are kept).
    std::vector<int> history()
    {
        const int count = processor->noteHistoryCount.load();
        std::vector<int> out;
        // With count 70 and historySize 64, i runs from 6 to 69, reading ring slots 6..63 and then
        // 0..5.
        for (int i = juce::jmax (0, count - VeskAudioProcessor::historySize); i < count; ++i)
            out.push_back (processor->noteHistory[(size_t) (i % VeskAudioProcessor::historySize)].load());
        return out;
    }

    double rate;
    // The number of samples run so far, which is also the start of the next block.
    juce::int64 clock = 0;
    std::vector<Event> events;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;

    FakePlayHead playHead;
    bool hostGivesPosition = false;
    bool manualPlayHead = false; // the test sets playHead.position itself
    bool hostPlaying = false;
    bool hostHasBpm = true;
    double hostBpm = 120.0;
    double hostPpq = 0.0;

private:
    std::unique_ptr<VeskAudioProcessor> processor;
};
} // namespace gentest
