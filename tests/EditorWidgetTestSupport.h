/*
 * Gives widget tests access to the output panel's private members and a few helpers: a processor
 * built under a chosen wrapper type, synthetic mouse events, a listener that records what a host
 * sees of one parameter, and a host-style setter. OutputPanelTestAccess reads the panel's members
 * directly, so it must follow their names and types.
 */
#pragma once

#include "editor/OutputPanel.h"
#include "generator/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// The output panel's parts, for the tests.
struct OutputPanelTestAccess
{
    static juce::ComboBox& box (ui::OutputPanel& p) { return *p.outputBox; }
    static juce::Label& field (ui::OutputPanel& p) { return p.transposeLabel; }
    static juce::Slider& levelKnob (ui::OutputPanel& p) { return p.levelKnob; }
    static juce::Slider& transposeKnob (ui::OutputPanel& p) { return p.transposeKnob; }
    static float meterHold (const ui::OutputPanel& p) { return p.meterHold; }
    static juce::Rectangle<int> meterArea (const ui::OutputPanel& p) { return p.meterArea; }
    static int countdown (const ui::OutputPanel& p) { return p.rescanCountdown; }
};

// Helpers for the editor's widget tests: a processor under a chosen wrapper, synthetic mouse
// events, and a host-side recorder of a parameter's gestures and changes.
namespace edtest
{
// The wrapper type is global state read when a processor is built, so it is reset to Undefined at
// once to leave later processors unaffected.
inline std::unique_ptr<VeskAudioProcessor> makeProcessor (
    juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_Standalone)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto p = std::make_unique<VeskAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return p;
}

// Both position and mouse-down position are (x, y); c is the event and originating component, with
// a click count of 1.
inline juce::MouseEvent mouse (juce::Component& c, float x, float y,
                               juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), { x, y }, mods, juce::MouseInputSource::defaultPressure,
             0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, { x, y }, now, 1, dragged };
}

// What a host sees of one parameter: "begin", "set <plain value>", "end".
class GestureRecorder final : public juce::AudioProcessorParameter::Listener
{
public:
    // Holds the parameter by reference and listens only while alive, so the parameter must outlive
    // the recorder.
    explicit GestureRecorder (juce::RangedAudioParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureRecorder() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float value) override
    {
        // The plain value is written with two decimal places, so recorded strings compare as text.
        events.push_back ("set " + juce::String (parameter.convertFrom0to1 (value), 2));
    }

    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

    juce::RangedAudioParameter& parameter;
    std::vector<juce::String> events;
};

// The id must name a parameter: the pointer from getParameter is used without a check.
inline void setPlain (VeskAudioProcessor& p, const juce::String& id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}
} // namespace edtest
