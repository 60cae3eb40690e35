/*
 * Wraps a parameter layout in a minimal juce::AudioProcessor so tests can build the parameter tree
 * and read or set values in plain units. The constructor hands the layout to the
 * AudioProcessorValueTreeState, which registers its parameters with this processor, so
 * getParameters() and apvts see the same objects. The other overrides are empty stubs.
 */
#pragma once

#include "generator/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The smallest processor that owns a parameter tree, so the parameter and
// preset code can be tested without the generator behind it.
class ParameterTestProcessor final : public juce::AudioProcessor
{
public:
    // The default argument is evaluated on each construction, so every instance gets its own
    // parameter objects; the tree is named VeskState and has no undo manager.
    explicit ParameterTestProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout = params::createLayout())
        : apvts (*this, nullptr, "VeskState", std::move (layout))
    {
    }

    const juce::String getName() const override { return "ParameterTestProcessor"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    /** The parameter's value in its own unit (index, 0/1, count, seconds...). */
    float plainValue (const juce::String& id) const
    {
        auto* p = apvts.getParameter (id);
        // Maps the stored normalised value back through the parameter's range; an unknown id gives
        // the sentinel -12345 instead of dereferencing null.
        return p != nullptr ? p->convertFrom0to1 (p->getValue()) : -12345.0f;
    }

    void setPlainValue (const juce::String& id, float value)
    {
        // The plain value is normalised through the parameter's range before it is set; an unknown
        // id is silently ignored.
        if (auto* p = apvts.getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    // Public so tests can look parameters up by id; its constructor takes *this, which is how the
    // parameters end up owned by this processor.
    juce::AudioProcessorValueTreeState apvts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterTestProcessor)
};
