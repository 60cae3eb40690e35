#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// User preset files: the parameter tree as plain-text XML, "stateVersion" 2 on its root, CR LF
// line ends. Message thread.
namespace vesk
{
inline constexpr const char* presetFileExtension = ".vesk";
inline constexpr const char* presetFilePattern = "*.vesk";

// A preset file comes from anywhere: larger files are refused unread.
inline constexpr juce::int64 maxPresetFileBytes = 1024 * 1024;

// The file's text for the tree: the copy with "stateVersion" 2, as XML with the default text
// format (declaration, CR LF, attributes wrapped after 60 characters, one final CR LF).
juce::String presetFileText (const juce::ValueTree& state);

// Where a save goes: ".vesk" is appended unless the name ends in it (any letter case), so Load's
// filter finds the file again.
juce::File presetFileTarget (const juce::File& chosen);

namespace presetSaveReason
{
inline constexpr const char* nameTooLong = "The name is too long for the file system; choose a shorter one.";
inline constexpr const char* isFolder = "That is a folder: type a name for the preset.";
inline constexpr const char* noName = "The name has nothing before \".vesk\": type a name for the preset.";
} // namespace presetSaveReason

// Writes the current parameters to file through a hidden temporary file beside it, moved over
// it only once the whole text is written. On failure the target is as it was and the result
// says why; a folder, a name with nothing before ".vesk" and a name too long are refused.
juce::Result savePresetFile (juce::AudioProcessorValueTreeState& apvts, const juce::File& file);

// Why a load was refused: the reasons loadPresetFile gives.
namespace presetLoadReason
{
inline constexpr const char* missing = "The file does not exist.";
inline constexpr const char* notRegular = "It is not a regular file.";
inline constexpr const char* unreadable = "The file cannot be read.";
inline constexpr const char* tooLarge = "The file is larger than 1 MB, far larger than any preset.";
inline constexpr const char* notPreset = "It is not a Vesk preset file.";
} // namespace presetLoadReason

// Reads at most maxPresetFileBytes, checks the text and the root and applies the tree. For
// anything it refuses nothing changes and the result fails with one of the reasons above.
juce::Result loadPresetFile (juce::AudioProcessorValueTreeState& apvts, const juce::File& file);

// What the preset actions tell or ask the user.
struct PresetNotice
{
    juce::String title, message;
    juce::String confirmButton; // empty: a message with a single OK button
    juce::String cancelButton;
};

// A save that failed, naming the file and the reason.
PresetNotice saveFailedNotice (const juce::File& file, const juce::String& reason);

// A load that was refused, naming the file and the reason; the settings are as they were.
PresetNotice loadFailedNotice (const juce::File& file, const juce::String& reason);

// The name typed did not end in ".vesk" and the file with it added exists: the dialog's own
// overwrite question was about another name, so ask again for this one.
PresetNotice replaceFileNotice (const juce::File& file);

// An asynchronous alert window; onConfirm runs when its confirm button is chosen.
void presentNotice (const PresetNotice& notice, std::function<void()> onConfirm);

using NoticePresenter = std::function<void (const PresetNotice&, std::function<void()>)>;
} // namespace vesk
