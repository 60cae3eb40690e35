/*
 * Paints the metal and LCD surfaces: brushed panels, the chassis, screw heads, LCD backgrounds and
 * their scanlines. Local helpers build gradients from lists of colour stops, shrink rectangles and
 * make rounded outlines. Each surface is built from a base fill, then overlays, then edge lines.
 * Sheens and overlays are painted under a ScopedSaveState that clips to the rounded outline, so
 * rectangle fills stay inside the corners. The state is restored before the outlines are stroked.
 * lcd and lcdScanlines share lcdCorner so the scanlines follow the LCD's outline, and the tempo
 * readout draws lcd first and lcdScanlines last.
 */
#include "Hardware.h"

namespace ui::hw
{
namespace
{
    constexpr float lcdCorner = 8.0f;
    constexpr float scanlinePitch = 3.0f;

    juce::Rectangle<float> reducedBy (juce::Rectangle<float> r, float d)
    {
        // Shrinks r by d on every side. Sizes are clamped at 0, so a rectangle narrower than 2d
        // comes back empty rather than negative. With d = 0.5, a 1 px stroke stays fully inside
        // the original rectangle.
        return { r.getX() + d, r.getY() + d, juce::jmax (r.getWidth() - 2.0f * d, 0.0f), juce::jmax (r.getHeight() - 2.0f * d, 0.0f) };
    }

    juce::Path roundedOutline (juce::Rectangle<float> r, float corner)
    {
        juce::Path p;
        p.addRoundedRectangle (r, corner);
        return p;
    }

    struct Stop
    {
        double proportion;
        juce::uint32 argb;
    };

    juce::ColourGradient gradient (juce::Point<float> from, juce::Point<float> to,
                                   std::initializer_list<Stop> stops, bool radial = false)
    {
        // The first and last stops become the end colours whatever their proportions are. Only
        // stops strictly between 0 and 1 are added in between. The list must hold at least one
        // stop.
        auto first = *stops.begin();
        auto last = *(stops.end() - 1);
        juce::ColourGradient grad (juce::Colour (first.argb), from, juce::Colour (last.argb), to, radial);

        for (auto s : stops)
            if (s.proportion > 0.0 && s.proportion < 1.0)
                grad.addColour (s.proportion, juce::Colour (s.argb));

        return grad;
    }

    juce::ColourGradient verticalOver (juce::Rectangle<float> r, std::initializer_list<Stop> stops)
    {
        return gradient (r.getTopLeft(), r.getBottomLeft(), stops);
    }

    void horizontalLine (juce::Graphics& g, float x0, float x1, float y, juce::uint32 argb, float thickness)
    {
        g.setColour (juce::Colour (argb));
        g.drawLine (x0, y, x1, y, thickness);
    }

    void plate (juce::Graphics& g, juce::Rectangle<float> r, float corner)
    {
        g.setGradientFill (verticalOver (r, { { 0.0, 0xff2b2f38 }, { 0.46, 0xff1d2025 }, { 1.0, 0xff141519 } }));
        g.fillRoundedRectangle (r, corner);

        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (roundedOutline (r, corner));

            // The sheen covers the top 30 % of the plate and fades from faint white to clear.
            auto sheen = juce::jmax (0.3f * r.getHeight(), 0.0f);
            g.setGradientFill (gradient (r.getTopLeft(), { r.getX(), r.getY() + 0.3f * r.getHeight() },
                                         { { 0.0, 0x06ffffff }, { 1.0, 0x00ffffff } }));
            g.fillRect (juce::Rectangle<float> (r.getX(), r.getY(), r.getWidth(), sheen));
        }

        g.setColour (metalLine);
        g.drawRoundedRectangle (reducedBy (r, 0.5f), corner, 1.0f);

        // The highlight and shadow lines are inset by the corner radius, so they end where the
        // rounded corners begin.
        horizontalLine (g, r.getX() + corner, r.getRight() - corner, r.getY() + 1.0f, 0x1cffffff, 1.0f);
        horizontalLine (g, r.getX() + corner, r.getRight() - corner, r.getBottom() - 1.0f, 0x80000000, 1.0f);
    }

    void chassis (juce::Graphics& g, juce::Rectangle<float> r, float corner)
    {
        auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

        // The end point sits slightly lower than the start so the bands run across the width.
        g.setGradientFill (gradient ({ x, y }, { r.getRight(), y + 0.12f * h },
                                     { { 0.0, 0xff131417 }, { 0.13, 0xff23262c }, { 0.27, 0xff363c48 },
                                       { 0.39, 0xff424b5d }, { 0.51, 0xff23262c }, { 0.64, 0xff373d48 },
                                       { 0.75, 0xff3c4351 }, { 0.89, 0xff202226 }, { 1.0, 0xff161719 } }));
        g.fillRoundedRectangle (r, corner);

        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (roundedOutline (r, corner));

            // Five faint overlays are stacked over the whole rectangle. A radial one is centred on
            // its first point and fades out at the distance of its second.
            const juce::ColourGradient overlays[] = {
                gradient ({ x + 0.3f * w, y - 0.15f * h }, { x + 0.8f * w, y - 0.15f * h },
                          { { 0.0, 0x04ffffff }, { 1.0, 0x00ffffff } }, true),
                gradient ({ x + 0.88f * w, y + 1.18f * h }, { x + 0.3f * w, y + 0.55f * h },
                          { { 0.0, 0x05b0c6ec }, { 1.0, 0x00ffffff } }, true),
                gradient ({ r.getRight(), y - 0.08f * h }, { x + 0.55f * w, y + 0.3f * h },
                          { { 0.0, 0x05ffffff }, { 1.0, 0x00ffffff } }, true),
                gradient ({ x + 0.3f * w, y }, { x + 0.9f * w, y },
                          { { 0.0, 0x00ffffff }, { 0.42, 0x03ffffff }, { 0.7, 0x01ffffff }, { 1.0, 0x00ffffff } }),
                verticalOver (r, { { 0.0, 0x03ffffff }, { 0.2, 0x00ffffff }, { 0.8, 0x00ffffff }, { 1.0, 0x01ced8ee } }),
            };

            for (auto& overlay : overlays)
            {
                g.setGradientFill (overlay);
                g.fillRect (r);
            }

            // Darkens the bottom 10 px, from clear to dark at the lower edge.
            g.setGradientFill (gradient ({ x, r.getBottom() - 10.0f }, r.getBottomLeft(),
                                         { { 0.0, 0x00000000 }, { 1.0, 0x66000000 } }));
            g.fillRect (juce::Rectangle<float> (x, r.getBottom() - 10.0f, w, 10.0f));
        }

        horizontalLine (g, x + corner, r.getRight() - corner, y + 1.5f, 0x24ffffff, 2.0f);

        g.setColour (metalLine);
        g.drawRoundedRectangle (reducedBy (r, 0.5f), corner, 1.0f);
    }
}

//==============================================================================
void brushedMetal (juce::Graphics& g, juce::Rectangle<float> r, float corner, bool panel)
{
    // panel picks the flat plate, and otherwise the banded chassis is drawn.
    if (panel)
        plate (g, r, corner);
    else
        chassis (g, r, corner);
}

void screw (juce::Graphics& g, juce::Point<float> c, float angleDegrees)
{
    const juce::Colour slotColour (0xa6000000);

    {
        // A fill builds its edge table over the whole clip's height; kept to the
        // screw's own few rows, a screw on a tall panel costs a fraction as much.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (juce::Rectangle<float> (c.x - 5.0f, c.y - 5.0f, 10.0f, 10.0f).getSmallestIntegerContainer().expanded (2));

        // The head is a 10 px disc with a radial gradient centred just up and left of the middle,
        // then a thin dark rim.
        g.setGradientFill (gradient ({ c.x - 1.0f, c.y - 1.6f }, { c.x + 5.0f, c.y + 5.0f },
                                     { { 0.0, 0xff3d4046 }, { 0.58, 0xff202226 }, { 1.0, 0xff0d0e11 } }, true));
        g.fillEllipse (c.x - 5.0f, c.y - 5.0f, 10.0f, 10.0f);

        g.setColour (juce::Colour (0x99000000));
        g.drawEllipse (c.x - 4.7f, c.y - 4.7f, 9.4f, 9.4f, 0.6f);

        juce::Path slot;
        slot.addRoundedRectangle (c.x - 2.9f, c.y - 0.6f, 5.8f, 1.2f, 0.6f);
        // The slot is built horizontally and then rotated about the screw centre, so each screw
        // can have its own angle.
        slot.applyTransform (juce::AffineTransform::rotation (juce::degreesToRadians (angleDegrees), c.x, c.y));
        g.setColour (slotColour);
        g.fillPath (slot);
    }

    g.setColour (slotColour);
}

void lcd (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour tint)
{
    // Both ends of the background are derived from tint: a dark, more saturated top and a bottom
    // halfway between a fixed dark colour and a very dark tint.
    auto top = tint.withMultipliedBrightness (0.16f).withMultipliedSaturation (1.4f);
    auto bottom = juce::Colour (0xff06120d).interpolatedWith (tint.withMultipliedBrightness (0.06f), 0.5f);

    g.setGradientFill ({ top, r.getCentreX(), r.getY(), bottom, r.getCentreX(), r.getBottom(), false });
    g.fillRoundedRectangle (r, lcdCorner);

    g.setColour (tint.withAlpha ((juce::uint8) 0x0d));
    g.fillRoundedRectangle (reducedBy (r, 2.0f), 6.0f);

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (roundedOutline (r, lcdCorner));
        // A glare that fades from the top-left corner to the centre, clipped to the rounded LCD.
        g.setGradientFill ({ juce::Colour (0x1affffff), r.getX(), r.getY(),
                             juce::Colour (0x00ffffff), r.getCentreX(), r.getCentreY(), false });
        g.fillRect (r);
    }

    g.setColour (juce::Colour (0xb2000000));
    g.drawRoundedRectangle (reducedBy (r, 0.5f), lcdCorner, 1.0f);
}

std::vector<float> scanlineRows (juce::Rectangle<float> r)
{
    std::vector<float> rows;

    for (int i = 0;; ++i)
    {
        // Multiplying instead of accumulating keeps the rows exact on fractional tops.
        auto y = r.getY() + scanlinePitch * (float) i;

        // Rows are placed every 3 px from the top, and a row is kept only if it starts above the
        // bottom. At y 0 with height 10 the rows are 0, 3, 6 and 9. A zero or negative height
        // gives no rows. The negated test also ends the loop if a bound is NaN.
        if (! (y < r.getBottom()))
            break;

        rows.push_back (y);
    }

    return rows;
}

// Draws one dark 1 px line per row, clipped to the LCD's rounded outline. It is meant to go over
// whatever the LCD shows.
void lcdScanlines (juce::Graphics& g, juce::Rectangle<float> r)
{
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (roundedOutline (r, lcdCorner));
    g.setColour (juce::Colour (0x2e000000));

    for (auto y : scanlineRows (r))
        g.fillRect (juce::Rectangle<float> (r.getX(), y, r.getWidth(), 1.0f));
}
}
