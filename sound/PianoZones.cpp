/*
 * Decodes the Ogg Vorbis piano recordings built into PianoData exactly once, behind a once_flag,
 * into a list sorted by root note. The list is handed to the audio thread through publishedZones
 * and the pianoZonesLoaded flag, using release and acquire order. The remaining functions pick a
 * zone for a note and velocity, and compute the read step that pitches it.
 */
#include "sound/PianoZones.h"

#include <PianoData.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace vesk
{
std::atomic<bool> pianoZonesLoaded { false };

namespace
{
// Set once, before pianoZonesLoaded, by the loader.
const std::vector<PianoZone>* publishedZones = nullptr;

void loadZones (std::vector<PianoZone>& zones)
{
    juce::OggVorbisAudioFormat ogg;

    for (int r = 0; r < PianoData::namedResourceListSize; ++r)
    {
        const char* name = PianoData::namedResourceList[r];
        int size = 0;
        const char* data = PianoData::getNamedResource (name, size);
        const int note = noteFromResourceName (name);

        // A resource is skipped if it has no bytes, or if its name gives a note outside 1..127; a
        // name with no digits gives 0.
        if (data == nullptr || size < 1 || note < 1 || note > 127)
            continue;

        // The compressed bytes are read in place; the reader owns the stream.
        std::unique_ptr<juce::AudioFormatReader> reader (
            ogg.createReaderFor (new juce::MemoryInputStream (data, (size_t) size, false), true));

        if (reader == nullptr)
            continue;

        const auto length = (int) reader->lengthInSamples;
        PianoZone zone;
        zone.rootNote = note;
        // Any name lacking "soft" counts as the hard layer.
        zone.hard = ! juce::String (name).containsIgnoreCase ("soft");
        zone.sampleRate = reader->sampleRate;
        zone.buffer.setSize (1, std::max (length, 0));

        if (length > 0)
            reader->read (&zone.buffer, 0, length, 0, true, false);

        zones.push_back (std::move (zone));
    }

    // Being stable, the sort keeps zones that share a root in resource-list order.
    std::stable_sort (zones.begin(), zones.end(),
                      [] (const PianoZone& a, const PianoZone& b) { return a.rootNote < b.rootNote; });
}
} // namespace

const std::vector<PianoZone>& pianoZones()
{
    static std::vector<PianoZone> zones;
    static std::once_flag once;

    std::call_once (once, []
    {
        loadZones (zones);
        // The pointer is set before the release store, so a reader whose acquire load sees true
        // also sees it and the decoded buffers.
        publishedZones = &zones;
        pianoZonesLoaded.store (true, std::memory_order_release);
    });

    return zones;
}

const std::vector<PianoZone>* readyPianoZones() noexcept
{
    return pianoZonesLoaded.load (std::memory_order_acquire) ? publishedZones : nullptr;
}

int choosePianoZone (const std::vector<PianoZone>& zones, int note, float velocity) noexcept
{
    const bool wantHard = velocity >= pianoHardVelocity;
    int wanted = -1, other = -1;

    for (int i = 0; i < (int) zones.size(); ++i)
    {
        const auto& zone = zones[(size_t) i];
        // Each zone competes only within its own layer; best aliases that layer's current winner.
        int& best = (zone.hard == wantHard) ? wanted : other;

        // Strictly nearer only: on a tie the earlier (lower) root stays.
        if (best < 0 || std::abs (zone.rootNote - note) < std::abs (zones[(size_t) best].rootNote - note))
            best = i;
    }

    return wanted >= 0 ? wanted : other;
}

double pianoSampleStep (double zoneRate, int rootNote, int note, double engineRate) noexcept
{
    // Example: a 44100 Hz zone rooted at 60, played at note 72 on a 48000 Hz engine, gives 44100 ×
    // 2 / 48000 = 1.8375.
    return zoneRate * std::pow (2.0, (note - rootNote) / 12.0) / engineRate;
}

int noteFromResourceName (const char* name)
{
    // Digits anywhere in the name are joined into one number.
    return juce::String (name).retainCharacters ("0123456789").getIntValue();
}
} // namespace vesk
