/*
 * Renders the logo with a drop shadow and caches one rendering at a time in file-scope state.
 * render() draws the logo three times larger and paints the shadow into a margin-padded image. It
 * then thins the shadow beneath the logo by the logo's alpha and draws the logo over it. cached()
 * rebuilds only when the requested width, or the height derived from it, changes. drawWordmark()
 * scales the cached image back down into imageArea(), whose 6 px border is the 18 px margin at one
 * third.
 */
#include "editor/Wordmark.h"

namespace ui
{
namespace wordmark
{
namespace
{
juce::Image baked;
int bakedW = 0;
// -1 can never equal a height from heightFor(), so the first cached() call always builds, even for
// width 0.
int bakedH = -1;
// Counts every rebuild, including ones that produce an empty image.
int builds = 0;

juce::Image render (const juce::Image& logo, int w, int h)
{
    // Cleared to transparent, so pixels the logo leaves untouched have alpha 0 and are skipped in
    // the knockout loop.
    juce::Image big (juce::Image::ARGB, scale * w, scale * h, true);

    {
        juce::Graphics g (big);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (logo, juce::AffineTransform::scale ((float) big.getWidth() / (float) logo.getWidth(),
                                                                    (float) big.getHeight() / (float) logo.getHeight()));
    }

    juce::Image out (juce::Image::ARGB, big.getWidth() + 2 * margin, big.getHeight() + 2 * margin, true);

    {
        juce::Graphics g (out);
        // Shifts the shadow inward so the margin holds its spread and offset.
        g.setOrigin (margin, margin);
        shadow.drawForImage (g, big);
    }

    // The shadow shows only beside the logo: under it, it thins by the logo's own alpha.
    {
        const juce::Image::BitmapData src (big, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData dst (out, juce::Image::BitmapData::readWrite);

        for (int y = 0; y < src.height; ++y)
            for (int x = 0; x < src.width; ++x)
            {
                const auto logoAlpha = src.getPixelColour (x, y).getAlpha();

                if (logoAlpha == 0)
                    continue;

                // Premultiplied pixels: keeping the colour while scaling the alpha scales every channel.
                auto* p = reinterpret_cast<juce::PixelARGB*> (dst.getPixelPointer (x + margin, y + margin));
                const auto a = p->getAlpha();
                const auto na = knockedOutAlpha (a, logoAlpha);

                // A transparent shadow pixel has nothing to scale, and an unchanged alpha needs no
                // write; skipping a == 0 also keeps k from dividing by zero.
                if (a == 0 || na == a)
                    continue;

                const float k = (float) na / (float) a;
                // Each channel is capped at the new alpha, so after rounding no colour exceeds
                // alpha, as premultiplied pixels require.
                p->setARGB (na,
                            (juce::uint8) juce::jmin ((int) na, juce::roundToInt ((float) p->getRed() * k)),
                            (juce::uint8) juce::jmin ((int) na, juce::roundToInt ((float) p->getGreen() * k)),
                            (juce::uint8) juce::jmin ((int) na, juce::roundToInt ((float) p->getBlue() * k)));
            }
    }

    {
        juce::Graphics g (out);
        // Drawn last, so the logo sits over what remains of the shadow.
        g.drawImageAt (big, margin, margin);
    }

    return out;
}
} // namespace

int heightFor (int width, int logoWidth, int logoHeight)
{
    if (logoWidth < 1 || logoHeight < 1 || width < 1)
        return 0;

    // For width 300 and a 900 x 150 logo: 300 * 150 / 900 = 50.
    return juce::roundToInt ((float) width * (float) logoHeight / (float) logoWidth);
}

juce::Rectangle<int> logoArea (juce::Rectangle<int> area, int logoWidth, int logoHeight)
{
    const auto h = heightFor (area.getWidth(), logoWidth, logoHeight);
    // Continuing, an area 100 high puts the logo 25 px down: (100 - 50) / 2.
    return { area.getX(), area.getY() + (area.getHeight() - h) / 2, area.getWidth(), h };
}

juce::Rectangle<int> imageArea (juce::Rectangle<int> area, int logoWidth, int logoHeight)
{
    return logoArea (area, logoWidth, logoHeight).expanded (margin / scale);
}

juce::uint8 knockedOutAlpha (juce::uint8 shadowAlpha, juce::uint8 logoAlpha)
{
    const float a = (float) logoAlpha / 255.0f;
    // With shadow alpha 200, logo alpha 255 leaves 0, and logo alpha 128 leaves (1 - 0.502) * 200,
    // rounded to 100.
    return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((1.0f - a) * (float) shadowAlpha));
}

const juce::Image& cached (const juce::Image& logo, int width)
{
    const auto h = heightFor (width, logo.getWidth(), logo.getHeight());

    if (bakedW != width || bakedH != h)
    {
        bakedW = width;
        bakedH = h;
        // A height of zero or an invalid logo caches an empty image, which drawWordmark() then
        // skips.
        baked = (h > 0 && logo.isValid()) ? render (logo, width, h) : juce::Image();
        ++builds;
    }

    return baked;
}

int buildCount()
{
    return builds;
}
} // namespace wordmark

void drawWordmark (juce::Graphics& g, const juce::Image& logo, juce::Rectangle<int> area)
{
    const auto& image = wordmark::cached (logo, area.getWidth());

    if (! image.isValid())
        return;

    // Restores the caller's resampling quality once the draw is done.
    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, wordmark::imageArea (area, logo.getWidth(), logo.getHeight()).toFloat());
}
} // namespace ui
