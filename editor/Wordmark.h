#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
// The logo with a soft shadow, fitted to area's width and centred in its height. Drawn from a
// three-times rendering with the shadow knocked out under the logo, made once per size.
void drawWordmark (juce::Graphics& g, const juce::Image& logo, juce::Rectangle<int> area);

namespace wordmark
{
    inline constexpr int scale = 3;
    inline constexpr int margin = 18; // shadow room around the three-times logo
    inline const juce::DropShadow shadow { juce::Colour (0x59000000), 6, { 3, 6 } };

    // The logo's height for a width, aspect kept; 0 for an image without pixels.
    int heightFor (int width, int logoWidth, int logoHeight);

    // Where the logo itself lands, and where the cached image is drawn (6 px of shadow around).
    juce::Rectangle<int> logoArea (juce::Rectangle<int> area, int logoWidth, int logoHeight);
    juce::Rectangle<int> imageArea (juce::Rectangle<int> area, int logoWidth, int logoHeight);

    // The alpha byte left of the shadow under a logo pixel of the given alpha byte.
    juce::uint8 knockedOutAlpha (juce::uint8 shadowAlpha, juce::uint8 logoAlpha);

    // The cached rendering for a logo at a width (built on demand), and how many times a
    // rendering has been built in this process.
    const juce::Image& cached (const juce::Image& logo, int width);
    int buildCount();
} // namespace wordmark
} // namespace ui
