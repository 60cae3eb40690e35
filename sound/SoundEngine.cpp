#include "sound/SoundEngine.h"

#include "sound/FlavourVoice.h"
#include "sound/PianoZones.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vesk
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr double phaseWrapLimit = 2048.0 * juce::MathConstants<double>::pi;
constexpr float delayFeedback = 0.35f;
constexpr float delayReturn = 0.3f;
constexpr float voiceLevel = 0.16f;
constexpr float pianoLevel = 1.35f;

inline float sine (double x) noexcept { return (float) std::sin (x); }

inline float saw (double p, int partials) noexcept
{
    float sum = 0.0f;
    for (int k = 1; k <= partials; ++k)
        sum += sine ((double) k * p) / (float) k;
    return sum;
}

// The delay lines decay geometrically once their input stops; below this they are silence, and
// keeping them exactly zero keeps subnormal arithmetic out of the loop.
inline float flushTiny (float x) noexcept
{
    return (x < -1.0e-8f || x > 1.0e-8f) ? x : 0.0f;
}

// One flavour's oscillator for one sample, from the phases before they advance. Steps the mod
// envelope (and the LFO or the string) for the flavours that use them.
template <int flavour>
inline float oscillator (SoundEngine::Voice& v, int partials, double sampleRate) noexcept
{
    const double p1 = v.phase1;

    if constexpr (flavour == 0) // Warm Pad
    {
        const float m = v.mod.getNextSample();
        return (0.44f * (sine (p1) + sine (v.phase2)) + 0.16f * sine (v.phase3) + 0.28f * sine (p1 / 2.0)
                + (0.14f * v.velocity * m + 0.22f) * sine (2.0 * p1) + 0.08f * sine (3.0 * p1))
               / 1.55f;
    }
    else if constexpr (flavour == 1) // Soft Saw
    {
        return saw (p1, partials) * 0.62f * 0.75f;
    }
    else if constexpr (flavour == 2) // Pure Sine
    {
        return 0.9f * sine (p1);
    }
    else if constexpr (flavour == 3) // Triangle: odd harmonics with alternating signs
    {
        float t = sine (p1) - sine (3.0 * p1) / 9.0f;
        if (partials >= 5)
            t += sine (5.0 * p1) / 25.0f;
        if (partials >= 7)
            t -= sine (7.0 * p1) / 49.0f;
        return 0.85f * t;
    }
    else if constexpr (flavour == 5) // E-Piano: tremolo over an FM-like inharmonic partial
    {
        const float m = v.mod.getNextSample();
        const float vel = v.velocity;
        const float o = (1.0f + 0.12f * sine (v.lfoPhase))
                        * (m * (0.55f * vel * vel + 0.15f) * sine (3.58 * p1) + 0.8f * sine (p1)
                           + 0.12f * sine (2.0 * p1));
        v.lfoPhase += twoPi * 4.6 / sampleRate;
        return o;
    }
    else if constexpr (flavour == 6) // Organ (its vibrato is applied to phase1's increment)
    {
        return 0.55f * (0.3f * sine (p1 / 2.0) + 0.55f * sine (p1) + 0.28f * sine (2.0 * p1)
                        + 0.18f * sine (3.0 * p1) + 0.14f * sine (4.0 * p1));
    }
    else if constexpr (flavour == 7) // Strings: three detuned saws
    {
        return (0.62f * saw (p1, partials) + 0.62f * saw (v.phase2, partials) + 0.62f * saw (v.phase3, partials))
               * 0.42f;
    }
    else if constexpr (flavour == 8) // Pluck: Karplus-Strong
    {
        auto* line = v.pluckLine.data();
        const float out = line[v.pluckPos];
        const int next = (v.pluckPos + 1) % std::max (v.pluckLen, 1);
        const float g = v.note >= 0 ? v.pluckFeedback : v.pluckFeedback * 0.9985f;
        line[v.pluckPos] = (out + line[next]) * 0.5f * g;
        v.pluckPos = next;
        return 0.95f * out;
    }
    else // Bells
    {
        static_assert (flavour == 9, "the piano has no oscillator");
        const float m = v.mod.getNextSample();
        return 0.8f * (sine (p1) + m * (0.5f * sine (2.74 * p1) + 0.24f * sine (5.43 * p1))
                       + 0.1f * m * m * sine (8.9 * p1));
    }
}

template <int flavour>
void renderSynthRun (SoundEngine::Voice& v, float* dry, float* send, int start, int end, double sampleRate,
                     float gain) noexcept
{
    const float sendLevel = flavourSounds()[(size_t) flavour].send;
    const double w = twoPi * v.freq / sampleRate;
    const int partials = partialCount (v.freq, sampleRate);
    const float level = gain * voiceLevel * v.velGain;

    for (int i = start; i < end; ++i)
    {
        const float a = v.amp.getNextSample();
        double step1 = w;

        if constexpr (flavour == 6)
        {
            step1 = w * (1.0 + 0.0035 * std::sin (v.lfoPhase));
            v.lfoPhase += twoPi * 6.0 / sampleRate;
        }

        const float o = oscillator<flavour> (v, partials, sampleRate);

        v.phase1 += step1;
        v.phase2 += 1.0055 * w;
        v.phase3 += 0.9965 * w;

        if (v.phase1 > phaseWrapLimit)
        {
            v.phase1 = std::fmod (v.phase1, twoPi);
            v.phase2 = std::fmod (v.phase2, twoPi);
            v.phase3 = std::fmod (v.phase3, twoPi);
        }

        const float out = o * a * level;
        dry[i] += out;
        send[i] += out * sendLevel;
    }
}

// The piano plays its recording, linearly interpolated; it sends nothing to the delays. A voice
// whose recording has run out (or that has none) ends at once, even while its note is held.
void renderPianoRun (SoundEngine::Voice& v, float* dry, int start, int end, float gain) noexcept
{
    const float level = gain * voiceLevel * v.velGain;

    for (int i = start; i < end; ++i)
    {
        if (v.sample == nullptr || v.samplePos >= (double) (v.sample->getNumSamples() - 2))
        {
            v.amp.reset();
            return;
        }

        const float a = v.amp.getNextSample();
        const float* data = v.sample->getReadPointer (0);
        const int index = (int) v.samplePos;
        const float f = (float) (v.samplePos - index);
        const float x0 = data[index], x1 = data[index + 1];
        const float o = (x0 + f * (x1 - x0)) * pianoLevel;
        v.samplePos += v.sampleStep;

        dry[i] += o * a * level;
    }
}
} // namespace

SoundEngine::SoundEngine()
{
    // Sized here too, so a block that arrives before the first prepare cannot overrun.
    prepare (sampleRate);
}

void SoundEngine::prepare (double newSampleRate)
{
    const bool usable = newSampleRate >= lowestSampleRate && newSampleRate <= highestSampleRate;
    sampleRate = usable ? newSampleRate : 0.0; // render leaves every block of an unusable rate silent
    const double sr = usable ? newSampleRate : 44100.0;

    if (! usable)
        lastPeak = 0.0f;

    for (auto& v : voices)
    {
        v.amp.setSampleRate (sr);
        v.amp.setParameters ({ 0.012f, 0.25f, 0.8f, 2.2f });
        v.amp.reset();
        v.mod.setSampleRate (sr);
        v.mod.setParameters ({ 0.002f, 0.5f, 0.25f, 1.0f });
        v.mod.reset();
        v.phase1 = v.phase2 = v.phase3 = v.lfoPhase = 0.0;
        v.note = -1;
        v.sample = nullptr;
        v.pluckLine.assign ((size_t) pluckLineLength (sr), 0.0f);
    }

    stealIndex = 0;

    delayL.assign ((size_t) std::max (1, (int) (sr * 0.32)), 0.0f);
    delayR.assign ((size_t) std::max (1, (int) (sr * 0.48)), 0.0f);
    delayPosL = delayPosR = 0;

    dry.assign ((size_t) mixBufferLength, 0.0f);
    send.assign ((size_t) mixBufferLength, 0.0f);

    reverb.setSampleRate (sr);
    juce::Reverb::Parameters params;
    params.roomSize = 0.7f;
    params.damping = 0.35f;
    params.wetLevel = 0.33f;
    params.dryLevel = 0.85f;
    params.width = 1.0f;
    params.freezeMode = 0.0f;
    reverb.setParameters (params);
    reverb.reset();
}

float SoundEngine::render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int flavour, float gain)
{
    const int n = buffer.getNumSamples();

    if (! (sampleRate > 0.0) || n < 1 || buffer.getNumChannels() < 1)
        return lastPeak;

    // The voices, lines and reverb decay into subnormals outside the generator's own scope.
    juce::ScopedNoDenormals noDenormals;

    if ((int) dry.size() < n)
    {
        dry.resize ((size_t) n); // only for blocks beyond the preallocated length
        send.resize ((size_t) n);
    }

    std::fill_n (dry.begin(), n, 0.0f);
    std::fill_n (send.begin(), n, 0.0f);
    renderPos = 0;

    for (const auto meta : midi)
    {
        renderUpTo (juce::jlimit (0, n, meta.samplePosition), gain);

        if (meta.numBytes < 3)
            continue;

        const int status = meta.data[0] & 0xF0;
        const int data1 = meta.data[1];
        const int data2 = meta.data[2];

        if (status == 0x90 && data2 > 0)
            noteOn (data1, data2, flavour);
        else if (status == 0x80 || status == 0x90)
            noteOff (data1);
        else if (status == 0xB0 && data1 == 0x7B)
            releaseAll();
    }

    renderUpTo (n, gain);
    mixDelays (buffer, n);

    if (buffer.getNumChannels() >= 2)
        reverb.processStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), n);
    else
        reverb.processMono (buffer.getWritePointer (0), n);

    float peak = 0.0f;
    for (int ch = 0; ch < std::min (2, buffer.getNumChannels()); ++ch)
    {
        auto* out = buffer.getWritePointer (ch);
        for (int i = 0; i < n; ++i)
        {
            out[i] = std::tanh (out[i]);
            peak = std::max (peak, std::abs (out[i]));
        }
    }

    lastPeak = peak;
    return peak;
}

void SoundEngine::mixDelays (juce::AudioBuffer<float>& buffer, int numSamples)
{
    const bool stereo = buffer.getNumChannels() >= 2;
    auto* left = buffer.getWritePointer (0);
    auto* right = stereo ? buffer.getWritePointer (1) : nullptr;
    const int lengthL = (int) delayL.size(), lengthR = (int) delayR.size();

    for (int i = 0; i < numSamples; ++i)
    {
        const float dL = delayL[(size_t) delayPosL];
        delayL[(size_t) delayPosL] = flushTiny (send[(size_t) i] + delayFeedback * dL);
        if (++delayPosL >= lengthL)
            delayPosL = 0;
        left[i] += dry[(size_t) i] + delayReturn * dL;

        if (stereo)
        {
            const float dR = delayR[(size_t) delayPosR];
            delayR[(size_t) delayPosR] = flushTiny (send[(size_t) i] + delayFeedback * dR);
            if (++delayPosR >= lengthR)
                delayPosR = 0;
            right[i] += dry[(size_t) i] + delayReturn * dR;
        }
    }
}

void SoundEngine::renderUpTo (int end, float gain)
{
    if (end <= renderPos)
        return;

    auto* d = dry.data();
    auto* s = send.data();

    for (auto& v : voices)
    {
        if (! v.amp.isActive())
            continue;

        switch (v.flavour)
        {
            case 0: renderSynthRun<0> (v, d, s, renderPos, end, sampleRate, gain); break;
            case 1: renderSynthRun<1> (v, d, s, renderPos, end, sampleRate, gain); break;
            case 2: renderSynthRun<2> (v, d, s, renderPos, end, sampleRate, gain); break;
            case 3: renderSynthRun<3> (v, d, s, renderPos, end, sampleRate, gain); break;
            case 4: renderPianoRun (v, d, renderPos, end, gain); break;
            case 5: renderSynthRun<5> (v, d, s, renderPos, end, sampleRate, gain); break;
            case 6: renderSynthRun<6> (v, d, s, renderPos, end, sampleRate, gain); break;
            case 7: renderSynthRun<7> (v, d, s, renderPos, end, sampleRate, gain); break;
            case 8: renderSynthRun<8> (v, d, s, renderPos, end, sampleRate, gain); break;
            default: renderSynthRun<9> (v, d, s, renderPos, end, sampleRate, gain); break;
        }

        if (v.note >= 0)
            v.ageSamples = end - renderPos > std::numeric_limits<int>::max() - v.ageSamples
                               ? std::numeric_limits<int>::max()
                               : v.ageSamples + (end - renderPos);
    }

    renderPos = end;
}

void SoundEngine::noteOn (int note, int velocity, int flavour)
{
    flavour = playableFlavour (flavour);

    // The first idle voice; when none is idle the next in turn, whatever it is doing.
    Voice* voice = nullptr;
    for (auto& v : voices)
    {
        if (! v.amp.isActive())
        {
            voice = &v;
            break;
        }
    }

    if (voice == nullptr)
    {
        voice = &voices[(size_t) stealIndex];
        stealIndex = (stealIndex + 1) % numVoices;
    }

    auto& v = *voice;
    const auto& sound = flavourSounds()[(size_t) flavour];

    v.freq = 440.0 * std::pow (2.0, (note - 69) / 12.0);
    v.velocity = (float) velocity * (1.0f / 127.0f);
    v.velGain = velocityGain (flavour, v.velocity);
    v.note = note;
    v.ageSamples = 0;
    v.flavour = flavour;
    v.lfoPhase = v.phase1 = v.phase2 = v.phase3 = 0.0;
    v.sample = nullptr;

    // No reset: a stolen voice rises from the level it has now instead of dropping to zero. The
    // envelopes enter their attack before they get the new flavour's parameters, as juce::ADSR ends
    // an envelope still in its release when given a sustain of 0 (the Bells). Every flavour's
    // attack is above 0, so this is the attack stage whatever the voice played before.
    v.amp.noteOn();
    v.mod.noteOn();

    // The release stays as it is: it is set at note-off.
    v.amp.setParameters ({ sound.attack, sound.decay, sound.sustain, v.amp.getParameters().release });
    v.mod.setParameters ({ sound.modAttack, sound.modDecay, sound.modSustain, sound.modRelease });

    if (flavour == pluckFlavour)
    {
        v.pluckLen = pluckLength (sampleRate, v.freq, (int) v.pluckLine.size());
        v.pluckPos = 0;
        fillPluckBurst (v.pluckLine.data(), v.pluckLen, v.velocity, note);
        v.pluckFeedback = pluckFeedback (v.freq);
    }
    else if (flavour == pianoFlavour)
    {
        // Before the recordings are decoded the note is silent; the audio thread never waits.
        if (const auto* zones = readyPianoZones())
        {
            const int z = choosePianoZone (*zones, note, v.velocity);
            if (z >= 0)
            {
                const auto& zone = (*zones)[(size_t) z];
                v.sample = &zone.buffer;
                v.samplePos = 0.0;
                v.sampleStep = pianoSampleStep (zone.sampleRate, zone.rootNote, note, sampleRate);
            }
        }
    }
}

void SoundEngine::release (Voice& v)
{
    auto params = v.amp.getParameters();
    params.release = releaseTime (v.flavour, v.ageSamples, sampleRate);
    v.amp.setParameters (params);
    v.amp.noteOff();
    v.mod.noteOff();
    v.note = -1;
}

void SoundEngine::noteOff (int note)
{
    // Every voice holding the note: two note-ons without a note-off between them are both released.
    for (auto& v : voices)
        if (v.note >= 0 && v.note == note)
            release (v);
}

void SoundEngine::releaseAll()
{
    for (auto& v : voices)
        if (v.note >= 0)
            release (v);
}
} // namespace vesk
