#include "GlowCache.h"

#include <algorithm>

namespace ui
{
namespace
{
    size_t bytesOf (const juce::Image& image)
    {
        return image.isValid() ? (size_t) image.getWidth() * (size_t) image.getHeight() : 0;
    }

    // Levels in the colour, premultiplied: each pixel is what blending the
    // colour at that level onto a clear pixel gives, so blending this image
    // gives what blending the colour through the levels does.
    juce::Image colouredLevels (const juce::Image& levels, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, levels.getWidth(), levels.getHeight(), true);
        juce::Graphics g (image);
        g.setColour (colour);
        g.drawImageAt (levels, 0, 0, true);
        return image;
    }

    // The smallest box holding every non-zero level; empty when there is none.
    juce::Rectangle<int> inkBounds (const juce::Image::BitmapData& bm)
    {
        int left = bm.width, right = -1, top = bm.height, bottom = -1;

        for (int y = 0; y < bm.height; ++y)
        {
            auto* row = bm.getLinePointer (y);
            int x = 0;

            while (x < bm.width && row[x * bm.pixelStride] == 0)
                ++x;

            if (x == bm.width)
                continue;

            int last = bm.width - 1;

            while (row[last * bm.pixelStride] == 0)
                --last;

            left = juce::jmin (left, x);
            right = juce::jmax (right, last);
            top = juce::jmin (top, y);
            bottom = y;
        }

        return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1);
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
    if (juce::MessageManager::existsAndIsCurrentThread())
        return SharedGlowCache::getInstance()->cache;

    // Off the message thread: one that keeps nothing, so it holds no state to share.
    struct PassThrough
    {
        GlowCache cache { 1, 0 };
        PassThrough() { cache.setEnabled (false); }
    };

    static PassThrough passThrough;
    return passThrough.cache;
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

GlowCache::Blur GlowCache::blur (const juce::Path* silhouettes, size_t count, juce::Rectangle<int> area, int radius)
{
    juce::Image mask (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);

    {
        juce::Graphics mg (mask);
        mg.setColour (juce::Colours::white);

        for (size_t i = 0; i < count; ++i)
            mg.fillPath (silhouettes[i], juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()));
    }

    // The framework's own blur, laid in opaque white on a clear alpha image:
    // that keeps each blurred level as it is, so compositing the result in a
    // colour later gives the pixels of drawing the shadow directly.
    juce::Image blurred (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);

    {
        juce::Graphics bg (blurred);
        juce::DropShadow (juce::Colours::white, radius, {}).drawForImage (bg, mask);
    }

    // Only the levels above zero change what is under them; keep just their box.
    const juce::Image::BitmapData src (blurred, juce::Image::BitmapData::readOnly);
    auto box = inkBounds (src);

    if (box.isEmpty())
        return {};

    juce::Image kept (juce::Image::SingleChannel, box.getWidth(), box.getHeight(), false);
    const juce::Image::BitmapData dst (kept, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < box.getHeight(); ++y)
        for (int x = 0; x < box.getWidth(); ++x)
            *dst.getPixelPointer (x, y) = *src.getPixelPointer (box.getX() + x, box.getY() + y);

    return { kept, box.getPosition(), {}, {} };
}

GlowCache::Blur& GlowCache::find (const juce::Path* silhouettes, size_t count, juce::Rectangle<int> area, int radius)
{
    ++useCount;

    for (auto& e : entries)
    {
        if (e.radius == radius && e.area == area && e.silhouettes.size() == count
            && std::equal (e.silhouettes.begin(), e.silhouettes.end(), silhouettes))
        {
            e.lastUse = useCount;
            e.reused = true;
            return e.blurred;
        }
    }

    auto made = blur (silhouettes, count, area, radius);
    auto size = 5 * bytesOf (made.image); // its levels and, once drawn, their coloured copy

    // An image that alone exceeds the byte limit is kept as the only entry
    // until the next miss, so the reference stays valid for this draw.
    evictDownTo (maxEntries - 1, size < maxBytes ? maxBytes - size : 0);

    entries.push_back ({ std::vector<juce::Path> (silhouettes, silhouettes + count), area, radius, std::move (made), useCount, false });
    heldBytes += size;
    return entries.back().blurred;
}

void GlowCache::evictDownTo (size_t entryLimit, size_t byteLimit)
{
    while (! entries.empty() && (entries.size() > entryLimit || heldBytes > byteLimit))
    {
        auto oldest = std::min_element (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
        {
            return a.reused != b.reused ? ! a.reused : a.lastUse < b.lastUse;
        });
        heldBytes -= 5 * bytesOf (oldest->blurred.image);
        entries.erase (oldest);
    }
}

void GlowCache::drawShapes (juce::Graphics& g, const juce::Path* silhouettes, size_t count, juce::Rectangle<int> area,
                            int radius, juce::Colour colour, juce::Point<int> offset)
{
    // The framework's blur needs a radius of at least 1 and an image of 3 x 3 or more.
    // A clear colour draws nothing, so there is nothing to blur.
    if (radius < 1 || area.getWidth() < 3 || area.getHeight() < 3 || colour.isTransparent())
        return;

    auto at = [&] (const Blur& b) { return b.origin + offset; };

    if (enabled && juce::MessageManager::existsAndIsCurrentThread())
    {
        auto& b = find (silhouettes, count, area, radius);

        if (! b.image.isValid())
            return;

        // Blending a ready coloured image costs a fraction of filling through
        // the levels; it is made again only when the colour changes.
        if (! b.coloured.isValid() || b.colour != colour)
        {
            b.coloured = colouredLevels (b.image, colour);
            b.colour = colour;
        }

        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::translation ((float) area.getX(), (float) area.getY()));
        g.setColour (juce::Colours::black); // an image is drawn at the opacity of the current colour
        g.drawImageAt (b.coloured, at (b).x, at (b).y);
        return;
    }

    auto b = blur (silhouettes, count, area, radius);

    if (! b.image.isValid())
        return;

    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::translation ((float) area.getX(), (float) area.getY()));
    g.setColour (colour);
    g.drawImageAt (b.image, at (b).x, at (b).y, true);
}

void GlowCache::draw (juce::Graphics& g, const juce::Path& silhouette, juce::Rectangle<int> area,
                      int radius, juce::Colour colour, juce::Point<int> offset)
{
    drawShapes (g, &silhouette, 1, area, radius, colour, offset);
}

void GlowCache::draw (juce::Graphics& g, const std::vector<juce::Path>& silhouettes, juce::Rectangle<int> area,
                      int radius, juce::Colour colour, juce::Point<int> offset)
{
    drawShapes (g, silhouettes.data(), silhouettes.size(), area, radius, colour, offset);
}
}
