/*
 * Draws a toggling play/stop key. Clicking flips the toggle state, and paintButton reads that
 * state on every paint: a lit key with a small square and "STOP" when on, a dim key with a green
 * gradient, a play triangle and "PLAY" when off.
 */
#include "TransportButton.h"

#include "Hardware.h"
#include "JuceCompat.h"

namespace ui
{
namespace
{
    const juce::Colour accent { 0xff22c55e };
    const juce::Colour playGreen { 0xff66d78f };
}

TransportButton::TransportButton (const juce::String& name)
    : juce::Button (name)
{
    setClickingTogglesState (true);
}

TransportButton::~TransportButton() = default;

void TransportButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto w = (float) getWidth(), h = (float) getHeight();
    auto playing = getToggleState();

    // The key is lit fully when playing and not at all otherwise; the returned colour is used for
    // the square and the text.
    auto label = hw::button (g, { 0.0f, 0.0f, w, h }, playing ? 1.0f : 0.0f, accent, highlighted, down);

    if (playing)
    {
        g.setColour (label);
        // A 10-pixel stop square, 10 pixels from the left and centred vertically.
        g.fillRoundedRectangle (10.0f, h / 2.0f - 5.0f, 10.0f, 10.0f, 1.5f);
    }
    else
    {
        g.setGradientFill ({ juce::Colour (highlighted ? 0x3322c55e : 0x2422c55e), 0.0f, 0.0f,
                             juce::Colour (0x0a22c55e), 0.0f, h, false });
        g.fillRoundedRectangle (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f), 4.0f);

        juce::Path play;
        // The play triangle takes up x 10 to 21.5, about the same space as the stop square.
        play.addTriangle (10.0f, h / 2.0f - 6.5f, 10.0f, h / 2.0f + 6.5f, 21.5f, h / 2.0f);
        g.setColour (playGreen);
        g.fillPath (play);
    }

    g.setFont (compat::font (14.0f));
    // The label starts at x 26, just right of either icon, and leaves a 3-pixel margin on the
    // right; the jmax keeps the width from going negative on narrow buttons.
    g.drawText (playing ? "STOP" : "PLAY", juce::Rectangle<float> (26.0f, 0.0f, juce::jmax (w - 29.0f, 0.0f), h),
                juce::Justification::centredLeft, true);
}
}
