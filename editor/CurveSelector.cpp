/*
 * Turns a curve parameter into four lit buttons and draws each one's curve. The
 * ParameterAttachment passes parameter changes to parameterChanged, which maps the value to a
 * button index and starts the FrameAnimator. Each animator step glides the highlight array toward
 * the chosen button and repaints. A click maps its x to an index and sets the parameter as one
 * complete gesture, and the selection changes only when that comes back through the attachment.
 * The layout and curve helpers are static, so they work without a live component.
 */
#include "CurveSelector.h"

#include "ui/Hardware.h"
#include "ui/JuceCompat.h"

#include <cmath>

namespace ui
{
namespace
{
    constexpr int frameMs = 16;
    // Buttons whose highlight is at or below this skip the drop glow.
    constexpr float minGlow = 0.004f;
    // 21 points give 20 segments per curve drawing.
    constexpr int iconPoints = 21;
}

CurveSelector::CurveSelector (juce::RangedAudioParameter& parameter, juce::Colour accentColour)
    : accent (accentColour),
      attachment (parameter, [this] (float v) { parameterChanged (v); }, nullptr)
{
    animator.held = [this] { return animationsHeld (*this); };
    animator.step = [this]
    {
        auto moving = glideToChoice (highlight.data(), highlight.size(), selected);
        repaint();
        return moving;
    };

    // This reports the current value through parameterChanged, so selected is set before the
    // highlight line below runs.
    attachment.sendInitialUpdate();

    // The chosen curve shows lit from the first paint.
    if (juce::isPositiveAndBelow (selected, numCurves))
        highlight[(size_t) selected] = 1.0f;
}

CurveSelector::~CurveSelector() = default;

int CurveSelector::curveIndexOf (float value, int previous)
{
    if (! std::isfinite (value))
        return previous;

    // The value is clamped, then truncated: 2.7 gives 2, -1 gives 0, 9 gives 3.
    return (int) juce::jlimit (0.0f, (float) (numCurves - 1), value);
}

void CurveSelector::parameterChanged (float value)
{
    selected = curveIndexOf (value, selected);

    animator.start (frameMs);
}

int CurveSelector::buttonAt (float x, float width)
{
    auto size = width / (float) numCurves;
    // A zero or negative width gives index 0 instead of a division by zero.
    auto index = size > 0.0f ? x / size : 0.0f;

    // Keeps NaN and huge values out of the int conversion.
    if (! (index > 0.0f))
        return 0;

    // With width 200 each button is 50 wide: x 120 gives 2.4, so 2; x 250 gives 5, clamped to 3.
    return index >= (float) numCurves ? numCurves - 1 : (int) index;
}

juce::Rectangle<float> CurveSelector::buttonBounds (int i, float w, float h)
{
    // With w 200, button 1 starts at x 53 and is 44 wide, leaving a 3-pixel margin on each side.
    return { (float) i * w / 4.0f + 3.0f, 2.0f, juce::jmax (w / 4.0f - 6.0f, 0.0f), juce::jmax (h - 4.0f, 0.0f) };
}

juce::Rectangle<float> CurveSelector::iconBox (juce::Rectangle<float> r)
{
    // A button too small for a drawing gets an empty box rather than one turned inside out.
    auto iw = juce::jmax (juce::jmin (r.getWidth() - 16.0f, 34.0f), 0.0f);
    auto ih = juce::jmax (r.getHeight() - 14.0f, 0.0f);
    // The top is fixed at 9. For a 60-wide button, iw is 34, centred 13 pixels in.
    return { r.getX() + (r.getWidth() - iw) / 2.0f, 9.0f, iw, ih };
}

float CurveSelector::curveValue (int curve, float t)
{
    switch (curve)
    {
        case 1:  return t * t;
        // This is smoothstep. Like the other cases, it runs from 0 at t 0 to 1 at t 1.
        case 2:  return t * t * (3.0f - 2.0f * t);
        case 3:  return 1.0f - (1.0f - t) * (1.0f - t);
        default: return t;
    }
}

void CurveSelector::mouseDown (const juce::MouseEvent& e)
{
    compat::setValueAsCompleteGesture (attachment, (float) buttonAt (e.position.x, (float) getWidth()));
}

juce::String CurveSelector::getTooltip()
{
    static const juce::StringArray tips { "Linear - steady pace", "Exponential - starts slow, ends fast",
                                          "S-Curve - eases in and out", "Logarithmic - starts fast, ends slow" };

    // Uses the same mapping as mouseDown, so the tip names the button a click would choose.
    return tips[buttonAt ((float) getMouseXYRelative().x, (float) getWidth())];
}

void CurveSelector::paint (juce::Graphics& g)
{
    auto w = (float) getWidth(), h = (float) getHeight();

    g.setColour (juce::Colour (0xff22222f));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);

    // Dim accents get no glow at all, whatever the highlight.
    auto glows = hw::perceivedBrightness (accent) > glowBrightness;

    for (int i = 0; i < numCurves; ++i)
    {
        auto r = buttonBounds (i, w, h);
        auto lit = highlight[(size_t) i];

        if (glows && lit > minGlow)
        {
            juce::Path shape;
            shape.addRoundedRectangle (r, 4.0f);
            hw::dropGlow (g, shape, accent.withAlpha (lit * 0.8f), 6);
        }

        auto ink = hw::button (g, r, lit, accent, false, false);

        auto box = iconBox (r);
        juce::Path curve;

        for (int k = 0; k < iconPoints; ++k)
        {
            auto t = (float) k / (float) (iconPoints - 1);
            // y is measured up from the box's bottom: a curve value of 0 draws at the bottom and 1
            // at the top.
            juce::Point<float> p (box.getX() + box.getWidth() * t, box.getBottom() - box.getHeight() * curveValue (i, t));

            if (k == 0)
                curve.startNewSubPath (p);
            else
                curve.lineTo (p);
        }

        g.setColour (ink);
        g.strokePath (curve, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}
}
