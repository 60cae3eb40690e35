#pragma once

#include <array>
#include <cstdint>

namespace vesk
{
// What one flavour of the engine sets on a voice: the two envelopes, the note-off release and
// the share of the voice that feeds the delay lines. Times in seconds.
struct FlavourSound
{
    float attack, decay, sustain, release;
    bool longNoteRelease; // the release grows with how long the note was held
    float modAttack, modDecay, modSustain, modRelease;
    float send;
};

constexpr int numFlavours = 10;
constexpr int pianoFlavour = 4;
constexpr int pluckFlavour = 8;

// The ten flavours in flavour order (Warm Pad .. Bells).
const std::array<FlavourSound, numFlavours>& flavourSounds() noexcept;

// A flavour index the engine can play: anything outside 0..9 plays as flavour 0.
int playableFlavour (int flavour) noexcept;

// velGain from the note-on velocity (0..1): the piano has a curve of its own.
float velocityGain (int flavour, float velocity) noexcept;

// The release time at note-off, lengthened for long notes of the flavours that ask for it.
float releaseTime (int flavour, int ageSamples, double sampleRate) noexcept;

// Partials of the additive oscillators: fewer for high notes, 3..9.
int partialCount (double freq, double sampleRate) noexcept;

// Size of each voice's pluck line: an eighth of a second, at least 1024 cells.
int pluckLineLength (double sampleRate) noexcept;

// Cells of the line one period of the string uses, at least 2 and short of the line's size.
int pluckLength (double sampleRate, double freq, int lineSize) noexcept;

// Loop gain per period that lets the string fall 60 dB in its ring time (low notes ring longer).
float pluckFeedback (double freq) noexcept;

// The seeded, low-passed noise burst that excites the string: the same note and velocity always
// give the same burst; softer notes are smoothed more.
void fillPluckBurst (float* cells, int length, float velocity, int note) noexcept;
} // namespace vesk
