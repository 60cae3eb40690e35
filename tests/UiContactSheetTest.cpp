/*
 * Paints the hardware-style drawing primitives and the editor widgets in their main visual states
 * onto one large image, and writes it out as a PNG to be checked by eye. The test body paints five
 * rows of unbound primitives and look-and-feel widgets, backed by a small parameter-only
 * processor. It then hands the lower part of the canvas to drawBoundWidgetRows and
 * drawMorphAndOutputRows. Those two build real processors and set their parameters and live state
 * before each widget is built and painted. Every widget is laid out at the origin and placed only
 * by translating the graphics context. The only assertions are that the file is written and passes
 * a size threshold.
 */
#include "UiPixels.h"

#include "EditorWidgetSupport.h"
#include "ParameterTestProcessor.h"
#include "editor/AnimatedButton.h"
#include "editor/CurveSelector.h"
#include "editor/MorphBar.h"
#include "editor/OutputPanel.h"
#include "editor/PianoKeyboard.h"
#include "editor/RestSelector.h"
#include "generator/PluginProcessor.h"
#include "sound/OutputRouting.h"
#include "support/FakeMidiDevices.h"
#include "ui/Hardware.h"
#include "ui/SegmentedSelector.h"
#include "ui/TransportButton.h"

#include <gtest/gtest.h>

namespace
{
// Two choice parameters back the unbound selectors in row 3. Mode defaults to index 1 and sweep to
// index 2, and nothing in this file changes them, so those are the selected segments the sheet
// shows.
juce::AudioProcessorValueTreeState::ParameterLayout sheetLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                              juce::StringArray { "Sync", "Free", "Random" }, 1));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "sweep", 1 }, "Sweep",
                                                              juce::StringArray { "a", "b", "c" }, 2));
    return layout;
}

// Paints a component with its look-and-feel, as the editor would, at (x, y).
void drawComponent (juce::Graphics& g, juce::Component& c, int x, int y)
{
    // Restores the origin on return, so successive calls place components absolutely instead of
    // adding up offsets.
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (x, y);
    c.paintEntireComponent (g, true);
}

void caption (juce::Graphics& g, const juce::String& text, int x, int y)
{
    g.setColour (ui::colors::secondary);
    g.setFont (12.0f);
    // The fixed width of 1000 keeps long captions from being clipped. The height of 14 fits the
    // 12-point font and the 16-pixel gap the callers leave above each widget.
    g.drawText (text, x, y, 1000, 14, juce::Justification::centredLeft);
}

//==============================================================================
// The scale widgets and the morph panel's buttons, bound to a real processor:
// keyboards, rest rows, curve selectors and animated buttons in their main states.
constexpr int boundWidgetRowsHeight = 440;

// One processor is shared by every widget in these rows. Each helper first overwrites the
// parameters and live fields it cares about and then builds its widget, so each widget reflects
// only its own setup. Widgets are locals destroyed right after painting, so later parameter
// changes cannot reach an already-painted one.
void drawBoundWidgetRows (juce::Graphics& g, int top)
{
    VeskAudioProcessor processor;

    // Takes a plain value in the parameter's own range and converts it to the normalised value the
    // host API expects. For example, a root of 6 is mapped through the root parameter's range
    // before being set.
    auto setPlain = [&] (const juce::String& id, float value)
    {
        auto* p = processor.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    };

    // The processor's live state for the next paint: a key or a rest in progress (-1 for none).
    auto live = [&] (int scale, int key, int velocity, int rest)
    {
        // Key indices are offsets from MIDI note 60, so key 4 sounds note 64; -1 means no note is
        // sounding.
        processor.soundingNote = key >= 0 ? 60 + key : -1;
        processor.lastNoteScale = scale;
        processor.lastNoteIndex = key;
        processor.lastVelocity = velocity;
        processor.currentRest = rest;
        processor.currentRestScale = scale;
    };

    auto keyboard = [&] (char letter, int root, std::initializer_list<int> enabled, int key, int velocity,
                         const juce::String& text, int x, int y)
    {
        // All twelve notes are cleared first because the processor is shared. Without this, the
        // third call, which reuses letter 'a', would also keep the notes enabled by the first
        // call.
        for (int i = 0; i < 12; ++i)
            setPlain (params::noteId (letter, i), 0.0f);
        for (auto i : enabled)
            setPlain (params::noteId (letter, i), 1.0f);
        setPlain (juce::String::charToString (letter) + "Root", (float) root);

        // Letter 'a' maps to scale 0 with a purple accent, and any other letter to scale 1 with
        // cyan.
        auto scale = letter == 'a' ? 0 : 1;
        live (scale, key, velocity, -1);
        ui::PianoKeyboard k (processor, letter, scale, scale == 0 ? ui::colors::purple : ui::colors::cyan);
        k.setBounds (0, 0, 421, 98);
        caption (g, text, x, y - 16);
        drawComponent (g, k, x, y);
    };

    ui::hw::brushedMetal (g, { 10.0f, (float) top, 1080.0f, 250.0f }, 10.0f, true);
    keyboard ('a', 0, { 0, 4, 7 }, 4, 127, "keyboard A, root C: C E G on, E sounding at velocity 127", 30, top + 26);
    keyboard ('b', 1, { 0, 3, 5, 10 }, 0, 22, "keyboard B, root C#: black C# sounding at velocity 22", 470, top + 26);
    keyboard ('a', 6, { 0, 2, 4, 5, 7, 9, 11 }, 3, 100, "root F#: major scale, the off A sounding at velocity 100", 30, top + 142);
    keyboard ('b', 11, { 1, 2, 6 }, -1, 0, "root B: nothing sounding", 470, top + 142);

    // Starts 10 pixels below the 250-pixel keyboard panel.
    auto restsTop = top + 260;
    ui::hw::brushedMetal (g, { 10.0f, (float) restsTop, 1080.0f, 170.0f }, 10.0f, true);

    auto rests = [&] (char letter, std::initializer_list<int> enabled, int rest, const juce::String& text, int x, int y)
    {
        // Six rest slots are cleared for the same reason as the notes above; the third call reuses
        // 'a'.
        for (int j = 0; j < 6; ++j)
            setPlain (params::restId (letter, j), 0.0f);
        for (auto j : enabled)
            setPlain (params::restId (letter, j), 1.0f);

        auto scale = letter == 'a' ? 0 : 1;
        // No key is passed, so only the rest state is live while the rest selector paints.
        live (scale, -1, 0, rest);
        ui::RestSelector r (processor, letter, scale, scale == 0 ? ui::colors::purple : ui::colors::cyan);
        r.setBounds (0, 0, 267, 26);
        caption (g, text, x, y - 16);
        drawComponent (g, r, x, y);
    };

    rests ('a', { 1, 3 }, 4, "rests A: 1 and 1/4 on, resting 1/8 (off)", 30, restsTop + 24);
    rests ('b', { 0, 2, 5 }, 2, "rests B: resting 1/2", 320, restsTop + 24);
    rests ('a', { 2, 3, 4 }, -1, "rests A: no rest", 610, restsTop + 24);

    auto curves = [&] (int curve, juce::Colour accent, const juce::String& text, int x, int y, int frames)
    {
        // Resetting to curve 0 before building the selector, then switching to the target curve,
        // gives the selector a change to animate from.
        setPlain ("morphCurve", 0.0f);
        ui::CurveSelector c (*processor.apvts.getParameter ("morphCurve"), accent);
        c.setBounds (0, 0, 298, 26);
        setPlain ("morphCurve", (float) curve);
        // Timer callbacks are driven by hand to step the animation deterministically. Twenty
        // frames lets it run on, while two catches it in mid-transition, as the third caption
        // says.
        for (int i = 0; i < frames; ++i)
            c.getAnimator().timerCallback();
        // Stopped so no real timer fires on the widget after painting.
        c.getAnimator().stopTimer();
        caption (g, text, x, y - 16);
        drawComponent (g, c, x, y);
    };

    curves (1, ui::colors::amber, "curve: Exponential, sweep on", 30, restsTop + 80, 20);
    curves (2, juce::Colour (0xff3d4048), "curve: S-Curve, sweep off", 350, restsTop + 80, 20);
    curves (3, ui::colors::amber, "curve: Linear to Logarithmic, 2 frames in", 670, restsTop + 80, 2);

    caption (g, "animated buttons: off / half / lit", 30, restsTop + 116);
    int bx = 30;
    // Steps 0, 2 and 10 give the off, half and lit frames from the caption.
    for (auto steps : { 0, 2, 10 })
    {
        ui::AnimatedButton b ("AUTO-SWEEP");
        b.setColour (juce::TextButton::buttonOnColourId, ui::colors::amber);
        b.setBounds (0, 0, 140, 28);
        // Passing through buttonOver before buttonNormal leaves each button in the state it would
        // have after the mouse left it.
        b.setState (juce::Button::buttonOver);
        b.setState (juce::Button::buttonNormal);
        // Only the animated cases are toggled on; steps = 0 paints the plain off button.
        b.setToggleState (steps > 0, juce::dontSendNotification);
        for (int i = 0; i < steps; ++i)
            b.timerCallback();
        b.stopTimer();
        drawComponent (g, b, bx, restsTop + 134);
        // 140-pixel buttons plus a 10-pixel gap. After three buttons bx is 480, where the freeze
        // button is drawn.
        bx += 150;
    }

    ui::AnimatedButton freeze ("FREEZE");
    freeze.setColour (juce::TextButton::buttonOnColourId, ui::colors::ice);
    freeze.setBounds (0, 0, 80, 26);
    // Toggled on without any timer callbacks, unlike the loop above.
    freeze.setToggleState (true, juce::dontSendNotification);
    drawComponent (g, freeze, bx, restsTop + 135);
}

// --- Morph bar and output panel rows -----------------------------------------------------

constexpr int morphOutputBlockHeight = 520;

std::unique_ptr<VeskAudioProcessor> sheetProcessor (juce::AudioProcessor::WrapperType type)
{
    // The wrapper type is passed through so panels can be built as stand-alone or plug-in;
    // isStandaloneLike, used below, depends on it.
    return widgettest::makeProcessor (type);
}

// Writes count deterministic history entries. Every fifth entry (i % 5 == 4) is a rest whose low
// bits are i % 6. The others are notes from 48 to 71, from (i * 7) % 24. Every third entry carries
// the scale-B flag. Velocity runs from 40 to 126, shifted into place. For example, i = 0 gives
// note 48, scale B, velocity 40; i = 4 gives rest 4, scale A, velocity 40 + 52 = 92.
void fillSheetHistory (VeskAudioProcessor& p, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const bool rest = i % 5 == 4;
        const int low = rest ? i % 6 : 48 + (i * 7) % 24;
        const int entry = low | (i % 3 == 0 ? VeskAudioProcessor::historyScaleB : 0)
                          | (rest ? VeskAudioProcessor::historyRest : 0)
                          | ((40 + (i * 13) % 87) << VeskAudioProcessor::historyVelocityShift);
        // The index wraps at historySize, so a count above it overwrites the earliest slots
        // instead of overrunning the array.
        p.noteHistory[(size_t) (i % VeskAudioProcessor::historySize)].store (entry);
    }
    // The count is stored after the entries and is not clamped to historySize.
    p.noteHistoryCount.store (count);
}

// Morph bars at 0, 62.5 and 100 % and during a sweep; output panels with the engine on at a
// few levels and off, stand-alone with devices and in a plug-in, with an empty and a full
// history, and one too short for the history. Drawn from y down.
void drawMorphAndOutputRows (juce::Graphics& g, int y)
{
    ui::hw::brushedMetal (g, { 10.0f, (float) y, 1080.0f, 80.0f }, 10.0f, true);
    caption (g, "morph bar: 0 % / 62.5 % / 100 % / sweeping at 40 % (morphPos 80)", 30, y + 4);

    struct BarState { float pos; bool sweep; double shown; };
    // In the sweeping case the displayed position (40) differs on purpose from the morphPos
    // parameter (80). This shows the bar drawing morphDisplay rather than the parameter.
    const BarState bars[] = { { 0.0f, false, 0.0 }, { 62.5f, false, 0.0 }, { 100.0f, false, 0.0 }, { 80.0f, true, 40.0 } };

    for (int i = 0; i < 4; ++i)
    {
        // A fresh processor for each bar keeps one bar's parameters from leaking into the next.
        auto p = sheetProcessor (juce::AudioProcessor::wrapperType_Standalone);
        widgettest::setPlain (*p, "morphPos", bars[i].pos);
        widgettest::setPlain (*p, "autoSweep", bars[i].sweep ? 1.0f : 0.0f);
        p->morphDisplay.store (bars[i].shown);

        ui::MorphBar bar (*p);
        bar.setBounds (0, 0, 250, 40);
        drawComponent (g, bar, 30 + i * 265, y + 26);
    }

    const int py = y + 90;
    ui::hw::brushedMetal (g, { 10.0f, (float) py, 1080.0f, 420.0f }, 10.0f, true);
    caption (g, "output: on 0 dBFS + note + full history / on -12 dB, nothing played / MIDI device, rest / "
                "plug-in MIDI to DAW, stopped / on -40 dB, short", 30, py + 4);

    // Installed for the rest of the function, so these two port names are present while every
    // panel below is built and painted.
    FakeMidiDevices devices { "port-1", "port-2" };
    ScopedFakeMidiDevices installed (devices);

    struct PanelState
    {
        juce::AudioProcessor::WrapperType type;
        const char* output;
        float peakDb;
        // A value of -1 in sounding, rest or last means none; history is the number of entries
        // passed to fillSheetHistory.
        int sounding, rest, last, history, height;
        bool playing;
    };
    const PanelState panels[] = {
        { juce::AudioProcessor::wrapperType_Standalone, "synth", 0.0f, 60, -1, 60, 200, 390, true },
        { juce::AudioProcessor::wrapperType_Standalone, "piano", -12.0f, -1, -1, -1, 0, 390, false },
        { juce::AudioProcessor::wrapperType_Standalone, "port-2", -100.0f, -1, 3, 67, 12, 390, true },
        { juce::AudioProcessor::wrapperType_VST3, "", -100.0f, -1, -1, 72, 5, 390, false },
        { juce::AudioProcessor::wrapperType_Standalone, "synth:organ", -40.0f, 109, -1, 109, 30, 200, true },
    };

    for (int i = 0; i < 5; ++i)
    {
        const auto& s = panels[i];
        auto p = sheetProcessor (s.type);
        // Sets synthOn, flavour and midiOutputTarget from the output string and the wrapper type.
        // It must run before the panel is constructed so the panel sees the chosen output.
        vesk::applyOutputChoice (s.output, p->synthOn, p->flavour, p->midiOutputTarget, p->isStandaloneLike());
        // Converts dBFS to linear amplitude: 0 dB gives 1.0, -12 dB about 0.251, and -40 dB 0.01.
        // Anything below -90, as in the -100 entries, is stored as exact silence.
        p->outputPeak.store (s.peakDb < -90.0f ? 0.0f : std::pow (10.0f, s.peakDb / 20.0f));
        p->soundingNote.store (s.sounding);
        p->currentRest.store (s.rest);
        p->lastNote.store (s.last);
        // Only the fifth panel reports its last note from scale B.
        p->lastNoteScale.store (i == 4 ? 1 : 0);
        p->lastVelocity.store (100);
        p->isPlaying.store (s.playing);
        p->currentPpq.store (7.5);
        fillSheetHistory (*p, s.history);

        ui::OutputPanel panel (*p);
        // The fifth panel's height of 200, against 390 for the others, is the panel too short for
        // its history.
        panel.setBounds (0, 0, 200, s.height);
        // 200-pixel panels with a 12-pixel gap.
        drawComponent (g, panel, 30 + i * 212, py + 24);
    }
}
}

// Renders every primitive and widget in its main states onto one sheet for
// review by eye; the PNG lands in the build folder's test-output.
TEST (UiContactSheet, RendersEveryPrimitiveAndWidget)
{
    // Keeps the hardware look-and-feel installed for the whole test, so the stock JUCE buttons,
    // sliders and combo box in row 4 are drawn with it. The returned reference is then used to
    // draw the popup menu header directly.
    uitest::HardwareLookAndFeelScope lookAndFeel;
    auto& lnf = ui::hardwareLookAndFeel();

    ParameterTestProcessor processor (sheetLayout());
    // The height is 900 for the five primitive rows, plus 440 and 520 for the bound blocks, which
    // gives 1860.
    const int W = 1100, H = 900 + boundWidgetRowsHeight + morphOutputBlockHeight;

    auto sheet = uitest::paint (W, H, [&] (juce::Graphics& g)
    {
        ui::hw::brushedMetal (g, { 0.0f, 0.0f, (float) W, (float) H }, 16.0f, false);

        // Row 1: keys off, lit, hovered, pressed, half lit, bright and dark accents.
        ui::hw::brushedMetal (g, { 10.0f, 10.0f, 1080.0f, 130.0f }, 10.0f, true);
        ui::hw::screw (g, { 20.0f, 20.0f }, 42.0f);
        ui::hw::screw (g, { 1080.0f, 20.0f }, -20.0f);
        caption (g, "keys: off / lit / hover / pressed / half / purple / bloom", 30, 14);

        struct KeyState { const char* text; float lit; juce::Colour accent; bool highlighted, down; };
        const KeyState keys[] = {
            { "OFF", 0.0f, ui::colors::green, false, false },
            { "LIT", 1.0f, ui::colors::green, false, false },
            { "HOVER", 0.0f, ui::colors::green, true, false },
            { "PRESSED", 1.0f, ui::colors::playing, false, true },
            { "HALF", 0.5f, ui::colors::amber, false, false },
            { "SCALE A", 1.0f, ui::colors::purple, false, false },
        };

        for (int i = 0; i < (int) std::size (keys); ++i)
        {
            juce::Rectangle<float> r (30.0f + (float) i * 130.0f, 50.0f, 110.0f, 34.0f);
            // button paints the key face and returns the colour to use for its label text.
            auto label = ui::hw::button (g, r, keys[i].lit, keys[i].accent, keys[i].highlighted, keys[i].down);
            g.setColour (label);
            g.setFont (13.0f);
            g.drawText (keys[i].text, r, juce::Justification::centred);
        }

        // This component only supplies bounds for keyBloom and button; it is never added to a
        // parent.
        juce::Component bloomed;
        bloomed.setBounds (830, 50, 110, 34);
        ui::hw::keyBloom (g, bloomed, ui::colors::amber, 1.0f);
        g.setColour (ui::hw::button (g, bloomed.getBounds().toFloat(), 1.0f, ui::colors::amber, false, false));
        g.drawText ("AUTO-SWEEP", bloomed.getBounds(), juce::Justification::centred);

        ui::hw::insetWell (g, { 960.0f, 50.0f, 110.0f, 34.0f }, 6.0f);
        g.setFont (juce::Font (14.0f));
        ui::hw::glowText (g, "Glow text", { 970, 95, 120, 30 }, juce::Justification::centredLeft, ui::colors::cyan, 6);

        // Row 2: knobs.
        ui::hw::brushedMetal (g, { 10.0f, 150.0f, 1080.0f, 150.0f }, 10.0f, true);
        caption (g, "knobs: 0 / 0.35 / 1 / bipolar 0.25 / bipolar 0.5 / bipolar 0.9 / dimmed", 30, 154);
        struct KnobState { float pos; juce::Colour accent; bool bipolar; };
        const KnobState knobs[] = {
            { 0.0f, ui::colors::purple, false }, { 0.35f, ui::colors::purple, false }, { 1.0f, ui::colors::cyan, false },
            { 0.25f, ui::colors::amber, true }, { 0.5f, ui::colors::amber, true }, { 0.9f, ui::colors::amber, true },
            { 0.6f, ui::colors::text.withAlpha ((juce::uint8) 0x73), false },
        };
        // 110-pixel knobs on a 120-pixel pitch.
        for (int i = 0; i < (int) std::size (knobs); ++i)
            ui::hw::knob (g, { 30.0f + (float) i * 120.0f, 175.0f, 110.0f, 110.0f }, knobs[i].pos, knobs[i].accent, knobs[i].bipolar);

        ui::hw::knob (g, { 880.0f, 195.0f, 60.0f, 60.0f }, 0.7f, ui::colors::green, false);
        ui::hw::knob (g, { 960.0f, 205.0f, 40.0f, 40.0f }, 0.2f, ui::colors::green, false);

        // Row 3: selectors (normal, vertical, grey accent, disabled) and transport.
        ui::hw::brushedMetal (g, { 10.0f, 310.0f, 1080.0f, 160.0f }, 10.0f, true);
        caption (g, "selectors: row / vertical / grey accent / disabled; transport: stopped / hover / playing / pressed", 30, 314);

        // Row and column are bound to the same mode parameter, so both show the same selected
        // segment and differ only in orientation.
        ui::SegmentedSelector row (*processor.apvts.getParameter ("mode"), { "Sync", "Free", "Random" }, ui::colors::text, {});
        row.setBounds (0, 0, 240, 32);
        drawComponent (g, row, 30, 340);

        ui::SegmentedSelector column (*processor.apvts.getParameter ("mode"), { "Sync", "Free", "Random" }, ui::colors::text, {});
        column.vertical = true;
        column.setBounds (0, 0, 80, 110);
        drawComponent (g, column, 290, 340);

        ui::SegmentedSelector grey (*processor.apvts.getParameter ("sweep"),
                                    { juce::String::fromUTF8 ("A \xe2\x86\x92 B"), juce::String::fromUTF8 ("A \xe2\x86\x92 B \xe2\x86\xbb"),
                                      juce::String::fromUTF8 ("A \xe2\x87\x84 B") },
                                    juce::Colour (0xff3d4048), {});
        grey.setBounds (0, 0, 270, 32);
        drawComponent (g, grey, 390, 340);

        // Same parameter and labels as the grey selector; only the accent colour differs.
        ui::SegmentedSelector amber (*processor.apvts.getParameter ("sweep"),
                                     { juce::String::fromUTF8 ("A \xe2\x86\x92 B"), juce::String::fromUTF8 ("A \xe2\x86\x92 B \xe2\x86\xbb"),
                                       juce::String::fromUTF8 ("A \xe2\x87\x84 B") },
                                     ui::colors::amber, {});
        amber.setBounds (0, 0, 270, 32);
        drawComponent (g, amber, 390, 390);

        // Disabling the parent makes the child report itself disabled, so the selector paints its
        // disabled look. The child itself is still the one drawn. It is given only two labels
        // against the three choices of mode.
        juce::Component disabledParent;
        disabledParent.setBounds (0, 0, 240, 32);
        ui::SegmentedSelector disabled (*processor.apvts.getParameter ("mode"), { "Host", "Free-Run" }, ui::colors::text, {});
        disabled.setBounds (0, 0, 240, 32);
        disabledParent.addAndMakeVisible (disabled);
        disabledParent.setEnabled (false);
        drawComponent (g, disabled, 30, 400);

        // paintButton is called directly so the highlighted and down flags can be set without a
        // mouse. The grid is 2 by 2, with columns from i % 2 and rows from i / 2. The toggle is on
        // for i >= 2, giving stopped, hover, playing and playing-pressed.
        ui::TransportButton transport ("transport");
        transport.setBounds (0, 0, 96, 32);
        const std::pair<bool, bool> transportStates[] = { { false, false }, { true, false }, { false, false }, { false, true } };
        for (int i = 0; i < 4; ++i)
        {
            transport.setToggleState (i >= 2, juce::dontSendNotification);
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (690 + (i % 2) * 105, 340 + (i / 2) * 50);
            transport.paintButton (g, transportStates[i].first, transportStates[i].second);
        }

        // Row 4: look-and-feel widgets.
        ui::hw::brushedMetal (g, { 10.0f, 480.0f, 1080.0f, 200.0f }, 10.0f, true);
        caption (g, "look-and-feel: text buttons, switches, combo, bars, bpm readout, menu header", 30, 484);

        juce::TextButton off ("Save"), on ("Freeze"), menu (juce::String::fromUTF8 ("\xe2\x8b\xaf"));
        on.setToggleState (true, juce::dontSendNotification);
        on.setColour (juce::TextButton::buttonOnColourId, ui::colors::ice);
        int bx = 30;
        for (auto* b : { &off, &on, &menu })
        {
            // The menu button is 34 pixels wide and the others 90; each is followed by a 10-pixel
            // gap.
            b->setBounds (0, 0, b == &menu ? 34 : 90, 28);
            drawComponent (g, *b, bx, 510);
            bx += b->getWidth() + 10;
        }

        juce::ToggleButton switchOff ("Sync to host"), switchOn ("Synth on"), switchHalf ("Half");
        switchOn.setToggleState (true, juce::dontSendNotification);
        // The half switch is set apart only by the litAmt component property of 0.5.
        switchHalf.getProperties().set ("litAmt", 0.5);
        int sx = 290;
        for (auto* b : { &switchOff, &switchOn, &switchHalf })
        {
            b->setBounds (0, 0, 140, 26);
            drawComponent (g, *b, sx, 510);
            sx += 150;
        }

        juce::ComboBox combo;
        combo.addItem ("Built-in synth", 1);
        combo.setSelectedId (1, juce::dontSendNotification);
        combo.setBounds (0, 0, 200, 28);
        drawComponent (g, combo, 30, 560);

        juce::Slider bar (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        bar.setRange (0.0, 1.0);
        bar.setValue (0.6, juce::dontSendNotification);
        bar.setBounds (0, 0, 200, 24);
        drawComponent (g, bar, 250, 562);

        juce::Slider tinted (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        tinted.setRange (0.0, 1.0);
        tinted.setValue (0.3, juce::dontSendNotification);
        tinted.setColour (juce::Slider::trackColourId, ui::colors::amber);
        tinted.setBounds (0, 0, 200, 24);
        drawComponent (g, tinted, 250, 600);

        juce::Slider bpm (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        // Shares the "bpm" component ID with the dimmed slider below, for the bpm readout named in
        // the caption.
        bpm.setComponentID ("bpm");
        bpm.setRange (20.0, 300.0, 1.0);
        bpm.setValue (120.0, juce::dontSendNotification);
        bpm.setTextValueSuffix (" BPM");
        bpm.setBounds (0, 0, 120, 40);
        drawComponent (g, bpm, 480, 555);

        juce::Component dimParent;
        juce::Slider bpmDim (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        bpmDim.setComponentID ("bpm");
        bpmDim.setRange (20.0, 300.0, 1.0);
        bpmDim.setValue (96.0, juce::dontSendNotification);
        bpmDim.setBounds (0, 0, 120, 40);
        dimParent.addAndMakeVisible (bpmDim);
        // The same disabled-parent technique as the selector row, so bpmDim paints disabled.
        dimParent.setEnabled (false);
        drawComponent (g, bpmDim, 620, 555);

        juce::Slider rotary (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        rotary.setRange (-24.0, 24.0);
        rotary.setValue (-10.0, juce::dontSendNotification);
        rotary.setColour (juce::Slider::rotarySliderFillColourId, ui::colors::cyan);
        rotary.setBounds (0, 0, 70, 70);
        drawComponent (g, rotary, 770, 540);

        {
            // No menu is open, so the background, section header and one item are drawn by hand
            // with the look-and-feel's own colour and font. The saved state restores colour and
            // font afterwards.
            juce::Graphics::ScopedSaveState state (g);
            g.setColour (lnf.findColour (juce::PopupMenu::backgroundColourId));
            g.fillRect (870, 540, 200, 60);
            lnf.drawPopupMenuSectionHeader (g, { 870, 540, 200, 28 }, "Factory presets");
            g.setFont (lnf.getPopupMenuFont());
            g.setColour (ui::colors::text);
            g.drawText ("Check for updates...", 882, 570, 180, 24, juce::Justification::centredLeft);
        }

        // Row 5: LCD with keybed (partly lit, fully lit, black key lit) and scan lines.
        ui::hw::brushedMetal (g, { 10.0f, 690.0f, 1080.0f, 200.0f }, 10.0f, true);
        caption (g, "LCD, keybeds: E4 at 0.5 / C5 full + F#3 black at 0.7 / partial range from C#", 30, 694);

        juce::Rectangle<float> screen (30.0f, 715.0f, 400.0f, 54.0f);
        // The LCD tint is the led colour moved 38 % toward purple.
        ui::hw::lcd (g, screen, ui::hw::led.interpolatedWith (ui::colors::purple, 0.38f));
        g.setFont (juce::Font (30.0f, juce::Font::bold));
        ui::hw::glowText (g, "C#4", { 45, 715, 120, 54 }, juce::Justification::centredLeft,
                          ui::colors::purple.brighter (0.35f), 7);
        // Drawn after the glowing text so the scan lines lie over it.
        ui::hw::lcdScanlines (g, screen);

        // Each keybed spans the given MIDI range and asks the lambda for each note's light level
        // from 0 to 1. Here only note 64 lights, at 0.5.
        ui::hw::keybed (g, { 450.0f, 715.0f, 620.0f, 38.0f }, 21, 108,
                        [] (int n) { return n == 64 ? 0.5f : 0.0f; }, ui::colors::purple);
        ui::hw::keybed (g, { 30.0f, 790.0f, 620.0f, 38.0f }, 21, 108,
                        [] (int n) { return n == 72 ? 1.0f : (n == 54 ? 0.7f : 0.0f); }, ui::colors::cyan);
        // The narrower range 49 to 72 is the partial keybed. Note 60 lies outside that range, so
        // only note 61 shows.
        ui::hw::keybed (g, { 670.0f, 790.0f, 400.0f, 60.0f }, 49, 72,
                        [] (int n) { return n == 61 ? 1.0f : (n == 60 ? 0.1f : 0.0f); }, ui::colors::amber);

        // The bound rows start below the 900 pixels used by the five rows above.
        drawBoundWidgetRows (g, 900);
        drawMorphAndOutputRows (g, 900 + boundWidgetRowsHeight);
    });

    auto dir = juce::File (VESK_TEST_OUTPUT_DIR);
    // Also passes when the directory already exists.
    ASSERT_TRUE (dir.createDirectory());
    auto file = dir.getChildFile ("ui-contact-sheet.png");
    // FileOutputStream appends to an existing file, so a stale sheet from an earlier run is
    // removed first.
    file.deleteFile();

    {
        // Scoped so the stream is flushed and closed before the file size is read.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
    }

    // A coarse check that a non-trivial PNG was written; the image itself is only checked by eye.
    EXPECT_GT (file.getSize(), 10000);
}
