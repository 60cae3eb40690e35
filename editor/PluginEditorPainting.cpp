#include "editor/PluginEditor.h"

#include "ui/Colors.h"

// Until the front panel artwork exists: the chassis as a plain panel colour.
void VeskAudioProcessorEditor::paintMain (juce::Graphics& g)
{
    g.setColour (ui::colors::panel);
    g.fillRect (mainView.getLocalBounds());
}
