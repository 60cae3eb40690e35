#pragma once

#include "editor/ShownState.h"
#include "generator/PluginProcessor.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct OutputPanelTestAccess;

namespace ui
{
// "C3" for 60, "A-1" for 21, "-" for a negative number.
juce::String noteName (int note);

// --- The OUTPUT list ---------------------------------------------------------------------

constexpr int outputIdMidiToDaw = 50;
constexpr int outputIdFirstDevice = 100;

// One row of the OUTPUT list: a section header (id 0) or an item.
struct OutputListRow
{
    int id = 0;
    juce::String text;
    bool header = false;
};

// The rows of the list: "MIDI to DAW" in a plug-in, the two flavour sections, and in the
// stand-alone app the "MIDI" section (a device with an empty name has no row but keeps its index).
std::vector<OutputListRow> outputListRows (bool standalone, const juce::Array<juce::MidiDeviceInfo>& devices);

// What the app's list shows when nothing is in force, with no item chosen.
inline constexpr const char* outputNothingInForceText = "Silent: pick an output";

// The ID the rebuilt list selects for the choice in force (c from currentOutputChoice): in the app
// 0, no item, when nothing in force is listed (no engine, no device or one gone).
int outputListSelection (bool standalone, bool synthOn, const juce::String& choice,
                         const juce::Array<juce::MidiDeviceInfo>& devices);

// The OUTPUT choice an item ID stands for; "MIDI to DAW", no selection and stale indices give "".
juce::String outputChoiceForId (int id, const juce::Array<juce::MidiDeviceInfo>& devices);

// Same devices in the same order, compared by identifier only.
bool sameDeviceIdentifiers (const juce::Array<juce::MidiDeviceInfo>& a, const juce::Array<juce::MidiDeviceInfo>& b);

// --- Transpose field ----------------------------------------------------------------------

// Semitones typed into the field: an optional minus ('-', or U+2212, U+2013, U+FE63, U+FF0D), a
// digit run and a fraction after a point (or a comma between digits), other characters dropped;
// the fraction rounds halves away from zero, as the field shows values, and a long run saturates
// instead of overflowing. "+5 st" 5, "7.9 st" 8, "7,5" 8, "-7.5" -8, "abc" 0, "--3" 0.
int parseTransposeText (const juce::String& text);

// The field's text for a parameter value: rounded, halves away from zero, then " st".
juce::String transposeText (float semitones);

// --- Layout -------------------------------------------------------------------------------

struct OutputPanelLayout
{
    juce::Rectangle<int> outputBox, transposeKnob, transposeLabel, levelKnob, meter;
};

// The controls for a panel of width w, with the engine on or off (meter and level knob only when on).
OutputPanelLayout outputPanelLayout (int width, bool engineOn) noexcept;

// --- Display ------------------------------------------------------------------------------

constexpr int meterSegments = 12;

// The keybed's range: the 88 keys A-1..C7.
constexpr int keybedFirstNote = 21;
constexpr int keybedLastNote = 108;
constexpr float meterHoldDecay = 0.82f;

// The held peak after one editor tick; a non-finite or negative peak counts as silence.
float meterHoldAfter (float hold, float peak) noexcept;

// Lit segments (0..12) for a held linear peak: -48 dBFS and below none, 0 dBFS all.
int meterLitSegments (float hold) noexcept;

// Segment i (0 at the bottom) inside the meter rectangle r.
juce::Rectangle<float> meterSegmentBounds (juce::Rectangle<float> r, int index) noexcept;

// A segment's colour when lit (green, amber for 9 and 10, red at the top) or unlit.
juce::Colour meterSegmentColour (int index, bool lit) noexcept;

struct BarBeat
{
    int bar = 1;
    int beat = 1;
};

// BAR and BEAT for a clock position in beats; stopped (or a non-finite position) reads 1 and 1.
BarBeat barBeatAt (double ppq, bool playing) noexcept;

// The LCD's parts for a panel of size w x h.
struct LcdLayout
{
    juce::Rectangle<float> lcd;
    juce::Rectangle<int> led, middle, bar, beat;
};

LcdLayout lcdLayout (int width, int height) noexcept;

// Top of the keybed and history strip, or -1 when the panel is too short to show it.
int historyStripTop (int height) noexcept;

// One history ring entry as the row shows it.
struct HistoryCell
{
    bool valid = false; // false: an index out of range, the entry is not drawn
    bool rest = false;
    bool scaleB = false;
    int velocity = 0;
    juce::String text;
};

HistoryCell historyCell (int entry);

// Alpha of the i-th entry drawn (0 the newest): fades to a floor of 0.35, a rest at 0.55 of that.
float historyAlpha (int drawnIndex, bool rest) noexcept;

// The keybed's lit amount for a MIDI velocity: 0.15..0.999, a bad value as the floor.
float keyLitForVelocity (int velocity) noexcept;

// The OUTPUT section: OUTPUT list, transpose knob and field, and while the engine is on the level
// knob and its meter; below them the LCD readout, the 88-key keybed and the note history.
// On every tick of its 66 ms timer the editor lets the list follow the OUTPUT in force, repaints
// the panel and, in the stand-alone app, calls tickDeviceRescan(): every 45th call compares the
// MIDI devices by identifier and rebuilds the list when they changed.
class OutputPanel final : public juce::Component
{
public:
    explicit OutputPanel (VeskAudioProcessor& processor);
    ~OutputPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Rebuilds the OUTPUT list from the devices and the choice in force, without notification.
    void buildOutputBox();

    // For the editor's tick: when the OUTPUT in force changed since the list last showed it (a
    // restored state, a choice handed over from another thread), selects it without notification.
    // A pick in the list is in force at once, so the tick leaves it as picked.
    void followOutputInForce();

    // One editor tick of the device rescan: counts down, and every 45th tick asks for the
    // devices and rebuilds the list when they differ from the ones it was built from.
    void tickDeviceRescan();

    static constexpr int rescanTicks = 45;

    // For the editor's tick: lets the meter's held peak decay, follows the engine's state, and
    // repaints the parts (meter, LCD, keybed, history) whose live state differs from the last
    // paint. True when it asked for a repaint.
    bool refresh();

    // What each part shows; a paint records it (see ShownState).
    struct MeterLive
    {
        bool visible = false;
        int lit = 0;
        float volume = 0.0f;
        bool operator== (const MeterLive& o) const noexcept { return visible == o.visible && lit == o.lit && volume == o.volume; }
    };

    struct LcdLive
    {
        int sounding = -1, rest = -1, last = -1, scale = 0;
        bool playing = false;
        BarBeat barBeat;
        bool operator== (const LcdLive& o) const noexcept
        {
            return sounding == o.sounding && rest == o.rest && last == o.last && scale == o.scale && playing == o.playing
                && barBeat.bar == o.barBeat.bar && barBeat.beat == o.barBeat.beat;
        }
    };

    struct KeybedLive
    {
        int sounding = -1, velocity = 0, scale = 0;
        bool operator== (const KeybedLive& o) const noexcept { return sounding == o.sounding && velocity == o.velocity && scale == o.scale; }
    };

    static constexpr int historyShown = 50;

    struct HistoryLive
    {
        int size = 0;
        std::array<int, historyShown> entries {}; // newest first, as the row draws them
        bool operator== (const HistoryLive& o) const noexcept
        {
            return size == o.size && std::equal (entries.begin(), entries.begin() + size, o.entries.begin());
        }
    };

private:
    friend struct ::OutputPanelTestAccess;

    // What tells a change of the OUTPUT in force, read without the device's lock.
    struct OutputInForce
    {
        bool synthOn = false;
        int flavour = 0;
        juce::uint32 deviceChanges = 0;
        bool operator== (const OutputInForce& o) const noexcept
        {
            return synthOn == o.synthOn && flavour == o.flavour && deviceChanges == o.deviceChanges;
        }
    };

    OutputInForce liveOutput() const noexcept;
    int selectionInForce() const;

    MeterLive liveMeter() const;
    LcdLive liveLcd (int sounding, int rest, int last, double ppq, bool playing, int scale) const;
    KeybedLive liveKeybed (int sounding, int scale) const;
    HistoryLive liveHistory() const;

    juce::Rectangle<int> meterPartArea() const;
    juce::Rectangle<int> lcdPartArea() const;
    juce::Rectangle<int> keybedKeyArea (int note) const;
    juce::Rectangle<int> keybedChange (const std::optional<KeybedLive>& from, const KeybedLive& to) const;
    juce::Rectangle<int> historyPartArea() const;

    void applySelectedOutput();
    void applyTransposeText();
    void paintMeter (juce::Graphics& g, const MeterLive& meter);
    void paintLcd (juce::Graphics& g, const LcdLive& lcd);
    void paintHistory (juce::Graphics& g, int top, const KeybedLive& keybed, const HistoryLive& history);

    VeskAudioProcessor& processor;
    bool standalone = false;
    std::unique_ptr<juce::ComboBox> outputBox;
    juce::Array<juce::MidiDeviceInfo> knownDevices;
    OutputInForce listShows; // the OUTPUT in force when the list's selection was last set from it
    int rescanCountdown = rescanTicks;
    juce::Slider levelKnob;
    juce::Slider transposeKnob;
    juce::Label transposeLabel;
    std::unique_ptr<juce::ParameterAttachment> transposeAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> levelKnobAttachment, transposeKnobAttachment;
    bool lastSynthOn = false;    // the engine state the layout was made for
    ShownState<bool> shownSynthOn; // the engine state a paint of the whole panel last showed
    float meterHold = 0.0f;
    juce::Rectangle<int> meterArea;
    ShownState<MeterLive> shownMeter;
    ShownState<LcdLive> shownLcd;
    ShownState<KeybedLive> shownKeybed;
    ShownState<HistoryLive> shownHistory;

public:
    // Called with the device's name when a chosen MIDI device could not be opened, after the
    // list was rebuilt from what is in force; shows an alert unless replaced.
    std::function<void (const juce::String& deviceName)> onDeviceOpenFailed;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputPanel)
};
} // namespace ui
