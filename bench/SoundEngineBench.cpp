#include "sound/FlavourVoice.h"
#include "sound/PianoZones.h"
#include "sound/SoundEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>

namespace
{
constexpr int blockSize = 512;

// Restarts the engine with the given number of notes sounding (distinct pitches, held).
void startVoices (vesk::SoundEngine& engine, double rate, int flavour, int count)
{
    engine.prepare (rate);
    juce::AudioBuffer<float> audio (2, blockSize);
    audio.clear();
    juce::MidiBuffer midi;
    for (int i = 0; i < count; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + i, (juce::uint8) 100), 0);
    engine.render (audio, midi, flavour, 1.0f);
}

double residentMegabytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * 4096.0 / (1024.0 * 1024.0);
}

// The first choice of the piano: decoding every recording. Only the first call in a process decodes.
void BM_PianoFirstLoad (benchmark::State& state)
{
    if (vesk::pianoZonesLoaded.load())
    {
        state.SkipWithError ("the piano was already loaded in this process");
        return;
    }

    const double before = residentMegabytes();
    std::size_t samples = 0;
    for (auto _ : state)
    {
        const auto& zones = vesk::pianoZones();
        for (const auto& z : zones)
            samples += (std::size_t) z.buffer.getNumSamples();
        benchmark::DoNotOptimize (samples);
    }
    state.counters["zones"] = (double) vesk::pianoZones().size();
    state.counters["decoded_MB"] = (double) samples * sizeof (float) / (1024.0 * 1024.0);
    state.counters["rss_growth_MB"] = residentMegabytes() - before;
}

// One 512-sample stereo block with a number of voices sounding in one flavour.
void renderBlocks (benchmark::State& state, double rate)
{
    const int flavour = (int) state.range (0);
    const int voices = (int) state.range (1);
    if (flavour == vesk::pianoFlavour)
        vesk::pianoZones();

    auto engine = std::make_unique<vesk::SoundEngine>();
    startVoices (*engine, rate, flavour, voices);

    juce::AudioBuffer<float> audio (2, blockSize);
    const juce::MidiBuffer noEvents;
    int blocks = 0;

    for (auto _ : state)
    {
        audio.clear();
        benchmark::DoNotOptimize (engine->render (audio, noEvents, flavour, 1.0f));

        // Every 2 s start again, before the shortest recording played here runs out.
        if (++blocks == (int) (2.0 * rate) / blockSize)
        {
            state.PauseTiming();
            startVoices (*engine, rate, flavour, voices);
            blocks = 0;
            state.ResumeTiming();
        }
    }

    const auto iterations = (double) state.iterations();
    // Seconds per block, and seconds of audio per second of one core.
    state.counters["block_time"] = benchmark::Counter (iterations, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] = benchmark::Counter (iterations * blockSize / rate, benchmark::Counter::kIsRate);
}

void BM_RenderBlock (benchmark::State& state) { renderBlocks (state, 48000.0); }
void BM_RenderBlock96k (benchmark::State& state) { renderBlocks (state, 96000.0); }

// The fastest repetition: on a shared machine the other repetitions mostly measure the neighbours.
double fastest (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); }
} // namespace

BENCHMARK (BM_PianoFirstLoad)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RenderBlock)
    ->ArgNames ({ "flavour", "voices" })
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, vesk::numFlavours - 1, 1), { 1, 8, 32 } })
    ->ComputeStatistics ("min", fastest)
    ->Unit (benchmark::kMicrosecond);
// The heaviest flavours where a host runs at twice the rate.
BENCHMARK (BM_RenderBlock96k)
    ->ArgNames ({ "flavour", "voices" })
    ->Args ({ 7, 32 })
    ->Args ({ 1, 32 })
    ->ComputeStatistics ("min", fastest)
    ->Unit (benchmark::kMicrosecond);
