#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
/** The About dialog's content: the wordmark, a purple-to-cyan rule and the help text in a
    read-only, scrolling text area, on a dark vertical gradient. */
class AboutComponent final : public juce::Component
{
public:
    explicit AboutComponent (const juce::String& helpText);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The logo fitted, aspect kept, and centred in the box (w / 2 - 62, 16, 124, 48);
        empty for an image with no pixels. */
    static juce::Rectangle<float> logoArea (int width, int imageWidth, int imageHeight);

    /** The one-pixel rule under the logo. */
    static juce::Rectangle<float> ruleArea (int width);

    /** The help text's area, collapsing to zero width or height on a small component. */
    static juce::Rectangle<int> textArea (int width, int height);

    static constexpr int initialWidth = 820;
    static constexpr int initialHeight = 760;
    static constexpr float textHeight = 20.5f;

    const juce::TextEditor& getTextEditor() const noexcept { return text; }

private:
    juce::Image logo;
    juce::TextEditor text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutComponent)
};
} // namespace ui
