#pragma once

#include "UiPixels.h"

#include "editor/OutputPanel.h"
#include "generator/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>
#include <string>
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
    static const juce::Array<juce::MidiDeviceInfo>& devices (const ui::OutputPanel& p) { return p.knownDevices; }
};

// Helpers for the editor's bound widgets: a processor under a chosen wrapper, what a host
// sees of the parameters, synthetic mouse events and painting a widget into an image.
namespace widgettest
{
    inline std::unique_ptr<VeskAudioProcessor> makeProcessor (
        juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_Standalone)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        auto p = std::make_unique<VeskAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return p;
    }

    // Listens to every parameter of a processor as a host would and records
    // "begin <id>", "set <id> <plain value>" and "end <id>".
    class GestureLog final : public juce::AudioProcessorParameter::Listener
    {
    public:
        explicit GestureLog (juce::AudioProcessor& p) : processor (p)
        {
            for (auto* parameter : processor.getParameters())
                parameter->addListener (this);
        }

        ~GestureLog() override
        {
            for (auto* parameter : processor.getParameters())
                parameter->removeListener (this);
        }

        void parameterValueChanged (int index, float newValue) override
        {
            auto* parameter = ranged (index);
            auto value = parameter != nullptr ? parameter->convertFrom0to1 (newValue) : newValue;
            auto text = value == std::floor (value) ? juce::String ((int) value) : juce::String (value);
            events.push_back ("set " + idOf (index) + " " + text.toStdString());
        }

        void parameterGestureChanged (int index, bool starting) override
        {
            events.push_back ((starting ? "begin " : "end ") + idOf (index));
        }

        std::vector<std::string> events;

    private:
        juce::AudioProcessor& processor;

        juce::RangedAudioParameter* ranged (int index) const
        {
            return dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
        }

        std::string idOf (int index) const
        {
            auto* parameter = ranged (index);
            return parameter != nullptr ? parameter->getParameterID().toStdString() : std::to_string (index);
        }
    };

    using Events = std::vector<std::string>;

    inline Events completeGesture (const std::string& id, const std::string& value)
    {
        return { "begin " + id, "set " + id + " " + value, "end " + id };
    }

    // A mouse event at (x, y) on the widget, for its handlers.
    inline juce::MouseEvent mouse (juce::Component& c, float x, float y,
                                   juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                   bool dragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), { x, y }, mods,
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                 &c, &c, now, { x, y }, now, 1, dragged };
    }

    // A press of the given button at (x, y), delivered straight to the widget.
    inline void press (juce::Component& c, float x, float y,
                       juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        c.mouseDown (mouse (c, x, y, mods));
    }

    inline void rightPress (juce::Component& c, float x, float y)
    {
        press (c, x, y, juce::ModifierKeys::rightButtonModifier);
    }

    // The widget as the editor paints it, over an opaque background.
    inline juce::Image snapshot (juce::Component& c, juce::Colour background = juce::Colour (0xff16171b))
    {
        return uitest::paint (c.getWidth(), c.getHeight(),
                              [&] (juce::Graphics& g) { c.paintEntireComponent (g, true); }, background);
    }

    // Sets a parameter to a plain value as a host would.
    inline void setPlain (VeskAudioProcessor& p, const juce::String& id, float value)
    {
        auto* parameter = p.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    inline float plain (VeskAudioProcessor& p, const juce::String& id)
    {
        auto* parameter = p.apvts.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }
}
