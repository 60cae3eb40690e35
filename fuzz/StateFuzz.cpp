// Feeds arbitrary bytes to the state restore of a fresh processor on the message thread, then
// saves and restores what came of it. Any crash, leak or undefined behaviour ends the run.

#include "generator/PluginProcessor.h"
#include "sound/MidiDeviceBackend.h"
#include "sound/OutputRouting.h"

#include <juce_gui_basics/juce_gui_basics.h>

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

    VeskAudioProcessor processor;
    processor.setStateInformation (data, (int) size);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    VeskAudioProcessor again;
    again.setStateInformation (saved.getData(), (int) saved.getSize());
    return 0;
}
