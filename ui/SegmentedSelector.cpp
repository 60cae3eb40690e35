/*
 * Shows a choice parameter as equal cells and keeps both in step through a ParameterAttachment. A
 * click maps the mouse position to a cell index, which is set as one complete gesture. Every
 * parameter change, the click's own included, comes back through parameterChanged, which stores
 * the index and starts the animator. The animator's step moves the per-cell glow values and
 * repaints, and paint draws each cell lit by its glow value. The animator callbacks are set before
 * the attachment exists because sendInitialUpdate already calls parameterChanged, which starts the
 * animator.
 */
#include "SegmentedSelector.h"

#include "Hardware.h"
#include "JuceCompat.h"

namespace ui
{
namespace
{
    constexpr int frameMs = 16;
    // Glow values at or below this draw no drop glow, so cells that are almost dark skip the two
    // glow passes.
    constexpr float minGlow = 0.004f;
}

SegmentedSelector::SegmentedSelector (juce::RangedAudioParameter& parameter, const juce::StringArray& segmentLabels,
                                      juce::Colour accentColour, const juce::StringArray& segmentTooltips)
    : labels (segmentLabels),
      tooltips (segmentTooltips),
      accent (accentColour),
      glow ((size_t) segmentLabels.size(), 0.0f)
{
    animator.held = [this] { return animationsHeld (*this); };
    animator.step = [this]
    {
        // Calls glideToChoice on the whole glow array with the current selection and returns its
        // result to the animator as the step's result.
        auto moving = glideToChoice (glow.data(), glow.size(), selected);
        repaint();
        return moving;
    };

    attachment = std::make_unique<juce::ParameterAttachment> (parameter, [this] (float v) { parameterChanged (v); }, nullptr);
    attachment->sendInitialUpdate();

    // The current choice shows fully lit from the first paint.
    if (juce::isPositiveAndBelow (selected, (int) glow.size()))
        glow[(size_t) selected] = 1.0f;
}

SegmentedSelector::~SegmentedSelector()
{
    // The attachment is dropped in the body, before any member or base is destroyed, so no
    // parameter callback can reach a half-destroyed selector.
    attachment.reset();
}

void SegmentedSelector::parameterChanged (float plainValue)
{
    // The attachment passes the unnormalised value, which for a choice parameter is the index of
    // the choice.
    selected = (int) plainValue;

    animator.start (frameMs);
}

// Example: pos 150 along 300 with n = 4 gives cells 75 wide and index 2; pos 300 gives 4, which is
// clamped to 3; a negative pos, a NaN pos or an extent of 0 gives 0.
int SegmentedSelector::segmentAt (float pos, float extent, int n)
{
    if (n < 1)
        return 0;

    auto size = extent / (float) n;
    auto index = size > 0.0f ? pos / size : 0.0f;

    // Keep NaN or huge values out of the int conversion.
    if (! (index > 0.0f))
        return 0;

    return index >= (float) n ? n - 1 : (int) index;
}

int SegmentedSelector::tooltipAt (float pos, float extent, int numLabels, int numTooltips)
{
    // Example: with 4 labels and 2 tooltips, segment 3 clamps to tooltip 1; with no tooltips the
    // result is 0.
    return juce::jlimit (0, juce::jmax (numTooltips - 1, 0), segmentAt (pos, extent, numLabels));
}

void SegmentedSelector::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled() || labels.isEmpty())
        return;

    auto pos = vertical ? e.position.y : e.position.x;
    auto extent = (float) (vertical ? getHeight() : getWidth());

    attachment->setValueAsCompleteGesture ((float) segmentAt (pos, extent, labels.size()));
}

juce::Rectangle<float> SegmentedSelector::cellOf (int i) const
{
    // Each cell is 1/n of the full extent with a 3-pixel inset on every side; for example, w = 300
    // and n = 3 put cell 1 at x 103 with width 94.
    auto w = (float) getWidth(), h = (float) getHeight();
    auto n = (float) labels.size();

    if (vertical)
        return { 3.0f, 3.0f + (float) i * h / n, juce::jmax (w - 6.0f, 0.0f), juce::jmax (h / n - 6.0f, 0.0f) };

    return { 3.0f + (float) i * w / n, 3.0f, juce::jmax (w / n - 6.0f, 0.0f), juce::jmax (h - 6.0f, 0.0f) };
}

void SegmentedSelector::paint (juce::Graphics& g)
{
    hw::insetWell (g, getLocalBounds().toFloat(), 6.0f);

    // Dark accents get no glow at all; the threshold is compared against the accent's perceived
    // brightness.
    auto glows = hw::perceivedBrightness (accent) > glowBrightness;

    for (int i = 0; i < labels.size(); ++i)
    {
        auto cell = cellOf (i);
        auto lit = glow[(size_t) i];

        if (glows && lit > minGlow)
        {
            juce::Path shape;
            shape.addRoundedRectangle (cell, 4.0f);
            hw::dropGlow (g, shape, accent.withAlpha (lit * 0.45f), 11);
            hw::dropGlow (g, shape, accent.withAlpha (lit * 0.5f), 5);
        }

        // hw::button draws the key at this lit amount and returns the colour the label is drawn
        // in.
        g.setColour (hw::button (g, cell, lit, accent, false, false));
        g.setFont (compat::font (12.0f));
        g.drawText (labels[i].toUpperCase(), cell, juce::Justification::centred, true);
    }
}

juce::String SegmentedSelector::getTooltip()
{
    if (tooltips.isEmpty() || labels.isEmpty())
        return {};

    auto mouse = getMouseXYRelative().toFloat();
    auto pos = vertical ? mouse.y : mouse.x;
    auto extent = (float) (vertical ? getHeight() : getWidth());
    return tooltips[tooltipAt (pos, extent, labels.size(), tooltips.size())];
}
}
