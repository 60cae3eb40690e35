#pragma once

#include "EditorWidgetSupport.h"

#include "editor/PluginEditor.h"
#include "support/MessagePump.h"
#include "support/RepaintRecorder.h"

#include <memory>
#include <utility>

// The whole editor on a processor, its timer stopped so a test drives the ticks.
namespace editortest
{
using testsupport::pumpMessages;

using testsupport::RepaintRecorder;
using testsupport::recordRepaints;

struct Fixture
{
    explicit Fixture (juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_Standalone)
        : processor (widgettest::makeProcessor (type))
    {
    }

    VeskAudioProcessorEditor& open (int width = 920, int height = 738)
    {
        editor = std::make_unique<VeskAudioProcessorEditor> (*processor);
        editor->stopTimer();
        editor->setSize (width, height);
        return *editor;
    }

    void setPlain (const juce::String& id, float value) { widgettest::setPlain (*processor, id, value); }
    float plain (const juce::String& id) const { return widgettest::plain (*processor, id); }

    // The panel painting alone, without the controls on top.
    juce::Image paintPanel() const
    {
        return uitest::paint (editor->getWidth(), editor->getHeight(), [this] (juce::Graphics& g) { editor->paintMain (g); });
    }

    std::unique_ptr<VeskAudioProcessor> processor;
    std::unique_ptr<VeskAudioProcessorEditor> editor;
};
} // namespace editortest
