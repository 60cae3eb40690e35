/*
 * Draws the rotary knob and the keybed, and holds the geometry rules behind them. Angles are
 * radians clockwise from 12 o'clock, the convention onCircle and the framework's arcs share, and
 * the knob is painted back to front: body, track, value arc and its glow, ticks, raised cap,
 * knurl, centre dimple and pointer. keybed lays the keys out and reads each lit amount once, then
 * paints the white keys, the bloom of the lit ones and those keys again, then the black keys'
 * shadow, the black keys, their bloom and the lit ones again, with glows and shadows going through
 * the shared GlowCache.
 */
#include "Hardware.h"
#include "GlowCache.h"

#include <algorithm>
#include <cmath>

namespace ui::hw
{
namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;
    // Travel starts at 1.25π (lower left, half past seven) and spans 1.5π, ending at 2.75π (lower
    // right).
    constexpr float travelStart = 1.25f * pi;
    constexpr float travel = 1.5f * pi;
    constexpr float minGlowArc = 0.05f;
    constexpr float fullyLit = 0.999f;

    juce::Point<float> onCircle (juce::Point<float> c, float radius, float angle)
    {
        // With y pointing down, angle 0 points straight up and angles grow clockwise: π/2 gives a
        // point to the right of c.
        return { c.x + radius * std::sin (angle), c.y - radius * std::cos (angle) };
    }

    void disc (juce::Graphics& g, juce::Point<float> c, float radius)
    {
        g.fillEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius);
    }

    juce::ColourGradient radial (juce::Point<float> centre, juce::Point<float> edge,
                                 std::initializer_list<std::pair<double, juce::uint32>> stops)
    {
        // The first and last stops become the gradient's ends whatever their positions; only stops
        // strictly inside 0..1 are added between them.
        juce::ColourGradient grad (juce::Colour (stops.begin()->second), centre,
                                   juce::Colour ((stops.end() - 1)->second), edge, true);

        for (auto& s : stops)
            if (s.first > 0.0 && s.first < 1.0)
                grad.addColour (s.first, juce::Colour (s.second));

        return grad;
    }

    juce::Path arc (juce::Point<float> c, float radius, float from, float to)
    {
        juce::Path p;
        // When from is past to, as for a bipolar knob below centre, the arc runs the other way.
        p.addCentredArc (c.x, c.y, radius, radius, 0.0f, from, to, true);
        return p;
    }

    juce::PathStrokeType stroke (float thickness)
    {
        return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt };
    }

    void strokeArc (juce::Graphics& g, juce::Point<float> c, float radius, float from, float to,
                    juce::Colour colour, float thickness)
    {
        g.setColour (colour);
        g.strokePath (arc (c, radius, from, to), stroke (thickness));
    }

    void radialLine (juce::Graphics& g, juce::Point<float> c, float angle, float from, float to, float thickness)
    {
        g.drawLine ({ onCircle (c, from, angle), onCircle (c, to, angle) }, thickness);
    }
}

//==============================================================================
float knobAngle (float pos)
{
    // pos is clamped: 0 gives 1.25π, 0.5 gives 2π (12 o'clock) and 1 gives 2.75π.
    return travelStart + travel * juce::jlimit (0.0f, 1.0f, pos);
}

float knobArcStart (bool bipolar)
{
    // A bipolar arc grows from 12 o'clock, the angle of pos 0.5, in either direction; otherwise it
    // grows from the start of travel.
    return bipolar ? 2.0f * pi : travelStart;
}

void knob (juce::Graphics& g, juce::Rectangle<float> r, float pos, juce::Colour accent, bool bipolar)
{
    auto c = r.getCentre();
    // R is half the shorter side, so the knob stays round inside a non-square r.
    auto R = juce::jmin (r.getWidth(), r.getHeight()) / 2.0f;
    auto a = knobAngle (pos);

    auto r1 = 0.95f * R;
    g.setGradientFill (radial ({ c.x, c.y - 0.24f * r1 }, { c.x, c.y + 0.9f * r1 },
                               { { 0.0, 0xff0c0d10 }, { 0.7, 0xff17181c }, { 1.0, 0xff26282e } }));
    disc (g, c, r1);

    auto arcRadius = 0.753f * R;
    auto arcWidth = 0.186f * R;
    strokeArc (g, c, arcRadius, travelStart, travelStart + travel, juce::Colour (0x80000000), arcWidth);

    auto s = knobArcStart (bipolar);
    auto value = arc (c, arcRadius, s, a);

    // An arc under 0.05 rad, such as pos 0 on a unipolar knob, gets no glow. The glow uses the
    // stroked outline because dropGlow fills the path it gets, so the halo follows the visible
    // ring segment.
    if (std::abs (a - s) > minGlowArc)
    {
        juce::Path glow;
        stroke (arcWidth).createStrokedPath (glow, value);
        dropGlow (g, glow, accent.withAlpha ((juce::uint8) 0x73), 9);
    }

    g.setColour (accent);
    g.strokePath (value, stroke (arcWidth));

    g.setColour (juce::Colour (0x38ffffff));
    // Eleven ticks 0.15π apart: ten steps cover 1.5π, so the first and last mark the ends of
    // travel.
    for (int i = 0; i <= 10; ++i)
        radialLine (g, c, travelStart + (float) i * 0.15f * pi, 0.879f * R, 0.941f * R, juce::jmax (0.028f * R, 1.0f));

    auto rc = 0.641f * R;
    g.setColour (juce::Colour (0x4c000000));
    // Two dark discs shifted down lay a soft shadow below the cap.
    disc (g, { c.x, c.y + 0.1f * R }, rc + 0.1f * R);
    g.setColour (juce::Colour (0x59000000));
    disc (g, { c.x, c.y + 0.06f * R }, rc + 0.04f * R);

    g.setGradientFill (radial ({ c.x, c.y - 0.4f * rc }, { c.x, c.y + 0.96f * rc },
                               { { 0.0, 0xff3a3d44 }, { 0.42, 0xff26282d }, { 0.72, 0xff191a1e }, { 1.0, 0xff101114 } }));
    disc (g, c, rc);
    // A light arc around 12 o'clock and a dark one around 6 o'clock give the cap its top light and
    // bottom shade.
    strokeArc (g, c, rc - 1.0f, -1.1f, 1.1f, juce::Colour (0x38ffffff), juce::jmax (0.035f * R, 1.0f));
    strokeArc (g, c, rc - 2.0f, pi - 1.2f, pi + 1.2f, juce::Colour (0x59000000), juce::jmax (0.08f * R, 1.5f));

    g.setColour (juce::Colour (0x1affffff));
    for (int i = 0; i < 30; ++i)
        radialLine (g, c, (float) i * 2.0f * pi / 30.0f, 0.42f * R, 0.615f * R, juce::jmax (0.022f * R, 0.8f));

    auto rd = 0.308f * R;
    g.setColour (juce::Colour (0x66000000));
    disc (g, { c.x, c.y + 0.03f * R }, rd + 0.025f * R);
    g.setGradientFill (radial ({ c.x, c.y - 0.36f * rd }, { c.x, c.y + rd },
                               { { 0.0, 0xff33363d }, { 0.7, 0xff202226 }, { 1.0, 0xff16171b } }));
    disc (g, c, rd);
    strokeArc (g, c, rd - 0.8f, -1.2f, 1.2f, juce::Colour (0x2effffff), 1.0f);

    auto pw = juce::jmax (0.077f * R, 2.2f);
    juce::Path pointer;
    // The pointer is built pointing straight up, from 0.65R to 0.24R from the centre, then rotated
    // by a about c; its gradient runs from accent at the tip to a darkened accent at the inner
    // end.
    pointer.addRoundedRectangle (c.x - pw / 2.0f, c.y - 0.65f * R, pw, 0.41f * R, pw / 2.0f);
    pointer.applyTransform (juce::AffineTransform::rotation (a, c.x, c.y));
    g.setGradientFill ({ accent, onCircle (c, 0.65f * R, a),
                         accent.interpolatedWith (juce::Colours::black, 0.7f), onCircle (c, 0.24f * R, a), false });
    g.fillPath (pointer);
}

//==============================================================================
bool isBlackKey (int note)
{
    // The double modulo keeps the pitch class in 0..11 for negative notes: -1 gives 11. Classes 1,
    // 3, 6, 8 and 10 are the black keys when class 0 is C, as in MIDI numbering.
    auto pc = ((note % 12) + 12) % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

std::vector<KeybedKey> keybedLayout (juce::Rectangle<float> keys, int firstNote, int lastNote)
{
    std::vector<KeybedKey> layout;

    if (firstNote > lastNote || keys.getWidth() <= 0.0f)
        return layout;

    int whiteCount = 0;
    for (int n = firstNote; n <= lastNote; ++n)
        whiteCount += isBlackKey (n) ? 0 : 1;

    // A range of black notes only, such as firstNote = lastNote = 1, passes the first check but
    // ends here.
    if (whiteCount == 0)
        return layout;

    // Only white keys share the width. Example: notes 60..72 hold 8 white keys; over 400 px each
    // is 50 wide, and note 61 follows one white key, so its black key spans x + 34.5 to x + 65.5.
    auto whiteW = keys.getWidth() / (float) whiteCount;
    int whitesBefore = 0;

    for (int n = firstNote; n <= lastNote; ++n)
    {
        auto left = keys.getX() + (float) whitesBefore * whiteW;

        if (isBlackKey (n))
        {
            // Centred on the boundary after the white keys so far.
            layout.push_back ({ n, true, { left - 0.31f * whiteW, keys.getY(), 0.62f * whiteW, 0.58f * keys.getHeight() } });
        }
        else
        {
            layout.push_back ({ n, false, { left, keys.getY(), whiteW - 1.0f, keys.getHeight() } });
            ++whitesBefore;
        }
    }

    return layout;
}

namespace
{
    juce::Path keySilhouette (juce::Rectangle<float> r)
    {
        juce::Path p;
        // Only the bottom corners are rounded; the top edges stay square.
        p.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), 2.0f, 2.0f,
                               false, false, true, true);
        return p;
    }

    void fillClipped (juce::Graphics& g, const juce::Path& clip, juce::ColourGradient fill, juce::Rectangle<float> area)
    {
        juce::Graphics::ScopedSaveState state (g);
        // Clipping to the silhouette makes the rectangular gradient fill take the key's rounded
        // outline; the saved state restores clip and fill on return.
        g.reduceClipRegion (clip);
        g.setGradientFill (fill);
        g.fillRect (area);
    }

    void keyTopLine (juce::Graphics& g, juce::Rectangle<float> r, juce::uint32 argb, float thickness)
    {
        g.setColour (juce::Colour (argb));
        g.drawLine (r.getX() + 1.0f, r.getY() + 0.8f, r.getRight() - 1.0f, r.getY() + 0.8f, thickness);
    }

    // Rising fill of a partly lit key, from its bottom edge up.
    juce::Rectangle<float> riseArea (juce::Rectangle<float> r, float lit)
    {
        // The fill covers at least 15% of the key: on a 100 px key, lit 0.4 rises 40 px and lit
        // 0.05 still rises 15 px.
        auto t = r.getBottom() - r.getHeight() * juce::jmax (lit, 0.15f);
        return { r.getX(), t, r.getWidth(), r.getBottom() - t };
    }

    void whiteKey (juce::Graphics& g, juce::Rectangle<float> r, float lit, juce::Colour c)
    {
        auto shape = keySilhouette (r);

        // From 0.999 up the key is painted solid in the lit colour, skipping the unlit body, the
        // rise and the bottom shade.
        if (lit >= fullyLit)
        {
            g.setGradientFill ({ c.brighter (0.1f), r.getX(), r.getY(), c.darker (0.08f), r.getX(), r.getBottom(), false });
            g.fillPath (shape);
            keyTopLine (g, r, 0xb2ffffff, 1.2f);
            return;
        }

        juce::ColourGradient body (juce::Colour (0xffcfd2dc), r.getX(), r.getY(), juce::Colour (0xff8b8f9e), r.getX(), r.getBottom(), false);
        body.addColour (0.68, juce::Colour (0xffa9adbb));
        g.setGradientFill (body);
        g.fillPath (shape);

        if (lit > 0.0f)
        {
            auto rise = riseArea (r, lit);
            juce::ColourGradient fill (c.withAlpha (0.0f), rise.getX(), rise.getY(), c, rise.getX(), rise.getBottom(), false);
            fill.addColour (0.4, c.withAlpha ((juce::uint8) 0xd9));
            fillClipped (g, shape, fill, rise);
        }

        keyTopLine (g, r, 0x99ffffff, 1.0f);

        fillClipped (g, shape,
                     { juce::Colour (0x00000000), r.getX(), r.getBottom() - 5.0f, juce::Colour (0x47000000), r.getX(), r.getBottom(), false },
                     { r.getX(), r.getBottom() - 5.0f, r.getWidth(), 5.0f });
    }

    void blackKey (juce::Graphics& g, juce::Rectangle<float> r, float lit, juce::Colour c)
    {
        auto shape = keySilhouette (r);

        if (lit >= fullyLit)
        {
            g.setGradientFill ({ c.brighter (0.15f), r.getX(), r.getY(), c.darker (0.05f), r.getX(), r.getBottom(), false });
            g.fillPath (shape);
            keyTopLine (g, r, 0x99ffffff, 1.0f);
            return;
        }

        g.setGradientFill ({ juce::Colour (0xff26282d), r.getX(), r.getY(), juce::Colour (0xff0c0d10), r.getX(), r.getBottom(), false });
        g.fillPath (shape);

        if (lit > 0.0f)
        {
            auto rise = riseArea (r, lit);
            fillClipped (g, shape, { c.withAlpha (0.0f), rise.getX(), rise.getY(), c, rise.getX(), rise.getBottom(), false }, rise);
        }

        keyTopLine (g, r, 0x24ffffff, 1.0f);
    }
}

void keybed (juce::Graphics& g, juce::Rectangle<float> area, int firstNote, int lastNote,
             const std::function<float (int)>& litOf, juce::Colour litColour)
{
    // The keys sit 4 px inside the bed on each side, clamped so a small area yields zero size
    // rather than negative.
    juce::Rectangle<float> keys (area.getX() + 4.0f, area.getY() + 4.0f,
                                 juce::jmax (area.getWidth() - 8.0f, 0.0f), juce::jmax (area.getHeight() - 8.0f, 0.0f));
    // The glow image area: 16 px around the keys leaves room for the bloom's radius of 12.
    auto maskArea = keys.getSmallestIntegerContainer().expanded (16);

    // Each of the bed's hundreds of fills builds its edge table over the clip's
    // whole height: keep the clip to what the bed and its glows can touch.
    juce::Graphics::ScopedSaveState state (g);
    // The clip covers the bed, the glow image, that image moved 2 px down for the black-key
    // shadow, and 2 px more.
    g.reduceClipRegion (area.getSmallestIntegerContainer().getUnion (maskArea).getUnion (maskArea.translated (0, 2)).expanded (2));

    g.setGradientFill ({ juce::Colour (0xff0c0d10), area.getX(), area.getY(), juce::Colour (0xff16171b), area.getX(), area.getBottom(), false });
    g.fillRoundedRectangle (area, 8.0f);
    g.setColour (juce::Colour (0x99000000));
    g.drawLine (area.getX() + 8.0f, area.getY() + 1.0f, area.getRight() - 8.0f, area.getY() + 1.0f, 2.0f);
    g.setColour (juce::Colour (0x0affffff));
    g.drawLine (area.getX() + 8.0f, area.getBottom() - 1.0f, area.getRight() - 8.0f, area.getBottom() - 1.0f, 1.0f);

    auto layout = keybedLayout (keys, firstNote, lastNote);

    if (layout.empty())
        return;

    // Asked once per key, so every pass of this call sees the same amount.
    std::vector<float> lit;
    lit.reserve (layout.size());
    for (auto& key : layout)
        lit.push_back (litOf ? litOf (key.note) : 0.0f);

    // Paths come out in layout order, so the same set of keys gives an equal list and the cache
    // can reuse its blur.
    auto silhouettesOf = [&] (auto&& include)
    {
        std::vector<juce::Path> shapes;

        for (size_t i = 0; i < layout.size(); ++i)
            if (include (i))
                shapes.push_back (keySilhouette (layout[i].rect));

        return shapes;
    };

    // The bed's glows keep their blur while the same keys are lit.
    auto drawShadow = [&] (juce::Colour colour, int radius, juce::Point<int> offset, const std::vector<juce::Path>& shapes)
    {
        GlowCache::shared().draw (g, shapes, maskArea, radius, colour, offset);
    };

    const auto bloomColour = litColour.withAlpha ((juce::uint8) 0xd9);

    // Paints every key of one colour and reports whether any is lit, so the bloom step runs only
    // when needed.
    auto pass = [&] (bool black)
    {
        bool anyLit = false;

        for (size_t i = 0; i < layout.size(); ++i)
        {
            if (layout[i].black != black)
                continue;

            if (black)
                blackKey (g, layout[i].rect, lit[i], litColour);
            else
                whiteKey (g, layout[i].rect, lit[i], litColour);

            anyLit = anyLit || lit[i] > 0.0f;
        }

        return anyLit;
    };

    // The bloom lands over the keys just painted, spilling onto unlit neighbours; the lit keys are
    // then painted again so they stay crisp over their own halo.
    auto redrawLit = [&] (bool black)
    {
        auto isLit = [&] (size_t i) { return layout[i].black == black && lit[i] > 0.0f; };
        drawShadow (bloomColour, 12, {}, silhouettesOf (isLit));

        for (size_t i = 0; i < layout.size(); ++i)
        {
            if (! isLit (i))
                continue;

            if (black)
                blackKey (g, layout[i].rect, lit[i], litColour);
            else
                whiteKey (g, layout[i].rect, lit[i], litColour);
        }
    };

    if (pass (false))
        redrawLit (false);

    // A range of white keys only, such as 64..65, skips the shadow and the black pass.
    auto hasBlack = std::any_of (layout.begin(), layout.end(), [] (const KeybedKey& k) { return k.black; });

    if (hasBlack)
    {
        // The black keys' shadow, blurred by 3 and moved 2 px down, lands on the white keys before
        // the black keys are painted over it.
        drawShadow (juce::Colour (0xb2000000), 3, { 0, 2 }, silhouettesOf ([&] (size_t i) { return layout[i].black; }));

        if (pass (true))
            redrawLit (true);
    }
}
}
