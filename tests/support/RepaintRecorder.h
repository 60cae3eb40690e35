#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace testsupport
{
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
} // namespace testsupport
