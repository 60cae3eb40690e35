/*
 * Builds the OUTPUT list, the transpose field and the level knob of the output section, and keeps
 * them in step with the processor. Free functions map between list rows, item IDs and output
 * choice strings. Flavours get IDs 1 and up, "MIDI to DAW" gets 50, and device j gets 100 + j,
 * which is an index into knownDevices, so the list must be rebuilt whenever knownDevices is
 * replaced. buildOutputBox fills the box and records in listShows the output it was set from. On
 * each editor tick, followOutputInForce compares a fresh snapshot with listShows, and
 * applySelectedOutput hands a pick to the processor. Typed transpose text is parsed, set as one
 * host gesture, and then replaced by the value in force.
 */
#include "editor/OutputPanel.h"

#include "editor/ValueText.h"
#include "sound/FlavourTable.h"
#include "sound/MidiDeviceBackend.h"
#include "sound/OutputRouting.h"
#include "ui/JuceCompat.h"

#include <climits>

namespace ui
{
// Section headers carry ID 0, so they are never selectable and never map to a choice. A device
// with an empty name gets no row, but later devices keep 100 + their own index, so
// outputChoiceForId still finds device j at ID 100 + j.
std::vector<OutputListRow> outputListRows (bool standalone, const juce::Array<juce::MidiDeviceInfo>& devices)
{
    std::vector<OutputListRow> rows;

    if (! standalone)
        rows.push_back ({ outputIdMidiToDaw, "MIDI to DAW", false });

    static const char* const sections[] = { "SYNTH", "INSTRUMENT" };

    // The two section titles are indexed by category, so only flavour rows with category 0 or 1
    // are listed.
    for (int category = 0; category < 2; ++category)
    {
        rows.push_back ({ 0, sections[category], true });

        for (const auto& row : vesk::flavourTable())
            if (row.category == category)
                rows.push_back ({ row.flavour + 1, juce::CharPointer_UTF8 (row.label), false });
    }

    if (standalone && ! devices.isEmpty())
    {
        rows.push_back ({ 0, "MIDI", true });

        for (int j = 0; j < devices.size(); ++j)
            if (devices.getReference (j).name.isNotEmpty())
                rows.push_back ({ outputIdFirstDevice + j, devices.getReference (j).name, false });
    }

    return rows;
}

// In the app the result starts at 0, which selects nothing and lets the box show
// outputNothingInForceText; in a plug-in it starts at 50, "MIDI to DAW".
int outputListSelection (bool standalone, bool synthOn, const juce::String& choice,
                         const juce::Array<juce::MidiDeviceInfo>& devices)
{
    // A Warm Pad shown while nothing plays would say otherwise, and picking it would do nothing:
    // the list runs its handler only for a change.
    auto id = standalone ? 0 : outputIdMidiToDaw;

    // A negative result means the choice names no flavour, so a device identifier falls through to
    // the loop below.
    const auto f = vesk::flavourFromChoice (choice);
    if (f >= 0 && synthOn)
        id = f + 1;

    // Devices are matched only in the app; a device at index 2 whose identifier equals the choice
    // yields 102.
    if (standalone)
        for (int j = 0; j < devices.size(); ++j)
            if (devices.getReference (j).identifier == choice)
                id = outputIdFirstDevice + j;

    return id;
}

// This is the inverse of the IDs outputListRows hands out: ID 3 reads flavourTable()[2].choice,
// and ID 104 reads device 4's identifier. IDs 0 and 50, and device indices past the array's end,
// fall through to an empty string.
juce::String outputChoiceForId (int id, const juce::Array<juce::MidiDeviceInfo>& devices)
{
    if (id >= 1 && id <= vesk::numFlavours)
        return juce::CharPointer_UTF8 (vesk::flavourTable()[(size_t) (id - 1)].choice);

    const auto j = id - outputIdFirstDevice;
    if (j >= 0 && j < devices.size())
        return devices.getReference (j).identifier;

    return {};
}

// Names are ignored, so a device that only changes its name does not trigger a rebuild in
// tickDeviceRescan.
bool sameDeviceIdentifiers (const juce::Array<juce::MidiDeviceInfo>& a, const juce::Array<juce::MidiDeviceInfo>& b)
{
    if (a.size() != b.size())
        return false;

    for (int i = 0; i < a.size(); ++i)
        if (a.getReference (i).identifier != b.getReference (i).identifier)
            return false;

    return true;
}

namespace
{
// The minus sign, the en dash typographic substitution makes of a typed '-', and the small and
// full-width hyphen-minus of other keyboards: dropped like other characters, they gave the
// opposite sign. Other dashes are not signs and stay dropped.
bool isMinus (juce::juce_wchar c) noexcept
{
    return c == '-' || c == 0x2212 || c == 0x2013 || c == 0xfe63 || c == 0xff0d;
}
} // namespace

// Scans the text once. Digits accumulate into value until a point, the first fraction digit
// decides the rounding, and other characters are skipped. "7.9 st" gives 7, then '9' sets roundUp,
// so 8; "-7.5" sets negative, reads 7, then '5', so -8.
int parseTransposeText (const juce::String& typed)
{
    bool negative = false, started = false, inFraction = false, roundUp = false;
    long long value = 0;
    // Points are looked for in the text withDecimalPoints returns, not in what was typed.
    const auto text = vesk::withDecimalPoints (typed);

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (isMinus (c))
        {
            // A minus after the number ends it; a second leading minus is no number at all.
            if (started || inFraction)
                break;
            if (negative)
                return 0;
            negative = true;
        }
        else if (c == '.')
        {
            // The fraction ends the digit run; a second point ends the number.
            if (inFraction)
                break;
            inFraction = true;
        }
        else if (c >= '0' && c <= '9')
        {
            // Rounded as the field shows values, halves away from zero: the fraction's first
            // digit decides.
            if (inFraction)
            {
                roundUp = (c >= '5');
                break;
            }

            started = true;
            // Clamping after each digit keeps value at most INT_MAX, so value * 10 + 9 always fits
            // in long long and the final cast to int cannot overflow.
            value = juce::jmin (value * 10 + (long long) (c - '0'), (long long) INT_MAX);
        }
    }

    // A saturated value stays at INT_MAX; its negation, -INT_MAX, is still a valid int.
    if (roundUp)
        value = juce::jmin (value + 1, (long long) INT_MAX);

    return (int) (negative ? -value : value);
}

juce::String transposeText (float semitones)
{
    // std::round takes halves away from zero, so -7.5 shows as "-8 st", matching what
    // parseTransposeText makes of "-7.5".
    return juce::String (juce::roundToInt (std::round (semitones))) + " st";
}

OutputPanelLayout outputPanelLayout (int width, bool engineOn) noexcept
{
    OutputPanelLayout l;
    l.outputBox = { 0, 0, width, 26 };

    // The centred group is 146 px wide with the engine on (transpose knob 46, gap 30, level knob
    // 46, gap 12, meter 12), or just the 46 px transpose knob otherwise. Width 300 with the engine
    // on gives x0 = 77; narrow panels clamp x0 at 0 rather than going negative.
    const auto x0 = juce::jmax ((width - (engineOn ? 146 : 46)) / 2, 0);
    l.transposeKnob = { x0, 34, 46, 46 };
    // The label is 16 px wider than the knob and starts 8 px left of it, so it sits centred under
    // the knob.
    l.transposeLabel = { x0 - 8, 90, 62, 14 };

    if (engineOn)
    {
        l.levelKnob = { x0 + 76, 34, 46, 46 };
        l.meter = { x0 + 134, 36, 12, 42 };
    }

    return l;
}

OutputPanel::OutputPanel (VeskAudioProcessor& p)
    : processor (p)
{
    // Read once; every later branch on standalone relies on this single reading.
    standalone = processor.isStandaloneLike();
    knownDevices.clear();
    rescanCountdown = rescanTicks;

    // The box must exist before buildOutputBox, which dereferences it; resized returns early while
    // it is null.
    outputBox = std::make_unique<juce::ComboBox>();
    outputBox->setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff22222f));
    outputBox->setColour (juce::ComboBox::textColourId, juce::Colour (0xffe8e8f0));
    outputBox->setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff2a2a3a));
    outputBox->setColour (juce::ComboBox::arrowColourId, juce::Colour (0xff8888a0));
    outputBox->setTextWhenNothingSelected (outputNothingInForceText);
    buildOutputBox();
    addAndMakeVisible (*outputBox);

    levelKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    levelKnob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    levelKnob.setPopupDisplayEnabled (true, true, this, 2000);
    levelKnob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xd910b981));
    levelKnob.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff22222f));
    levelKnob.setColour (juce::Slider::thumbColourId, juce::Colour (0xffe8e8f0));
    // Added hidden; resized shows it only while the engine is on.
    addChildComponent (levelKnob);
    levelKnobAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts, "synthVol", levelKnob);

    transposeKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    transposeKnob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    transposeKnob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xd910b981));
    // A double click on the knob returns transpose to 0 semitones.
    transposeKnob.setDoubleClickReturnValue (true, 0.0);
    addAndMakeVisible (transposeKnob);
    transposeKnobAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts, "transpose", transposeKnob);

    transposeLabel.setJustificationType (juce::Justification::centred);
    transposeLabel.setFont (compat::font (12.0f, juce::Font::bold));
    transposeLabel.setColour (juce::Label::textColourId, juce::Colour (0xffe8e8f0));
    transposeLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    transposeLabel.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    transposeLabel.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0xff22222f));
    transposeLabel.setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xffe8e8f0));
    transposeLabel.setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0xff10b981));
    // Editable on double click only; losing focus keeps the typed text, which then goes through
    // onTextChange.
    transposeLabel.setEditable (false, true, false);
    addAndMakeVisible (transposeLabel);

    transposeAttachment = std::make_unique<juce::ParameterAttachment> (
        *processor.apvts.getParameter ("transpose"),
        [this] (float value)
        {
            // Leaves the text alone while the user is typing, so a parameter change does not
            // overwrite a half-typed entry.
            if (! transposeLabel.isBeingEdited())
                transposeLabel.setText (transposeText (value), juce::dontSendNotification);
        },
        nullptr);
    // Fills the label with the current value straight away instead of waiting for the first
    // change.
    transposeAttachment->sendInitialUpdate();
    transposeLabel.onTextChange = [this] { applyTransposeText(); };

    onDeviceOpenFailed = [this] (const juce::String& name)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "MIDI output",
                                                "The MIDI device \"" + name + "\" could not be opened.", {}, this);
    };
}

OutputPanel::~OutputPanel() = default;

OutputPanel::OutputInForce OutputPanel::liveOutput() const noexcept
{
    // Reads atomics and the device target's change counter without taking the device's lock;
    // listShows holds the last of these snapshots.
    return { processor.synthOn.load(), processor.flavour.load(), processor.midiOutputTarget.deviceChanges() };
}

int OutputPanel::selectionInForce() const
{
    const auto choice = vesk::currentOutputChoice (processor.synthOn, processor.flavour, processor.midiOutputTarget);
    // Uses listShows.synthOn rather than a fresh load, so callers must set listShows first.
    // buildOutputBox and followOutputInForce both do, which keeps the selection and the snapshot
    // in agreement.
    return outputListSelection (standalone, listShows.synthOn, choice, knownDevices);
}

void OutputPanel::buildOutputBox()
{
    listShows = liveOutput();

    // Clearing without notification keeps onChange, and so chooseOutput, from firing during a
    // rebuild.
    outputBox->clear (juce::dontSendNotification);

    knownDevices.clear();
    // The device array is replaced only in the app. The rows built next take their IDs from this
    // same array, which outputChoiceForId later indexes.
    if (standalone)
        knownDevices = vesk::MidiDeviceBackend::current().getAvailableDevices();

    for (const auto& row : outputListRows (standalone, knownDevices))
    {
        if (row.header)
            outputBox->addSectionHeading (row.text);
        else
            outputBox->addItem (row.text, row.id);
    }

    // Set without notification, so a rebuild never re-applies an output.
    outputBox->setSelectedId (selectionInForce(), juce::dontSendNotification);
    outputBox->onChange = [this] { applySelectedOutput(); };
}

void OutputPanel::followOutputInForce()
{
    // Every change of the OUTPUT in force moves one of these, so an unchanged one costs no lock.
    const auto live = liveOutput();

    if (live == listShows)
        return;

    listShows = live;
    const auto id = selectionInForce();

    // Skips setting an ID that is already selected.
    if (outputBox->getSelectedId() != id)
        outputBox->setSelectedId (id, juce::dontSendNotification);
}

void OutputPanel::applySelectedOutput()
{
    // An empty choice (no selection, or "MIDI to DAW") is passed to chooseOutput as it is.
    const auto choice = outputChoiceForId (outputBox->getSelectedId(), knownDevices);
    processor.chooseOutput (choice);

    // A device that did not open must not look chosen: say so and show what is in force now.
    if (choice.isNotEmpty() && vesk::flavourFromChoice (choice) < 0 && standalone
        && processor.midiOutputTarget.getDeviceId() != choice)
    {
        // In the app, a non-empty choice that is not a flavour is a device. If the target's device
        // ID is still something else after chooseOutput, the open failed. The name shown falls
        // back to the identifier when no known device with that identifier has a name.
        juce::String name = choice;
        for (const auto& d : knownDevices)
            if (d.identifier == choice && d.name.isNotEmpty())
                name = d.name;

        // Rebuilt before the callback, so the list shows what is in force and knownDevices is
        // rescanned; the name was taken before this replaces the array.
        buildOutputBox();

        if (onDeviceOpenFailed)
            onDeviceOpenFailed (name);
    }
}

void OutputPanel::applyTransposeText()
{
    auto* param = processor.apvts.getParameter ("transpose");
    // Text that holds no number parses as 0, so it sets transpose to 0.
    const auto semitones = (float) parseTransposeText (transposeLabel.getText());

    param->beginChangeGesture();
    // One begin/set/end gesture, so a host records the typed value as a single change;
    // convertTo0to1 maps semitones onto the parameter's normalised range.
    param->setValueNotifyingHost (param->convertTo0to1 (semitones));
    param->endChangeGesture();

    // When the value did not change (clamped, or already there) no update comes back:
    // show the value in force rather than what was typed.
    transposeLabel.setText (transposeText (param->convertFrom0to1 (param->getValue())), juce::dontSendNotification);
}

void OutputPanel::tickDeviceRescan()
{
    if (! standalone)
        return;

    // Counts down from rescanTicks, so the first scan comes on the 45th call and each later one 45
    // calls after that. At the 66 ms tick the header names, that is about 3 s.
    if (--rescanCountdown > 0)
        return;

    rescanCountdown = rescanTicks;

    // A rebuild happens only when identifiers or their order differ, so an unchanged device list
    // leaves the box and its selection as they are.
    if (! sameDeviceIdentifiers (vesk::MidiDeviceBackend::current().getAvailableDevices(), knownDevices))
        buildOutputBox();
}

void OutputPanel::resized()
{
    // resized can run before the constructor has created the box; until then there is nothing to
    // lay out.
    if (outputBox == nullptr)
        return;

    const auto on = processor.synthOn.load();
    const auto l = outputPanelLayout (getWidth(), on);

    outputBox->setBounds (l.outputBox);
    transposeKnob.setBounds (l.transposeKnob);
    transposeLabel.setBounds (l.transposeLabel);

    if (on)
    {
        levelKnob.setBounds (l.levelKnob);
        // meterArea keeps its last bounds while the engine is off; liveMeter then reports the
        // meter as hidden, so paint skips it.
        meterArea = l.meter;
    }

    levelKnob.setVisible (on);
}
} // namespace ui
