/*
 * Per-flavour envelope settings and the small formulas a voice uses: velocity curves, note-off
 * release length, additive partial count, and the pluck string's line size, period, loop gain and
 * seeded excitation, none keeping state beyond the constant table.
 */
#include "sound/FlavourVoice.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
const std::array<FlavourSound, numFlavours>& flavourSounds() noexcept
{
    // attack, decay, sustain, release, long-note release, mod a/d/s/r, send
    static const std::array<FlavourSound, numFlavours> table { {
        { 0.012f, 0.25f, 0.8f, 0.9f, true, 0.002f, 0.5f, 0.25f, 1.0f, 1.0f },   // Warm Pad
        { 0.003f, 0.25f, 0.8f, 0.45f, true, 0.002f, 0.5f, 0.25f, 1.0f, 1.0f },  // Soft Saw
        { 0.006f, 0.25f, 0.8f, 0.65f, true, 0.002f, 0.5f, 0.25f, 1.0f, 0.25f }, // Pure Sine
        { 0.006f, 0.25f, 0.8f, 0.5f, true, 0.002f, 0.5f, 0.25f, 1.0f, 0.25f },  // Triangle
        { 0.001f, 0.1f, 1.0f, 0.18f, false, 0.002f, 0.5f, 0.25f, 1.0f, 0.0f },  // Piano
        { 0.002f, 1.2f, 0.35f, 0.35f, true, 0.001f, 0.45f, 0.03f, 0.5f, 0.8f }, // E-Piano
        { 0.004f, 0.05f, 1.0f, 0.09f, false, 0.002f, 0.5f, 0.25f, 1.0f, 0.35f },// Organ
        { 0.28f, 0.25f, 0.8f, 0.8f, true, 0.002f, 0.5f, 0.25f, 1.0f, 1.0f },    // Strings
        { 0.001f, 0.1f, 1.0f, 0.25f, false, 0.002f, 0.5f, 0.25f, 1.0f, 1.0f },  // Pluck
        { 0.001f, 3.5f, 0.0f, 0.35f, false, 0.001f, 0.9f, 0.0f, 0.6f, 0.8f },   // Bells
    } };
    return table;
}

int playableFlavour (int flavour) noexcept
{
    // Keeps table lookups inside 0..9: -1 or 12 play as Warm Pad.
    return (flavour >= 0 && flavour < numFlavours) ? flavour : 0;
}

float velocityGain (int flavour, float velocity) noexcept
{
    // At velocity 0.5 the piano gives about 0.44, the others 0.5^1.7*0.94+0.06, about 0.35; full
    // velocity gives 1 for both.
    if (flavour == pianoFlavour)
        return std::pow (velocity, 1.35f) * 0.92f + 0.08f;

    return std::pow (velocity, 1.7f) * 0.94f + 0.06f;
}

float releaseTime (int flavour, int ageSamples, double sampleRate) noexcept
{
    const auto& sound = flavourSounds()[(size_t) playableFlavour (flavour)];
    const float r = sound.release;

    if (! sound.longNoteRelease)
        return r;

    // A held note releases over about 1.1 times its length, capped at 2.6 s.
    const float t = (float) ageSamples * 1.1f / (float) sampleRate;
    // Warm Pad (0.9 s) at 48 kHz: held 0.5 s gives 0.55, below 0.9, so 0.9; held 2 s gives 2.2;
    // held 3 s caps at 2.6.
    return t < r ? r : std::min (t, 2.6f);
}

int partialCount (double freq, double sampleRate) noexcept
{
    // At 48 kHz, 440 Hz gives 16800/440 = 38, clamped to 9; 4 kHz gives 4; below 20 Hz counts as
    // 20.
    const int n = (int) (sampleRate * 0.35 / std::max (freq, 20.0));
    return std::clamp (n, 3, 9);
}

int pluckLineLength (double sampleRate) noexcept
{
    return std::max (1024, (int) (sampleRate * 0.125));
}

int pluckLength (double sampleRate, double freq, int lineSize) noexcept
{
    const int period = (int) (sampleRate / freq);
    // A period under 2 samples uses 2 cells; a longer one stops a cell short of the line.
    return period >= 2 ? std::min (period, lineSize - 1) : 2;
}

float pluckFeedback (double freq) noexcept
{
    const double ringSeconds = std::clamp (750.0 / freq + 0.6, 0.8, 3.0);
    // 100 Hz would ring 8.1 s, clamped to 3 s; 0.001^(1/300) over its 300 periods multiplies to
    // -60 dB.
    return (float) std::pow (0.001, 1.0 / (freq * ringSeconds));
}

void fillPluckBurst (float* cells, int length, float velocity, int note) noexcept
{
    // The drand48 step; bits 16..47 of the state are the random number.
    auto state = (std::uint64_t) ((std::int64_t) (velocity * 127.0f) + (std::int64_t) note * 7919);
    // Velocity 1 gives 0.95, velocity 0.2 gives 0.35, a stronger low-pass.
    const float smoothing = 0.75f * velocity + 0.2f;
    float y = 0.0f;

    for (int i = 0; i < length; ++i)
    {
        state = state * 0x5DEECE66DULL + 0xBULL;
        const auto bits = (std::uint32_t) (state >> 16);
        const float r = std::min ((float) bits / 4294967296.0f, 0.9999999f);
        y = y + ((2.0f * r - 1.0f) - y) * smoothing;
        cells[i] = y;
    }
}
} // namespace vesk
