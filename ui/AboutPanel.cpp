/*
 * Lays out and paints the About dialog. The constructor fills a read-only text editor with the
 * help text, makes its background and outline transparent, and sizes the component. paint draws
 * the background gradient, the scaled logo and the rule, and resized places the text. The three
 * static functions take plain sizes, so paint, resized and any caller compute the same boxes
 * without needing a component.
 */
#include "ui/AboutPanel.h"

#include "BinaryData.h"
#include "ui/JuceCompat.h"

namespace ui
{
AboutComponent::AboutComponent (const juce::String& helpText)
    : logo (juce::ImageCache::getFromMemory (BinaryData::logo_png, BinaryData::logo_pngSize))
{
    text.setMultiLine (true, true);
    text.setReadOnly (true);
    text.setCaretVisible (false);
    text.setScrollbarsShown (true);
    text.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    text.setColour (juce::TextEditor::textColourId, juce::Colour (0xffe8e8f0));
    text.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    // Height and style only, so it resolves to the look-and-feel's default sans-serif face.
    text.setFont (compat::font (textHeight));
    text.setText (helpText, false);
    addAndMakeVisible (text);

    setSize (initialWidth, initialHeight);
}

juce::Rectangle<float> AboutComponent::logoArea (int width, int imageWidth, int imageHeight)
{
    if (imageWidth < 1 || imageHeight < 1)
        return {};

    // The smaller of the two scales fits both sides into 124 by 48. A 248 by 48 logo on an
    // 820-wide component gives s = min(1, 0.5) = 0.5 and a 124 by 24 image at (348, 28).
    auto s = juce::jmin (48.0f / (float) imageHeight, 124.0f / (float) imageWidth);
    auto w = (float) imageWidth * s;
    auto h = (float) imageHeight * s;
    return { (float) width / 2.0f - 62.0f + (124.0f - w) / 2.0f, 16.0f + (48.0f - h) / 2.0f, w, h };
}

juce::Rectangle<float> AboutComponent::ruleArea (int width)
{
    // Sits at y 74, between the logo box's bottom (64) and the text's top (96), with 40 pixels of
    // margin at each side.
    return { 40.0f, 74.0f, (float) width - 80.0f, 1.0f };
}

juce::Rectangle<int> AboutComponent::textArea (int width, int height)
{
    // 106 is the 96-pixel top plus a 10-pixel bottom margin.
    return { 18, 96, juce::jmax (width - 36, 0), juce::jmax (height - 106, 0) };
}

void AboutComponent::paint (juce::Graphics& g)
{
    auto w = (float) getWidth();
    auto h = (float) getHeight();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff23232a), 0.0f, 0.0f,
                                             juce::Colour (0xff0a0a0f), 0.0f, h, false));
    g.fillRect (0.0f, 0.0f, w, h);

    if (logo.isValid())
    {
        auto area = logoArea (getWidth(), logo.getWidth(), logo.getHeight());
        // This recovers the scale logoArea chose from the fitted width.
        auto s = area.getWidth() / (float) logo.getWidth();
        g.drawImageTransformed (logo, juce::AffineTransform::scale (s).translated (area.getX(), area.getY()));
    }

    auto rule = ruleArea (getWidth());
    // Runs horizontally over the rule's own span, from x 40 to w − 40.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x807c3aed), 40.0f, 0.0f,
                                             juce::Colour (0x8006b6d4), w - 40.0f, 0.0f, false));
    g.fillRect (rule);
}

void AboutComponent::resized()
{
    text.setBounds (textArea (getWidth(), getHeight()));
}
} // namespace ui
