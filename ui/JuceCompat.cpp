/*
 * Implements the JUCE compatibility helpers: building fonts, measuring text through
 * GlyphArrangement, testing whether a glyph is present, a typeface wrapper that takes missing
 * characters from DejaVu Sans, and a parameter gesture helper. hasGlyph spots a ".notdef"
 * substitute by comparing a character's outline with that of a noncharacter. FallbackTypeface uses
 * it to split text into runs served by one face or the other and caches each decision per
 * character. Glyph numbers from the secondary face are shifted, so later outline and edge-table
 * requests can be sent back to the face that made them.
 */
#include "JuceCompat.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace ui::compat
{
juce::Font font (float height, int styleFlags)
{
    return juce::Font (height, styleFlags);
}

juce::Rectangle<float> stringBounds (const juce::Font& f, const juce::String& text)
{
    // Lays the text out as one line at the origin and measures every glyph (start 0, count -1),
    // including whitespace.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (f, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true);
}

float stringWidth (const juce::Font& f, const juce::String& text)
{
    return stringBounds (f, text).getWidth();
}

namespace
{
    // U+FFFF is a noncharacter: no font maps it, so it always yields ".notdef".
    constexpr juce::juce_wchar surelyMissing = 0xffff;

    bool outlineOf (juce::Typeface& typeface, juce::juce_wchar c, juce::Path& outline)
    {
        // Fails unless the text maps to exactly one glyph and the face gives an outline for it.
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);

        return glyphs.size() == 1 && typeface.getOutlineForGlyph (glyphs.getFirst(), outline);
    }
}

bool hasGlyph (juce::Typeface& typeface, juce::juce_wchar character)
{
    // If the character's outline equals the ".notdef" outline, the face has substituted its
    // missing-glyph box.
    juce::Path outline, missing;

    if (! outlineOf (typeface, character, outline))
        return false;

    // An empty ".notdef" cannot be told from a blank glyph: trust the face then.
    if (! outlineOf (typeface, surelyMissing, missing) || missing.isEmpty())
        return true;

    return ! (outline == missing);
}

namespace
{
    // A typeface that forwards to `primary`, except for characters the primary
    // lacks and `secondary` has. Glyph numbers of the secondary are shifted
    // above the Unicode range so both sets can share one number space.
    class FallbackTypeface final : public juce::Typeface
    {
    public:
        FallbackTypeface (juce::Typeface::Ptr primaryFace, juce::Typeface::Ptr secondaryFace)
            : juce::Typeface (primaryFace->getName(), primaryFace->getStyle()),
              primary (std::move (primaryFace)),
              secondary (std::move (secondaryFace))
        {
        }

        float getAscent() const override               { return primary->getAscent(); }
        float getDescent() const override              { return primary->getDescent(); }
        float getHeightToPointsFactor() const override { return primary->getHeightToPointsFactor(); }
        bool isHinted() const override                 { return primary->isHinted(); }

        float getStringWidth (const juce::String& text) override
        {
            // The width is the last offset, which is where the final glyph ends. Empty text gives
            // 0.
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            getGlyphPositions (text, glyphs, offsets);
            return offsets.isEmpty() ? 0.0f : offsets.getLast();
        }

        void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
        {
            // Splits the text into the longest runs that one face serves. Each run is laid out by
            // its own face, and its offsets are moved right by x, the width already used. xOffsets
            // gets a leading 0 and then one end position per glyph. Example: in "aé" with é from
            // the secondary face, "a" is flushed when the face changes, and "é" is placed after it
            // at the end.
            xOffsets.add (0.0f);
            float x = 0.0f;

            auto flush = [&] (const juce::String& run, bool fromSecondary)
            {
                if (run.isEmpty())
                    return;

                juce::Array<int> runGlyphs;
                juce::Array<float> runOffsets;
                auto& face = fromSecondary ? *secondary : *primary;
                face.getGlyphPositions (run, runGlyphs, runOffsets);

                for (int i = 0; i < runGlyphs.size(); ++i)
                {
                    // Secondary glyph numbers get secondaryBase added, so getOutlineForGlyph and
                    // getEdgeTableForGlyph can send them back to the secondary face.
                    glyphs.add (runGlyphs.getUnchecked (i) + (fromSecondary ? secondaryBase : 0));
                    xOffsets.add (x + runOffsets[i + 1]);
                }

                x += runOffsets.isEmpty() ? 0.0f : runOffsets.getLast();
            };

            juce::String run;
            bool runFromSecondary = false;

            for (auto p = text.getCharPointer(); ! p.isEmpty();)
            {
                auto c = p.getAndAdvance();
                auto fromSecondary = takesSecondary (c);

                if (fromSecondary != runFromSecondary)
                {
                    flush (run, runFromSecondary);
                    run.clear();
                    runFromSecondary = fromSecondary;
                }

                run += juce::String::charToString (c);
            }

            flush (run, runFromSecondary);
        }

        bool getOutlineForGlyph (int glyph, juce::Path& path) override
        {
            if (glyph >= secondaryBase)
                return secondary->getOutlineForGlyph (glyph - secondaryBase, path);

            return primary->getOutlineForGlyph (glyph, path);
        }

        juce::EdgeTable* getEdgeTableForGlyph (int glyph, const juce::AffineTransform& transform, float fontHeight) override
        {
            if (glyph >= secondaryBase)
                return secondary->getEdgeTableForGlyph (glyph - secondaryBase, transform, fontHeight);

            return primary->getEdgeTableForGlyph (glyph, transform, fontHeight);
        }

    private:
        // Lies above 0x10FFFF, the top of Unicode, so primary glyph numbers are expected to stay
        // below it.
        static constexpr int secondaryBase = 0x200000;

        bool takesSecondary (juce::juce_wchar c)
        {
            // ASCII characters stay with the primary face, and so does everything when there is no
            // secondary face. Any other character is decided once and cached: it goes to the
            // secondary face only if the primary lacks it and the secondary has it. The lock
            // serialises access to the cache.
            if (secondary == nullptr || c < 0x80)
                return false;

            const juce::ScopedLock lock (choicesLock);
            auto known = choices.find (c);

            if (known != choices.end())
                return known->second;

            auto use = ! hasGlyph (*primary, c) && hasGlyph (*secondary, c);
            choices.emplace (c, use);
            return use;
        }

        juce::Typeface::Ptr primary, secondary;
        juce::CriticalSection choicesLock;
        std::map<juce::juce_wchar, bool> choices;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FallbackTypeface)
    };

    juce::Typeface::Ptr dejaVuSans()
    {
        // Returns null unless the system resolves the request to a face that really has this name,
        // because another family may be substituted.
        auto face = juce::Typeface::createSystemTypefaceFor (juce::Font ("DejaVu Sans", "Book", 12.0f));

        if (face == nullptr || face->getName() != "DejaVu Sans")
            return nullptr;

        return face;
    }
}

juce::Typeface::Ptr withGlyphFallback (juce::Typeface::Ptr primary)
{
    // A null primary gives null. A null secondary leaves the wrapper passing every character to
    // the primary.
    if (primary == nullptr)
        return nullptr;

    return new FallbackTypeface (primary, dejaVuSans());
}

void setValueAsCompleteGesture (juce::ParameterAttachment& attachment, float denormalisedValue)
{
    // Begin, set and end are always sent in that order, even when the value does not change.
    attachment.beginGesture();
    attachment.setValueAsPartOfGesture (denormalisedValue);
    attachment.endGesture();
}
}
