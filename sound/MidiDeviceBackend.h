#pragma once

#include "sound/MidiOutputPort.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace vesk
{
// Where MIDI output devices come from: the list and the opening of one. The product uses
// JUCE's devices; a test installs its own to watch what a device receives.
class MidiDeviceBackend
{
public:
    virtual ~MidiDeviceBackend() = default;

    virtual juce::Array<juce::MidiDeviceInfo> getAvailableDevices() = 0;

    // The device with this identifier, ready to send, or null when it cannot be opened.
    virtual std::unique_ptr<MidiOutputPort> openDevice (const juce::String& identifier) = 0;

    // The backend in use: the installed one, else JUCE's.
    static MidiDeviceBackend& current();

    // Installs a backend (null: back to JUCE's). The caller keeps it alive while installed
    // and while any port it opened exists. Message thread.
    static void install (MidiDeviceBackend* backend);
};
} // namespace vesk
