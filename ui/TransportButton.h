#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
// The play/stop key of the stand-alone app: toggle on means playing.
class TransportButton final : public juce::Button
{
public:
    explicit TransportButton (const juce::String& name);
    ~TransportButton() override;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportButton)
};
}
