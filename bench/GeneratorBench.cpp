#include "tests/GeneratorHarness.h"

#include <benchmark/benchmark.h>

namespace
{
// A running stand-alone generator with one scale of preset-like notes, sending MIDI only, so the
// figure is the generator's own cost.
void runGenerator (benchmark::State& state, double sampleRate, int blockSize, int division, float bpm)
{
    gentest::BlockRunner r (juce::AudioProcessor::wrapperType_Standalone, sampleRate, blockSize);
    r.setScale ('a', { 0, 2, 4, 7, 11 }, {}, 4, 6, 70, 115);
    r.setScale ('b', { 0, 3, 5, 7, 10 }, {}, 4, 6, 70, 115);
    r.set ("intervalSync", (float) division);
    r.set ("lengthSync", (float) division);
    r.set ("internalTempo", bpm);
    r.set ("morphPos", 50.0f);
    r.p().transportPlaying.store (true);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (64 * 1024);
    std::int64_t events = 0;

    for (auto _ : state)
    {
        r.p().processBlock (buffer, midi);
        events += midi.getNumEvents();
        benchmark::DoNotOptimize (midi.data.getRawDataPointer());
    }

    state.counters["events/block"] = benchmark::Counter ((double) events / (double) state.iterations());
}

void typicalBlock (benchmark::State& state) { runGenerator (state, 44100.0, 512, 6, 120.0f); }

// The longest block with the densest grid the parameters allow.
void longestBlockDensestGrid (benchmark::State& state) { runGenerator (state, 44100.0, 65536, 9, 300.0f); }

// The same at 1 kHz: 4096 events due in one block, so the cap is what bounds it.
void eventCap (benchmark::State& state) { runGenerator (state, 1000.0, 65536, 9, 300.0f); }
} // namespace

BENCHMARK (typicalBlock)->Name ("Generator/512 samples, 1/16 at 120 BPM")->Unit (benchmark::kMicrosecond);
BENCHMARK (longestBlockDensestGrid)->Name ("Generator/65536 samples, 1/128 at 300 BPM")->Unit (benchmark::kMicrosecond);
BENCHMARK (eventCap)->Name ("Generator/65536 samples at 1 kHz, 4096-event cap")->Unit (benchmark::kMicrosecond);
