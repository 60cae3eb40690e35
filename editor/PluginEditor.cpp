/*
 * Builds the plugin's main window: two keyboards, rest controls, timing and morph selectors, range
 * knobs, preset and transport buttons, all placed in mainView and bound to the processor's
 * parameter tree. Controls request repaints of mainView through repaintPanel, clipped to its
 * bounds; buttons with glows repaint an area 18 pixels wider on each side. A timer drives periodic
 * updates. The ShowingWatcher pauses that timer while the window is hidden, probes for it to
 * reappear, and resumes with an immediate tick. Standalone builds keep keyboard focus for the
 * space-bar transport, while plugin builds strip focus from every control and hand keys back to
 * the host after each click.
 */
#include "editor/PluginEditor.h"

#include "editor/EditorLayout.h"
#include "generator/FactoryPresets.h"
#include "ui/Colors.h"
#include "ui/HardwareLookAndFeel.h"
#include "ui/NativeWindow.h"
#include "ui/UpdateCheck.h"
#include "ui/WebLauncher.h"

namespace
{
juce::RangedAudioParameter& parameterOf (VeskAudioProcessor& p, const juce::String& id)
{
    // Serves the selectors built in the constructor's initializer list, which take a parameter
    // reference.
    auto* parameter = p.apvts.getParameter (id);
    jassert (parameter != nullptr); // every ID the editor binds is in the layout
    return *parameter;
}

juce::String utf8 (const char* text)
{
    // Reads the bytes as UTF-8, which the non-ASCII labels in this file need.
    return juce::String (juce::CharPointer_UTF8 (text));
}

const juce::StringArray& morphModeLabels()
{
    // A function-local static is built once, on first use, so the references handed to the
    // selector stay valid. The three labels pair by index with the three tooltips below.
    static const juce::StringArray labels { utf8 ("A \xe2\x86\x92 B"), utf8 ("A \xe2\x86\x92 B \xe2\x86\xbb"),
                                            utf8 ("A \xe2\x87\x84 B") };
    return labels;
}

const juce::StringArray& morphModeTooltips()
{
    static const juce::StringArray tips { "One-Shot: travel to B, then stay there",
                                          "Loop: travel to B, jump back to A, repeat",
                                          "Bounce: back and forth between A and B" };
    return tips;
}

void styleAsKnob (juce::Slider& s)
{
    s.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // The arc runs from 1.25π to 2.75π, a 1.5π sweep, and true stops the drag at both ends instead
    // of wrapping.
    s.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

void setButtonColours (juce::Button& b, juce::Colour button, juce::Colour on, juce::Colour textOff, juce::Colour textOn)
{
    b.setColour (juce::TextButton::buttonColourId, button);
    b.setColour (juce::TextButton::buttonOnColourId, on);
    b.setColour (juce::TextButton::textColourOffId, textOff);
    b.setColour (juce::TextButton::textColourOnId, textOn);
}

// Installs the one hardware look-and-feel as the application-wide default. Typefaces looked up
// before it was the default stay cached with the framework's own face, and every plain font made
// while such a face is cached takes it at once; so the cache is emptied whenever the default
// changes, and this runs before any control (and any font of theirs) exists.
VeskAudioProcessor& withHardwareLookAndFeel (VeskAudioProcessor& p)
{
    auto& desktop = juce::Desktop::getInstance();
    auto& lookAndFeel = ui::hardwareLookAndFeel();

    // Changes the default only when it differs, so opening another editor neither reinstalls it
    // nor clears the cache again.
    if (&desktop.getDefaultLookAndFeel() != &lookAndFeel)
    {
        desktop.setDefaultLookAndFeel (&lookAndFeel);
        juce::Typeface::clearTypefaceCache();
    }

    // Returns the processor so this can run inside the base-class initializer, before the base and
    // any member control are constructed.
    return p;
}
} // namespace

//==============================================================================
VeskAudioProcessorEditor::MainView::MainView (VeskAudioProcessorEditor& owner) : editor (&owner) {}
VeskAudioProcessorEditor::MainView::~MainView() = default;

void VeskAudioProcessorEditor::MainView::paint (juce::Graphics& g)
{
    // The editor paints the panel backgrounds inside mainView, so repaintPanel's requests on
    // mainView redraw them.
    editor->paintMain (g);
}

//==============================================================================
VeskAudioProcessorEditor::HelpLink::HelpLink() = default;
VeskAudioProcessorEditor::HelpLink::~HelpLink() = default;

void VeskAudioProcessorEditor::HelpLink::clicked()
{
    // Passes the full URL string, including any query parameters, to the launcher.
    ui::openWebPage (getURL().toString (true));
}

juce::String VeskAudioProcessorEditor::routingHelpAddress()
{
    // Appends a fragment to the product page for this product's slug.
    return ui::update::productPage (ui::update::builtInServer(), VESK_PRODUCT_SLUG) + "#troubleshooting";
}

juce::Rectangle<int> VeskAudioProcessorEditor::glowRegion (const juce::Component& c)
{
    const auto b = c.getBounds();
    // Grows the bounds by 18 pixels on each side and clamps the size at 0: a 100 x 30 button at
    // (50, 40) gives (32, 22, 136, 66).
    return { b.getX() - 18, b.getY() - 18, juce::jmax (0, b.getWidth() + 36), juce::jmax (0, b.getHeight() + 36) };
}

void VeskAudioProcessorEditor::repaintPanel (juce::Rectangle<int> r)
{
    // Clipped to mainView; nothing is repainted when the rectangle misses it.
    const auto area = r.getIntersection (mainView.getLocalBounds());

    if (! area.isEmpty())
        mainView.repaint (area);
}

//==============================================================================
VeskAudioProcessorEditor::VeskAudioProcessorEditor (VeskAudioProcessor& p)
    : juce::AudioProcessorEditor (withHardwareLookAndFeel (p)),
      processor (p),
      mainView (*this),
      keyboardA (p, 'a', 0, ui::colors::purple),
      keyboardB (p, 'b', 1, ui::colors::cyan),
      restsA (p, 'a', 0, ui::colors::purple),
      restsB (p, 'b', 1, ui::colors::cyan),
      intervalModeSelector (parameterOf (p, "intervalMode"), params::timingModes, ui::colors::text, {}),
      lengthModeSelector (parameterOf (p, "lengthMode"), params::timingModes, ui::colors::text, {}),
      morphBar (p),
      autoSweepButton ("AUTO-SWEEP"),
      morphDurModeSelector (parameterOf (p, "morphDurMode"), params::morphDurModes, ui::colors::amber, {}),
      morphModeSelector (parameterOf (p, "morphMode"), morphModeLabels(), ui::colors::amber, morphModeTooltips()),
      curveSelector (parameterOf (p, "morphCurve"), ui::colors::amber),
      tempoSourceSelector (parameterOf (p, "tempoSource"), params::tempoSources, ui::colors::text, {}),
      freezeButton ("FREEZE"),
      panicButton ("PANIC"),
      transportButton ("transport"),
      standalone (p.isStandaloneLike()),
      outputPanel (p),
      saveButton ("Save"),
      loadButton ("Load"),
      tooltipWindow (this, 400)
{
    // Keyboards, rest controls and the two timing-mode selectors are added first.
    for (auto* c : std::initializer_list<juce::Component*> { &keyboardA, &keyboardB, &restsA, &restsB,
                                                              &intervalModeSelector, &lengthModeSelector })
        mainView.addAndMakeVisible (*c);

    for (auto* selector : { &intervalModeSelector, &lengthModeSelector })
    {
        // The orientation is set after construction, so each selector is repainted to show it.
        selector->vertical = true;
        selector->repaint();
    }

    for (auto* c : std::initializer_list<juce::Component*> { &morphBar, &morphDurModeSelector, &morphModeSelector,
                                                              &curveSelector, &tempoSourceSelector, &outputPanel })
        mainView.addAndMakeVisible (*c);

    // Range knobs: a function of the constructor, as only it builds them.
    auto setupKnob = [this] (juce::Slider& s, const juce::String& id, juce::Colour colour)
    {
        styleAsKnob (s);
        s.setColour (juce::Slider::rotarySliderFillColourId, colour);
        s.setVelocityBasedMode (false);
        s.onValueChange = [this]
        {
            repaintPanel (scaleBoundsA);
            repaintPanel (scaleBoundsB);
        };
        mainView.addAndMakeVisible (s);
        sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts, id, s));
    };

    setupKnob (aOctMinKnob, "aOctMin", ui::colors::purple);
    setupKnob (aOctMaxKnob, "aOctMax", ui::colors::purple);
    setupKnob (aVelMinKnob, "aVelMin", ui::colors::purple);
    setupKnob (aVelMaxKnob, "aVelMax", ui::colors::purple);
    setupKnob (bOctMinKnob, "bOctMin", ui::colors::cyan);
    setupKnob (bOctMaxKnob, "bOctMax", ui::colors::cyan);
    setupKnob (bVelMinKnob, "bVelMin", ui::colors::cyan);
    setupKnob (bVelMaxKnob, "bVelMax", ui::colors::cyan);

    const auto timingFill = ui::colors::text.withAlpha ((juce::uint8) 0xe6);
    auto repaintTiming = [this] { repaintPanel (timingBounds); };
    auto repaintMorph = [this] { repaintPanel (morphBounds); };

    // The free-time knobs are then given knob style, the timing fill colour and a timing-panel
    // repaint.
    setupSlider (intervalFreeKnob, "intervalFree", ui::colors::text);
    setupSlider (lengthFreeKnob, "lengthFree", ui::colors::text);

    for (auto* s : { &intervalFreeKnob, &lengthFreeKnob })
    {
        styleAsKnob (*s);
        s->setColour (juce::Slider::rotarySliderFillColourId, timingFill);
        s->onValueChange = repaintTiming;
    }

    for (auto* s : { &morphDurBarsKnob, &morphDurFreeKnob })
    {
        styleAsKnob (*s);
        s->setColour (juce::Slider::rotarySliderFillColourId, ui::colors::amber);
        s->onValueChange = repaintMorph;
        mainView.addAndMakeVisible (*s);
    }

    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts, "morphDurBars", morphDurBarsKnob));
    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts, "morphDurFree", morphDurFreeKnob));

    // Set after the attachments, which install value texts of their own.
    morphDurBarsKnob.textFromValueFunction = [] (double v) { return vesk::morphDurBarsText (v); };
    morphDurFreeKnob.textFromValueFunction = [] (double v) { return vesk::morphDurFreeText (v); };
    morphDurBarsKnob.updateText();
    morphDurFreeKnob.updateText();

    using KnobId = std::pair<juce::Slider*, const char*>;

    // One value field per range knob, kept per scale.
    for (auto [knob, id] : { KnobId { &aOctMinKnob, "aOctMin" }, KnobId { &aOctMaxKnob, "aOctMax" },
                             KnobId { &aVelMinKnob, "aVelMin" }, KnobId { &aVelMaxKnob, "aVelMax" } })
        scaleFieldsA.push_back (addValueField (*knob, id, {}));

    for (auto [knob, id] : { KnobId { &bOctMinKnob, "bOctMin" }, KnobId { &bOctMaxKnob, "bOctMax" },
                             KnobId { &bVelMinKnob, "bVelMin" }, KnobId { &bVelMaxKnob, "bVelMax" } })
        scaleFieldsB.push_back (addValueField (*knob, id, {}));

    // Runs before the free-time fields exist, so only the eight scale fields take this gap; each
    // later field's gap is set one by one below.
    for (auto& f : fieldPositions)
        f.gap = 10;

    intervalFreeField = addValueField (intervalFreeKnob, "intervalFree", vesk::parseTimeText);
    fieldPositions.back().gap = 16;
    lengthFreeField = addValueField (lengthFreeKnob, "lengthFree", vesk::parseTimeText);
    fieldPositions.back().gap = 16;
    morphDurFreeField = addValueField (morphDurFreeKnob, "morphDurFree", vesk::parseTimeText);
    fieldPositions.back().gap = 10;

    // The free-time fields start hidden.
    for (auto* field : { intervalFreeField, lengthFreeField, morphDurFreeField })
        field->setVisible (false);

    setupSlider (tempoBar, "internalTempo", ui::colors::green);
    tempoBar.setComponentID ("bpm");
    // The tempo bar shows no text box; its text comes from bpmText.
    tempoBar.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    tempoBar.textFromValueFunction = [] (double v) { return vesk::bpmText (v); };
    tempoBar.updateText();

    // Interval and length sync knobs get knob style, timing repaints, an attachment and
    // division-style text, with the text function set after the attachment.
    for (auto [knob, id] : { KnobId { &intervalSyncKnob, "intervalSync" }, KnobId { &lengthSyncKnob, "lengthSync" } })
    {
        styleAsKnob (*knob);
        knob->setColour (juce::Slider::rotarySliderFillColourId, timingFill);
        knob->onValueChange = repaintTiming;
        mainView.addAndMakeVisible (*knob);
        sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts, id, *knob));
        knob->textFromValueFunction = [] (double v) { return vesk::divisionText (v); };
        knob->updateText();
    }

    setupCombo (aRootBox, "aRoot", {});
    setupCombo (bRootBox, "bRoot", {});

    menuButton.setButtonText (utf8 ("\xe2\x8b\xaf"));
    menuButton.setColour (juce::TextButton::buttonColourId, ui::colors::control);
    menuButton.setColour (juce::TextButton::textColourOffId, ui::colors::text);
    menuButton.onClick = [this] { showMainMenu(); };
    mainView.addAndMakeVisible (menuButton);

    // Only the standalone editor takes keyboard focus, for the space-bar handling in keyPressed.
    setWantsKeyboardFocus (standalone);

    if (standalone)
        windowFocusForwarder.emplace (*this);
    // The tempo-source selector is hidden in standalone.
    tempoSourceSelector.setVisible (! standalone);

    transportButton.setClickingTogglesState (true);
    // Repaints the button's glow and stores its toggle state in the processor's transportPlaying
    // flag.
    transportButton.onClick = [this]
    {
        repaintPanel (glowRegion (transportButton));
        processor.transportPlaying.store (transportButton.getToggleState());
    };
    // The starting state comes from the processor without notification, so onClick does not run
    // here.
    transportButton.setToggleState (processor.transportPlaying.load(), juce::dontSendNotification);

    if (standalone)
        mainView.addAndMakeVisible (transportButton);

    routingHelpLink.setButtonText ("No sound? Routing Help");
    routingHelpLink.setURL (juce::URL (routingHelpAddress()));
    routingHelpLink.setTooltip (routingHelpAddress());
    routingHelpLink.setFont (juce::Font (13.0f, juce::Font::plain), false, juce::Justification::centredLeft);
    routingHelpLink.setColour (juce::HyperlinkButton::textColourId, ui::colors::secondary);
    // Added hidden, then shown only in the plugin build.
    mainView.addChildComponent (routingHelpLink);
    routingHelpLink.setVisible (! standalone);

    panicButton.setColour (juce::TextButton::buttonColourId, ui::colors::control);
    panicButton.setColour (juce::TextButton::textColourOffId, ui::colors::red);
    // Only raises the processor's panicRequested flag.
    panicButton.onClick = [this] { processor.panicRequested.store (true); };
    mainView.addAndMakeVisible (panicButton);

    freezeButton.setClickingTogglesState (true);
    setButtonColours (freezeButton, ui::colors::control, ui::colors::ice, ui::colors::secondary, juce::Colour (0xff000000));
    mainView.addAndMakeVisible (freezeButton);
    freezeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.apvts, "freeze", freezeButton);

    autoSweepButton.setButtonText (utf8 ("AUTO-SWEEP \xe2\x86\x92"));
    autoSweepButton.setClickingTogglesState (true);
    setButtonColours (autoSweepButton, ui::colors::control, ui::colors::amber, juce::Colour (0xffc0c4d0), juce::Colour (0xff07120d));
    mainView.addAndMakeVisible (autoSweepButton);
    autoSweepAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.apvts, "autoSweep", autoSweepButton);
    // Gating follows every state change of the sweep button; the call below applies it once for
    // the starting state.
    autoSweepButton.onStateChange = [this] { updateSweepGating(); };

    freezeButton.onLitChange = [this] { repaintPanel (glowRegion (freezeButton)); };
    autoSweepButton.onLitChange = [this] { repaintPanel (glowRegion (autoSweepButton)); };

    updateSweepGating();

    const auto& factory = presets::factory();

    // One button per factory preset; i is captured by value, so each button applies its own
    // preset.
    for (size_t i = 0; i < factory.size(); ++i)
    {
        auto button = std::make_unique<ui::AnimatedButton> (juce::String::fromUTF8 (factory[i].name));
        setButtonColours (*button, ui::colors::control, ui::colors::text, juce::Colour (0xffc0c4d0), juce::Colour (0xff07120d));
        auto* b = button.get();
        b->onLitChange = [this, b] { repaintPanel (glowRegion (*b)); };
        b->onClick = [this, i] { applyPresetButton ((int) i); };
        mainView.addAndMakeVisible (*b);
        presetButtons.push_back (std::move (button));
    }

    for (auto* b : { &saveButton, &loadButton })
    {
        b->setColour (juce::TextButton::buttonColourId, ui::colors::panel);
        b->setColour (juce::TextButton::textColourOffId, ui::colors::secondary);
        mainView.addAndMakeVisible (*b);
    }
    saveButton.onClick = [this] { showPresetChooser (true); };
    loadButton.onClick = [this] { showPresetChooser (false); };

    baseHeight = standalone ? vesk::EditorLayout::standaloneHeight : vesk::EditorLayout::pluginHeight;
    addAndMakeVisible (mainView);

    setResizable (true, true);
    const int minHeight = standalone ? vesk::EditorLayout::minStandaloneHeight : vesk::EditorLayout::minPluginHeight;
    // The maximum height is twice the base height, but never below the minimum.
    setResizeLimits (vesk::EditorLayout::minWidth, minHeight, vesk::EditorLayout::maxWidth, juce::jmax (minHeight, 2 * baseHeight));
    setSize (vesk::EditorLayout::defaultWidth, baseHeight);

    scaleFade.step = [this] { return advanceScaleAlpha(); };
    // The scale fade holds while the editor is paused.
    scaleFade.held = [this] { return paused; };

    if (! standalone)
    {
        // Runs after every child has been added, so the recursion reaches them all; a child added
        // later would keep taking focus.
        takeNoKeyboardFocus (mainView);
        hostKeyFocus.emplace (*this);
    }

    updateModeVisibility();
    // An immediate tick brings state current, then the alphas snap to their targets so the scales
    // appear at once instead of fading in.
    timerCallback();

    alphaA = alphaTargetA;
    alphaB = alphaTargetB;
    advanceScaleAlpha();

    startTimer (timerPeriodMs);
    // The watcher is created last, once the editor is fully set up.
    showingWatcher = std::make_unique<ShowingWatcher> (*this);
}

VeskAudioProcessorEditor::~VeskAudioProcessorEditor()
{
    // The watcher goes first, so its timer and callbacks cannot reach the editor while members are
    // being destroyed.
    showingWatcher.reset();
}

void VeskAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (ui::colors::background);

    // Painted while paused: the window system may be showing the window again; look soon.
    if (paused && showingWatcher != nullptr)
        showingWatcher->startTimer (1);
}

VeskAudioProcessorEditor::ShowingWatcher::ShowingWatcher (VeskAudioProcessorEditor& e)
    : juce::ComponentMovementWatcher (&e), editor (e)
{
}

VeskAudioProcessorEditor::ShowingWatcher::~ShowingWatcher()
{
    stopTimer();
}

void VeskAudioProcessorEditor::checkShowing()
{
    // Pauses whenever the window is hidden, but resumes only if it was paused.
    if (windowShowing (*this) == ui::WindowShowing::hidden)
        pauseWhileHidden();
    else if (paused)
        resumeShown();
}

void VeskAudioProcessorEditor::pauseWhileHidden()
{
    // The probe restarts on each call, even when already paused, so hidden checks continue.
    if (showingWatcher != nullptr)
        showingWatcher->startTimer (hiddenProbeMs);

    // A repeated call returns here, so the finish steps below run once per hidden spell.
    if (paused)
        return;

    paused = true;
    // Stops the editor's own update timer.
    stopTimer();

    // Every glide and fade ends where it would have, without a frame to show it in.
    for (auto* selector : { &intervalModeSelector, &lengthModeSelector, &morphDurModeSelector, &morphModeSelector, &tempoSourceSelector })
        selector->getAnimator().finish();

    curveSelector.getAnimator().finish();
    scaleFade.finish();
    autoSweepButton.finishFade();
    freezeButton.finishFade();

    for (auto& b : presetButtons)
        b->finishFade();
}

void VeskAudioProcessorEditor::resumeShown()
{
    // Stops the probe and restarts the regular timer.
    paused = false;

    if (showingWatcher != nullptr)
        showingWatcher->stopTimer();

    startTimer (timerPeriodMs);
    timerCallback(); // at once: whatever changed while hidden shows in this first tick
}

VeskAudioProcessorEditor::WindowFocusForwarder::WindowFocusForwarder (VeskAudioProcessorEditor& e) : editor (e)
{
    // Listens to focus changes across the whole desktop, and removes the listener in its
    // destructor.
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

VeskAudioProcessorEditor::WindowFocusForwarder::~WindowFocusForwarder()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void VeskAudioProcessorEditor::WindowFocusForwarder::globalFocusChanged (juce::Component* focused)
{
    // When focus moves to an ancestor of the editor while it shows, focus is pulled back so
    // keyPressed still receives the space bar.
    if (focused != nullptr && focused != &editor && focused->isParentOf (&editor) && editor.isShowing())
        editor.grabKeyboardFocus();
}

VeskAudioProcessorEditor::HostKeyFocus::HostKeyFocus (VeskAudioProcessorEditor& e) : editor (e)
{
    // true also delivers mouse events from every nested child.
    editor.addMouseListener (this, true);
}

VeskAudioProcessorEditor::HostKeyFocus::~HostKeyFocus()
{
    editor.removeMouseListener (this);
}

void VeskAudioProcessorEditor::HostKeyFocus::mouseUp (const juce::MouseEvent&)
{
    // After the click has done its work: a double click may have opened a value field, a
    // click a menu.
    juce::Component::SafePointer<VeskAudioProcessorEditor> safe (&editor);
    // Posts the call to run later on the message thread; the SafePointer turns null if the editor
    // is deleted first.
    juce::MessageManager::callAsync ([safe]
    {
        if (safe != nullptr)
            safe->passKeysToHost();
    });
}

void VeskAudioProcessorEditor::takeNoKeyboardFocus (juce::Component& root)
{
    // Recurses through every descendant of root.
    for (auto* child : root.getChildren())
    {
        child->setWantsKeyboardFocus (false);
        child->setMouseClickGrabsKeyboardFocus (false);
        takeNoKeyboardFocus (*child);
    }
}

bool VeskAudioProcessorEditor::needsKeys() const
{
    // An open modal component keeps the keys.
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return true;

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // A focused text editor inside this editor also keeps them, so typing into a value field still
    // works.
    return dynamic_cast<juce::TextEditor*> (focused) != nullptr && isParentOf (focused);
}

bool VeskAudioProcessorEditor::passKeysToHost()
{
    // Nothing is handed over in standalone, while keys are needed, or while the editor is not
    // showing; otherwise the native call's result is returned.
    if (standalone || needsKeys() || ! isShowing())
        return false;

    return ui::native::passKeyboardFocusToTopLevel (*this);
}

bool VeskAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Bare means none of shift, ctrl, alt or command is held.
    const bool bare = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown());

    if (standalone && key.getKeyCode() == juce::KeyPress::spaceKey && bare)
    {
        // triggerClick runs onClick, so the glow repaint and the processor's transport flag
        // follow, as for a mouse click.
        transportButton.triggerClick();
        return true;
    }

    // Returning false leaves every other key to the rest of the key handling.
    return false;
}
