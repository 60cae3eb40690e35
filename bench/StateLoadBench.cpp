#include "generator/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int stateBytes = 1024 * 1024;

// A saved state of 1 MiB: one parameter's value a number followed by the unit repeated, as text
// from outside may hold. The value reads as the number; the rest is what a load must get through.
juce::MemoryBlock paddedState (const char* unit)
{
    VeskAudioProcessor source;
    juce::MemoryBlock plain;
    source.getStateInformation (plain);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (plain.getData(), (int) plain.getSize());
    const auto fill = stateBytes - (int) plain.getSize();
    auto* child = xml->getChildElement (0);
    child->setAttribute ("value", child->getStringAttribute ("value")
                                      + juce::String::repeatedString (unit, fill / (int) std::strlen (unit)));

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

void loadState (benchmark::State& state, const char* unit)
{
    const auto block = paddedState (unit);
    VeskAudioProcessor p;

    for (auto _ : state)
        p.setStateInformation (block.getData(), (int) block.getSize());

    state.counters["bytes"] = (double) block.getSize();
}

// "e123456" over and over: an exponent every seven characters.
void exponents (benchmark::State& state) { loadState (state, "e123456"); }

// The same size and shape without an exponent.
void plain (benchmark::State& state) { loadState (state, "x123456"); }
} // namespace

BENCHMARK (plain)->Name ("StateLoad/1 MiB, plain")->Unit (benchmark::kMillisecond);
BENCHMARK (exponents)->Name ("StateLoad/1 MiB, an exponent every 7 characters")->Unit (benchmark::kMillisecond);
