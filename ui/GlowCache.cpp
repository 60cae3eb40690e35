#include "GlowCache.h"

#include <algorithm>

namespace ui
{
namespace
{
    size_t bytesOf (const juce::Image& image)
    {
        return (size_t) image.getWidth() * (size_t) image.getHeight();
    }

    struct SharedGlowCache final : private juce::DeletedAtShutdown
    {
        // Room for every glow of an open editor (a few hundred kilobytes) many times over.
        GlowCache cache { 256, 16u << 20 };

        ~SharedGlowCache() override { clearSingletonInstance(); }

        JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (SharedGlowCache)
    };

    JUCE_IMPLEMENT_SINGLETON (SharedGlowCache)
}

GlowCache::GlowCache (size_t entryLimit, size_t byteLimit)
    : maxEntries (juce::jmax ((size_t) 1, entryLimit)), maxBytes (byteLimit)
{
}

GlowCache::~GlowCache() = default;

GlowCache& GlowCache::shared()
{
    return SharedGlowCache::getInstance()->cache;
}

void GlowCache::clear()
{
    entries.clear();
    heldBytes = 0;
}

void GlowCache::setEnabled (bool shouldCache)
{
    enabled = shouldCache;

    if (! enabled)
        clear();
}

juce::Image GlowCache::blur (const juce::Path& silhouette, juce::Rectangle<int> area, int radius)
{
    juce::Image mask (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);

    {
        juce::Graphics mg (mask);
        mg.setColour (juce::Colours::white);
        mg.fillPath (silhouette, juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()));
    }

    // The framework's own blur, laid in opaque white on a clear alpha image:
    // that keeps each blurred level as it is, so compositing the result in a
    // colour later gives the pixels of drawing the shadow directly.
    juce::Image blurred (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);

    {
        juce::Graphics bg (blurred);
        juce::DropShadow (juce::Colours::white, radius, {}).drawForImage (bg, mask);
    }

    return blurred;
}

const juce::Image& GlowCache::find (const juce::Path& silhouette, juce::Rectangle<int> area, int radius)
{
    ++useCount;

    for (auto& e : entries)
    {
        if (e.radius == radius && e.area == area && e.silhouette == silhouette)
        {
            e.lastUse = useCount;
            return e.blurred;
        }
    }

    auto image = blur (silhouette, area, radius);
    auto size = bytesOf (image);

    // An image that alone exceeds the byte limit is kept as the only entry
    // until the next miss, so the reference stays valid for this draw.
    evictDownTo (maxEntries - 1, size < maxBytes ? maxBytes - size : 0);

    entries.push_back ({ silhouette, area, radius, std::move (image), useCount });
    heldBytes += size;
    return entries.back().blurred;
}

void GlowCache::evictDownTo (size_t entryLimit, size_t byteLimit)
{
    while (! entries.empty() && (entries.size() > entryLimit || heldBytes > byteLimit))
    {
        auto oldest = std::min_element (entries.begin(), entries.end(),
                                        [] (const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
        heldBytes -= bytesOf (oldest->blurred);
        entries.erase (oldest);
    }
}

void GlowCache::draw (juce::Graphics& g, const juce::Path& silhouette, juce::Rectangle<int> area,
                      int radius, juce::Colour colour, juce::Point<int> offset)
{
    // The framework's blur needs a radius of at least 1 and an image of 3 x 3 or more.
    if (radius < 1 || area.getWidth() < 3 || area.getHeight() < 3)
        return;

    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::translation ((float) area.getX(), (float) area.getY()));
    g.setColour (colour);

    if (enabled && juce::MessageManager::existsAndIsCurrentThread())
        g.drawImageAt (find (silhouette, area, radius), offset.x, offset.y, true);
    else
        g.drawImageAt (blur (silhouette, area, radius), offset.x, offset.y, true);
}
}
