/*
 * Passes the device list straight from juce::MidiOutput and wraps each opened device in a
 * JuceMidiOutputPort.
 */
#include "sound/JuceMidiDeviceBackend.h"

#include "sound/JuceMidiOutputPort.h"

namespace vesk
{
juce::Array<juce::MidiDeviceInfo> JuceMidiDeviceBackend::getAvailableDevices()
{
    return juce::MidiOutput::getAvailableDevices();
}

std::unique_ptr<MidiOutputPort> JuceMidiDeviceBackend::openDevice (const juce::String& identifier)
{
    auto device = juce::MidiOutput::openDevice (identifier);

    if (device == nullptr)
        return {};

    // Started before wrapping, so queued blocks have a sender thread.
    device->startBackgroundThread();
    return std::make_unique<JuceMidiOutputPort> (std::move (device));
}
} // namespace vesk
