/*
 * Tests the full editor against a processor built under a chosen wrapper type. EditorFixture
 * creates the processor, then opens the editor with its timer stopped, so each test calls
 * timerCallback and advanceScaleAlpha by hand and counts ticks exactly. The checks cover: sizes
 * and visible controls per wrapper, keyboard focus rules in the app and in a plug-in, the routing
 * help link, font setup, preset adoption and edit detection over ticks, mode-dependent visibility,
 * sweep colouring and dimming fades, the tempo bar, host gestures from typed fields, buttons, and
 * MIDI device rescans. GestureLog records the host notifications of one parameter.
 */
#include "UiPixels.h"
#include "support/FakeMidiDevices.h"
#include "support/MessagePump.h"

#include "editor/EditorLayout.h"
#include "editor/PluginEditor.h"
#include "ui/Colors.h"
#include "ui/HardwareLookAndFeel.h"
#include "ui/WebLauncher.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace
{
using testsupport::pumpMessages;

using Wrapper = juce::AudioProcessor::WrapperType;

// The wrapper type is read by the next AudioProcessor constructed. It is set back to Undefined
// afterwards so later processors are not affected.
std::unique_ptr<VeskAudioProcessor> makeUnder (Wrapper type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto p = std::make_unique<VeskAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return p;
}

// Takes a plain value (for example 100 for morphPos), maps it into the parameter's 0..1 range and
// notifies the host, so attachments and listeners react as to a real change. An unknown id fails
// and returns early.
void setPlain (VeskAudioProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

struct EditorFixture
{
    // The fixture defaults to the standalone app.
    explicit EditorFixture (Wrapper type = juce::AudioProcessor::wrapperType_Standalone)
        : processor (makeUnder (type))
    {
    }

    // Reassigning constructs the new editor before the old one is destroyed, so a second open
    // briefly has two editors on the same processor.
    VeskAudioProcessorEditor& open()
    {
        editor = std::make_unique<VeskAudioProcessorEditor> (*processor);
        // With the timer stopped, tick counts such as snapshotCountdown and the 45-tick device
        // rescan depend only on explicit timerCallback calls.
        editor->stopTimer(); // the tests drive the ticks
        return *editor;
    }

    // The processor is declared before the editor, so the editor, which refers to it, is destroyed
    // first.
    std::unique_ptr<VeskAudioProcessor> processor;
    std::unique_ptr<VeskAudioProcessorEditor> editor;
};

// Creates a new typeface from the embedded font data on each call. The tests compare it by name or
// by drawn pixels.
juce::Typeface::Ptr embeddedFace()
{
    return juce::Typeface::createSystemTypefaceFor (BinaryData::SpaceGroteskMedium_ttf,
                                                    (size_t) BinaryData::SpaceGroteskMedium_ttfSize);
}

// Counts the gestures and value changes one parameter reports to a host.
struct GestureLog final : juce::AudioProcessorParameter::Listener
{
    // The listener is registered for the log's whole lifetime, so a log must not outlive its
    // parameter.
    explicit GestureLog (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureLog() override { parameter.removeListener (this); }

    // A value change outside an open gesture is logged distinctly, so a set without begin/end
    // shows up in the comparison.
    void parameterValueChanged (int, float) override { events.add (inGesture ? "set" : "set outside"); }

    void parameterGestureChanged (int, bool starting) override
    {
        inGesture = starting;
        events.add (starting ? "begin" : "end");
    }

    juce::AudioProcessorParameter& parameter;
    juce::StringArray events;
    bool inGesture = false;
};

// Edits a value field as a user does: double click opens the editor, Return commits.
void typeInto (juce::Label& field, const juce::String& text)
{
    field.showEditor();
    ASSERT_NE (field.getCurrentTextEditor(), nullptr);
    field.getCurrentTextEditor()->setText (text, false);
    // false keeps the typed text, so the field commits it, as Return does.
    field.hideEditor (false);
}
} // namespace

// Width is always 920. The plug-in adds 20 px to the height and to the minimum height, for the
// routing help link row. Each maximum is twice the default size: 2 * 920 = 1840, 2 * 738 = 1476, 2
// * 758 = 1516.
TEST (Editor, ConstructionFollowsTheWrapperType)
{
    struct Case
    {
        Wrapper type;
        bool standalone;
        int height, minHeight, maxHeight;
    };

    const Case cases[] = {
        { juce::AudioProcessor::wrapperType_Standalone, true, 738, 692, 1476 },
        { juce::AudioProcessor::wrapperType_Undefined, true, 738, 692, 1476 },
        { juce::AudioProcessor::wrapperType_VST3, false, 758, 712, 1516 },
        { juce::AudioProcessor::wrapperType_LV2, false, 758, 712, 1516 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.type);
        EditorFixture f (c.type);
        auto& e = f.open();

        EXPECT_EQ (e.standalone, c.standalone);
        EXPECT_EQ (e.getWidth(), 920);
        EXPECT_EQ (e.getHeight(), c.height);
        EXPECT_EQ (e.mainView.getBounds(), juce::Rectangle<int> (0, 0, 920, c.height));

        auto* limits = e.getConstrainer();
        ASSERT_NE (limits, nullptr);
        EXPECT_EQ (limits->getMinimumWidth(), 736);
        EXPECT_EQ (limits->getMaximumWidth(), 1840);
        EXPECT_EQ (limits->getMinimumHeight(), c.minHeight);
        EXPECT_EQ (limits->getMaximumHeight(), c.maxHeight);
        EXPECT_TRUE (e.isResizable());

        // The app shows the transport button and wants keys. A plug-in instead shows the tempo
        // source selector and the routing help link.
        EXPECT_EQ (e.transportButton.isVisible(), c.standalone);
        EXPECT_EQ (e.transportButton.getParentComponent() == &e.mainView, c.standalone);
        EXPECT_EQ (e.tempoSourceSelector.isVisible(), ! c.standalone);
        EXPECT_EQ (e.routingHelpLink.isVisible(), ! c.standalone);
        EXPECT_EQ (e.getWantsKeyboardFocus(), c.standalone);
        EXPECT_EQ (e.tooltipWindow.getParentComponent(), &e);
        EXPECT_TRUE (e.curveSelector.isVisible());

        EXPECT_EQ (e.presetButtons.size(), presets::factory().size());
        for (size_t i = 0; i < e.presetButtons.size(); ++i)
        {
            // Built with fromUTF8 so non-ASCII bytes in the name compare equal to the button text.
            const auto name = juce::String::fromUTF8 (presets::factory()[i].name); // "Soft ↔ Loud" is UTF-8
            EXPECT_EQ (e.presetButtons[i]->getButtonText(), name);
            EXPECT_EQ (e.presetButtons[i]->getName(), name);
        }
        EXPECT_EQ (e.keyboardA.getParentComponent(), &e.mainView);
        EXPECT_EQ (e.aRootBox.getNumItems(), 12);
        // Twelve root notes, one per semitone; index 1 is the sharp after C.
        EXPECT_EQ (e.aRootBox.getItemText (1), "C#");

        // Space toggles the transport in the app only; everything else travels on.
        EXPECT_EQ (e.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)), c.standalone);
        // Only a plain space is handled. With Shift or Ctrl, and for other keys, keyPressed
        // returns false so the key goes on to the host or parent.
        EXPECT_FALSE (e.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0)));
        EXPECT_FALSE (e.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier, 0)));
        EXPECT_FALSE (e.keyPressed (juce::KeyPress ('a')));
    }
}

// In a plug-in a click into the editor must leave the keys to the host: no control takes the
// keyboard focus; only a value field's editor does while it is typed into.
TEST (Editor, InAPluginNoControlTakesTheKeyboardFocus)
{
    struct Case
    {
        Wrapper type;
        bool standalone;
    };

    const Case cases[] = {
        { juce::AudioProcessor::wrapperType_Standalone, true },
        { juce::AudioProcessor::wrapperType_Undefined, true },
        { juce::AudioProcessor::wrapperType_VST3, false },
        { juce::AudioProcessor::wrapperType_LV2, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.type);
        EditorFixture f (c.type);
        auto& e = f.open();

        int wanting = 0, grabbing = 0, all = 0;
        // Walks every descendant, counting all components, those that want focus, and those that
        // would also take it on a mouse click.
        std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                ++all;
                wanting += child->getWantsKeyboardFocus() ? 1 : 0;
                grabbing += child->getWantsKeyboardFocus() && child->getMouseClickGrabsKeyboardFocus() ? 1 : 0;
                visit (*child);
            }
        };
        visit (e);
        // Guards the zero counts below: an empty walk would pass them trivially.
        ASSERT_GT (all, 50);

        if (c.standalone)
        {
            // The app keeps the framework's focus rules (a clicked button takes the focus and
            // passes space on to the editor).
            EXPECT_TRUE (e.panicButton.getWantsKeyboardFocus());
            EXPECT_TRUE (e.aRootBox.getWantsKeyboardFocus());
            // Only a plug-in sets up hostKeyFocus.
            EXPECT_FALSE (e.hostKeyFocus.has_value());
        }
        else
        {
            EXPECT_EQ (wanting, 0);
            EXPECT_EQ (grabbing, 0);
            EXPECT_TRUE (e.hostKeyFocus.has_value());
        }

        // A value field being typed into wants the keys, in the app and in a plug-in.
        EXPECT_FALSE (e.needsKeys());
        auto& field = *e.scaleFieldsA[0];
        field.showEditor();
        ASSERT_NE (field.getCurrentTextEditor(), nullptr);
        EXPECT_TRUE (field.getCurrentTextEditor()->getWantsKeyboardFocus());
        EXPECT_TRUE (e.needsKeys());
        // true discards the text, closing the editor without an edit, after which needsKeys is
        // false again.
        field.hideEditor (true);
        EXPECT_FALSE (e.needsKeys());

        // Off screen there is no window to give the focus to.
        EXPECT_FALSE (e.passKeysToHost());
    }
}

TEST (Editor, RoutingHelpLinkLooksAsAHyperlinkAndShowsItsAddress)
{
    EditorFixture f (juce::AudioProcessor::wrapperType_VST3);
    auto& e = f.open();
    const auto address = VeskAudioProcessorEditor::routingHelpAddress();

    // Only the scheme and the tail are fixed here. VESK_PRODUCT_SLUG is a string-literal macro
    // joined into the expected suffix.
    EXPECT_TRUE (address.startsWith ("https://"));
    EXPECT_TRUE (address.endsWith ("/apps/" VESK_PRODUCT_SLUG "#troubleshooting"));
    EXPECT_TRUE (ui::isOpenableWebAddress (address));
    EXPECT_EQ (e.routingHelpLink.getButtonText(), "No sound? Routing Help");
    EXPECT_EQ (e.routingHelpLink.getTooltip(), address);
    EXPECT_EQ (e.routingHelpLink.getURL().toString (true), address);
    // Sits at the bottom of the 758 px plug-in layout: 736 + 18 = 754.
    EXPECT_EQ (e.routingHelpLink.getBounds(), juce::Rectangle<int> (12, 736, 240, 18));
    EXPECT_EQ (e.routingHelpLink.findColour (juce::HyperlinkButton::textColourId), ui::colors::secondary);
}

// A fresh temp directory holds a shell script named as the web opener. It appends each of its
// arguments as one line to opened.txt. Putting the directory first on PATH makes the launcher find
// this script instead of the system opener.
TEST (Editor, RoutingHelpLinkOpensItsPageThroughTheWebLauncher)
{
    // A recording stand-in for the opener, first on PATH.
    auto dir = juce::File::createTempFile ("vesk-help-opener");
    ASSERT_TRUE (dir.createDirectory());
    const auto record = dir.getChildFile ("opened.txt");
    const auto opener = dir.getChildFile (ui::webOpenerProgram);
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '"
                                         + record.getFullPathName() + "'\n", false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));
    const juce::String oldPath (std::getenv ("PATH"));
    // setenv with overwrite 1 prepends the directory for this process and any children it starts.
    setenv ("PATH", (dir.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    {
        // Scoped so the editor is gone before PATH is restored and the record is read.
        EditorFixture f (juce::AudioProcessor::wrapperType_LV2);
        auto& e = f.open();
        e.routingHelpLink.triggerClick();

        // Polls in 10 ms steps for up to about 3 s until the script has written. The extra 100 ms
        // lets a second, unwanted launch show up as an extra line.
        for (int i = 0; i < 300 && ! record.existsAsFile(); ++i)
            pumpMessages (10);
        pumpMessages (100);
    }

    setenv ("PATH", oldPath.toRawUTF8(), 1);
    juce::StringArray lines;
    // trimEnd drops the final newline, so addLines adds no empty last entry.
    lines.addLines (record.loadFileAsString().trimEnd());
    dir.deleteRecursively();

    // The address as the opener's one argument, exactly once.
    EXPECT_EQ (lines, juce::StringArray (VeskAudioProcessorEditor::routingHelpAddress()));
}

// morphPos 100 dims scale A to 0.35, 0 dims B, and 50 leaves both full. Preset -1 leaves every
// preset button off.
TEST (Editor, OpensOnTheCurrentPresetAndTheMorphsDimming)
{
    struct Case
    {
        float morphPos;
        int preset;
        float alphaA, alphaB;
    };

    const Case cases[] = {
        { 100.0f, 0, 0.35f, 1.0f },
        { 0.0f, 3, 1.0f, 0.35f },
        { 50.0f, -1, 1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.morphPos);
        EditorFixture f;
        setPlain (*f.processor, "morphPos", c.morphPos);
        f.processor->currentPreset = c.preset;
        auto& e = f.open();

        for (size_t i = 0; i < e.presetButtons.size(); ++i)
            EXPECT_EQ (e.presetButtons[i]->getToggleState(), (int) i == c.preset) << i;

        // No fade at opening: the dimming is already in place, a further frame moves nothing.
        EXPECT_FALSE (e.advanceScaleAlpha());
        EXPECT_EQ (e.alphaA, c.alphaA);
        EXPECT_EQ (e.alphaB, c.alphaB);
        // The tolerance covers the rounding of a component's alpha, which JUCE stores in 8 bits
        // (steps of 1/255).
        EXPECT_NEAR (e.keyboardA.getAlpha(), c.alphaA, 0.003f);
        EXPECT_NEAR (e.aVelMaxKnob.getAlpha(), c.alphaA, 0.003f);
        EXPECT_NEAR (e.scaleFieldsA[0]->getAlpha(), c.alphaA, 0.003f);
        EXPECT_NEAR (e.restsB.getAlpha(), c.alphaB, 0.003f);
        EXPECT_NEAR (e.scaleFieldsB[3]->getAlpha(), c.alphaB, 0.003f);
        EXPECT_EQ (e.aRootBox.getAlpha(), 1.0f); // root boxes are never dimmed
        EXPECT_EQ (e.bRootBox.getAlpha(), 1.0f);
    }
}

// The shared look-and-feel stays the desktop default across editor destruction and reopening; the
// same object is returned each time.
TEST (Editor, OneLookAndFeelForEveryEditor)
{
    EditorFixture f;
    f.open();
    auto* first = &juce::Desktop::getInstance().getDefaultLookAndFeel();
    EXPECT_EQ (first, &ui::hardwareLookAndFeel());

    f.editor.reset();
    EXPECT_EQ (&juce::Desktop::getInstance().getDefaultLookAndFeel(), first); // never reset

    f.open();
    EXPECT_EQ (&juce::Desktop::getInstance().getDefaultLookAndFeel(), first);
    EXPECT_EQ (&ui::hardwareLookAndFeel(), first);
}

TEST (Editor, FirstEditorDrawsItsTextsInTheEmbeddedFace)
{
    // As in the app: the window looked up the framework's default face before the editor existed
    // (the look-and-feel object may exist already, so its own construction does not help).
    ui::hardwareLookAndFeel();
    // Removing the default look-and-feel and clearing the typeface cache makes a plain juce::Font
    // resolve the framework's own face, as it would before any editor existed.
    juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
    const auto face = embeddedFace();
    const auto oldFace = juce::Font().getTypefacePtr();
    ASSERT_NE (oldFace->getName(), face->getName()) << "the early lookup";

    EditorFixture f;
    auto& e = f.open();

    // Every label of the panel, the value fields and those inside the widgets.
    int labels = 0;
    // Visits the editor and every descendant, checking each juce::Label found; at least 11 must
    // exist.
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (auto* label = dynamic_cast<juce::Label*> (&c))
        {
            ++labels;
            EXPECT_EQ (label->getFont().getTypefacePtr()->getName(), face->getName()) << label->getText();
        }

        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (e);
    EXPECT_GE (labels, 11);

    // The glyphs: the aOctMin field as painted, against its text drawn the way a label draws it,
    // once in the embedded face and once in the old one.
    auto& field = *e.scaleFieldsA[0];
    ASSERT_FALSE (field.getText().isEmpty());
    // false leaves children out, so only the field's own painting is captured.
    const auto painted = field.createComponentSnapshot (field.getLocalBounds(), false);
    const auto height = ui::hardwareLookAndFeel().getLabelFont (field).getHeight();

    auto drawnIn = [&] (juce::Typeface::Ptr typeface)
    {
        return uitest::paint (field.getWidth(), field.getHeight(), [&] (juce::Graphics& g)
        {
            const auto font = juce::Font (typeface).withHeight (height);
            const auto area = field.getBorderSize().subtractedFrom (field.getLocalBounds());
            g.setColour (field.findColour (juce::Label::textColourId));
            g.setFont (font);
            // Mirrors how a label draws its text: inside its border, in its justification, with as
            // many lines as whole font heights fit (at least 1) and its minimum horizontal scale.
            g.drawFittedText (field.getText(), area, field.getJustificationType(),
                              juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                              field.getMinimumHorizontalScale());
        });
    };

    // Requires real ink, so two blank images cannot match by accident.
    EXPECT_GT (uitest::countInk (painted, painted.getBounds()), 20);
    EXPECT_TRUE (uitest::sameImages (painted, drawnIn (face)));
    EXPECT_FALSE (uitest::sameImages (painted, drawnIn (oldFace)));
}

// On adoption the editor shows the preset and starts a countdown. Each tick decrements it, and
// when it runs out the editor takes a snapshot of all parameter values. Later ticks compare
// current values with that snapshot and clear the preset on a real edit.
TEST (Editor, TimerAdoptsThePresetAndWatchesForEdits)
{
    EditorFixture f;
    auto& p = *f.processor;
    p.currentPreset = -1;
    auto& e = f.open();
    EXPECT_EQ (e.shownPreset, -1);

    // A preset set elsewhere (restored state) is adopted on the next tick.
    p.currentPreset = 5;
    e.timerCallback();
    EXPECT_EQ (e.shownPreset, 5);
    EXPECT_TRUE (e.presetButtons[5]->getToggleState());
    EXPECT_FALSE (e.presetButtons[0]->getToggleState());
    // Adoption set the countdown and the same tick already took it down to 1, so the next tick
    // takes the snapshot.
    EXPECT_EQ (e.snapshotCountdown, 1); // counted down once in the adopting tick
    EXPECT_TRUE (e.presetSnapshot.empty());

    e.timerCallback(); // second tick: the snapshot
    EXPECT_EQ (e.presetSnapshot.size(), (size_t) p.getParameters().size());

    auto* velMax = p.apvts.getParameter ("bVelMax");
    auto* synthVol = p.apvts.getParameter ("synthVol");
    const auto start = synthVol->getValue();

    // Within the tolerance: still the preset.
    synthVol->setValueNotifyingHost (start + 0.0035f);
    e.timerCallback();
    EXPECT_EQ (p.currentPreset.load(), 5);
    EXPECT_TRUE (e.presetButtons[5]->getToggleState());

    // Beyond it: edited.
    velMax->setValueNotifyingHost (velMax->getValue() - 0.02f);
    e.timerCallback();
    // An edit clears the preset in the processor, the shown preset, every toggle and the snapshot.
    EXPECT_EQ (p.currentPreset.load(), -1);
    EXPECT_EQ (e.shownPreset, -1);
    EXPECT_TRUE (e.presetSnapshot.empty());
    for (auto& b : e.presetButtons)
        EXPECT_FALSE (b->getToggleState());

    // A preset click enters the adopted state with four ticks to go.
    p.currentPreset = 3;
    e.shownPreset = 3;
    // Four ticks to go: the first three leave the snapshot empty and the fourth fills it.
    e.snapshotCountdown = 4;
    for (int tick = 1; tick <= 3; ++tick)
    {
        e.timerCallback();
        EXPECT_TRUE (e.presetSnapshot.empty()) << tick;
    }
    e.timerCallback();
    EXPECT_FALSE (e.presetSnapshot.empty());

    // Moving the morph by hand counts as an edit as well.
    setPlain (p, "morphPos", 40.0f);
    e.timerCallback();
    EXPECT_EQ (p.currentPreset.load(), -1);
}

TEST (Editor, TimerShowsTheControlsOfEachMode)
{
    EditorFixture f;
    auto& p = *f.processor;
    auto& e = f.open();

    struct Case
    {
        int mode;
        bool sync, free;
    };

    // Mode 0 shows the sync knobs, 1 the free knobs with their fields, and 2 neither.
    for (const auto& c : { Case { 0, true, false }, Case { 1, false, true }, Case { 2, false, false } })
    {
        SCOPED_TRACE (c.mode);
        setPlain (p, "intervalMode", (float) c.mode);
        setPlain (p, "lengthMode", (float) c.mode);
        e.timerCallback();

        EXPECT_EQ (e.intervalSyncKnob.isVisible(), c.sync);
        EXPECT_EQ (e.intervalFreeKnob.isVisible(), c.free);
        EXPECT_EQ (e.intervalFreeField->isVisible(), c.free);
        EXPECT_EQ (e.lengthSyncKnob.isVisible(), c.sync);
        EXPECT_EQ (e.lengthFreeKnob.isVisible(), c.free);
        EXPECT_EQ (e.lengthFreeField->isVisible(), c.free);
    }

    for (int m : { 0, 1 })
    {
        setPlain (p, "morphDurMode", (float) m);
        e.timerCallback();
        EXPECT_EQ (e.morphDurBarsKnob.isVisible(), m == 0);
        EXPECT_EQ (e.morphDurFreeKnob.isVisible(), m == 1);
        EXPECT_EQ (e.morphDurFreeField->isVisible(), m == 1);
    }
}

TEST (Editor, SweepControlsAreGreyWhileTheSweepIsOff)
{
    EditorFixture f;
    auto& p = *f.processor;
    setPlain (p, "autoSweep", 0.0f);
    auto& e = f.open();

    auto check = [&] (juce::Colour colour)
    {
        EXPECT_EQ (e.morphDurModeSelector.accent, colour);
        EXPECT_EQ (e.morphModeSelector.accent, colour);
        EXPECT_EQ (e.curveSelector.accent, colour);
        EXPECT_EQ (e.morphDurBarsKnob.findColour (juce::Slider::rotarySliderFillColourId), colour);
        EXPECT_EQ (e.morphDurFreeKnob.findColour (juce::Slider::rotarySliderFillColourId), colour);
    };

    // Grey while autoSweep is off; sweepGateState records the last state applied.
    check (juce::Colour (0xff3d4048));
    EXPECT_EQ (e.sweepGateState, 0);

    // The attachment moves the button at once, but the colours change only on the next tick.
    setPlain (p, "autoSweep", 1.0f); // the button follows through its attachment
    EXPECT_TRUE (e.autoSweepButton.getToggleState());
    e.timerCallback();
    check (ui::colors::amber);
    EXPECT_EQ (e.sweepGateState, 1);

    // A click on the button recolours at once.
    e.autoSweepButton.setToggleState (false, juce::sendNotificationSync);
    check (juce::Colour (0xff3d4048));
    e.autoSweepButton.setToggleState (true, juce::sendNotificationSync);
    check (ui::colors::amber);

    setPlain (p, "autoSweep", 0.0f);
    e.timerCallback();
    check (juce::Colour (0xff3d4048));
}

TEST (Editor, DimmingFadesAndFollowsTheSweepWhileItRuns)
{
    EditorFixture f;
    auto& p = *f.processor;
    setPlain (p, "morphPos", 50.0f);
    auto& e = f.open();
    ASSERT_EQ (e.alphaB, 1.0f);

    setPlain (p, "morphPos", 100.0f);
    e.timerCallback();
    EXPECT_EQ (e.alphaTargetA, 0.35f);
    EXPECT_TRUE (e.scaleFade.isTimerRunning());

    int frames = 0;
    // Counts frames until advanceScaleAlpha reports no change. The ASSERT stops a fade that never
    // settles.
    while (e.advanceScaleAlpha())
        ASSERT_LT (++frames, 50);
    // Eleven moving frames plus the final call that returns false make twelve calls.
    EXPECT_EQ (frames + 1, 12); // about 190 ms at 16 ms a frame
    EXPECT_EQ (e.alphaA, 0.35f);
    EXPECT_NEAR (e.keyboardA.getAlpha(), 0.35f, 0.003f);
    // The fade timer started by the tick is stopped, since the test drove its frames by hand.
    e.scaleFade.stopTimer();

    // With the sweep on, the running sweep decides, not the parameter.
    setPlain (p, "autoSweep", 1.0f);
    // With the sweep on, morphDisplay 0 sets A full and B dimmed, though morphPos is still 100.
    p.morphDisplay = 0.0;
    e.timerCallback();
    EXPECT_EQ (e.alphaTargetA, 1.0f);
    EXPECT_EQ (e.alphaTargetB, 0.35f);
}

TEST (Editor, TempoBarInAPluginFollowsTheTempoSource)
{
    {
        EditorFixture f (juce::AudioProcessor::wrapperType_VST3);
        auto& p = *f.processor;
        setPlain (p, "tempoSource", 0.0f);
        auto& e = f.open();

        EXPECT_FALSE (e.tempoBar.isEnabled());
        // In a plug-in with tempoSource 0 the bar is disabled and drawn at 0.4 alpha; with 1 it is
        // enabled and opaque.
        EXPECT_FLOAT_EQ (e.tempoBar.getAlpha(), 0.4f);

        setPlain (p, "tempoSource", 1.0f);
        e.timerCallback();
        EXPECT_TRUE (e.tempoBar.isEnabled());
        EXPECT_FLOAT_EQ (e.tempoBar.getAlpha(), 1.0f);
    }

    EditorFixture app;
    setPlain (*app.processor, "tempoSource", 0.0f);
    auto& e = app.open();
    // In the app the bar stays enabled whatever tempoSource is.
    EXPECT_TRUE (e.tempoBar.isEnabled());
    EXPECT_FLOAT_EQ (e.tempoBar.getAlpha(), 1.0f);
}

TEST (Editor, TempoBarShowsItsValueAndFills)
{
    EditorFixture f;
    setPlain (*f.processor, "internalTempo", 160.0f);
    auto& e = f.open();
    auto& bar = e.tempoBar;

    EXPECT_EQ (bar.getComponentID(), "bpm");
    EXPECT_EQ (bar.getTextFromValue (bar.getValue()), "160 BPM");
    EXPECT_EQ (bar.findColour (juce::Slider::trackColourId), ui::colors::green.withAlpha ((juce::uint8) 0x8c));

    // The progress line along the readout's bottom: lit to half the track at 160 of 20..300.
    const auto image = bar.createComponentSnapshot (bar.getLocalBounds(), false);
    // Starting 8 px above the bottom, moves down to each row greener than the current pick at x
    // 20, ending on the progress line.
    int lineY = bar.getHeight() - 8;
    for (int y = lineY; y < bar.getHeight(); ++y)
        if (image.getPixelAt (20, y).getGreen() > image.getPixelAt (20, lineY).getGreen())
            lineY = y;
    const auto lit = image.getPixelAt (20, lineY);
    const auto unlit = image.getPixelAt (bar.getWidth() - 12, lineY);
    // 160 on 20..300 is (160 - 20) / 280 = 0.5 of the track. x 20 lies in the lit part and width -
    // 12 in the unlit part.
    EXPECT_GT (lit.getGreen(), unlit.getGreen() + 40);
}

TEST (Editor, FieldEditIsOneGesture)
{
    EditorFixture f;
    auto& p = *f.processor;
    setPlain (p, "aOctMin", 3.0f);
    setPlain (p, "morphDurFree", 30.0f);
    auto& e = f.open();

    struct Case
    {
        juce::Label* field;
        const char* id;
        const char* typed;
        float plain;
        const char* shown;
    };

    // Units are parsed case-insensitively: "2 min" and "2 MIN" both give 120 s. A typed -5 ends as
    // 5 s.
    const Case cases[] = {
        { e.scaleFieldsA[0], "aOctMin", "7", 7.0f, "7" },
        { e.morphDurFreeField, "morphDurFree", "2 min", 120.0f, "2.0 min" },
        { e.morphDurFreeField, "morphDurFree", "2 MIN", 120.0f, "2.0 min" },
        { e.intervalFreeField, "intervalFree", "-5", 5.0f, "5.0 s" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        auto& parameter = *p.apvts.getParameter (c.id);
        GestureLog log (parameter);

        typeInto (*c.field, c.typed);

        EXPECT_EQ (log.events, juce::StringArray ({ "begin", "set", "end" }));
        // The tolerance is relative, 0.1 % of the expected plain value.
        EXPECT_NEAR (parameter.convertFrom0to1 (parameter.getValue()), c.plain, 1.0e-3f * c.plain);
        EXPECT_EQ (c.field->getText(), c.shown); // the parameter's own text replaces what was typed
    }

    // The shown text, committed again, is no edit.
    auto& octMin = *p.apvts.getParameter ("aOctMin");
    GestureLog log (octMin);
    // Committing the text already shown sends no gesture and no value.
    typeInto (*e.scaleFieldsA[0], e.scaleFieldsA[0]->getText());
    EXPECT_TRUE (log.events.isEmpty());

    // The field follows the parameter while idle.
    setPlain (p, "aOctMin", 2.0f);
    // While idle, the field text follows parameter changes made elsewhere.
    EXPECT_EQ (e.scaleFieldsA[0]->getText(), "2");
}

TEST (Editor, ButtonsReachTheProcessor)
{
    EditorFixture f;
    auto& p = *f.processor;
    p.transportPlaying = false;
    auto& e = f.open();
    EXPECT_FALSE (e.transportButton.getToggleState());

    e.transportButton.triggerClick();
    // Messages are pumped after each click so the button's asynchronous handling has run before
    // the checks.
    pumpMessages (150);
    EXPECT_TRUE (e.transportButton.getToggleState());
    EXPECT_TRUE (p.transportPlaying.load());

    // Space clicks the same key.
    EXPECT_TRUE (e.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    pumpMessages (150);
    EXPECT_FALSE (p.transportPlaying.load());

    for (int i = 0; i < 2; ++i)
    {
        e.panicButton.triggerClick();
        pumpMessages (150);
        // exchange(false) reads and clears the flag, so the second click must set it again.
        EXPECT_TRUE (p.panicRequested.exchange (false)) << i;
    }

    setPlain (p, "freeze", 0.0f);
    // The attachment writes the button's state into the raw parameter value synchronously.
    e.freezeButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_GT (p.apvts.getRawParameterValue ("freeze")->load(), 0.5f);
}

TEST (Editor, TimerRescansTheMidiDevicesEvery45TicksInTheAppOnly)
{
    FakeMidiDevices devices { "port-1" };
    // The fake device list is installed globally and is removed again at the end of the test.
    vesk::MidiDeviceBackend::install (&devices);

    auto outputBoxOf = [] (VeskAudioProcessorEditor& e) -> juce::ComboBox&
    {
        for (auto* c : e.outputPanel.getChildren())
            if (auto* box = dynamic_cast<juce::ComboBox*> (c))
                return *box;
        // A lambda returning a reference cannot use ASSERT, so a missing list throws, which the
        // test framework reports as a failure.
        throw std::runtime_error ("no OUTPUT list");
    };

    {
        EditorFixture f;
        auto& e = f.open(); // its constructor ran the first tick
        auto& box = outputBoxOf (e);
        const int before = box.getNumItems();
        devices.plugIn ("Synth", "port-2");

        // The constructor's tick counts as the first, so ticks 2..44 must leave the list
        // unchanged.
        for (int tick = 2; tick <= 44; ++tick)
            e.timerCallback();
        EXPECT_EQ (box.getNumItems(), before);

        e.timerCallback(); // the 45th
        EXPECT_EQ (box.getNumItems(), before + 1);
        EXPECT_EQ (box.getItemText (box.getNumItems() - 1), "Synth");
    }

    {
        EditorFixture f (juce::AudioProcessor::wrapperType_VST3);
        auto& e = f.open();
        auto& box = outputBoxOf (e);
        const int before = box.getNumItems();
        devices.plugIn ("Another", "port-3");

        // A plug-in never rescans, even after 100 ticks.
        for (int tick = 0; tick < 100; ++tick)
            e.timerCallback();
        EXPECT_EQ (box.getNumItems(), before);
    }

    vesk::MidiDeviceBackend::install (nullptr);
}
