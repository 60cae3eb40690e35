#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace params
{

//==============================================================================
// Choice tables. Inline variables: every translation unit carries the same
// guarded initialiser, the first to run builds the table during static
// initialisation, so the tables exist before any processor does.

inline const juce::StringArray pitchClassNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
inline const juce::StringArray restNames { "2", "1", "1/2", "1/4", "1/8", "1/16" };
inline const juce::StringArray divisionNames { "4", "2", "1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64", "1/128" };
inline const juce::StringArray randomPoolNames { "1/16", "1/8", "1/4", "1/2" };
inline const juce::StringArray timingModes { "Sync", "Free", "Random" };
inline const juce::StringArray morphDurModes { "Sync", "Free" };
inline const juce::StringArray morphDurBarNames { "1", "2", "4", "8", "16", "32", "64" };
inline const juce::StringArray morphModes { "One-Shot", "Loop", "Bounce" };
inline const juce::StringArray morphCurves { "Linear", "Exponential", "S-Curve", "Logarithmic" };
inline const juce::StringArray tempoSources { "Host", "Free-Run" };

//==============================================================================
// Lengths in bars; entry k is the length of entry k of the matching name table.

inline constexpr double divisionBars[] { 4.0, 2.0, 1.0, 0.5, 0.25, 0.125, 0.0625, 0.03125, 0.015625, 0.0078125 };
inline constexpr double restBars[] { 2.0, 1.0, 0.5, 0.25, 0.125, 0.0625 };
inline constexpr double randomPoolBars[] { 0.0625, 0.125, 0.25, 0.5 };
inline constexpr double morphDurBarValues[] { 1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0 };

//==============================================================================
/** The processor's 64 parameters, in host order: scale A, scale B, globals. */
juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

/** "aNote0" .. "bNote11". */
juce::String noteId (char letter, int index);

/** "aRest0" .. "bRest5". */
juce::String restId (char letter, int index);

//==============================================================================
// Value texts; the maximum length is ignored.

juce::String shortTimeString (float seconds, int maximumLength);
juce::String morphTimeString (float seconds, int maximumLength);
juce::String transposeString (int semitones, int maximumLength);
juce::String decibelString (float decibels, int maximumLength);

} // namespace params
