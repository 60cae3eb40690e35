#include "editor/PluginEditor.h"

#include "editor/PresetFile.h"
#include "generator/FactoryPresets.h"

void VeskAudioProcessorEditor::applyPresetButton (int index)
{
    const auto& factory = presets::factory();

    if (index < 0 || index >= (int) factory.size())
        return;

    presets::apply (processor.apvts, factory[(size_t) index]);
    processor.sweepResyncRequested.store (true);
    processor.currentPreset.store (index);

    shownPreset = index;
    presetSnapshot.clear();
    snapshotCountdown = presetSnapshotDelayTicks;

    for (size_t j = 0; j < presetButtons.size(); ++j)
        presetButtons[j]->setToggleState ((int) j == index, juce::dontSendNotification);
}

void VeskAudioProcessorEditor::showPresetChooser (bool saving)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    fileChooser = std::make_unique<juce::FileChooser> (saving ? "Save Vesk preset" : "Load Vesk preset", folder,
                                                       vesk::presetFilePattern);

    using Browser = juce::FileBrowserComponent;
    const int chooserFlags = saving ? (Browser::saveMode | Browser::canSelectFiles | Browser::warnAboutOverwriting)
                             : (Browser::openMode | Browser::canSelectFiles);

    // The chooser lives in the editor, so it cannot outlast it; the pointer is checked anyway.
    juce::Component::SafePointer<VeskAudioProcessorEditor> safe (this);
    fileChooser->launchAsync (chooserFlags, [safe, saving] (const juce::FileChooser& chooser) {
        if (safe == nullptr)
            return;

        if (saving)
            safe->writePresetFile (chooser);
        else
            safe->readPresetFile (chooser);
    });
}

void VeskAudioProcessorEditor::writePresetFile (const juce::FileChooser& chooser)
{
    savePresetAs (chooser.getResult());
}

void VeskAudioProcessorEditor::readPresetFile (const juce::FileChooser& chooser)
{
    loadPresetFrom (chooser.getResult());
}

void VeskAudioProcessorEditor::loadPresetFrom (const juce::File& file)
{
    if (file == juce::File())
        return; // a cancelled dialog

    // A refused file changes nothing, so without a word it would look like a file of the same
    // values. The preset highlight stays until the timer sees the parameters changed.
    const auto result = vesk::loadPresetFile (processor.apvts, file);

    if (result.failed())
        presetNotice (vesk::loadFailedNotice (file, result.getErrorMessage()), {});
}

void VeskAudioProcessorEditor::savePresetAs (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    // A folder given as the name (".", ".." typed into a dialog) would get ".vesk" added and the
    // preset saved beside it, where nobody looked.
    if (chosen.isDirectory())
    {
        presetNotice (vesk::saveFailedNotice (chosen, vesk::presetSaveReason::isFolder), {});
        return;
    }

    const auto file = vesk::presetFileTarget (chosen);

    const auto save = [safe = juce::Component::SafePointer<VeskAudioProcessorEditor> (this), file]
    {
        if (safe == nullptr)
            return;

        const auto result = vesk::savePresetFile (safe->processor.apvts, file);

        if (result.failed())
            safe->presetNotice (vesk::saveFailedNotice (file, result.getErrorMessage()), {});
    };

    if (file != chosen && file.exists())
        presetNotice (vesk::replaceFileNotice (file), save);
    else
        save();
}
