#include "editor/PresetFile.h"

#include "generator/StateBlock.h"

namespace vesk
{
namespace
{
const juce::Identifier stateVersionId { "stateVersion" };
constexpr int presetStateVersion = 2;
} // namespace

juce::String presetFileText (const juce::ValueTree& state)
{
    auto copy = state.createCopy();
    copy.setProperty (stateVersionId, presetStateVersion, nullptr);

    if (auto xml = copy.createXml())
        return xml->toString();

    return {};
}

juce::File presetFileTarget (const juce::File& chosen)
{
    if (chosen == juce::File() || chosen.getFileExtension().isNotEmpty())
        return chosen;

    return chosen.withFileExtension (presetFileExtension);
}

juce::Result savePresetFile (juce::AudioProcessorValueTreeState& apvts, const juce::File& file)
{
    const auto text = presetFileText (apvts.copyState());

    if (text.isEmpty())
        return juce::Result::fail ("The settings could not be turned into a preset.");

    if (file.isDirectory())
        return juce::Result::fail ("A folder of that name is in the way.");

    // As File::replaceWithText, but a short write must not be moved over the old file.
    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temp.getFile(), 16384);

        if (out.failedToOpen())
            return juce::Result::fail ("The folder cannot be written to.");

        const bool written = out.writeText (text, false, false, "\r\n");
        out.flush();

        if (! written || out.getStatus().failed())
            return juce::Result::fail ("The file could not be written completely (is the disk full?).");
    }

    if (! temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("The file could not be replaced.");

    return juce::Result::ok();
}

juce::Result loadPresetFile (juce::AudioProcessorValueTreeState& apvts, const juce::File& file)
{
    const auto refused = [] (const char* reason) { return juce::Result::fail (reason); };

    if (! file.exists())
        return refused (presetLoadReason::missing);

    if (! file.existsAsFile())
        return refused (presetLoadReason::notRegular);

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return refused (presetLoadReason::unreadable);

    // One byte past the limit tells a file at the limit from a longer one, even one that grows
    // while it is read.
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, (ssize_t) maxPresetFileBytes + 1);

    if ((juce::int64) bytes.getSize() > maxPresetFileBytes)
        return refused (presetLoadReason::tooLarge);

    if (bytes.getSize() == 0)
        return refused (presetLoadReason::notPreset);

    const auto xml = readStateText (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());

    if (xml == nullptr || ! replaceParameterState (apvts, *xml))
        return refused (presetLoadReason::notPreset);

    return juce::Result::ok();
}

PresetNotice saveFailedNotice (const juce::File& file, const juce::String& reason)
{
    return { "Preset not saved",
             "The preset could not be saved as \"" + file.getFullPathName() + "\".\n\n" + reason, {}, {} };
}

PresetNotice replaceFileNotice (const juce::File& file)
{
    return { "Replace preset?",
             "\"" + file.getFileName() + "\" already exists in \"" + file.getParentDirectory().getFullPathName()
                 + "\". Do you want to replace it?",
             "Replace", "Cancel" };
}

void presentNotice (const PresetNotice& notice, std::function<void()> onConfirm)
{
    auto callback = juce::ModalCallbackFunction::create ([onConfirm] (int chosen) {
        if (chosen == 1 && onConfirm)
            onConfirm();
    });

    if (notice.confirmButton.isEmpty())
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, notice.title, notice.message, {},
                                                nullptr, callback);
        return;
    }

    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, notice.title, notice.message,
                                        notice.confirmButton, notice.cancelButton, nullptr, callback);
}
} // namespace vesk
