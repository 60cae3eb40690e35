#pragma once

#include "EditorWidgetSupport.h"

#include "editor/PluginEditor.h"
#include "support/MessagePump.h"

#include <memory>
#include <utility>

// The whole editor on a processor, its timer stopped so a test drives the ticks.
namespace editortest
{
using testsupport::pumpMessages;

// Collects what a component asks to repaint, as its window would before the next paint.
// Installed as the component's cached image, so it sees every repaint of it and its children
// (the component must be visible for repaints to reach it).
struct RepaintRecorder final : juce::CachedComponentImage
{
    explicit RepaintRecorder (juce::Component& c) : owner (c) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { region.add (owner.getLocalBounds()); return true; }
    bool invalidate (const juce::Rectangle<int>& r) override { region.add (r.getIntersection (owner.getLocalBounds())); return true; }
    void releaseResources() override {}

    // What was asked for since the last call, then forgets it.
    juce::RectangleList<int> take() { return std::exchange (region, {}); }

    juce::Component& owner;
    juce::RectangleList<int> region;
};

inline RepaintRecorder& recordRepaints (juce::Component& c)
{
    auto* recorder = new RepaintRecorder (c);
    c.setCachedComponentImage (recorder); // owned by the component from here on
    return *recorder;
}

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
