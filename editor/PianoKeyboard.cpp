/*
 * Draws one octave of note toggles for one scale and turns clicks into parameter changes. The
 * constructor binds each of the twelve keys to a parameter, mirrors its value into noteOn and
 * repaints when it changes. A click is mapped through layout and keyAt to a key index, and that
 * key's parameter is flipped. Each paint reads the processor's sounding-note state through
 * liveState, records it in shown, then draws its layers from back to front. The static helpers
 * depend only on their arguments, so paint, mouseDown, refresh and changedArea all compute the
 * same geometry.
 */
#include "PianoKeyboard.h"

#include "generator/Parameters.h"
#include "ui/Hardware.h"
#include "ui/JuceCompat.h"

#include <cmath>

namespace ui
{
namespace
{
    const juce::Colour bloomColour { 0xd922c55e };
    constexpr float whiteCorner = 4.0f;
    constexpr float blackCorner = 3.0f;
    // The smallest share of a key the velocity fill covers, so a sounding note of velocity 0 still
    // shows a strip.
    constexpr float minVelocityFill = 0.18f;
    // Height of the strip at the bottom of each white key that holds its pitch-class name.
    constexpr float labelHeight = 18.0f;
    // keyArea grows a key by this much to cover its bloom; if paint's bloom radius grew past it,
    // refresh would leave stale bloom pixels outside the repainted area.
    constexpr int bloomReach = 20;

    // The gradient spans exactly the rectangle's top to bottom, so stops added later, such as 0.5
    // or 0.7, are fractions of that rectangle's height.
    juce::ColourGradient verticalGradient (juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom)
    {
        return juce::ColourGradient::vertical (top, r.getY(), bottom, r.getBottom());
    }
}

PianoKeyboard::PianoKeyboard (VeskAudioProcessor& p, char letter, int scale, juce::Colour accentColour)
    : processor (p), scaleIndex (scale), accent (accentColour)
{
    // Key i is bound to the parameter params::noteId gives for this letter and i; noteOn,
    // attachments and Layout::keys all use this same index.
    for (int i = 0; i < numKeys; ++i)
    {
        auto* parameter = processor.apvts.getParameter (params::noteId (letter, i));
        jassert (parameter != nullptr);

        // Any value above 0.5 counts as on. The callback captures this, so every attachment must
        // be gone before the component is.
        attachments[(size_t) i] = std::make_unique<juce::ParameterAttachment> (*parameter, [this, i] (float v)
        {
            noteOn[(size_t) i] = v > 0.5f;
            repaint();
        }, nullptr);

        // Runs the callback once now, so noteOn matches the parameters before the first paint
        // rather than only after a later change.
        attachments[(size_t) i]->sendInitialUpdate();
    }

    // For letter 'a' this looks up "aRoot"; when no such parameter exists the pointer stays null
    // and currentRoot falls back to 0.
    rootValue = processor.apvts.getRawParameterValue (juce::String::charToString (letter) + "Root");
}

PianoKeyboard::~PianoKeyboard()
{
    // Detaches every key's listener before any member is destroyed, so no callback that captures
    // this can reach noteOn or repaint afterwards.
    for (auto& a : attachments)
        a.reset();
}

//==============================================================================
int PianoKeyboard::rootOf (float rawValue)
{
    // Tested before clamping, because a NaN compares false against both bounds and would pass
    // through the clamp unchanged.
    if (! std::isfinite (rawValue))
        return 0;

    // The cast truncates: 4.7 gives 4, -2 gives 0, 13 gives 11.
    return (int) juce::jlimit (0.0f, (float) (numKeys - 1), rawValue);
}

int PianoKeyboard::soundingKeyOf (int soundingNote, int lastNoteScale, int lastNoteIndex, int scale)
{
    // A note counts only while one sounds, when it came from this keyboard's scale and when its
    // index lies within 0..11; a keyboard for scale 1 ignores a note whose lastNoteScale is 0.
    if (soundingNote < 0 || lastNoteScale != scale || ! juce::isPositiveAndBelow (lastNoteIndex, numKeys))
        return -1;

    return lastNoteIndex;
}

float PianoKeyboard::velocityFraction (int velocity)
{
    // 64 gives about 0.504, 127 or more gives 1, and negative values give 0.
    return juce::jlimit (0.0f, 1.0f, (float) velocity / 127.0f);
}

float PianoKeyboard::velocityFillFraction (float velocity)
{
    // Not-a-number fills as a silent note would.
    if (! std::isfinite (velocity))
        return minVelocityFill;

    // 0.1 is raised to 0.18 and 0.5 stays 0.5.
    return juce::jlimit (minVelocityFill, 1.0f, velocity);
}

juce::Path PianoKeyboard::keyBody (juce::Rectangle<float> r, float corner)
{
    juce::Path body;
    body.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), corner, corner, false, false, true, true);
    return body;
}

PianoKeyboard::Layout PianoKeyboard::layout (int w, int h, int root)
{
    Layout l;
    // Five pixels of margin on each side are removed and the result is clamped at 0. Seven white
    // keys share the width, and black keys are 0.62 of a white key wide and 0.6 of the height. For
    // w = 360, W = 350, ww = 50 and bw = 31.
    auto W = (float) juce::jmax (w - 10, 0);
    auto H = (float) juce::jmax (h - 10, 0);
    auto ww = W / 7.0f;
    auto bw = 0.62f * ww;
    l.whiteWidth = ww;
    l.innerHeight = H;

    // The clamp keeps the modulo below free of negative operands.
    root = juce::jlimit (0, numKeys - 1, root);
    int whites = 0;

    for (int i = 0; i < numKeys; ++i)
    {
        auto& key = l.keys[(size_t) i];
        // Keys walk upward from the root, so key i is pitch class (root + i) mod 12, and whites
        // counts the white keys placed so far.
        key.pitchClass = (root + i) % numKeys;
        key.black = blackPc[key.pitchClass] == 1;
        key.whitesBefore = whites;

        if (key.black)
        {
            // A black key at either end sits flush with that margin.
            auto centre = margin + juce::jlimit (bw / 2.0f, W - bw / 2.0f, (float) whites * ww);
            key.hit = { centre - bw / 2.0f, margin, bw, 0.6f * H };
            key.body = key.hit;
        }
        else
        {
            key.hit = { margin + (float) whites * ww, margin, ww, H };
            // The body is inset by one pixel on each side, which leaves a two-pixel gap between
            // neighbours; the size is clamped so a tiny component never yields a negative size.
            key.body = { margin + (float) whites * ww + 1.0f, margin + 1.0f, juce::jmax (ww - 2.0f, 0.0f), juce::jmax (H - 2.0f, 0.0f) };
            ++whites;
        }
    }

    return l;
}

int PianoKeyboard::keyAt (const Layout& l, juce::Point<float> p)
{
    // Black keys are tested first because they overlap the white keys beneath them.
    for (int i = 0; i < numKeys; ++i)
    {
        auto& key = l.keys[(size_t) i];
        if (key.black && key.hit.contains (p))
            return i;
    }

    // Black keys are already handled, so only the white row's vertical extent matters from here
    // on.
    if (p.y < margin || p.y >= margin + l.innerHeight)
        return -1;

    for (int i = 0; i < numKeys; ++i)
    {
        auto& key = l.keys[(size_t) i];
        auto left = margin + (float) key.whitesBefore * l.whiteWidth;
        auto right = margin + (float) (key.whitesBefore + 1) * l.whiteWidth;

        // White keys are matched by their whole slot, not their body, so a click in the gap
        // between bodies still lands on a key. The slot is half-open, so a point on a boundary
        // belongs only to the key on its right.
        if (! key.black && left <= p.x && p.x < right)
            return i;
    }

    return -1;
}

int PianoKeyboard::currentRoot() const
{
    return rootValue != nullptr ? rootOf (rootValue->load()) : 0;
}

juce::Rectangle<int> PianoKeyboard::keyArea (const Layout& l, int key, int w, int h)
{
    // An index of -1 (no key sounding) or any other out-of-range index gives an empty rectangle,
    // which adds no area to a union.
    if (! juce::isPositiveAndBelow (key, numKeys))
        return {};

    // The bloom (blur radius 18) stays within this reach of the key's body.
    return l.keys[(size_t) key].body.getSmallestIntegerContainer().expanded (bloomReach).getIntersection (juce::Rectangle<int> (w, h));
}

PianoKeyboard::Live PianoKeyboard::liveState() const
{
    // Each read once, in the order the paint has always read them.
    Live live;
    // The sounding note's index and velocity are each loaded once, so the Live built below comes
    // from one set of readings.
    const auto note = processor.soundingNote.load();
    const auto noteScale = processor.lastNoteScale.load();
    const auto noteIndex = processor.lastNoteIndex.load();
    const auto velocity = processor.lastVelocity.load();
    live.root = currentRoot();
    live.sounding = soundingKeyOf (note, noteScale, noteIndex, scaleIndex);
    // Velocity is zeroed when no key sounds, so two idle states compare equal whatever stale
    // velocity the processor holds.
    live.velocity = live.sounding >= 0 ? velocity : 0;
    return live;
}

juce::Rectangle<int> PianoKeyboard::changedArea (const std::optional<Live>& from, const Live& to) const
{
    // With no earlier paint, or after a root change, every key moves, so the whole keyboard is
    // reported.
    if (! from.has_value() || from->root != to.root)
        return getLocalBounds();

    const auto keys = layout (getWidth(), getHeight(), to.root);
    // Otherwise only the old and new sounding keys, with their blooms, differ; this is the same
    // area refresh asks to repaint.
    return keyArea (keys, from->sounding, getWidth(), getHeight()).getUnion (keyArea (keys, to.sounding, getWidth(), getHeight()));
}

bool PianoKeyboard::refresh()
{
    const auto live = liveState();

    // Returns false without repainting when the live state matches what was last painted.
    if (! shown.differs (live))
        return false;

    // A first paint or a new root shifts every key, so everything is redrawn.
    if (! shown.state.has_value() || shown.state->root != live.root)
    {
        repaint();
    }
    else
    {
        // The old key and the new one apart, not the keys between them.
        const auto keys = layout (getWidth(), getHeight(), live.root);
        repaint (keyArea (keys, shown.state->sounding, getWidth(), getHeight()));
        repaint (keyArea (keys, live.sounding, getWidth(), getHeight()));
    }

    return true;
}

//==============================================================================
void PianoKeyboard::mouseDown (const juce::MouseEvent& e)
{
    // Uses the current size and root, as paint does, so the key toggled is the one drawn under the
    // pointer; a click on no key does nothing.
    auto i = keyAt (layout (getWidth(), getHeight(), currentRoot()), e.position);

    if (i >= 0)
        compat::setValueAsCompleteGesture (*attachments[(size_t) i], noteOn[(size_t) i] ? 0.0f : 1.0f);
}

void PianoKeyboard::drawKey (juce::Graphics& g, juce::Rectangle<float> r, float corner,
                             bool enabled, bool sounding, bool white) const
{
    // A sounding key's base colours are dimmed to 96% brightness.
    auto b = sounding ? 0.96f : 1.0f;
    auto base = [b] (juce::Colour c) { return c.withMultipliedBrightness (b); };
    auto body = keyBody (r, corner);

    juce::ColourGradient fill;

    // Enabled keys take an accent gradient; disabled white and black keys each take their own dark
    // gradient.
    if (enabled)
    {
        fill = verticalGradient (r, base (accent.interpolatedWith (juce::Colours::white, 0.06f)),
                                 base (accent.interpolatedWith (juce::Colours::black, 0.12f)));
        fill.addColour (0.5, base (accent));
    }
    else if (white)
    {
        fill = verticalGradient (r, base (juce::Colour (0xff2a2c32)), base (juce::Colour (0xff131418)));
        fill.addColour (0.7, base (juce::Colour (0xff1c1d22)));
    }
    else
    {
        fill = verticalGradient (r, base (juce::Colour (0xff1c1d22)), base (juce::Colour (0xff050506)));
        fill.addColour (0.7, base (juce::Colour (0xff0a0b0d)));
    }

    g.setGradientFill (fill);
    g.fillPath (body);

    // The clip reduction below ends when this function returns, so the next key is drawn
    // unclipped.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (body);

    auto x = r.getX(), y = r.getY(), kw = r.getWidth(), kh = r.getHeight();

    // A sounding key gets a darkening toward its bottom, 3-pixel shadows at both sides and a thin
    // top highlight that is brighter when the key is enabled.
    if (sounding)
    {
        auto pressed = verticalGradient (r, juce::Colour (0x00000000), juce::Colour (0x52000000));
        pressed.addColour (0.35, juce::Colour (0x1a000000));
        g.setGradientFill (pressed);
        g.fillPath (body);

        g.setGradientFill (juce::ColourGradient::horizontal (juce::Colour (0x59000000), x, juce::Colour (0x00000000), x + 3.0f));
        g.fillRect (x, y, 3.0f, kh);
        g.setGradientFill (juce::ColourGradient::horizontal (juce::Colour (0x00000000), x + kw - 3.0f, juce::Colour (0x59000000), x + kw));
        g.fillRect (x + kw - 3.0f, y, 3.0f, kh);

        g.setColour (juce::Colour (enabled ? 0x80ffffffu : 0x1affffffu));
        g.drawLine (x + 2.0f, y + 1.0f, x + kw - 2.0f, y + 1.0f, 1.0f);
    }
    else if (enabled)
    {
        g.setColour (juce::Colour (0xb2ffffff));
        g.drawLine (x + 2.0f, y + 1.0f, x + kw - 2.0f, y + 1.0f, 1.4f);
    }
    else
    {
        g.setColour (juce::Colour (white ? 0x14ffffffu : 0x1affffffu));
        g.drawLine (x + 2.0f, y + 1.0f, x + kw - 2.0f, y + 1.0f, 1.0f);
    }

    if (! enabled)
    {
        // The bottom shade is 16% of the key height, capped at 10 pixels: a 100-pixel key gets 10,
        // a 50-pixel key gets 8.
        auto s = juce::jmin (0.16f * kh, 10.0f);
        juce::Rectangle<float> shade (x, y + kh - s, kw, s);
        g.setGradientFill (verticalGradient (shade, juce::Colour (0x00000000), juce::Colour (0x80000000)));
        g.fillRect (shade);
    }
}

void PianoKeyboard::drawVelocity (juce::Graphics& g, juce::Rectangle<float> r, float velocity, float corner) const
{
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (keyBody (r, corner));

    // Fills upward from the bottom: on a 200-pixel key, velocity 0.5 fills the lower 100 pixels.
    // The clip keeps the fill inside the rounded corners.
    auto fill = r.withTop (r.getBottom() - r.getHeight() * velocityFillFraction (velocity));
    g.setGradientFill (verticalGradient (fill, juce::Colour (0x0022c55e), juce::Colour (0x8c22c55e)));
    g.fillRect (fill);
}

void PianoKeyboard::paint (juce::Graphics& g)
{
    const auto live = liveState();
    // The state is recorded in shown before drawing, so the next refresh compares against what
    // this paint shows.
    shown.painted (live, g.getClipBounds(), changedArea (shown.state, live));

    auto velocity = velocityFraction (live.velocity);
    auto sounding = live.sounding;
    auto keys = layout (getWidth(), getHeight(), live.root);
    auto w = getWidth(), h = getHeight();
    // Glows are drawn only when the component is at least 1 x 1.
    auto hasArea = w >= 1 && h >= 1;
    auto area = getLocalBounds(); // each glow is blurred within the keyboard's own bounds
    auto cornerOf = [] (const Key& k) { return k.black ? blackCorner : whiteCorner; };

    auto bloom = [&] (const Key& k)
    {
        if (hasArea)
            glows.draw (g, keyBody (k.body, cornerOf (k)), area, 18, bloomColour);
    };

    // Layers go from back to front: well, enabled-key halos, white keys with labels, separators,
    // black-key shadow, black keys, then a sounding black key again.
    hw::insetWell (g, getLocalBounds().toFloat(), 8.0f);

    if (hasArea)
    {
        juce::Path enabledBodies;
        for (int i = 0; i < numKeys; ++i)
            if (noteOn[(size_t) i])
                enabledBodies.addPath (keyBody (keys.keys[(size_t) i].body, cornerOf (keys.keys[(size_t) i])));

        // One path of all enabled key bodies gets two halos, a wide faint one at radius 20 and a
        // tighter, stronger one at radius 9, both drawn beneath the keys.
        glows.draw (g, enabledBodies, area, 20, accent.withAlpha ((juce::uint8) 0x47));
        glows.draw (g, enabledBodies, area, 9, accent.withAlpha ((juce::uint8) 0x8c));
    }

    g.setFont (compat::font (14.0f));

    for (int i = 0; i < numKeys; ++i)
    {
        auto& key = keys.keys[(size_t) i];
        if (key.black)
            continue;

        auto on = noteOn[(size_t) i];

        if (i == sounding)
        {
            // The bloom is drawn before the key so it sits behind that key's body.
            bloom (key);
            drawKey (g, key.body, whiteCorner, on, true, true);
            drawVelocity (g, key.body, velocity, whiteCorner);
        }
        else
        {
            drawKey (g, key.body, whiteCorner, on, false, true);
        }

        // Labels are dark on lit or sounding keys and grey on the others.
        g.setColour (juce::Colour (on || i == sounding ? 0xb8000000u : 0xff7a7f90u));
        g.drawText (params::pitchClassNames[key.pitchClass],
                    key.body.withTop (key.body.getBottom() - labelHeight).toNearestInt(),
                    juce::Justification::centred, true);
    }

    auto H = keys.innerHeight;
    // Six separators at the inner slot boundaries, each a dark line with a faint light line beside
    // it.
    for (int k = 1; k < 7; ++k)
    {
        auto x = margin + (float) k * keys.whiteWidth;
        g.setColour (juce::Colour (0x80000000));
        g.drawLine (x - 0.6f, margin, x - 0.6f, margin + H, 1.8f);
        g.setColour (juce::Colour (0x0fffffff));
        g.drawLine (x + 0.8f, margin, x + 0.8f, margin + H, 1.0f);
    }

    if (hasArea)
    {
        juce::Path blackBodies;
        for (auto& key : keys.keys)
            if (key.black)
                blackBodies.addPath (keyBody (key.body, blackCorner));

        // The black keys' shadow is offset two pixels down and drawn over the white keys and
        // separators but under the black keys.
        glows.draw (g, blackBodies, area, 3, juce::Colour (0xcc000000), { 0, 2 });
    }

    for (int i = 0; i < numKeys; ++i)
    {
        auto& key = keys.keys[(size_t) i];
        if (! key.black)
            continue;

        // A sounding black key is drawn here and drawn once more after its bloom below.
        drawKey (g, key.body, blackCorner, noteOn[(size_t) i], i == sounding, false);

        if (i == sounding)
            drawVelocity (g, key.body, velocity, blackCorner);
    }

    // The bloom of a black key spreads over its neighbours, then the key is drawn again on top.
    if (sounding >= 0 && keys.keys[(size_t) sounding].black)
    {
        // sounding is -1 or within 0..11, as soundingKeyOf returns.
        auto& key = keys.keys[(size_t) sounding];
        bloom (key);
        drawKey (g, key.body, blackCorner, noteOn[(size_t) sounding], true, false);
        drawVelocity (g, key.body, velocity, blackCorner);
    }
}
}
