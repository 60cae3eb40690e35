#pragma once

#include "sound/FlavourTable.h"
#include "sound/MidiOutputTarget.h"

#include <atomic>

namespace vesk
{
// Puts an OUTPUT choice into force (message thread): a flavour id switches the sound engine on,
// anything else switches it off and, when allowDevice, opens that MIDI output device.
void applyOutputChoice (const juce::String& choice, std::atomic<bool>& synthOn, std::atomic<int>& flavour,
                        MidiOutputTarget& target, bool allowDevice);

// The OUTPUT choice now in force: a flavour id, the open device's identifier, or empty.
juce::String currentOutputChoice (const std::atomic<bool>& synthOn, const std::atomic<int>& flavour,
                                  const MidiOutputTarget& target);
} // namespace vesk
