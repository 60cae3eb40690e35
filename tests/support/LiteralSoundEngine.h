#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace enginetest
{
// The sound engine in its plainest form: every oscillator calls the double-precision sine once per
// partial per sample. Slow, and kept only as the yardstick the engine's output is held to; the
// voice allocation, envelopes, delays, reverb and clip follow the engine step for step.
class LiteralSoundEngine final
{
public:
    static constexpr int numVoices = 32;

    LiteralSoundEngine();

    void prepare (double sampleRate);
    float render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int flavour, float gain);

private:
    struct Voice
    {
        juce::ADSR amp, mod;
        double phase1 = 0.0, phase2 = 0.0, phase3 = 0.0;
        double freq = 440.0;
        double lfoPhase = 0.0;
        float velGain = 0.0f;
        float velocity = 0.0f;
        int note = -1;
        int ageSamples = 0;
        int flavour = 0;
        std::vector<float> pluckLine;
        int pluckLen = 0, pluckPos = 0;
        float pluckFeedback = 0.0f;
        const juce::AudioBuffer<float>* sample = nullptr;
        double samplePos = 0.0;
        double sampleStep = 1.0;
    };

    void renderUpTo (int end, float gain);
    void renderVoice (Voice& v, int start, int end, float gain);
    float oscillator (Voice& v, int partials);
    void noteOn (int note, int velocity, int flavour);
    void release (Voice& v);

    std::array<Voice, numVoices> voices;
    int stealIndex = 0;
    double sampleRate = 44100.0;
    std::vector<float> delayL, delayR;
    int delayPosL = 0, delayPosR = 0;
    std::vector<float> dry, send;
    juce::Reverb reverb;
    float lastPeak = 0.0f;
    int renderPos = 0;
};
} // namespace enginetest
