/*
 * Lays out the editor whenever its size changes. resized asks computeEditorLayout for every
 * rectangle at the current size and mode, then places the child components. It keeps the panel
 * rectangles and row positions as fields, because the painting code draws from them. Rectangles
 * that depend on components already placed, such as preset buttons and value-field labels, are
 * worked out last.
 */
#include "editor/PluginEditor.h"

#include "editor/EditorLayout.h"

void VeskAudioProcessorEditor::resized()
{
    const auto l = vesk::computeEditorLayout (getWidth(), getHeight(), standalone);

    mainView.setBounds (l.mainView);

    // These are stored rather than given to components, because paintMain draws the panel plates
    // and captions inside them.
    presetsBounds = l.presets;
    scaleBoundsA = l.scaleA;
    scaleBoundsB = l.scaleB;
    timingBounds = l.timing;
    morphBounds = l.morph;
    outputBounds = l.output;

    morphModeSelector.setVisible (true);
    curveSelector.setVisible (l.curveSelectorVisible);

    freezeButton.setBounds (l.freezeButton);
    menuButton.setBounds (l.menuButton);
    panicButton.setBounds (l.panicButton);
    tempoBar.setBounds (l.tempoBar);

    // The tempo source selector is placed only in a plugin, and the transport button only when
    // standalone.
    if (! standalone)
        tempoSourceSelector.setBounds (l.tempoSourceSelector);

    if (standalone)
        transportButton.setBounds (l.transportButton);

    aRootBox.setBounds (l.a.rootBox);
    bRootBox.setBounds (l.b.rootBox);

    // Knobs are taken in the order octave min, octave max, velocity min, velocity max, matching
    // the indices of s.knobs.
    auto placeScale = [] (const vesk::EditorLayout::Scale& s, juce::Component& keyboard, juce::Component& rests,
                          std::array<juce::Slider*, 4> knobs)
    {
        keyboard.setBounds (s.keyboard);
        rests.setBounds (s.rests);

        for (size_t j = 0; j < knobs.size(); ++j)
            knobs[j]->setBounds (s.knobs[j]);
    };

    placeScale (l.a, keyboardA, restsA, { &aOctMinKnob, &aOctMaxKnob, &aVelMinKnob, &aVelMaxKnob });
    placeScale (l.b, keyboardB, restsB, { &bOctMinKnob, &bOctMaxKnob, &bVelMinKnob, &bVelMaxKnob });

    intervalRowY = l.intervalRowY;
    lengthRowY = l.lengthRowY;
    intervalModeSelector.setBounds (l.intervalModeSelector);
    lengthModeSelector.setBounds (l.lengthModeSelector);
    // Each sync/free pair shares one rectangle. updateModeVisibility then shows at most one knob
    // of each pair, chosen by the mode parameter.
    intervalSyncKnob.setBounds (l.intervalKnob);
    intervalFreeKnob.setBounds (l.intervalKnob);
    lengthSyncKnob.setBounds (l.lengthKnob);
    lengthFreeKnob.setBounds (l.lengthKnob);
    lengthModeSelector.setVisible (true);
    updateModeVisibility();

    morphBar.setBounds (l.morphBar);
    autoSweepButton.setBounds (l.autoSweepButton);
    morphDurModeSelector.setBounds (l.morphDurModeSelector);
    morphDurBarsKnob.setBounds (l.morphDurKnob);
    morphDurFreeKnob.setBounds (l.morphDurKnob);
    morphModeSelector.setBounds (l.morphModeSelector);
    curveSelector.setBounds (l.curveSelector);

    outputPanel.setBounds (l.outputPanel);

    // Button i is placed from the presetsBounds stored above, so this must come after that
    // assignment.
    for (size_t i = 0; i < presetButtons.size(); ++i)
        presetButtons[i]->setBounds (vesk::presetButtonBounds (presetsBounds, (int) i));

    saveButton.setBounds (l.saveButton);
    loadButton.setBounds (l.loadButton);

    // This runs after every slider is placed, because each label is positioned from its slider's
    // current bounds.
    for (const auto& f : fieldPositions)
        f.label->setBounds (vesk::valueFieldBounds (f.slider->getBounds(), f.gap));

    routingHelpLink.setBounds (l.routingHelpLink);
}
