#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace presets
{

/** One built-in arrangement. Masks: bit i set = toggle i on. Choice fields are
    indices into the matching params:: table; seconds as stored in the parameters. */
struct Factory
{
    const char* group;
    const char* name;
    int aNotes;
    int bNotes;
    int aRests;
    int bRests;
    int aOctMin, aOctMax;
    int bOctMin, bOctMax;
    int aVelMin, aVelMax;
    int bVelMin, bVelMax;
    int intervalMode;
    int intervalSync;
    int lengthMode;
    int lengthSync;
    int autoSweep;
    int morphDurMode;
    int morphDurBars;
    float morphDurFree;
    int morphMode;
    int morphCurve;
    int aRoot;
    int bRoot;
    float intervalFree;
    float lengthFree;
};

/** The ten factory presets; the index is the preset number. Built on first call. */
const std::vector<Factory>& factory();

/** Writes the preset into the state, sets the morph position to 0 and returns
    every parameter the preset does not hold to its default. */
void apply (juce::AudioProcessorValueTreeState& state, const Factory& preset);

} // namespace presets
