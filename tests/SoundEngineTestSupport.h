/*
 * Test helpers that build a prepared engine, feed it MIDI at given sample positions, render it,
 * and measure what comes out. SoundEngineTestAccess reads the engine's private state: voices,
 * steal index, delay lines with their positions, and the dry buffer size. Block keeps one audio
 * buffer and one MIDI buffer across renders. renderMono joins 512-sample renders into one signal.
 * spectrum runs a radix-2 FFT whose magnitudes peakFrequency and magnitudeNear then read.
 */
#pragma once

#include "sound/SoundEngine.h"

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

// Reaches into the engine's voices and lines; the engine befriends it.
struct SoundEngineTestAccess
{
    static const vesk::SoundEngine::Voice& voice (const vesk::SoundEngine& e, int i) { return e.voices[(size_t) i]; }
    static vesk::SoundEngine::Voice& voiceToChange (vesk::SoundEngine& e, int i) { return e.voices[(size_t) i]; }
    static int stealIndex (const vesk::SoundEngine& e) { return e.stealIndex; }
    static const std::vector<float>& delayL (const vesk::SoundEngine& e) { return e.delayL; }
    static const std::vector<float>& delayR (const vesk::SoundEngine& e) { return e.delayR; }
    static int delayPosL (const vesk::SoundEngine& e) { return e.delayPosL; }
    static int delayPosR (const vesk::SoundEngine& e) { return e.delayPosR; }
    static std::size_t mixBufferSize (const vesk::SoundEngine& e) { return e.dry.size(); }
};

namespace enginetest
{
using Access = SoundEngineTestAccess;

// Returns the engine already prepared at the given rate, so a test can render from it straight
// away.
inline std::unique_ptr<vesk::SoundEngine> makeEngine (double sampleRate = 44100.0)
{
    auto engine = std::make_unique<vesk::SoundEngine>();
    engine->prepare (sampleRate);
    return engine;
}

inline juce::MidiMessage on (int note, int velocity = 100, int channel = 1)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
}

inline juce::MidiMessage off (int note, int channel = 1)
{
    return juce::MidiMessage::noteOff (channel, note);
}

// Renders a block of the given size with the given events, each at its sample position.
struct Block
{
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    float peak = 0.0f;

    // The buffer is cleared on construction so nothing is read from uninitialised samples before
    // the first render.
    Block (int channels, int samples) : audio (channels, samples) { audio.clear(); }

    Block& add (const juce::MidiMessage& m, int position)
    {
        midi.addEvent (m, position);
        return *this;
    }

    // The MIDI buffer is never cleared here, so every render of the same Block sends the same
    // events again at the same positions.
    Block& render (vesk::SoundEngine& engine, int flavour, float gain = 1.0f)
    {
        // Each render starts from silence, so audio and maxAbs reflect only this call's output.
        audio.clear();
        peak = engine.render (audio, midi, flavour, gain);
        return *this;
    }

    float maxAbs (int channel) const
    {
        return audio.getMagnitude (channel, 0, audio.getNumSamples());
    }
};

// Renders numSamples of the engine (no events) in 512-sample stereo blocks and returns channel 0.
inline std::vector<float> renderMono (vesk::SoundEngine& engine, int flavour, int numSamples, float gain = 1.0f)
{
    std::vector<float> out;
    Block block (2, 512);
    // Whole blocks are rendered and the surplus is trimmed afterwards; for 1000 samples, two
    // blocks give 1024 values, cut to 1000.
    while ((int) out.size() < numSamples)
    {
        block.render (engine, flavour, gain);
        const auto* p = block.audio.getReadPointer (0);
        out.insert (out.end(), p, p + 512);
    }
    out.resize ((size_t) numSamples);
    return out;
}

// Magnitude spectrum of the first power-of-two run of x (Hann window), bins 0..N/2.
inline std::vector<double> spectrum (const std::vector<float>& x, int log2Size)
{
    const int n = 1 << log2Size;
    std::vector<std::complex<double>> a ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        // Hann window over n points, zero at both ends; where x is shorter than n, the rest is
        // padded with zeros.
        const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (n - 1));
        a[(size_t) i] = (i < (int) x.size() ? x[(size_t) i] : 0.0f) * w;
    }

    // Bit-reversal reordering for the in-place transform; with n = 8, i = 1 gives j = 4, so a[1]
    // and a[4] swap.
    for (int i = 1, j = 0; i < n; ++i)
    {
        int bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[(size_t) i], a[(size_t) j]);
    }

    for (int len = 2; len <= n; len <<= 1)
    {
        // Each stage combines halves of length len/2 with twiddle factors stepping by
        // e^(-2πi/len).
        const auto step = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi / len);
        for (int i = 0; i < n; i += len)
        {
            std::complex<double> w (1.0);
            for (int k = 0; k < len / 2; ++k)
            {
                const auto u = a[(size_t) (i + k)];
                const auto v = a[(size_t) (i + k + len / 2)] * w;
                a[(size_t) (i + k)] = u + v;
                a[(size_t) (i + k + len / 2)] = u - v;
                w *= step;
            }
        }
    }

    // Real input gives a mirrored spectrum, so only bins 0 to N/2 are kept.
    std::vector<double> mag ((size_t) (n / 2 + 1));
    for (size_t i = 0; i < mag.size(); ++i)
        mag[i] = std::abs (a[i]);
    return mag;
}

// Frequency of the strongest spectral peak, refined by a parabola through its neighbours.
inline double peakFrequency (const std::vector<float>& x, int log2Size, double sampleRate)
{
    const auto mag = spectrum (x, log2Size);
    // The search starts at bin 1 and stops one bin before the last, so DC is skipped and both
    // neighbours of best always exist.
    size_t best = 1;
    for (size_t i = 2; i + 1 < mag.size(); ++i)
        if (mag[i] > mag[best])
            best = i;

    // The fit uses log magnitudes, and the 1e-30 keeps log away from zero.
    const double l = std::log (mag[best - 1] + 1e-30), c = std::log (mag[best] + 1e-30),
                 r = std::log (mag[best + 1] + 1e-30);
    // Vertex of the parabola through the three points; equal neighbours (l == r) give offset 0.
    const double offset = 0.5 * (l - r) / (l - 2.0 * c + r);
    return ((double) best + offset) * sampleRate / (double) (1 << log2Size);
}

// Largest magnitude within +-width bins of a frequency.
inline double magnitudeNear (const std::vector<double>& mag, double freq, double sampleRate, int log2Size,
                             int width = 4)
{
    // Nearest bin to freq; 440 Hz at 44100 Hz with N = 4096 gives 40.87, rounded to 41. The scan
    // range is clamped to the spectrum's bins.
    const int centre = (int) std::lround (freq * (double) (1 << log2Size) / sampleRate);
    double m = 0.0;
    for (int i = std::max (0, centre - width); i <= std::min ((int) mag.size() - 1, centre + width); ++i)
        m = std::max (m, mag[(size_t) i]);
    return m;
}
} // namespace enginetest
