/*
 * Converts parameter values to the panel's display text and typed text back to normalised
 * parameter values, and binds sliders, combo boxes and editable value fields to the processor's
 * parameter tree. The rounding helpers turn non-finite input into 0 and clamp everything else
 * before converting it, so display text always picks a valid name or number. addValueField builds
 * a label, a ParameterAttachment that rewrites the label when the parameter changes, and a text
 * handler that sets the parameter through fieldValueFromText. Every label, attachment and place it
 * makes is kept in the editor's vectors, so each lives exactly as long as the editor.
 */
#include "editor/PluginEditor.h"
#include "editor/ValueText.h"

#include "generator/NumberText.h"
#include "generator/Parameters.h"
#include "ui/Colors.h"

#include <cmath>

namespace vesk
{
namespace
{
// Nearest integer, halves away from zero.
long nearest (double v)
{
    // NaN and infinities give 0; rounding goes half away from zero, so 2.5 gives 3 and -2.5 gives
    // -3.
    return std::isfinite (v) ? std::lround (juce::jlimit (-1.0e15, 1.0e15, v)) : 0;
}

int nearestIndex (double v, int last)
{
    // Pins the rounded value to 0..last: with last 9, 12.7 gives 9 and -0.4 gives 0.
    return (int) juce::jlimit (0L, (long) last, nearest (v));
}

// A leading number (after blanks and an optional sign) as a double, or NaN when the text does
// not start with one. Typed exponents are bounded first, as stored ones are.
double leadingNumber (const juce::String& text)
{
    // The check comes first so text without a number yields NaN rather than a read of 0, letting
    // the caller hand such text to the parameter.
    if (! beginsWithNumber (text))
        return std::nan ("");

    const auto t = withBoundedExponents (text.trimStart());
    auto p = t.getCharPointer();
    return juce::CharacterFunctions::readDoubleValue (p);
}

// Beyond this a typed integer would overflow the framework's own text reading.
constexpr double largestReadable = 1.0e9;

float clampedNormalised (double v)
{
    return std::isfinite (v) ? (float) juce::jlimit (0.0, 1.0, v) : 0.0f;
}
} // namespace

const juce::StringArray& divisionDisplay()
{
    // Ten names, index 0 to 9, built once on first use.
    static const juce::StringArray names { "4 bars", "2 bars", "1 bar", "1/2 note", "1/4 note",
                                           "1/8 note", "1/16 note", "1/32 note", "1/64 note", "1/128 note" };
    return names;
}

juce::String divisionText (double value)
{
    // For example 4.4 rounds to index 4, "1/4 note"; values past either end show the first or last
    // name.
    return divisionDisplay()[nearestIndex (value, divisionDisplay().size() - 1)];
}

juce::String bpmText (double value)
{
    // For example 119.5 shows "120 BPM".
    return juce::String ((juce::int64) nearest (value)) + " BPM";
}

juce::String morphDurBarsText (double value)
{
    const auto n = params::morphDurBarNames[nearestIndex (value, params::morphDurBarNames.size() - 1)];
    // Only the name "1" takes the singular.
    return n + (n == "1" ? " bar" : " bars");
}

juce::String morphDurFreeText (double value)
{
    // Under a minute shows whole seconds, so 59.4 gives "59 s" but 59.6 gives "60 s".
    const auto s = (float) juce::jlimit (-1.0e30, 1.0e30, value);

    if (s < 60.0f)
        return juce::String ((juce::int64) nearest (s)) + " s";

    const auto m = s / 60.0f;
    // One decimal below ten minutes, none from there on: 90 s gives "1.5 min", 600 s gives "10
    // min".
    return (m < 10.0f ? juce::String (m, 1) : juce::String (m, 0)) + " min";
}

juce::String withDecimalPoints (const juce::String& text)
{
    // Text without a comma is returned unchanged.
    if (! text.containsChar (','))
        return text;

    juce::String out;
    out.preallocateBytes (text.getNumBytesAsUTF8());
    juce::juce_wchar before = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        const auto isDigit = [] (juce::juce_wchar d) { return d >= '0' && d <= '9'; };
        // A comma becomes a point only between two digits, so "1,5" reads as "1.5" while "1, 5"
        // keeps its comma; at the end of the text *p is not a digit.
        out += (c == ',' && isDigit (before) && isDigit (*p)) ? (juce::juce_wchar) '.' : c;
        before = c;
    }

    return out;
}

double parseTimeText (const juce::String& text)
{
    // Only digits and points are kept, so signs and units drop out: "2,5 min" keeps "2.5" and
    // becomes 150 seconds; text with no digits gives 0.
    const auto number = withDecimalPoints (text).retainCharacters ("0123456789.");
    auto p = number.getCharPointer();
    auto seconds = number.isEmpty() ? 0.0 : juce::CharacterFunctions::readDoubleValue (p);

    // "min" is tested first, so text holding both counts as minutes; "250 ms" gives 0.25.
    if (text.containsIgnoreCase ("min"))
        seconds *= 60.0;
    else if (text.containsIgnoreCase ("ms"))
        seconds /= 1000.0; // the fields show short times in ms themselves

    return seconds;
}

float fieldValueFromText (const juce::RangedAudioParameter& parameter, const juce::String& text,
                          const TextParser& parser)
{
    const auto& range = parameter.getNormalisableRange();

    if (parser)
    {
        // The parser returns a plain value; NaN falls back to the range start and anything else is
        // clamped into the range, so with range 0..10 a typed 15 gives 1.0.
        auto plain = parser (text);

        if (std::isnan (plain))
            plain = range.start;

        plain = juce::jlimit ((double) range.start, (double) range.end, plain);
        return clampedNormalised (parameter.convertTo0to1 ((float) plain));
    }

    const auto typed = leadingNumber (text);

    // Numbers beyond a billion pin to the top or bottom instead of going to getValueForText:
    // "5e12" gives 1.0.
    if (std::abs (typed) > largestReadable) // NaN compares false: no number, the parameter decides
        return typed > 0.0 ? 1.0f : 0.0f;

    return clampedNormalised (parameter.getValueForText (text));
}
} // namespace vesk

//==============================================================================
void VeskAudioProcessorEditor::setupSlider (juce::Slider& slider, const juce::String& parameterId, juce::Colour colour)
{
    slider.setSliderStyle (juce::Slider::LinearBar);
    slider.setColour (juce::Slider::trackColourId, colour.withAlpha ((juce::uint8) 0x8c));
    slider.setColour (juce::Slider::backgroundColourId, ui::colors::control);
    slider.setColour (juce::Slider::textBoxTextColourId, ui::colors::text);
    slider.setColour (juce::Slider::textBoxOutlineColourId, ui::colors::border);
    mainView.addAndMakeVisible (slider);
    // The attachment is kept in sliderAttachments, which is declared after the controls, so it is
    // destroyed before the slider it drives.
    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts, parameterId, slider));
}

void VeskAudioProcessorEditor::setupCombo (juce::ComboBox& box, const juce::String& parameterId, const juce::StringArray& items)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter (parameterId));
    // Empty items take a choice parameter's own choices; a parameter of another kind with empty
    // items leaves the box empty.
    const auto& names = items.isEmpty() && choice != nullptr ? choice->choices : items;

    for (int i = 0; i < names.size(); ++i)
        box.addItem (names[i], i + 1);

    box.setColour (juce::ComboBox::backgroundColourId, ui::colors::control);
    box.setColour (juce::ComboBox::textColourId, ui::colors::text);
    box.setColour (juce::ComboBox::outlineColourId, ui::colors::border);
    box.setColour (juce::ComboBox::arrowColourId, ui::colors::secondary);
    mainView.addAndMakeVisible (box);
    comboAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (processor.apvts, parameterId, box));
}

juce::Label* VeskAudioProcessorEditor::addValueField (juce::Slider& slider, const juce::String& parameterId, vesk::TextParser parser)
{
    auto* parameter = processor.apvts.getParameter (parameterId);
    jassert (parameter != nullptr);

    auto label = std::make_unique<juce::Label>();
    auto* l = label.get();
    l->setJustificationType (juce::Justification::centred);
    l->setFont (juce::Font (15.0f, juce::Font::plain).boldened());
    l->setColour (juce::Label::textColourId, ui::colors::text);
    l->setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    l->setColour (juce::Label::outlineColourId, juce::Colour (0x00000000));
    l->setColour (juce::Label::backgroundWhenEditingColourId, ui::colors::control);
    l->setColour (juce::Label::textWhenEditingColourId, ui::colors::text);
    l->setColour (juce::Label::outlineWhenEditingColourId, ui::colors::green);
    // Editing opens on a double-click, and losing focus keeps the typed text rather than
    // discarding it.
    l->setEditable (false, true, false);
    mainView.addAndMakeVisible (*l);

    auto attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [l, parameter] (float)
    {
        // What is being typed is not overwritten; the field catches up at the next change.
        if (l->getCurrentTextEditor() == nullptr)
            l->setText (parameter->getCurrentValueAsText(), juce::dontSendNotification);
    });
    // Fills the field with the parameter's current text at once, not only on its first change.
    attachment->sendInitialUpdate();

    l->onTextChange = [parameter, l, parser = std::move (parser)]
    {
        const auto value = vesk::fieldValueFromText (*parameter, l->getText(), parser);
        // The begin and end around the single set make the host record one edit per typed value.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    };

    valueAttachments.push_back (std::move (attachment));
    valueLabels.push_back (std::move (label));
    // The default gap of 8 px places the field under its slider; the returned pointer stays valid
    // while the editor owns the label.
    fieldPositions.push_back ({ l, &slider, 8 });
    return l;
}
