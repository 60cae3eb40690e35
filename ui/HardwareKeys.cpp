/*
 * Draws the key side of the hardware look: inset wells, lit keys and their labels, glowing text
 * and control blooms, with the small colour and sizing rules they use. Every glow goes through
 * dropGlow, which pads the shape's bounds by the radius into a whole-pixel image area, refuses
 * areas outside the size limit and hands the shape to the shared GlowCache to blur or reuse.
 * button always paints the unlit body and fades the lit face in as one layer, and the label colour
 * it returns follows the same lit amount.
 */
#include "Hardware.h"
#include "GlowCache.h"

#include <cmath>

namespace ui::hw
{
namespace
{
    constexpr int maxGlowImageSide = 4096;
    constexpr float keyCorner = 4.0f;
    constexpr float minButtonLit = 0.004f;
    constexpr float minBloomAmount = 0.01f;

    juce::Rectangle<float> reducedBy (juce::Rectangle<float> r, float d)
    {
        return { r.getX() + d, r.getY() + d, juce::jmax (r.getWidth() - 2.0f * d, 0.0f), juce::jmax (r.getHeight() - 2.0f * d, 0.0f) };
    }

    juce::ColourGradient vertical (juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom)
    {
        return { top, r.getX(), r.getY(), bottom, r.getX(), r.getBottom(), false };
    }
}

//==============================================================================
float perceivedBrightness (juce::Colour c)
{
    auto r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    // The weights sum to 1, so white gives 1 and black 0; pure green gives sqrt(0.691) ≈ 0.83 and
    // pure blue sqrt(0.068) ≈ 0.26.
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}

juce::Colour litLabelColour (juce::Colour accent)
{
    // Against the 0.45 threshold, pure green takes the first colour and pure blue the second.
    return perceivedBrightness (accent) > 0.45f ? juce::Colour (0xff07120d) : juce::Colour (0xffd6d9e4);
}

juce::Colour unlitLabelColour (bool highlighted)
{
    return highlighted ? juce::Colour (0xffe8eaf1) : juce::Colour (0xffc0c4d0);
}

juce::Rectangle<int> glowImageArea (juce::Rectangle<float> shapeBounds, int radius)
{
    // The image reaches pad pixels past the shape's whole-pixel box on every side. Example: bounds
    // from x 10.5, 19.7 wide, give a box from 10, 21 wide; radius 9 makes pad 11, so the image
    // starts at -1 and is 43 wide.
    auto pad = radius + 2;
    auto b = shapeBounds.getSmallestIntegerContainer();
    auto w = b.getWidth() + 2 * pad;
    auto h = b.getHeight() + 2 * pad;

    // An oversized image is refused, so a huge shape draws no glow instead of allocating a giant
    // image.
    if (w < 1 || w > maxGlowImageSide || h < 1 || h > maxGlowImageSide)
        return {};

    return { b.getX() - pad, b.getY() - pad, w, h };
}

//==============================================================================
void insetWell (juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    g.setGradientFill (vertical (r, juce::Colour (0xff101114), juce::Colour (0xff1a1b20)));
    g.fillRoundedRectangle (r, corner);

    g.setColour (juce::Colour (0x8c000000));
    g.drawLine (r.getX() + corner, r.getY() + 0.8f, r.getRight() - corner, r.getY() + 0.8f, 1.4f);

    g.setColour (juce::Colour (0x0affffff));
    g.drawLine (r.getX() + corner, r.getBottom() - 0.8f, r.getRight() - corner, r.getBottom() - 0.8f, 1.0f);
}

void dropGlow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int radius)
{
    // The framework's blur needs a radius of at least 1.
    if (radius < 1)
        return;

    auto area = glowImageArea (shape.getBounds(), radius);

    if (area.isEmpty())
        return;

    // Most glows keep their shape from paint to paint and change only in colour.
    GlowCache::shared().draw (g, shape, area, radius, colour);
}

juce::Colour button (juce::Graphics& g, juce::Rectangle<float> r, float lit,
                     juce::Colour accent, bool highlighted, bool down)
{
    auto l = juce::jlimit (0.0f, 1.0f, lit);

    const juce::Colour light (0xff30323a), dark (0xff191a1e);
    auto body = down ? vertical (r, dark, light) : vertical (r, light, dark);
    body.addColour (0.46, juce::Colour (0xff23252b));
    g.setGradientFill (body);
    g.fillRoundedRectangle (r, keyCorner);

    g.setColour (metalLine);
    g.drawRoundedRectangle (reducedBy (r, 0.5f), keyCorner, 1.0f);

    if (! down)
    {
        g.setColour (juce::Colour (0x24ffffff));
        g.drawLine (r.getX() + 3.0f, r.getY() + 1.0f, r.getRight() - 3.0f, r.getY() + 1.0f, 1.0f);
    }

    auto off = unlitLabelColour (highlighted);

    // A nearly unlit key skips the layer entirely and keeps the plain label colour.
    if (l <= minButtonLit)
        return off;

    // Everything up to endTransparencyLayer is composited at opacity l as one image, so the lit
    // face fades in as a whole instead of each overlapping fill adding its own transparency.
    g.beginTransparencyLayer (l);

    auto face = vertical (r, accent.interpolatedWith (juce::Colours::white, 0.18f),
                          accent.interpolatedWith (juce::Colours::black, 0.22f));
    face.addColour (0.52, accent);
    g.setGradientFill (face);
    g.fillRoundedRectangle (r, keyCorner);

    g.setGradientFill ({ juce::Colour (0x00000000), r.getX(), r.getBottom() - 7.0f,
                         juce::Colour (0x47000000), r.getX(), r.getBottom(), false });
    g.fillRoundedRectangle (reducedBy (r, 1.0f), keyCorner);

    g.setColour (juce::Colour (0x8cffffff));
    g.drawLine (r.getX() + 4.0f, r.getY() + 1.0f, r.getRight() - 4.0f, r.getY() + 1.0f, 1.0f);

    g.setColour (accent.interpolatedWith (juce::Colours::black, 0.55f));
    g.drawRoundedRectangle (reducedBy (r, 0.5f), keyCorner, 1.0f);

    g.endTransparencyLayer();

    // At l 0.5 the label lies halfway between the unlit and the lit label colours.
    return off.interpolatedWith (litLabelColour (accent), l);
}

void glowText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
               juce::Justification justification, juce::Colour colour, int radius)
{
    auto font = g.getCurrentFont();

    juce::GlyphArrangement glyphs;
    // Lays the text on one line with its baseline at y 0; the huge width keeps any glyph from
    // being curtailed.
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, 1.0e10f, false);

    bool hasInk = false;

    // Stops at the first visible, non-whitespace glyph; empty or blank text gets no glow, only the
    // text drawn below.
    for (int i = 0; i < glyphs.getNumGlyphs() && ! hasInk; ++i)
    {
        auto b = glyphs.getGlyph (i).getBounds();
        hasInk = b.getWidth() > 0.0f && b.getHeight() > 0.0f && ! glyphs.getGlyph (i).isWhitespace();
    }

    if (hasInk)
    {
        juce::Path outline;

        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
            glyphs.getGlyph (i).createPath (outline);

        // Centres the font's height vertically in area: for area top 100, height 20, font height
        // 14 and ascent 11, the baseline lands at 100 + 3 + 11 = 114.
        outline.applyTransform (juce::AffineTransform::translation (
            (float) area.getX(),
            (float) area.getY() + ((float) area.getHeight() - font.getHeight()) / 2.0f + font.getAscent()));

        dropGlow (g, outline, colour.withAlpha ((juce::uint8) 0x99), radius);
    }

    g.setColour (colour);
    g.drawText (text, area.toFloat(), justification, true);
}

void keyBloom (juce::Graphics& g, const juce::Component& control, juce::Colour colour, float amount)
{
    auto a = juce::jlimit (0.0f, 1.0f, amount);

    if (a <= minBloomAmount)
        return;

    juce::Path shape;
    // getBounds is in the parent's coordinates, which is why the bloom is drawn on the parent's
    // Graphics.
    shape.addRoundedRectangle (control.getBounds().toFloat(), keyCorner);

    dropGlow (g, shape, colour.withAlpha (a * 0.5f), 15);
    dropGlow (g, shape, colour.withAlpha (a * 0.45f), 6);
}

float litAmount (const juce::Button& b)
{
    // The stored var is read as a double before narrowing to float; without the property, the
    // toggle state picks 1 or 0.
    return (float) (double) b.getProperties().getWithDefault ("litAmt", b.getToggleState() ? 1.0 : 0.0);
}
}
