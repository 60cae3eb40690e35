#pragma once

#include "sound/MidiDeviceBackend.h"

#include <functional>
#include <mutex>
#include <vector>

// MIDI output devices for tests: a list of named devices whose ports record what they receive.
// Install one with ScopedFakeMidiDevices; the product's own code path stays the same.
class FakeMidiDevices final : public vesk::MidiDeviceBackend
{
public:
    struct Received
    {
        int connection;            // which opening of the device (0, 1, ...) received it
        bool now;                  // sent with sendMessageNow, else scheduled
        double timeMs;             // scheduled time (0 for sent now)
        std::vector<juce::uint8> bytes;
    };

    struct Device
    {
        juce::MidiDeviceInfo info;
        int opened = 0;            // times opened
        int closed = 0;            // ports deleted
        std::vector<Received> received;
        bool listed = true;        // false: unplugged, neither listed nor openable
        bool opens = true;         // false: listed, but opening it fails
    };

    explicit FakeMidiDevices (std::initializer_list<const char*> identifiers)
    {
        for (const auto* id : identifiers)
        {
            const juce::String identifier (juce::CharPointer_UTF8 { id });
            devices.push_back ({ juce::MidiDeviceInfo ("Device " + identifier, identifier), 0, 0, {} });
        }
    }

    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override
    {
        const std::lock_guard<std::mutex> guard (mutex);
        juce::Array<juce::MidiDeviceInfo> list;
        for (const auto& d : devices)
            if (d.listed)
                list.add (d.info);
        return list;
    }

    // Plugs in one more device, listed after the others (any name, the empty one too).
    void plugIn (const juce::String& name, const juce::String& identifier)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        devices.push_back ({ juce::MidiDeviceInfo (name, identifier), 0, 0, {} });
    }

    // The device leaves the list and can no longer be opened; ports already open stay valid.
    void unplug (const juce::String& identifier)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        for (auto& d : devices)
            if (d.info.identifier == identifier)
                d.listed = false;
    }

    // The device stays listed but every attempt to open it fails.
    void refuseToOpen (const juce::String& identifier)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        for (auto& d : devices)
            if (d.info.identifier == identifier)
                d.opens = false;
    }

    std::unique_ptr<vesk::MidiOutputPort> openDevice (const juce::String& identifier) override
    {
        if (onOpen)
            onOpen (identifier);

        const std::lock_guard<std::mutex> guard (mutex);

        for (size_t i = 0; i < devices.size(); ++i)
            if (devices[i].info.identifier == identifier && devices[i].listed && devices[i].opens)
                return std::make_unique<Port> (*this, i, devices[i].opened++);

        return {};
    }

    // Called on the opening thread as each open begins (set it before the devices are used).
    std::function<void (const juce::String& identifier)> onOpen;

    // A copy of what device id has received so far.
    Device device (const juce::String& id)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        for (const auto& d : devices)
            if (d.info.identifier == id)
                return d;
        return {};
    }

    // The bytes the device received, in order.
    std::vector<std::vector<juce::uint8>> bytesOf (const juce::String& id)
    {
        std::vector<std::vector<juce::uint8>> out;
        for (const auto& r : device (id).received)
            out.push_back (r.bytes);
        return out;
    }

private:
    class Port final : public vesk::MidiOutputPort
    {
    public:
        Port (FakeMidiDevices& o, size_t i, int c) : owner (o), index (i), connection (c) {}

        ~Port() override
        {
            const std::lock_guard<std::mutex> guard (owner.mutex);
            ++owner.devices[index].closed;
        }

        void sendMessageNow (const juce::MidiMessage& message) override
        {
            const auto* raw = message.getRawData();
            record (true, 0.0, raw, message.getRawDataSize());
        }

        void sendBlockOfMessages (const juce::MidiBuffer& buffer, double startMs, double sampleRate) override
        {
            for (const auto metadata : buffer)
                record (false, startMs + 1000.0 * metadata.samplePosition / sampleRate, metadata.data,
                        metadata.numBytes);
        }

    private:
        void record (bool now, double timeMs, const juce::uint8* data, int size)
        {
            const std::lock_guard<std::mutex> guard (owner.mutex);
            owner.devices[index].received.push_back ({ connection, now, timeMs, { data, data + size } });
        }

        FakeMidiDevices& owner;
        size_t index;
        int connection;
    };

    std::mutex mutex;
    std::vector<Device> devices;
};

// Puts a fake backend in place for one test.
class ScopedFakeMidiDevices final
{
public:
    explicit ScopedFakeMidiDevices (FakeMidiDevices& devices) { vesk::MidiDeviceBackend::install (&devices); }
    ~ScopedFakeMidiDevices() { vesk::MidiDeviceBackend::install (nullptr); }
    ScopedFakeMidiDevices (const ScopedFakeMidiDevices&) = delete;
    ScopedFakeMidiDevices& operator= (const ScopedFakeMidiDevices&) = delete;
};
