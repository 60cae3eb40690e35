#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

struct SoundEngineTestAccess;

namespace vesk
{
// The built-in synthesizer: 32 voices in ten flavours, two feedback delay lines, a reverb and a
// tanh soft clip. Audio side only: prepare and render are never called at the same time.
class SoundEngine final
{
public:
    static constexpr int numVoices = 32;
    static constexpr int mixBufferLength = 8192;

    // The rates juce::Reverb takes: below the lowest its shortest all-pass line has no sample
    // (a division by zero), above the highest its longest comb line's size overflows an int.
    // At any other rate the engine stays silent.
    static constexpr double lowestSampleRate = 196.0;
    static constexpr double highestSampleRate = 1309440.0;

    struct Voice
    {
        juce::ADSR amp;
        juce::ADSR mod;
        double phase1 = 0.0, phase2 = 0.0, phase3 = 0.0;
        double freq = 440.0;
        double lfoPhase = 0.0;
        float velGain = 0.0f;
        float velocity = 0.0f;
        int note = -1; // -1 once released
        int ageSamples = 0; // stops at the int's end: by then the long-note release is long since at its cap
        int flavour = 0;
        std::vector<float> pluckLine;
        int pluckLen = 0, pluckPos = 0;
        float pluckFeedback = 0.0f;
        const juce::AudioBuffer<float>* sample = nullptr; // owned by the piano zones
        double samplePos = 0.0;
        double sampleStep = 1.0;
    };

    SoundEngine();

    // Before the first block after every (re)start of the device: silences every voice, clears the
    // lines and the reverb, and adopts the rate (one outside the range above renders silence).
    void prepare (double sampleRate);

    // Renders the block's events into the buffer (which the caller cleared) and returns its peak.
    float render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int flavour, float gain);

    void noteOn (int note, int velocity, int flavour);
    void noteOff (int note);

    // Releases every held voice, each with its own release time: an All Notes Off, and what the
    // processor calls (audio thread) when the engine is switched off, as the note-offs of the
    // voices it holds then go elsewhere and would never reach it.
    void releaseAll();

private:
    friend struct ::SoundEngineTestAccess;

    void renderUpTo (int end, float gain);
    void mixDelays (juce::AudioBuffer<float>& buffer, int numSamples);
    void release (Voice& voice);

    std::array<Voice, numVoices> voices;
    int stealIndex = 0;
    double sampleRate = 44100.0;
    std::vector<float> delayL, delayR;
    int delayPosL = 0, delayPosR = 0;
    std::vector<float> dry, send;
    juce::Reverb reverb;
    float lastPeak = 0.0f;
    int renderPos = 0; // start of the run still to render in this block

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundEngine)
};
} // namespace vesk
