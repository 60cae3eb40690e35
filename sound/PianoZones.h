#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

namespace vesk
{
// One decoded piano recording.
struct PianoZone
{
    int rootNote = 0;
    bool hard = true;
    double sampleRate = 44100.0;
    juce::AudioBuffer<float> buffer; // one channel, the whole recording
};

// False until every zone is decoded and the list is sorted (set with release order).
extern std::atomic<bool> pianoZonesLoaded;

// The decoded piano recordings, sorted by root note. The first call decodes them (message thread,
// blocking for the whole decode); a call made meanwhile waits for it; later calls return at once.
const std::vector<PianoZone>& pianoZones();

// For the audio thread: the zone list once it is complete, else null. Never loads, never waits.
const std::vector<PianoZone>* readyPianoZones() noexcept;

// Velocity (0..1, made as velocity x (1/127) in single precision) from which the hard layer plays.
constexpr float pianoHardVelocity = 80.0f * (1.0f / 127.0f);

// The zone a piano note plays: the nearest root of the wanted layer (the lower root on a tie),
// the other layer only when the wanted one has no zone at all; -1 when the list is empty.
int choosePianoZone (const std::vector<PianoZone>& zones, int note, float velocity) noexcept;

// Read-position increment that pitches a recording from its root to the note at the engine's rate.
double pianoSampleStep (double zoneRate, int rootNote, int note, double engineRate) noexcept;

// The MIDI note a resource name carries ("p021_hard_ogg" gives 21); 0 when it has no digits.
int noteFromResourceName (const char* name);
} // namespace vesk
