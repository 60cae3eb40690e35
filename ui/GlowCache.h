#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <vector>

namespace ui
{
// Blurred silhouettes kept for reuse. A glow's blur depends only on the
// silhouette, the image it is drawn into and the radius; its colour is applied
// when it is composited. So a glow whose shape has not changed since an
// earlier paint is composited from the kept image instead of being blurred
// again, with the pixels of a fresh blur. Message thread only: from any other
// thread, or when caching is off, every glow is blurred afresh. Bounded by
// entry count and bytes. Entries drawn only once go first, least recently
// drawn first, so a shape that changes every frame (a thumb on the move)
// does not push out the glows that stay.
class GlowCache final
{
public:
    GlowCache (size_t maxEntries, size_t maxBytes);
    ~GlowCache();

    // Fills `silhouette` in white into an image covering `area` (the
    // silhouette's coordinates are those of the Graphics), blurs it by radius
    // and draws it in colour at area's origin plus offset. Radii below 1 or an
    // empty area draw nothing.
    void draw (juce::Graphics& g, const juce::Path& silhouette, juce::Rectangle<int> area,
               int radius, juce::Colour colour, juce::Point<int> offset = {});

    // The same for shapes filled one after another (where two touch, the
    // second blends over the first, unlike one path holding both).
    void draw (juce::Graphics& g, const std::vector<juce::Path>& silhouettes, juce::Rectangle<int> area,
               int radius, juce::Colour colour, juce::Point<int> offset = {});

    void clear();
    size_t size() const noexcept { return entries.size(); }
    size_t bytes() const noexcept { return heldBytes; }

    // Off: every draw blurs afresh and nothing is kept (for comparing the two).
    void setEnabled (bool shouldCache);

    // The one the stateless drawing kit shares, freed when the GUI shuts down;
    // off the message thread, one that keeps nothing.
    static GlowCache& shared();

private:
    struct Blur
    {
        juce::Image image;       // the blurred levels inside `origin`'s box, empty when all are zero
        juce::Point<int> origin; // where that box starts within the area
        juce::Image coloured;    // those levels laid in `colour` on clear pixels, as the next draw blends them
        juce::Colour colour;
    };

    struct Entry
    {
        std::vector<juce::Path> silhouettes;
        juce::Rectangle<int> area;
        int radius = 0;
        Blur blurred;
        juce::uint64 lastUse = 0;
        bool reused = false;
    };

    const size_t maxEntries, maxBytes;
    std::vector<Entry> entries;
    size_t heldBytes = 0;
    juce::uint64 useCount = 0;
    bool enabled = true;

    static Blur blur (const juce::Path* silhouettes, size_t count, juce::Rectangle<int> area, int radius);
    Blur& find (const juce::Path* silhouettes, size_t count, juce::Rectangle<int> area, int radius);
    void drawShapes (juce::Graphics&, const juce::Path* silhouettes, size_t count, juce::Rectangle<int> area,
                     int radius, juce::Colour, juce::Point<int> offset);
    void evictDownTo (size_t entryLimit, size_t byteLimit);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlowCache)
};
}
