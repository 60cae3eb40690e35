/*
 * Paints the front panel's fixed parts on the main view. Each draw function first asks a matching
 * layout function for its rectangles, so the same geometry can be checked without a Graphics. The
 * header is placed from the FREEZE button's x, panels from their area, and captions from the knob
 * or panel they label. PanelCache keeps rendered chassis, plate and glow images between paints. A
 * paint calls beginPaint, then drawChassis before any drawPlate, because a composited plate is cut
 * from the chassis image; blooms drawn earlier in the same paint decide whether a plate may be
 * composited.
 */
#include "editor/FrontPanel.h"

#include "generator/Parameters.h"
#include "ui/Hardware.h"
#include "ui/JuceCompat.h"

#include <algorithm>

namespace ui::panel
{
namespace
{
// Lamp gradient ends, the lamp's outline, and the shadow laid under header and panel text; used
// only in this file.
const juce::Colour lampCentre { 0xff3a3d44 };
const juce::Colour lampEdge { 0xff202226 };
const juce::Colour lampRim { 0x99000000 };
const juce::Colour textShadow { 0xcc000000 };

// Bold font of the given height through the compat wrapper, shared by every title and caption
// here.
juce::Font bold (float height)
{
    return compat::font (height, juce::Font::bold);
}
} // namespace

// Scales only the alpha: 255 × 0.5 = 127.5 rounds to 128. The clamp keeps factors above 1 from
// wrapping the uint8, so 200 × 2 gives 255.
juce::Colour faded (juce::Colour colour, float alpha)
{
    const auto a = juce::jlimit (0, 255, juce::roundToInt ((float) colour.getAlpha() * alpha));
    return colour.withAlpha ((juce::uint8) a);
}

//==============================================================================
HeaderLayout headerLayout (int freezeX)
{
    HeaderLayout h;
    // The title shows only when FREEZE sits at x 300 or more; lamp and word then start at 288,
    // else at 124 where the title would have been.
    h.showTitle = freezeX >= 300;
    h.title = { 118, 16, 150, 28 };
    h.base = h.showTitle ? 288.0f : 124.0f;
    h.lampX = h.base - 5.0f;
    h.showWord = freezeX >= 360;

    const int b = (int) h.base;
    // Room up to FREEZE, capped at 107, less 17: freezeX 400 gives min(112, 107) - 17 = 90. With
    // showWord true freezeX is at least 360, so base is 288 and the width at least 55.
    const int lw = juce::jmin (freezeX - b, 107) - 17;
    // The shadow sits one pixel right of and below the word.
    h.wordShadow = { b + 12, 17, lw, 28 };
    h.word = { b + 11, 16, lw, 28 };
    return h;
}

void drawLamp (juce::Graphics& g, float L, bool playing)
{
    // L is the lamp's left edge; the gradient's centre (L+4, 28.5) sits up and left of the
    // ellipse's centre (L+5, 30).
    const juce::Rectangle<float> body { L, 25.0f, 10.0f, 10.0f };

    g.setGradientFill (juce::ColourGradient (lampCentre, L + 4.0f, 28.5f, lampEdge, L + 10.0f, 35.0f, true));
    g.fillEllipse (body);

    g.setColour (lampRim);
    g.drawEllipse ({ L + 0.3f, 25.3f, 9.4f, 9.4f }, 0.8f);

    // Stopped: only the dark body and rim; the glow and lit fill are for playing.
    if (! playing)
        return;

    juce::Path shape;
    shape.addEllipse (body);
    // The glow goes first, so the lit body below is painted over its centre.
    hw::dropGlow (g, shape, colors::playing.withAlpha ((juce::uint8) 217), 8);

    // A transparency layer is as large as the clip: keep it to the lamp.
    juce::Graphics::ScopedSaveState state (g);
    // Expanded by one pixel so the ellipse's anti-aliased edge is not cut off.
    g.reduceClipRegion (body.getSmallestIntegerContainer().expanded (1));
    g.beginTransparencyLayer (1.0f);
    g.setGradientFill (juce::ColourGradient (colors::playing.interpolatedWith (juce::Colours::white, 0.55f), L + 4.0f, 28.5f,
                                             colors::playing, L + 5.0f, 35.0f, true));
    g.fillEllipse (body);
    g.endTransparencyLayer();
}

void drawHeader (juce::Graphics& g, const HeaderLayout& header, bool playing)
{
    if (header.showTitle)
    {
        g.setColour (colors::secondary);
        g.setFont (compat::font (14.0f));
        g.drawText (titleText, header.title, juce::Justification::centredLeft, true);
    }

    // The lamp is drawn whether or not the title and word fit.
    drawLamp (g, header.lampX, playing);

    if (header.showWord && header.word.getWidth() > 0)
    {
        // The shadow copy goes down first, then the word in its state's colour one pixel up and
        // left over it.
        const juce::String word = playing ? "PLAYING" : "STOPPED";
        g.setFont (bold (11.0f));
        g.setColour (textShadow);
        g.drawText (word, header.wordShadow, juce::Justification::centredLeft, true);
        g.setColour (playing ? playingWordColour : stoppedWordColour);
        g.drawText (word, header.word, juce::Justification::centredLeft, true);
    }
}

//==============================================================================
PanelLayout panelLayout (juce::Rectangle<int> area, bool hasAccent)
{
    PanelLayout p;
    // Screws sit 10 px in from both top corners; the title starts 22 px in, and 28 more (a 20 px
    // bar plus gap) when an accent bar precedes it.
    p.leftScrew = { (float) area.getX() + 10.0f, (float) area.getY() + 10.0f };
    p.rightScrew = { (float) area.getRight() - 10.0f, (float) area.getY() + 10.0f };

    int tx = area.getX() + 22;
    p.hasAccentBar = hasAccent;

    if (hasAccent)
    {
        p.accentBar = { (float) tx, (float) area.getY() + 13.0f, 20.0f, 4.0f };
        tx += 28;
    }

    p.titleShadow = { tx + 1, area.getY() + 8, area.getWidth(), 18 };
    p.title = { tx, area.getY() + 7, area.getWidth(), 18 };
    return p;
}

void drawPanel (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, juce::Colour accent, float alpha,
                const PlateDrawer& plate)
{
    // A fully transparent accent counts as none, so no bar is laid out or drawn.
    const auto p = panelLayout (area, accent.getAlpha() != 0);

    // A PlateDrawer such as PanelCache::drawPlate can supply cached metal; without one the kit
    // paints the metal directly on every call.
    if (plate)
        plate (g, area);
    else
        hw::brushedMetal (g, area.toFloat(), 10.0f, true);
    hw::screw (g, p.leftScrew, 42.0f);
    hw::screw (g, p.rightScrew, -20.0f);

    if (p.hasAccentBar)
    {
        g.setColour (faded (accent, alpha));
        g.fillRoundedRectangle (p.accentBar, 2.0f);
    }

    g.setFont (bold (15.5f));
    g.setColour (textShadow);
    g.drawText (title, p.titleShadow, juce::Justification::centredLeft, true);
    g.setColour (panelTitleColour);
    g.drawText (title, p.title, juce::Justification::centredLeft, true);
}

//==============================================================================
void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, float height,
                  juce::Justification justification, float alpha)
{
    g.setColour (faded (colors::secondary, alpha));
    g.setFont (bold (height));
    g.drawText (text, area, justification, true);
}

juce::Rectangle<int> rangeCaptionArea (juce::Rectangle<int> k)
{
    // A 13 px strip overlapping the knob's bottom 2 px and 20 px wider on each side, so a caption
    // longer than the knob stays centred: a 40 px knob at x 100 gives x 80, width 80.
    return { k.getX() - 20, k.getBottom() - 2, k.getWidth() + 40, 13 };
}

void drawRangeCaption (juce::Graphics& g, juce::Rectangle<int> knob, const juce::String& caption, float alpha)
{
    drawCaption (g, caption, rangeCaptionArea (knob), 10.5f, juce::Justification::centred, alpha);
}

ScaleCaptionAreas scaleCaptionAreas (juce::Rectangle<int> s)
{
    // Both 40 x 26 boxes sit 126 px above the scale panel's bottom: RESTS 12 px from the left,
    // ROOT ending 74 px (114 - 40) from the right.
    return { { s.getX() + 12, s.getBottom() - 126, 40, 26 }, { s.getRight() - 114, s.getBottom() - 126, 40, 26 } };
}

void drawScaleCaptions (juce::Graphics& g, juce::Rectangle<int> scale, float alpha,
                        const std::array<juce::Rectangle<int>, 4>& rangeKnobs)
{
    // Indexed in step with rangeKnobs: octave low, octave high, velocity low, velocity high.
    static const char* const rangeCaptions[] { "OCT LO", "OCT HI", "VEL LO", "VEL HI" };

    const auto areas = scaleCaptionAreas (scale);
    drawCaption (g, "RESTS", areas.rests, 13.0f, juce::Justification::centredLeft, alpha);
    drawCaption (g, "ROOT", areas.root, 13.0f, juce::Justification::centredRight, alpha);

    for (size_t i = 0; i < rangeKnobs.size(); ++i)
        drawRangeCaption (g, rangeKnobs[i], rangeCaptions[i], alpha);
}

juce::Rectangle<int> rateModeCaptionArea (juce::Rectangle<int> t, int intervalRowY)
{
    // Mode captions sit above their row's y: 12 px above the interval row here, 18 px above the
    // length row below.
    return { t.getX() + 12, intervalRowY - 12, 120, 14 };
}

juce::Rectangle<int> lengthModeCaptionArea (juce::Rectangle<int> t, int lengthRowY)
{
    return { t.getX() + 12, lengthRowY - 18, 120, 14 };
}

juce::Rectangle<int> sweepCaptionArea (juce::Rectangle<int> k)
{
    // Like the range caption, but 40 px wider on each side for longer text.
    return { k.getX() - 40, k.getBottom() - 2, k.getWidth() + 80, 13 };
}

juce::Rectangle<int> sweepValueArea (juce::Rectangle<int> k)
{
    // The value strip starts 10 px below the knob's bottom, under the caption strip that ends 11
    // px below it.
    return { k.getX() - 24, k.getBottom() + 10, k.getWidth() + 48, 14 };
}

juce::Rectangle<int> morphModeCaptionArea (juce::Rectangle<int> m)
{
    // Both morph captions sit at fixed offsets from the panel's top, 44 px apart.
    return { m.getX() + 12, m.getY() + 196, 130, 12 };
}

juce::Rectangle<int> morphCurveCaptionArea (juce::Rectangle<int> m)
{
    return { m.getX() + 12, m.getY() + 240, 130, 12 };
}

//==============================================================================
TimingReadoutLayout timingReadoutLayout (juce::Rectangle<int> syncKnob, juce::Rectangle<int> freeKnob, int mode)
{
    // Any mode but sync uses the free knob's place, Random included. With a 60 px knob at x 100,
    // cx is 130, and both 120 px rows start at x 70: the caption 2 px below the knob, the value 16
    // px below.
    const auto k = mode == syncMode ? syncKnob : freeKnob;
    const int cx = k.getX() + k.getWidth() / 2;
    return { k, { cx - 60, k.getBottom() + 2, 120, 14 }, { cx - 60, k.getBottom() + 16, 120, 18 } };
}

namespace
{
// A pick the pool does not hold is shown as no pick.
bool isPick (int randomIndex)
{
    return randomIndex >= 0 && randomIndex < params::randomPoolNames.size();
}
} // namespace

float randomPickPosition (int randomIndex)
{
    if (! isPick (randomIndex))
        return 0.0f;

    // Spreads picks evenly over 0 to 1: with five pool names, index 2 gives 2 / 4 = 0.5.
    return (float) randomIndex / (float) (params::randomPoolNames.size() - 1);
}

juce::String randomPickText (int randomIndex)
{
    // Otherwise a single dash, as for -1 before any pick.
    return isPick (randomIndex) ? params::randomPoolNames[randomIndex] + " note" : juce::String ("-");
}

void drawTimingReadout (juce::Graphics& g, juce::Rectangle<int> syncKnob, juce::Rectangle<int> freeKnob, int mode,
                        const juce::String& caption, int randomIndex, const juce::String& syncValueText)
{
    const auto r = timingReadoutLayout (syncKnob, freeKnob, mode);

    // Random mode draws its own knob at the pick, with "NOW" and the pick text, and returns;
    // caption and syncValueText are not used there.
    if (mode == randomMode)
    {
        hw::knob (g, r.knob.toFloat(), randomPickPosition (randomIndex), randomKnobAccent, false);
        drawCaption (g, "NOW", r.caption, 11.0f, juce::Justification::centred);
        g.setColour (colors::text);
        g.setFont (bold (15.0f));
        g.drawText (randomPickText (randomIndex), r.value, juce::Justification::centred, true);
        return;
    }

    drawCaption (g, caption, r.caption, 11.0f, juce::Justification::centred);

    // Free mode paints only the caption; no value text is drawn here.
    if (mode == syncMode)
    {
        g.setColour (colors::text);
        g.setFont (bold (15.0f));
        g.drawText (syncValueText, r.value, juce::Justification::centred, true);
    }
}

//==============================================================================
const PanelCache::Metal* PanelCache::find (juce::Rectangle<int> area, bool plate, bool onChassis) const
{
    // Linear search; a hit needs all three keys equal, so one area can hold a composited and a
    // standalone plate side by side.
    for (const auto& m : metals)
        if (m.plate == plate && m.onChassis == onChassis && m.area == area)
            return &m;

    return nullptr;
}

const PanelCache::Metal& PanelCache::keep (Metal m)
{
    // A resize leaves the old sizes behind: start again rather than grow without end.
    if (metals.size() >= 16)
        metals.clear();

    // The returned reference points into metals and holds only until the next push_back or clear.
    ++renders;
    metals.push_back (std::move (m));
    return metals.back();
}

void PanelCache::drawChassis (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour background)
{
    if (area.isEmpty())
        return;

    // Rebuilt when missing, resized or on a new background. The comparison is by size alone, so
    // moving the area reuses the image.
    if (! chassis.isValid() || chassis.getBounds() != area.withZeroOrigin() || chassisBackground != background)
    {
        // Plates composited on another chassis are no good any more.
        metals.clear();
        chassisBackground = background;
        // Filled with the background before the metal goes on; RGB, as nothing of this image shows
        // through.
        chassis = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        juce::Graphics cg (chassis);
        cg.fillAll (background);
        hw::brushedMetal (cg, area.withZeroOrigin().toFloat(), 16.0f, false);
        ++renders;
    }

    g.drawImageAt (chassis, area.getX(), area.getY());
}

void PanelCache::drawPlate (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return;

    // The plate is opaque but for its rounded corners: a glow anywhere else under it is hidden
    // either way, and only a glow under a corner needs the plate drawn over it.
    constexpr int corner = 10;
    // Checks the four 10 x 10 corner squares against the glows this paint has drawn.
    bool glowUnderCorner = false;

    for (auto c : { area.withSize (corner, corner), area.withLeft (area.getRight() - corner).withHeight (corner),
                    area.withTop (area.getBottom() - corner).withWidth (corner),
                    area.withLeft (area.getRight() - corner).withTop (area.getBottom() - corner) })
        glowUnderCorner = glowUnderCorner || glowAreas.intersects (c);

    // The area is tested and cut from the chassis in the chassis image's own coordinates, which
    // match the main view's when the chassis was drawn at the origin.
    const bool onChassis = chassis.isValid() && chassis.getBounds().contains (area) && ! glowUnderCorner;
    const auto* m = find (area, true, onChassis);

    if (m == nullptr)
    {
        // Composited: a copy of the chassis under the plate, since a clipped image shares its
        // pixels and painting on it would change the chassis. Standalone: a cleared ARGB image
        // whose corners stay transparent.
        Metal made { area, true, onChassis,
                     onChassis ? chassis.getClippedImage (area).createCopy()
                               : juce::Image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true) };
        {
            juce::Graphics pg (made.image);
            hw::brushedMetal (pg, area.withZeroOrigin().toFloat(), 10.0f, true);
        }
        // keep may clear metals, but m is set to the entry just kept, so it points to live data.
        m = &keep (std::move (made));
    }

    g.drawImageAt (m->image, area.getX(), area.getY());
}

void PanelCache::drawBloom (juce::Graphics& g, const juce::Component& control, juce::Colour colour, float amount)
{
    // The kit skips faint glows itself; an empty image stands for those.
    auto it = std::find_if (blooms.begin(), blooms.end(), [&] (const Bloom& b) { return b.control == &control; });

    if (it == blooms.end())
    {
        it = blooms.insert (blooms.end(), Bloom {});
        it->control = &control;
    }

    auto& b = *it;

    // A new entry's amount of -1 differs from any other amount given, so its first call renders.
    if (b.bounds != control.getBounds() || b.colour != colour || b.amount != amount)
    {
        b.bounds = control.getBounds();
        b.colour = colour;
        b.amount = amount;
        // Both of the kit's blurs stay inside the glow image of the larger radius.
        b.area = hw::glowImageArea (b.bounds.toFloat(), 15);
        b.image = {};

        if (! b.area.isEmpty())
        {
            juce::Image image (juce::Image::ARGB, b.area.getWidth(), b.area.getHeight(), true);
            {
                juce::Graphics ig (image);
                // Shifts the origin so keyBloom paints in parent coordinates into an image whose
                // top-left is the area's position.
                ig.setOrigin (-b.area.getPosition());
                hw::keyBloom (ig, control, colour, amount);
            }
            b.image = image;
        }

        // Counted even when the glow came out empty.
        ++renders;
    }

    if (b.image.isValid())
    {
        g.drawImageAt (b.image, b.area.getX(), b.area.getY());
        // Recorded only for glows actually drawn, so a drawPlate later in this paint sees them;
        // beginPaint clears the list.
        glowAreas.add (b.area);
    }
}
} // namespace ui::panel
