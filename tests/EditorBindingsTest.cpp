/*
 * Tests the editor's wiring between controls, parameters and layout. The first test checks that
 * each knob or combo box moves only its own parameter and that the value field under it follows.
 * The second checks that resized places every component at the rectangle computeEditorLayout gives
 * for the same size and wrapper type. parameterValues snapshots every normalised value so
 * movedParameters can name what changed between two snapshots. The fixture opens the editor at a
 * chosen size with its timer stopped.
 */
#include "EditorHarness.h"

#include "editor/EditorLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using editortest::Fixture;

namespace
{
// Every parameter's normalised value, by id.
std::map<juce::String, float> parameterValues (juce::AudioProcessor& p)
{
    // Parameters that are not RangedAudioParameter have no paramID and are left out.
    std::map<juce::String, float> values;

    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->paramID] = ranged->getValue();

    return values;
}

// Both snapshots come from the same processor, so every id in after is found in before. Ids come
// out in the map's sorted order, joined by spaces; when one parameter moved, the result is just
// its id, and when none moved it is empty.
juce::String movedParameters (const std::map<juce::String, float>& before, const std::map<juce::String, float>& after)
{
    juce::StringArray moved;

    for (const auto& [id, value] : after)
        if (before.at (id) != value)
            moved.add (id);

    return moved.joinIntoString (" ");
}

// The knob a value field sits under, by its recorded place.
const juce::Slider* sliderUnder (const VeskAudioProcessorEditor& e, const juce::Label* field)
{
    for (const auto& f : e.fieldPositions)
        if (f.label == field)
            return f.slider;

    return nullptr;
}
} // namespace

TEST (EditorBindings, EachControlMovesItsOwnParameterAndNoOther)
{
    Fixture f;
    auto& e = f.open();

    struct Case
    {
        juce::Component* control; // a slider or a combo box
        const char* id;
        juce::Label* field;       // the value field under it, if it has one
    };

    // A null field marks a control with no value field under it.
    const Case cases[] = {
        { &e.aOctMinKnob, "aOctMin", e.scaleFieldsA[0] },
        { &e.aOctMaxKnob, "aOctMax", e.scaleFieldsA[1] },
        { &e.aVelMinKnob, "aVelMin", e.scaleFieldsA[2] },
        { &e.aVelMaxKnob, "aVelMax", e.scaleFieldsA[3] },
        { &e.bOctMinKnob, "bOctMin", e.scaleFieldsB[0] },
        { &e.bOctMaxKnob, "bOctMax", e.scaleFieldsB[1] },
        { &e.bVelMinKnob, "bVelMin", e.scaleFieldsB[2] },
        { &e.bVelMaxKnob, "bVelMax", e.scaleFieldsB[3] },
        { &e.intervalSyncKnob, "intervalSync", nullptr },
        { &e.lengthSyncKnob, "lengthSync", nullptr },
        { &e.intervalFreeKnob, "intervalFree", e.intervalFreeField },
        { &e.lengthFreeKnob, "lengthFree", e.lengthFreeField },
        { &e.morphDurBarsKnob, "morphDurBars", nullptr },
        { &e.morphDurFreeKnob, "morphDurFree", e.morphDurFreeField },
        { &e.tempoBar, "internalTempo", nullptr },
        { &e.aRootBox, "aRoot", nullptr },
        { &e.bRootBox, "bRoot", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& parameter = *f.processor->apvts.getParameter (c.id);
        const auto textBefore = parameter.getCurrentValueAsText();
        const auto before = parameterValues (*f.processor);

        if (auto* slider = dynamic_cast<juce::Slider*> (c.control))
        {
            // Well away from where it stands.
            const auto span = slider->getMaximum() - slider->getMinimum();
            const auto along = (slider->getValue() - slider->getMinimum()) / span;
            const auto target = slider->getMinimum() + (along < 0.5 ? 0.77 : 0.23) * span;
            // The synchronous notification makes the parameter update before the checks read it.
            slider->setValue (target, juce::sendNotificationSync);
            // The tolerance scales with the value's size, with a floor of 1e-4 for values near
            // zero.
            EXPECT_NEAR (parameter.convertFrom0to1 (parameter.getValue()), slider->getValue(),
                         1.0e-4 * std::max (1.0, std::abs (slider->getValue())));
        }
        else if (auto* box = dynamic_cast<juce::ComboBox*> (c.control))
        {
            // Moving five items on wraps around: with 12 items and item 10 selected, the new index
            // is 3. The parameter's plain value is the item index.
            box->setSelectedItemIndex ((box->getSelectedItemIndex() + 5) % box->getNumItems(), juce::sendNotificationSync);
            EXPECT_EQ (juce::roundToInt (parameter.convertFrom0to1 (parameter.getValue())), box->getSelectedItemIndex());
        }
        else
        {
            FAIL() << "neither a slider nor a combo box";
        }

        // Exactly one id, the control's own, may differ from the snapshot.
        EXPECT_EQ (movedParameters (before, parameterValues (*f.processor)), juce::String (c.id));

        if (c.field != nullptr)
        {
            EXPECT_EQ (sliderUnder (e, c.field), c.control);
            // The field must have changed, and it must show the parameter's own text for its new
            // value.
            EXPECT_NE (c.field->getText(), textBefore);
            EXPECT_EQ (c.field->getText(), parameter.getCurrentValueAsText());
        }
    }

    // Every value field the editor placed is in the table.
    for (const auto& placed : e.fieldPositions)
        EXPECT_TRUE (std::any_of (std::begin (cases), std::end (cases), [&] (const Case& c) { return c.field == placed.label; }))
            << "a field under " << placed.slider->getName();
}

TEST (EditorBindings, ResizedPutsEveryControlWhereTheLayoutSays)
{
    using Layout = vesk::EditorLayout;

    struct Case
    {
        int width, height;
        bool standalone;
    };

    // The cases cover default, minimum and maximum sizes in both modes. 725 and 726 sit on either
    // side of the height where the curve selector appears.
    const Case cases[] = {
        { Layout::defaultWidth, Layout::standaloneHeight, true },
        { Layout::minWidth, Layout::minStandaloneHeight, true },
        { Layout::maxWidth, 2 * Layout::standaloneHeight, true },
        { 1111, 725, true },  // the curve selector's last hidden height
        { 1111, 726, true },
        { Layout::defaultWidth, Layout::pluginHeight, false },
        { Layout::minWidth, Layout::minPluginHeight, false },
        { Layout::maxWidth, 2 * Layout::pluginHeight, false },
        { 1303, 997, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + (c.standalone ? " app" : " plug-in"));
        // The wrapper type picks the mode; only standalone gets the transport button, and only the
        // plug-in gets the tempo source selector.
        Fixture f (c.standalone ? juce::AudioProcessor::wrapperType_Standalone : juce::AudioProcessor::wrapperType_VST3);
        auto& e = f.open (c.width, c.height);
        ASSERT_EQ (e.getWidth(), c.width);
        ASSERT_EQ (e.getHeight(), c.height);

        const auto l = vesk::computeEditorLayout (c.width, c.height, c.standalone);

        struct Placed
        {
            const char* name;
            const juce::Component& component;
            juce::Rectangle<int> expected;
        };

        // Each sync/free knob pair shares one rectangle: interval, length and morph duration.
        std::vector<Placed> placed = {
            { "mainView", e.mainView, l.mainView },
            { "freezeButton", e.freezeButton, l.freezeButton },
            { "menuButton", e.menuButton, l.menuButton },
            { "panicButton", e.panicButton, l.panicButton },
            { "tempoBar", e.tempoBar, l.tempoBar },
            { "aRootBox", e.aRootBox, l.a.rootBox },
            { "bRootBox", e.bRootBox, l.b.rootBox },
            { "keyboardA", e.keyboardA, l.a.keyboard },
            { "keyboardB", e.keyboardB, l.b.keyboard },
            { "restsA", e.restsA, l.a.rests },
            { "restsB", e.restsB, l.b.rests },
            { "aOctMinKnob", e.aOctMinKnob, l.a.knobs[0] },
            { "aOctMaxKnob", e.aOctMaxKnob, l.a.knobs[1] },
            { "aVelMinKnob", e.aVelMinKnob, l.a.knobs[2] },
            { "aVelMaxKnob", e.aVelMaxKnob, l.a.knobs[3] },
            { "bOctMinKnob", e.bOctMinKnob, l.b.knobs[0] },
            { "bOctMaxKnob", e.bOctMaxKnob, l.b.knobs[1] },
            { "bVelMinKnob", e.bVelMinKnob, l.b.knobs[2] },
            { "bVelMaxKnob", e.bVelMaxKnob, l.b.knobs[3] },
            { "intervalModeSelector", e.intervalModeSelector, l.intervalModeSelector },
            { "lengthModeSelector", e.lengthModeSelector, l.lengthModeSelector },
            { "intervalSyncKnob", e.intervalSyncKnob, l.intervalKnob },
            { "intervalFreeKnob", e.intervalFreeKnob, l.intervalKnob },
            { "lengthSyncKnob", e.lengthSyncKnob, l.lengthKnob },
            { "lengthFreeKnob", e.lengthFreeKnob, l.lengthKnob },
            { "morphBar", e.morphBar, l.morphBar },
            { "autoSweepButton", e.autoSweepButton, l.autoSweepButton },
            { "morphDurModeSelector", e.morphDurModeSelector, l.morphDurModeSelector },
            { "morphDurBarsKnob", e.morphDurBarsKnob, l.morphDurKnob },
            { "morphDurFreeKnob", e.morphDurFreeKnob, l.morphDurKnob },
            { "morphModeSelector", e.morphModeSelector, l.morphModeSelector },
            { "curveSelector", e.curveSelector, l.curveSelector },
            { "outputPanel", e.outputPanel, l.outputPanel },
            { "saveButton", e.saveButton, l.saveButton },
            { "loadButton", e.loadButton, l.loadButton },
            { "routingHelpLink", e.routingHelpLink, l.routingHelpLink },
        };

        if (c.standalone)
            placed.push_back ({ "transportButton", e.transportButton, l.transportButton });
        else
            placed.push_back ({ "tempoSourceSelector", e.tempoSourceSelector, l.tempoSourceSelector });

        for (const auto& p : placed)
            EXPECT_EQ (p.component.getBounds(), p.expected) << p.name;

        // Preset buttons are placed by index within the presets area.
        for (size_t i = 0; i < e.presetButtons.size(); ++i)
            EXPECT_EQ (e.presetButtons[i]->getBounds(), vesk::presetButtonBounds (l.presets, (int) i)) << "preset " << i;

        // Each value field's place follows from its slider's bounds and the gap recorded with it.
        for (const auto& field : e.fieldPositions)
            EXPECT_EQ (field.label->getBounds(), vesk::valueFieldBounds (field.slider->getBounds(), field.gap));

        // The section rectangles and row positions the editor keeps must also match the layout.
        EXPECT_EQ (e.presetsBounds, l.presets);
        EXPECT_EQ (e.scaleBoundsA, l.scaleA);
        EXPECT_EQ (e.scaleBoundsB, l.scaleB);
        EXPECT_EQ (e.timingBounds, l.timing);
        EXPECT_EQ (e.morphBounds, l.morph);
        EXPECT_EQ (e.outputBounds, l.output);
        EXPECT_EQ (e.intervalRowY, l.intervalRowY);
        EXPECT_EQ (e.lengthRowY, l.lengthRowY);
        EXPECT_EQ (e.curveSelector.isVisible(), l.curveSelectorVisible);
    }
}
