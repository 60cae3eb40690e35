// Feeds arbitrary bytes to the state restore of a fresh processor on the message thread, plays
// a few blocks with what came of it, then saves and restores that. Any crash, leak or undefined
// behaviour ends the run, and so does a block that floods notes, sends a note-off for no note or
// carries audio that is not a finite number.

#include "generator/PluginProcessor.h"
#include "sound/MidiDeviceBackend.h"
#include "sound/OutputRouting.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace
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

void writeSeed (const juce::File& dir, const char* name, const juce::MemoryBlock& block)
{
    dir.getChildFile (name).replaceWithData (block.getData(), block.getSize());
}

// Valid blocks for the fuzzer to start from, written when VESK_FUZZ_SEEDS names a folder.
void writeSeeds (const char* folder)
{
    const juce::File dir (folder);
    dir.createDirectory();

    VeskAudioProcessor p;
    juce::MemoryBlock block;
    p.getStateInformation (block);
    writeSeed (dir, "fresh", block);

    p.morphCC = 74;
    p.currentPreset = -1;
    vesk::applyOutputChoice (SinkDevices::identifier, p.synthOn, p.flavour, p.midiOutputTarget, true);
    p.getStateInformation (block);
    writeSeed (dir, "device", block);

    vesk::applyOutputChoice ("synth:bells", p.synthOn, p.flavour, p.midiOutputTarget, true);
    p.getStateInformation (block);
    writeSeed (dir, "bells", block);

    // Values that are no finite number, where a parameter, the controller and the preset live.
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

    if (xml == nullptr)
        return;

    xml->setAttribute ("morphCC", "nan");
    xml->setAttribute ("currentPreset", "");
    const char* spoilt[][2] = { { "intervalFree", "nan" }, { "intervalMode", "1" }, { "morphPos", "NaN" },
                                { "aNote4", "inf" }, { "aOctMin", "-inf" }, { "internalTempo", "1e999" },
                                { "morphDurFree", "nan1.0" }, { "synthVol", "" } };

    for (auto* child : xml->getChildIterator())
        for (const auto& [id, value] : spoilt)
            if (child->getStringAttribute ("id") == id)
                child->setAttribute ("value", value);

    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    writeSeed (dir, "non-finite", block);
}

// A few blocks with the restored state, as the stand-alone app plays them.
void play (VeskAudioProcessor& processor)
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
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Never destroyed: at exit the framework's own statics go first, and shutting it down
    // after them frees twice. It stays reachable, so it counts as no leak.
    static auto* environment = new Environment();
    juce::ignoreUnused (environment);

    if (const auto* seeds = std::getenv ("VESK_FUZZ_SEEDS"))
        writeSeeds (seeds);

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    VeskAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor.setStateInformation (data, (int) size);
    play (processor);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    VeskAudioProcessor again;
    again.setStateInformation (saved.getData(), (int) saved.getSize());
    return 0;
}
