#pragma once

#include "sound/MidiOutputTarget.h"

#include <atomic>

namespace vesk
{
// Puts an OUTPUT choice into force (message thread).
void applyOutputChoice (const juce::String& choice, std::atomic<bool>& synthOn, std::atomic<int>& flavour,
                        MidiOutputTarget& target, bool allowDevice);

// The OUTPUT choice now in force.
juce::String currentOutputChoice (const std::atomic<bool>& synthOn, const std::atomic<int>& flavour,
                                  const MidiOutputTarget& target);
} // namespace vesk
