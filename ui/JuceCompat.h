#pragma once

#include <juce_graphics/juce_graphics.h>

namespace juce { class ParameterAttachment; }

// The few places where this code targets JUCE 7.0.5 instead of the newer
// framework API. Keep every shim here.
namespace ui::compat
{
    // Stand-in for juce::FontOptions (height, style): a JUCE 7 font of that
    // height in the default sans-serif typeface.
    juce::Font font (float height, int styleFlags = juce::Font::plain);

    // Stand-in for juce::GlyphArrangement::getStringBounds: the bounds of the
    // text laid out as one line at the origin, whitespace included.
    juce::Rectangle<float> stringBounds (const juce::Font& font, const juce::String& text);

    // Width of stringBounds; use this wherever a text width is measured.
    float stringWidth (const juce::Font& font, const juce::String& text);

    // JUCE 7 on Linux has no glyph fallback: a character missing from a
    // typeface draws its ".notdef" box. This wraps a typeface so that such
    // characters come from DejaVu Sans instead (when it is installed and has
    // them). Everything else is the wrapped typeface's.
    juce::Typeface::Ptr withGlyphFallback (juce::Typeface::Ptr primary);

    // True when the typeface has a real glyph for the character (not the
    // ".notdef" box it substitutes for missing ones).
    bool hasGlyph (juce::Typeface& typeface, juce::juce_wchar character);

    // A click reaches the host as one whole gesture (begin, set, end) even
    // when it leaves the value as it was; JUCE 7.0.5's own
    // setValueAsCompleteGesture sends nothing at all in that case.
    void setValueAsCompleteGesture (juce::ParameterAttachment& attachment, float denormalisedValue);
}
