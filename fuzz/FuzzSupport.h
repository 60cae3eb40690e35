#pragma once

// What both fuzz targets share: the message thread, a MIDI device that swallows everything, a
// few played blocks that must stay sane, and the check that a save loads again to itself.

#include "generator/PluginProcessor.h"
#include "sound/MidiDeviceBackend.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace vesk::fuzz
{
// One MIDI output device that takes everything and keeps nothing, so the device path runs
// without the system's MIDI.
class SinkDevices final : public vesk::MidiDeviceBackend
{
public:
    static constexpr const char* identifier = "fuzz-device";

    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override
    {
        return { juce::MidiDeviceInfo ("Fuzz", identifier) };
    }

    std::unique_ptr<vesk::MidiOutputPort> openDevice (const juce::String& id) override
    {
        if (id != identifier)
            return {};

        return std::make_unique<Sink>();
    }

private:
    struct Sink final : vesk::MidiOutputPort
    {
        void sendMessageNow (const juce::MidiMessage&) override {}
        void sendBlockOfMessages (const juce::MidiBuffer&, double, double) override {}
    };
};

struct Environment
{
    // The fuzzing thread becomes JUCE's message thread, as in the app.
    juce::ScopedJuceInitialiser_GUI gui;
    SinkDevices devices;

    Environment() { vesk::MidiDeviceBackend::install (&devices); }
};

// Never destroyed: at exit the framework's own statics go first, and shutting it down after
// them frees twice. It stays reachable, so it counts as no leak.
inline void startEnvironment()
{
    static auto* environment = new Environment();
    juce::ignoreUnused (environment);
}

inline std::unique_ptr<VeskAudioProcessor> makeStandalone()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<VeskAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

// What the program holds of each parameter: the normalised value a host sees and the plain one
// the generator reads.
inline std::vector<float> parameterValues (VeskAudioProcessor& processor)
{
    std::vector<float> values;

    for (auto* p : processor.getParameters())
    {
        values.push_back (p->getValue());

        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            values.push_back (processor.apvts.getRawParameterValue (ranged->paramID)->load());
    }

    return values;
}

// Stored values that once moved on a round trip, for the seeds: skewed ones, and stepped ones a
// hair past where their float rounds to a step's midpoint.
inline void setMovingValues (juce::XmlElement& state)
{
    const char* values[][2] = { { "morphDurFree", "60.00000381469727" }, { "lengthFree", "2.08293294906616" },
                                { "aVelMin", "1.4999999403953554" }, { "aVelMax", "101.49999618530275" },
                                { "bOctMax", "4.4999997615814218" }, { "aRoot", "6.4999997615814218" },
                                { "intervalSync", "2.4999998807907109" } };

    for (auto* child : state.getChildIterator())
        for (const auto& [id, value] : values)
            if (child->getStringAttribute ("id") == id)
                child->setAttribute ("value", value);
}

// A few blocks with the loaded settings, as the stand-alone app plays them. Aborts on a block
// that floods notes, a note-off for no note, or audio or a position that is no finite number.
inline void play (VeskAudioProcessor& processor)
{
    constexpr int blockSize = 512;
    processor.setRateAndBufferSizeDetails (44100.0, blockSize);
    processor.prepareToPlay (44100.0, blockSize);
    processor.transportPlaying.store (true);

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    int held = -1;

    for (int block = 0; block < 8; ++block)
    {
        midi.clear();
        processor.processBlock (audio, midi);
        int noteOns = 0;

        for (const auto meta : midi)
        {
            const auto status = meta.data[0] & 0xf0;

            if (status == 0x90 && meta.numBytes == 3 && meta.data[2] > 0)
            {
                ++noteOns;
                held = meta.data[1];
            }
            else if (status == 0x80)
            {
                if (meta.data[1] != held)
                    std::abort(); // a note-off for a note that is not held

                held = -1;
            }
            else if (status == 0xb0)
            {
                held = -1;
            }
        }

        // The shortest interval (1/128 bar at 300 BPM) fits about two in a block.
        if (noteOns > 4)
            std::abort();

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (audio.getSample (ch, i)))
                    std::abort();

        if (! std::isfinite (processor.currentPpq.load()) || ! std::isfinite (processor.morphDisplay.load()))
            std::abort();
    }

    processor.transportPlaying.store (false);
}
} // namespace vesk::fuzz
