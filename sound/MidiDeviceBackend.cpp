/*
 * Keeps the installed backend in an atomic pointer; current() falls back to one JUCE backend
 * created on first use and kept to program end.
 */
#include "sound/MidiDeviceBackend.h"

#include "sound/JuceMidiDeviceBackend.h"

#include <atomic>

namespace vesk
{
namespace
{
std::atomic<MidiDeviceBackend*> installedBackend { nullptr };
} // namespace

MidiDeviceBackend& MidiDeviceBackend::current()
{
    if (auto* backend = installedBackend.load())
        return *backend;

    static JuceMidiDeviceBackend juceBackend;
    return juceBackend;
}

void MidiDeviceBackend::install (MidiDeviceBackend* backend)
{
    installedBackend.store (backend);
}
} // namespace vesk
