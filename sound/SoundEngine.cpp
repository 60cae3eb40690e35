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

// Samples between two restarts of the phasors from the voice's own phases.
constexpr int phasorResyncInterval = 256;

// The sine and cosine of an angle that grows by a fixed step every sample, advanced by one complex
// rotation instead of a sine call. Restarted from the voice's phases at the start of every run,
// every phasorResyncInterval samples and after a phase wrap, so it follows the accumulated phase
// (rounding included) and its length never drifts from 1.
struct Phasor
{
    double s = 0.0, c = 1.0;
    double stepS = 0.0, stepC = 1.0;

    void setStep (double step) noexcept
    {
        stepS = std::sin (step);
        stepC = std::cos (step);
    }

    void moveTo (double angle) noexcept
    {
        s = std::sin (angle);
        c = std::cos (angle);
    }

    void advance() noexcept
    {
        const double nextS = s * stepC + c * stepS;
        c = c * stepC - s * stepS;
        s = nextS;
    }

    // The step and then a small extra angle e (|e| < 0.01), whose sine and cosine a short series
    // gives to double precision.
    void advance (double e) noexcept
    {
        const double e2 = e * e;
        const double eS = e * (1.0 - e2 / 6.0 * (1.0 - e2 / 20.0));
        const double eC = 1.0 - e2 / 2.0 * (1.0 - e2 / 12.0);
        const double totalS = stepS * eC + stepC * eS;
        const double totalC = stepC * eC - stepS * eS;
        const double nextS = s * totalC + c * totalS;
        c = c * totalC - s * totalS;
        s = nextS;
    }
};

// 1 / k in single precision: a product with it is within an ulp of the quotient, at a fraction of the cost.
constexpr float inverseOf[10] { 0.0f, 1.0f, 1.0f / 2.0f, 1.0f / 3.0f, 1.0f / 4.0f, 1.0f / 5.0f, 1.0f / 6.0f, 1.0f / 7.0f, 1.0f / 8.0f, 1.0f / 9.0f };

// A voice's run is rendered in chunks: one pass steps the envelopes and phasors sample by sample
// into these arrays, then the oscillator formulas run over whole arrays, where the compiler can
// vectorise them, as no sample of a chunk depends on another there.
constexpr int chunkLength = 64;

struct Chunk
{
    alignas (16) double s[4][chunkLength]; // sine and cosine of each phasor
    alignas (16) double c[4][chunkLength];
    alignas (16) float amp[chunkLength];
    alignas (16) float mod[chunkLength];
    alignas (16) float out[chunkLength];
};

// sum over k = 1..partials of sin(k x) / k, for each sample of a chunk, from sin x and cos x by
// sin((k+1)x) = 2 cos x sin(kx) - sin((k-1)x); added in the order of k, in single precision. The
// count is fixed at compile time so that each sample's recurrence stays in registers.
template <int partials>
void sawChunk (const double* sine, const double* cosine, int length, float* sum) noexcept
{
    for (int j = 0; j < length; ++j)
    {
        const double twoC = 2.0 * cosine[j];
        double below = 0.0, current = sine[j];
        float total = (float) current;

        for (int k = 2; k <= partials; ++k)
        {
            const double above = twoC * current - below;
            below = current;
            current = above;
            total += (float) above * inverseOf[k];
        }
        sum[j] = total;
    }
}

inline void sawChunk (const double* sine, const double* cosine, int length, int partials, float* sum) noexcept
{
    switch (partials)
    {
        case 3: sawChunk<3> (sine, cosine, length, sum); break;
        case 4: sawChunk<4> (sine, cosine, length, sum); break;
        case 5: sawChunk<5> (sine, cosine, length, sum); break;
        case 6: sawChunk<6> (sine, cosine, length, sum); break;
        case 7: sawChunk<7> (sine, cosine, length, sum); break;
        case 8: sawChunk<8> (sine, cosine, length, sum); break;
        default: sawChunk<9> (sine, cosine, length, sum); break;
    }
}

// The delay lines decay geometrically once their input stops; below this they are silence, and
// keeping them exactly zero keeps subnormal arithmetic out of the loop.
inline float flushTiny (float x) noexcept
{
    return (x < -1.0e-8f || x > 1.0e-8f) ? x : 0.0f;
}

constexpr int phasorCount (int flavour) noexcept
{
    switch (flavour)
    {
        case 1: case 2: case 3: return 1;
        case 6: return 2;
        case 0: case 5: case 7: return 3;
        case 9: return 4;
        default: return 0;
    }
}

// Each phasor's angle from the voice's phases, and its step per sample (the Organ's phasor 0 takes
// its vibrato as an extra angle each sample).
template <int flavour>
struct Phasors
{
    static constexpr int count = phasorCount (flavour);
    std::array<Phasor, (size_t) std::max (count, 1)> r;

    void angles (const SoundEngine::Voice& v, double w, double sampleRate, double* angle, double* step) const noexcept
    {
        const double p1 = v.phase1;
        if constexpr (flavour == 0) // p1 / 2 and its harmonics, the two detuned oscillators
        {
            angle[0] = p1 / 2.0, step[0] = w / 2.0;
            angle[1] = v.phase2, step[1] = 1.0055 * w;
            angle[2] = v.phase3, step[2] = 0.9965 * w;
        }
        else if constexpr (flavour == 1 || flavour == 2 || flavour == 3)
        {
            angle[0] = p1, step[0] = w;
        }
        else if constexpr (flavour == 5)
        {
            angle[0] = p1, step[0] = w;
            angle[1] = 3.58 * p1, step[1] = 3.58 * w;
            angle[2] = v.lfoPhase, step[2] = twoPi * 4.6 / sampleRate;
        }
        else if constexpr (flavour == 6)
        {
            angle[0] = p1 / 2.0, step[0] = w / 2.0;
            angle[1] = v.lfoPhase, step[1] = twoPi * 6.0 / sampleRate;
        }
        else if constexpr (flavour == 7)
        {
            angle[0] = p1, step[0] = w;
            angle[1] = v.phase2, step[1] = 1.0055 * w;
            angle[2] = v.phase3, step[2] = 0.9965 * w;
        }
        else if constexpr (flavour == 9)
        {
            angle[0] = p1, step[0] = w;
            angle[1] = 2.74 * p1, step[1] = 2.74 * w;
            angle[2] = 5.43 * p1, step[2] = 5.43 * w;
            angle[3] = 8.9 * p1, step[3] = 8.9 * w;
        }
    }

    void start (const SoundEngine::Voice& v, double w, double sampleRate) noexcept
    {
        double angle[4] {}, step[4] {};
        angles (v, w, sampleRate, angle, step);
        for (int i = 0; i < count; ++i)
        {
            r[(size_t) i].setStep (step[i]);
            r[(size_t) i].moveTo (angle[i]);
        }
    }

    void resync (const SoundEngine::Voice& v, double w, double sampleRate) noexcept
    {
        double angle[4] {}, step[4] {};
        angles (v, w, sampleRate, angle, step);
        for (int i = 0; i < count; ++i)
            r[(size_t) i].moveTo (angle[i]);
    }

    void advance() noexcept
    {
        for (int i = (flavour == 6 ? 1 : 0); i < count; ++i)
            r[(size_t) i].advance();
    }
};

constexpr bool usesMod (int flavour) noexcept { return flavour == 0 || flavour == 5 || flavour == 9; }

// The phasors whose harmonics a flavour builds by angle addition; the others give only their sine.
constexpr bool needsCosine (int flavour, int phasor) noexcept
{
    return flavour == 7 || (phasor == 0 && flavour != 2 && flavour != 9);
}

// Steps the envelopes, the LFO and the phases over one chunk exactly as they advance sample by
// sample, and records each phasor's sine and cosine at every sample before the phases move.
template <int flavour>
void stepChunk (SoundEngine::Voice& v, Phasors<flavour>& phasors, int& untilResync, Chunk& ch, int length,
                double w, double sampleRate) noexcept
{
    for (int j = 0; j < length; ++j)
    {
        if (--untilResync < 0)
        {
            phasors.resync (v, w, sampleRate);
            untilResync = phasorResyncInterval - 1;
        }

        ch.amp[j] = v.amp.getNextSample();
        if constexpr (usesMod (flavour))
            ch.mod[j] = v.mod.getNextSample();

        for (int r = 0; r < Phasors<flavour>::count; ++r)
        {
            ch.s[r][j] = phasors.r[(size_t) r].s;
            if (needsCosine (flavour, r))
                ch.c[r][j] = phasors.r[(size_t) r].c;
        }

        double step1 = w;
        if constexpr (flavour == 6) // the vibrato bends this sample's increment of phase1
        {
            step1 = w * (1.0 + 0.0035 * phasors.r[1].s);
            v.lfoPhase += twoPi * 6.0 / sampleRate;
        }
        else if constexpr (flavour == 5)
        {
            v.lfoPhase += twoPi * 4.6 / sampleRate;
        }

        v.phase1 += step1;
        v.phase2 += 1.0055 * w;
        v.phase3 += 0.9965 * w;

        if constexpr (flavour == 6)
            phasors.r[0].advance (0.5 * (step1 - w));
        phasors.advance();

        if (v.phase1 > phaseWrapLimit)
        {
            v.phase1 = std::fmod (v.phase1, twoPi);
            v.phase2 = std::fmod (v.phase2, twoPi);
            v.phase3 = std::fmod (v.phase3, twoPi);
            untilResync = 0; // the multiples of phase1 that are not whole jump with it
        }
    }
}

// One flavour's oscillator over a chunk, into ch.out.
template <int flavour>
void oscillatorChunk (const SoundEngine::Voice& v, Chunk& ch, int length, int partials) noexcept
{
    const auto& S = ch.s;
    const auto& C = ch.c;
    auto* o = ch.out;

    if constexpr (flavour == 0) // Warm Pad: phasor 0 is p1 / 2, whose harmonics give p1, 2 p1 and 3 p1
    {
        const float vel = v.velocity;
        for (int j = 0; j < length; ++j)
        {
            const double t = 2.0 * C[0][j];
            const double h1 = S[0][j], h2 = t * h1, h3 = t * h2 - h1, h4 = t * h3 - h2, h5 = t * h4 - h3,
                         h6 = t * h5 - h4;
            o[j] = (0.44f * ((float) h2 + (float) S[1][j]) + 0.16f * (float) S[2][j] + 0.28f * (float) h1
                    + (0.14f * vel * ch.mod[j] + 0.22f) * (float) h4 + 0.08f * (float) h6)
                   / 1.55f;
        }
    }
    else if constexpr (flavour == 1) // Soft Saw
    {
        sawChunk (S[0], C[0], length, partials, o);
        for (int j = 0; j < length; ++j)
            o[j] = o[j] * 0.62f * 0.75f;
    }
    else if constexpr (flavour == 2) // Pure Sine
    {
        for (int j = 0; j < length; ++j)
            o[j] = 0.9f * (float) S[0][j];
    }
    else if constexpr (flavour == 3) // Triangle: odd harmonics with alternating signs
    {
        for (int j = 0; j < length; ++j)
        {
            const double t = 2.0 * C[0][j];
            const double h1 = S[0][j], h2 = t * h1, h3 = t * h2 - h1, h4 = t * h3 - h2, h5 = t * h4 - h3,
                         h6 = t * h5 - h4, h7 = t * h6 - h5;
            float x = (float) h1 - (float) h3 / 9.0f;
            if (partials >= 5)
                x += (float) h5 / 25.0f;
            if (partials >= 7)
                x -= (float) h7 / 49.0f;
            o[j] = 0.85f * x;
        }
    }
    else if constexpr (flavour == 5) // E-Piano: tremolo over an FM-like inharmonic partial
    {
        const float vel = v.velocity;
        const float fm = 0.55f * vel * vel + 0.15f;
        for (int j = 0; j < length; ++j)
        {
            const double twoP1 = 2.0 * S[0][j] * C[0][j];
            o[j] = (1.0f + 0.12f * (float) S[2][j])
                   * (ch.mod[j] * fm * (float) S[1][j] + 0.8f * (float) S[0][j] + 0.12f * (float) twoP1);
        }
    }
    else if constexpr (flavour == 6) // Organ: phasor 0 is p1 / 2
    {
        for (int j = 0; j < length; ++j)
        {
            const double t = 2.0 * C[0][j];
            const double h1 = S[0][j], h2 = t * h1, h3 = t * h2 - h1, h4 = t * h3 - h2, h5 = t * h4 - h3,
                         h6 = t * h5 - h4, h7 = t * h6 - h5, h8 = t * h7 - h6;
            o[j] = 0.55f * (0.3f * (float) h1 + 0.55f * (float) h2 + 0.28f * (float) h4 + 0.18f * (float) h6
                            + 0.14f * (float) h8);
        }
    }
    else if constexpr (flavour == 7) // Strings: three detuned saws
    {
        alignas (16) float saw2[chunkLength], saw3[chunkLength];
        sawChunk (S[0], C[0], length, partials, o);
        sawChunk (S[1], C[1], length, partials, saw2);
        sawChunk (S[2], C[2], length, partials, saw3);
        for (int j = 0; j < length; ++j)
            o[j] = (0.62f * o[j] + 0.62f * saw2[j] + 0.62f * saw3[j]) * 0.42f;
    }
    else // Bells
    {
        static_assert (flavour == 9, "the piano and the pluck have no phasors");
        for (int j = 0; j < length; ++j)
        {
            const float m = ch.mod[j];
            o[j] = 0.8f * ((float) S[0][j] + m * (0.5f * (float) S[1][j] + 0.24f * (float) S[2][j])
                           + 0.1f * m * m * (float) S[3][j]);
        }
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

    Phasors<flavour> phasors;
    phasors.start (v, w, sampleRate);
    int untilResync = phasorResyncInterval;
    Chunk ch;

    for (int i = start; i < end; i += chunkLength)
    {
        const int length = std::min (chunkLength, end - i);
        stepChunk<flavour> (v, phasors, untilResync, ch, length, w, sampleRate);
        oscillatorChunk<flavour> (v, ch, length, partials);

        float* d = dry + i;
        float* s = send + i;
        for (int j = 0; j < length; ++j)
        {
            const float out = ch.out[j] * ch.amp[j] * level;
            d[j] += out;
            s[j] += out * sendLevel;
        }
    }
}

// Pluck: a Karplus-Strong string, one sample after another.
void renderPluckRun (SoundEngine::Voice& v, float* dry, float* send, int start, int end, double sampleRate,
                     float gain) noexcept
{
    const double w = twoPi * v.freq / sampleRate;
    const float sendLevel = flavourSounds()[(size_t) pluckFlavour].send;
    const float level = gain * voiceLevel * v.velGain;
    auto* line = v.pluckLine.data();

    for (int i = start; i < end; ++i)
    {
        const float a = v.amp.getNextSample();
        const float out = line[v.pluckPos];
        const int next = (v.pluckPos + 1) % std::max (v.pluckLen, 1);
        const float g = v.note >= 0 ? v.pluckFeedback : v.pluckFeedback * 0.9985f;
        line[v.pluckPos] = (out + line[next]) * 0.5f * g;
        v.pluckPos = next;

        // The phases advance as for every synthesized flavour, though the string reads none.
        v.phase1 += w;
        v.phase2 += 1.0055 * w;
        v.phase3 += 0.9965 * w;
        if (v.phase1 > phaseWrapLimit)
        {
            v.phase1 = std::fmod (v.phase1, twoPi);
            v.phase2 = std::fmod (v.phase2, twoPi);
            v.phase3 = std::fmod (v.phase3, twoPi);
        }

        const float x = 0.95f * out * a * level;
        dry[i] += x;
        send[i] += x * sendLevel;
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
            case 8: renderPluckRun (v, d, s, renderPos, end, sampleRate, gain); break;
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
