#pragma once

#include "Colors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// Stateless drawing kit of the hardware look: wells, keys, glows, metal,
// screws, LCD, knob and keybed. Every function draws on the Graphics passed in
// and leaves it with whatever colour or fill it set last, except the keybed,
// which leaves it as it found it.
namespace ui::hw
{
    //==============================================================================
    // Keys, wells and glows

    void insetWell (juce::Graphics& g, juce::Rectangle<float> r, float corner);

    // Halo of the shape in the colour, blurred by radius; the shape itself is
    // not painted. Shapes whose glow image would fall outside 1..4096 px in
    // either direction draw nothing.
    void dropGlow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int radius);

    // Key body plus lit layer; returns the colour for the key's label.
    juce::Colour button (juce::Graphics& g, juce::Rectangle<float> r, float lit,
                         juce::Colour accent, bool highlighted, bool down);

    void glowText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                   juce::Justification justification, juce::Colour colour, int radius);

    // Halo behind a control, drawn on its parent's Graphics.
    void keyBloom (juce::Graphics& g, const juce::Component& control, juce::Colour colour, float amount);

    // The "litAmt" property, else 1 when toggled on and 0 when off.
    float litAmount (const juce::Button& b);

    //==============================================================================
    // Metal, screws and LCD

    void brushedMetal (juce::Graphics& g, juce::Rectangle<float> r, float corner, bool panel);
    void screw (juce::Graphics& g, juce::Point<float> centre, float angleDegrees);
    void lcd (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour tint);
    void lcdScanlines (juce::Graphics& g, juce::Rectangle<float> r);

    //==============================================================================
    // Knob and keybed

    void knob (juce::Graphics& g, juce::Rectangle<float> r, float pos, juce::Colour accent, bool bipolar);

    void keybed (juce::Graphics& g, juce::Rectangle<float> area, int firstNote, int lastNote,
                 const std::function<float (int)>& litOf, juce::Colour litColour);

    //==============================================================================
    // The rules behind the drawing, kept apart so they can be checked alone.

    // sqrt(0.241 R² + 0.691 G² + 0.068 B²), channels in 0..1.
    float perceivedBrightness (juce::Colour c);

    // Label colour of a fully lit key in this accent: dark on bright accents.
    juce::Colour litLabelColour (juce::Colour accent);

    // Label colour of a key that is neither lit nor dimmed.
    juce::Colour unlitLabelColour (bool highlighted);

    // Pixel area of a glow image for a shape's bounds, or empty when it falls
    // outside the 1..4096 limit.
    juce::Rectangle<int> glowImageArea (juce::Rectangle<float> shapeBounds, int radius);

    // Tops of the LCD scan-line rows over r.
    std::vector<float> scanlineRows (juce::Rectangle<float> r);

    // Pointer angle of a knob (radians clockwise from 12 o'clock) and the
    // start of its value arc.
    float knobAngle (float pos);
    float knobArcStart (bool bipolar);

    struct KeybedKey
    {
        int note = 0;
        bool black = false;
        juce::Rectangle<float> rect;
    };

    bool isBlackKey (int note);

    // Key rectangles of notes firstNote..lastNote inside `keys`; empty when the
    // range is reversed, has no white key, or keys has no width.
    std::vector<KeybedKey> keybedLayout (juce::Rectangle<float> keys, int firstNote, int lastNote);
}
