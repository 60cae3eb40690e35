/*
 * Reference renderer that turns a block of MIDI into audio. render walks the MIDI events in order,
 * renders every active voice up to each event's sample position and then applies that event. It
 * then mixes the shared dry and send buffers into the output through two feedback delays, runs the
 * reverb and soft-clips the result with tanh, returning the peak. prepare resets voices, delays
 * and reverb for a sample rate and must run again whenever that rate changes. renderPos records
 * how far the current block has been rendered, so renderUpTo never renders a sample twice.
 */
#include "LiteralSoundEngine.h"

#include "sound/FlavourVoice.h"
#include "sound/PianoZones.h"

#include <algorithm>
#include <cmath>

namespace enginetest
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

float sine (double x) { return (float) std::sin (x); }

// Additive sawtooth made of sin(kp)/k for k = 1..n; with n = 3 it gives sin p + sin 2p / 2 + sin
// 3p / 3, and n comes from partialCount in renderVoice.
float saw (double p, int n)
{
    float sum = 0.0f;
    for (int k = 1; k <= n; ++k)
        sum += sine ((double) k * p) / (float) k;
    return sum;
}

// Values within ±1e-8 become exact zero, so the delay feedback decays to silence instead of
// lingering as tiny values.
float flushTiny (float x) { return (x < -1.0e-8f || x > 1.0e-8f) ? x : 0.0f; }
} // namespace

// Prepares at the default 44100 Hz, so render works even if prepare is never called.
LiteralSoundEngine::LiteralSoundEngine() { prepare (sampleRate); }

void LiteralSoundEngine::prepare (double sr)
{
    sampleRate = sr;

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
        // Sized once for the sample rate; noteOn passes this size to pluckLength, so the pluck
        // length stays within the buffer.
        v.pluckLine.assign ((size_t) vesk::pluckLineLength (sr), 0.0f);
    }

    stealIndex = 0;
    // Delays of 0.32 s and 0.48 s, which is 14112 and 21168 samples at 44100 Hz; max(1, ...) keeps
    // the modulo in render from dividing by zero.
    delayL.assign ((size_t) std::max (1, (int) (sr * 0.32)), 0.0f);
    delayR.assign ((size_t) std::max (1, (int) (sr * 0.48)), 0.0f);
    delayPosL = delayPosR = 0;
    // Scratch buffers start at 8192 samples; render only ever grows them, never shrinks them.
    dry.assign (8192, 0.0f);
    send.assign (8192, 0.0f);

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

float LiteralSoundEngine::render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int flavour,
                                  float gain)
{
    const int n = buffer.getNumSamples();
    juce::ScopedNoDenormals noDenormals;

    if ((int) dry.size() < n)
    {
        dry.resize ((size_t) n);
        send.resize ((size_t) n);
    }
    std::fill_n (dry.begin(), n, 0.0f);
    std::fill_n (send.begin(), n, 0.0f);
    // Each block starts rendering from its own sample 0.
    renderPos = 0;

    for (const auto meta : midi)
    {
        // Rendering up to the event before applying it makes each note start or stop on its exact
        // sample; positions outside the block are clamped. Events shorter than three bytes still
        // advance rendering but change nothing.
        renderUpTo (juce::jlimit (0, n, meta.samplePosition), gain);
        if (meta.numBytes < 3)
            continue;

        const int status = meta.data[0] & 0xF0, data1 = meta.data[1], data2 = meta.data[2];

        // Note-on with velocity 0 counts as note-off, and controller 123 releases every held
        // voice. Masking with 0xF0 ignores the MIDI channel.
        if (status == 0x90 && data2 > 0)
            noteOn (data1, data2, flavour);
        else if (status == 0x80 || status == 0x90 || (status == 0xB0 && data1 == 0x7B))
            for (auto& v : voices)
                if (v.note >= 0 && (status == 0xB0 || v.note == data1))
                    release (v);
    }
    renderUpTo (n, gain);

    const bool stereo = buffer.getNumChannels() >= 2;
    // Each delay feeds back at 0.35 and is mixed in at 0.3; a mono buffer uses only the left
    // delay.
    for (int i = 0; i < n; ++i)
    {
        const float dL = delayL[(size_t) delayPosL];
        delayL[(size_t) delayPosL] = flushTiny (send[(size_t) i] + 0.35f * dL);
        delayPosL = (delayPosL + 1) % (int) delayL.size();
        buffer.getWritePointer (0)[i] += dry[(size_t) i] + 0.3f * dL;

        if (stereo)
        {
            const float dR = delayR[(size_t) delayPosR];
            delayR[(size_t) delayPosR] = flushTiny (send[(size_t) i] + 0.35f * dR);
            delayPosR = (delayPosR + 1) % (int) delayR.size();
            buffer.getWritePointer (1)[i] += dry[(size_t) i] + 0.3f * dR;
        }
    }

    if (stereo)
        reverb.processStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), n);
    else
        reverb.processMono (buffer.getWritePointer (0), n);

    // tanh clips the first two channels in place, so the returned peak always stays below 1.
    float peak = 0.0f;
    for (int ch = 0; ch < std::min (2, buffer.getNumChannels()); ++ch)
        for (int i = 0; i < n; ++i)
        {
            const float x = std::tanh (buffer.getSample (ch, i));
            buffer.setSample (ch, i, x);
            peak = std::max (peak, std::abs (x));
        }

    lastPeak = peak;
    return peak;
}

void LiteralSoundEngine::renderUpTo (int end, float gain)
{
    // Several events on the same sample leave nothing new to render.
    if (end <= renderPos)
        return;

    for (auto& v : voices)
    {
        if (! v.amp.isActive())
            continue;

        renderVoice (v, renderPos, end, gain);
        // Age grows only while the note is held; release uses it to pick the release time.
        if (v.note >= 0)
            v.ageSamples += end - renderPos;
    }
    renderPos = end;
}

void LiteralSoundEngine::renderVoice (Voice& v, int start, int end, float gain)
{
    const float sendLevel = vesk::flavourSounds()[(size_t) v.flavour].send;
    const double w = twoPi * v.freq / sampleRate;
    const int partials = vesk::partialCount (v.freq, sampleRate);
    const float level = gain * 0.16f * v.velGain;

    for (int i = start; i < end; ++i)
    {
        if (v.flavour == vesk::pianoFlavour)
        {
            // A piano voice with no sample, or one at the end of its sample, silences itself;
            // stopping two samples early keeps index + 1 in range.
            if (v.sample == nullptr || v.samplePos >= (double) (v.sample->getNumSamples() - 2))
            {
                v.amp.reset();
                return;
            }

            const float a = v.amp.getNextSample();
            const float* data = v.sample->getReadPointer (0);
            const int index = (int) v.samplePos;
            const float f = (float) (v.samplePos - index);
            // Linear interpolation: at samplePos 10.25 this is 0.75 * data[10] + 0.25 * data[11],
            // scaled by 1.35. Piano goes only to dry, never to the send.
            const float o = (data[index] + f * (data[index + 1] - data[index])) * 1.35f;
            v.samplePos += v.sampleStep;
            dry[(size_t) i] += o * a * level;
            continue;
        }

        const float a = v.amp.getNextSample();
        double step1 = w;
        // Flavour 6 adds a 6 Hz vibrato that bends the pitch by up to 0.35%.
        if (v.flavour == 6)
        {
            step1 = w * (1.0 + 0.0035 * std::sin (v.lfoPhase));
            v.lfoPhase += twoPi * 6.0 / sampleRate;
        }

        const float o = oscillator (v, partials);

        v.phase1 += step1;
        // phase2 and phase3 run 0.55% sharp and 0.35% flat; flavours 0 and 7 mix them in.
        v.phase2 += 1.0055 * w;
        v.phase3 += 0.9965 * w;
        // Once phase1 passes 1024 cycles, all three phases wrap together, so the doubles keep
        // their precision during long notes.
        if (v.phase1 > 2048.0 * juce::MathConstants<double>::pi)
        {
            v.phase1 = std::fmod (v.phase1, twoPi);
            v.phase2 = std::fmod (v.phase2, twoPi);
            v.phase3 = std::fmod (v.phase3, twoPi);
        }

        const float out = o * a * level;
        dry[(size_t) i] += out;
        send[(size_t) i] += out * sendLevel;
    }
}

// Only flavours 0, 5 and the default advance the mod envelope, once per sample each; n limits the
// sawtooth harmonics.
float LiteralSoundEngine::oscillator (Voice& v, int n)
{
    const double p1 = v.phase1, p2 = v.phase2, p3 = v.phase3;
    const float vel = v.velocity;

    switch (v.flavour)
    {
        case 0:
        {
            const float m = v.mod.getNextSample();
            return (0.44f * (sine (p1) + sine (p2)) + 0.16f * sine (p3) + 0.28f * sine (p1 / 2.0)
                    + (0.14f * vel * m + 0.22f) * sine (2.0 * p1) + 0.08f * sine (3.0 * p1))
                   / 1.55f;
        }
        case 1: return saw (p1, n) * 0.62f * 0.75f;
        case 2: return 0.9f * sine (p1);
        case 3:
        {
            // Odd harmonics at 1/k² with alternating signs; the fifth and seventh are added only
            // when the partial count allows them.
            float t = sine (p1) - sine (3.0 * p1) / 9.0f;
            if (n >= 5)
                t += sine (5.0 * p1) / 25.0f;
            if (n >= 7)
                t -= sine (7.0 * p1) / 49.0f;
            return 0.85f * t;
        }
        case 5:
        {
            const float m = v.mod.getNextSample();
            const float o = (1.0f + 0.12f * sine (v.lfoPhase))
                            * (m * (0.55f * vel * vel + 0.15f) * sine (3.58 * p1) + 0.8f * sine (p1)
                               + 0.12f * sine (2.0 * p1));
            v.lfoPhase += twoPi * 4.6 / sampleRate;
            return o;
        }
        case 6:
            return 0.55f * (0.3f * sine (p1 / 2.0) + 0.55f * sine (p1) + 0.28f * sine (2.0 * p1)
                            + 0.18f * sine (3.0 * p1) + 0.14f * sine (4.0 * p1));
        case 7: return (0.62f * saw (p1, n) + 0.62f * saw (p2, n) + 0.62f * saw (p3, n)) * 0.42f;
        case 8:
        {
            // Plucked string: each step averages the current sample with the next and scales by
            // the feedback. After release the feedback drops by a further 0.9985, so the string
            // dies faster.
            const float out = v.pluckLine[(size_t) v.pluckPos];
            const int next = (v.pluckPos + 1) % std::max (v.pluckLen, 1);
            const float g = v.note >= 0 ? v.pluckFeedback : v.pluckFeedback * 0.9985f;
            v.pluckLine[(size_t) v.pluckPos] = (out + v.pluckLine[(size_t) next]) * 0.5f * g;
            v.pluckPos = next;
            return 0.95f * out;
        }
        default:
        {
            const float m = v.mod.getNextSample();
            return 0.8f * (sine (p1) + m * (0.5f * sine (2.74 * p1) + 0.24f * sine (5.43 * p1))
                           + 0.1f * m * m * sine (8.9 * p1));
        }
    }
}

void LiteralSoundEngine::noteOn (int note, int velocity, int flavour)
{
    flavour = vesk::playableFlavour (flavour);

    // Takes the first voice whose envelope is idle. When none is idle, voices are stolen in
    // round-robin order, whatever their age.
    Voice* voice = nullptr;
    for (auto& v : voices)
        if (! v.amp.isActive())
        {
            voice = &v;
            break;
        }

    if (voice == nullptr)
    {
        voice = &voices[(size_t) stealIndex];
        stealIndex = (stealIndex + 1) % numVoices;
    }

    auto& v = *voice;
    const auto& sound = vesk::flavourSounds()[(size_t) flavour];
    // Equal temperament from note 69 at 440 Hz; note 60 gives about 261.63 Hz.
    v.freq = 440.0 * std::pow (2.0, (note - 69) / 12.0);
    v.velocity = (float) velocity * (1.0f / 127.0f);
    v.velGain = vesk::velocityGain (flavour, v.velocity);
    v.note = note;
    v.ageSamples = 0;
    v.flavour = flavour;
    v.lfoPhase = v.phase1 = v.phase2 = v.phase3 = 0.0;
    v.sample = nullptr;

    v.amp.noteOn();
    v.mod.noteOn();
    // The current release value is kept, because release sets it again at note-off.
    v.amp.setParameters ({ sound.attack, sound.decay, sound.sustain, v.amp.getParameters().release });
    v.mod.setParameters ({ sound.modAttack, sound.modDecay, sound.modSustain, sound.modRelease });

    if (flavour == vesk::pluckFlavour)
    {
        v.pluckLen = vesk::pluckLength (sampleRate, v.freq, (int) v.pluckLine.size());
        v.pluckPos = 0;
        vesk::fillPluckBurst (v.pluckLine.data(), v.pluckLen, v.velocity, note);
        v.pluckFeedback = vesk::pluckFeedback (v.freq);
    }
    else if (flavour == vesk::pianoFlavour)
    {
        // If no zones are ready or no zone matches, sample stays null and renderVoice silences the
        // voice on its first sample.
        if (const auto* zones = vesk::readyPianoZones())
        {
            const int z = vesk::choosePianoZone (*zones, note, v.velocity);
            if (z >= 0)
            {
                const auto& zone = (*zones)[(size_t) z];
                v.sample = &zone.buffer;
                v.samplePos = 0.0;
                v.sampleStep = vesk::pianoSampleStep (zone.sampleRate, zone.rootNote, note, sampleRate);
            }
        }
    }
}

void LiteralSoundEngine::release (Voice& v)
{
    auto params = v.amp.getParameters();
    params.release = vesk::releaseTime (v.flavour, v.ageSamples, sampleRate);
    v.amp.setParameters (params);
    v.amp.noteOff();
    v.mod.noteOff();
    // Marks the voice as released; it keeps sounding until its amp envelope finishes.
    v.note = -1;
}
} // namespace enginetest
