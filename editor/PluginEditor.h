#pragma once

#include "editor/AnimatedButton.h"
#include "editor/CurveSelector.h"
#include "editor/FrontPanel.h"
#include "editor/MorphBar.h"
#include "editor/OutputPanel.h"
#include "editor/PianoKeyboard.h"
#include "editor/PresetFile.h"
#include "editor/RestSelector.h"
#include "editor/ShownState.h"
#include "editor/ValueText.h"
#include "generator/PluginProcessor.h"
#include "ui/FrameAnimator.h"
#include "ui/SegmentedSelector.h"
#include "ui/TransportButton.h"
#include "ui/WindowShowing.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The front panel: every control of the application, bound to the processor's parameters,
// polled every 66 ms. Controls and places are public so the panel painting and the tests read
// them directly; only the editor itself changes them.
class VeskAudioProcessorEditor final : public juce::AudioProcessorEditor,
                                       public juce::Timer,
                                       public ui::AnimationHold
{
public:
    explicit VeskAudioProcessorEditor (VeskAudioProcessor& processor);
    ~VeskAudioProcessorEditor() override;

    // While the editor's window cannot be seen (hidden by the host, minimised, off every screen)
    // its timer and every animation stop; the first tick once it shows again brings the panel up
    // to date. The tick notices a hidden window itself; a paint while paused (the window system
    // asking for the exposed window), a change of visibility, place or window, and a slow probe
    // notice it showing again.
    void checkShowing();
    void pauseWhileHidden();
    void resumeShown();
    bool isPaused() const noexcept { return paused; }
    bool animationsHeld() const override { return paused; }

    // How the editor learns whether its window shows; tests put their own here.
    std::function<ui::WindowShowing (const juce::Component&)> windowShowing = ui::windowShowing;

    static constexpr int hiddenProbeMs = 250;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void timerCallback() override;

    void updateModeVisibility();
    void updateSweepGating();
    bool advanceScaleAlpha();

    void setupSlider (juce::Slider& slider, const juce::String& parameterId, juce::Colour colour);
    juce::Label* addValueField (juce::Slider& slider, const juce::String& parameterId, vesk::TextParser parser);
    void setupCombo (juce::ComboBox& box, const juce::String& parameterId, const juce::StringArray& items);

    // The panel artwork behind the controls.
    void paintMain (juce::Graphics& g);

    // Preset buttons and preset files.
    void applyPresetButton (int index);
    void showPresetChooser (bool saving);
    void writePresetFile (const juce::FileChooser& chooser);
    void readPresetFile (const juce::FileChooser& chooser);
    void savePresetAs (const juce::File& chosen); // the empty file (a cancelled dialog) does nothing
    void loadPresetFrom (const juce::File& file);

    // How a failed save or load is told and a replacement asked for; tests put their own here.
    vesk::NoticePresenter presetNotice = vesk::presentNotice;

    // The panel's metal and glows, rendered once and composited on every repaint.
    ui::panel::PanelCache panelCache;

    // The header's menu.
    juce::PopupMenu createMainMenu();
    void showMainMenu();
    void startUpdateCheck();
    void showAboutDialog();

    // Parent of every control; paints the panel through paintMain.
    class MainView final : public juce::Component
    {
    public:
        explicit MainView (VeskAudioProcessorEditor& owner);
        ~MainView() override;

        void paint (juce::Graphics& g) override;

    private:
        VeskAudioProcessorEditor* editor;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainView)
    };

    // One value field's place: under its knob, gap pixels below the knob's bottom edge.
    struct FieldPos
    {
        juce::Label* label = nullptr;
        juce::Slider* slider = nullptr;
        int gap = 8;
    };

    // The routing-help link: looks like a hyperlink, but opens its page through the program's
    // one web launcher instead of the framework's shell command.
    class HelpLink final : public juce::HyperlinkButton
    {
    public:
        HelpLink();
        ~HelpLink() override;

    protected:
        void clicked() override;
        void clicked (const juce::ModifierKeys&) override { clicked(); }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpLink)
    };

    // The address behind the routing-help link.
    static juce::String routingHelpAddress();

    // The area a button's glow can cover: its bounds grown by 18 px on every side.
    static juce::Rectangle<int> glowRegion (const juce::Component& c);

    // Repaints r of the main view, clipped to it.
    void repaintPanel (juce::Rectangle<int> r);

    // A timing row's read-out under its knobs: NOTE RATE's or NOTE LENGTH's.
    struct TimingReadout
    {
        const char* modeId;
        const char* caption;
        const std::atomic<int>& pick; // the generator's random pick
        juce::Slider& syncKnob;
        juce::Slider& freeKnob;
        ui::ShownState<int> shown {};  // the pick the panel painting last showed
    };

    // What the panel painting last showed of the processor's live state, so a tick repaints
    // those parts only when it differs: the lamp, and each timing row's random pick.
    ui::ShownState<bool> shownPlaying;
    static constexpr int notRandom = -1000; // a row's pick while its mode is not Random

    // The live pick a timing row shows (notRandom outside Random mode).
    int livePick (const TimingReadout& row) const;

    // The header strip, and where a timing row's random read-out paints.
    juce::Rectangle<int> headerArea() const;
    juce::Rectangle<int> randomReadoutArea (const TimingReadout& row) const;

    void paintTimingReadout (juce::Graphics& g, juce::Rectangle<int> clip, TimingReadout& row);

    //==============================================================================
    // Declaration order is construction order; the attachments and the tooltip window come
    // after the controls, so they go first. The value fields (first two) go last.
    int sweepGateState = -1;
    std::vector<std::unique_ptr<juce::Label>> valueLabels;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> valueAttachments;
    std::vector<FieldPos> fieldPositions;
    juce::Label* intervalFreeField = nullptr;
    juce::Label* lengthFreeField = nullptr;
    juce::Label* morphDurFreeField = nullptr;
    std::vector<juce::Label*> scaleFieldsA, scaleFieldsB;

    VeskAudioProcessor& processor;
    MainView mainView;
    int baseHeight = 738;

    juce::Rectangle<int> presetsBounds, scaleBoundsA, scaleBoundsB, timingBounds, morphBounds, outputBounds;
    int intervalRowY = 0;
    int lengthRowY = 0;

    ui::PianoKeyboard keyboardA, keyboardB;
    ui::RestSelector restsA, restsB;
    juce::Slider aOctMinKnob, aOctMaxKnob, aVelMinKnob, aVelMaxKnob, bOctMinKnob, bOctMaxKnob, bVelMinKnob, bVelMaxKnob;
    juce::ComboBox aRootBox, bRootBox;
    ui::SegmentedSelector intervalModeSelector, lengthModeSelector;
    juce::Slider intervalSyncKnob, lengthSyncKnob, intervalFreeKnob, lengthFreeKnob;
    TimingReadout intervalReadout { "intervalMode", "NOTE RATE", processor.randomIntervalIndex, intervalSyncKnob, intervalFreeKnob };
    TimingReadout lengthReadout { "lengthMode", "NOTE LENGTH", processor.randomLengthIndex, lengthSyncKnob, lengthFreeKnob };
    ui::MorphBar morphBar;
    ui::AnimatedButton autoSweepButton;
    ui::SegmentedSelector morphDurModeSelector, morphModeSelector;
    ui::CurveSelector curveSelector;
    juce::Slider morphDurBarsKnob, morphDurFreeKnob;
    ui::SegmentedSelector tempoSourceSelector;
    juce::Slider tempoBar;
    juce::TextButton menuButton;
    ui::AnimatedButton freezeButton;
    juce::TextButton panicButton;
    ui::TransportButton transportButton;
    HelpLink routingHelpLink;
    bool standalone;
    ui::OutputPanel outputPanel;
    std::vector<std::unique_ptr<ui::AnimatedButton>> presetButtons;
    juce::TextButton saveButton, loadButton;
    std::unique_ptr<juce::FileChooser> fileChooser;

    std::vector<float> presetSnapshot;
    int snapshotCountdown = 0;
    int shownPreset = -2; // the first tick always adopts the processor's preset
    float alphaA = 1.0f, alphaB = 1.0f, alphaTargetA = 1.0f, alphaTargetB = 1.0f;
    ui::FrameAnimator scaleFade;

    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboAttachments;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> autoSweepAttachment, freezeAttachment;
    juce::TooltipWindow tooltipWindow;

    // In the app, the keyboard focus that the shell's window takes for itself when it is
    // activated is handed on to the editor, so space works before anything was clicked.
    struct WindowFocusForwarder final : juce::FocusChangeListener
    {
        explicit WindowFocusForwarder (VeskAudioProcessorEditor& e);
        ~WindowFocusForwarder() override;
        void globalFocusChanged (juce::Component* focused) override;

        VeskAudioProcessorEditor& editor;
    };

    std::optional<WindowFocusForwarder> windowFocusForwarder;

    // Tells the editor when its window may have been shown or hidden: changes of visibility,
    // place or window of it and its parents, and, while paused, a slow probe.
    struct ShowingWatcher final : juce::ComponentMovementWatcher,
                                  juce::Timer
    {
        explicit ShowingWatcher (VeskAudioProcessorEditor& e);
        ~ShowingWatcher() override;

        using juce::ComponentMovementWatcher::componentMovedOrResized;
        using juce::ComponentMovementWatcher::componentVisibilityChanged;

        void componentMovedOrResized (bool, bool) override { editor.checkShowing(); }
        void componentPeerChanged() override { editor.checkShowing(); }
        void componentVisibilityChanged() override { editor.checkShowing(); }
        void timerCallback() override { editor.checkShowing(); }

        VeskAudioProcessorEditor& editor;
    };

    // In a plug-in the editor uses no key of its own, yet the framework's window takes the
    // keyboard focus from the host's window on every click into it and drops the keys nothing
    // uses. So no control here takes the focus, and after a click (and on every tick) the focus
    // goes back to the host's window unless something of ours needs keys: a value field being
    // typed into, or an open menu or dialog.
    struct HostKeyFocus final : juce::MouseListener
    {
        explicit HostKeyFocus (VeskAudioProcessorEditor& e);
        ~HostKeyFocus() override;
        void mouseUp (const juce::MouseEvent&) override;

        VeskAudioProcessorEditor& editor;
    };

    bool paused = false;
    std::unique_ptr<ShowingWatcher> showingWatcher;

    std::optional<HostKeyFocus> hostKeyFocus;

    // The component and everything in it take no keyboard focus, on a click or otherwise.
    static void takeNoKeyboardFocus (juce::Component& root);

    // True while something of the editor's wants the keys: a text being typed, a menu or dialog.
    bool needsKeys() const;

    // In a plug-in, hands the keyboard focus back to the host's window when the editor's own
    // window holds it and nothing needs keys; true when it did.
    bool passKeysToHost();

    // Timing constants of the poll.
    static constexpr int timerPeriodMs = 66;
    static constexpr int snapshotDelayTicks = 2;
    static constexpr int presetSnapshotDelayTicks = 4; // after a preset button's click
    static constexpr float editTolerance = 0.004f;
    static constexpr float dimmedAlpha = 0.35f;
    static constexpr int headerHeight = 60;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskAudioProcessorEditor)
};
