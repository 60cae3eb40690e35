#include "UiPixels.h"

#include "ui/GlowCache.h"
#include "ui/Hardware.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Largest difference in any channel between two images of one size.
int maxChannelDifference (const juce::Image& a, const juce::Image& b)
{
    int worst = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            worst = juce::jmax (worst, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                std::abs (p.getBlue() - q.getBlue()));
            worst = juce::jmax (worst, std::abs (p.getAlpha() - q.getAlpha()));
        }

    return worst;
}

// An opaque, uneven ground, as a glow lands on in the editor.
juce::Image ground (int w, int h)
{
    juce::Image image (juce::Image::RGB, w, h, true);
    juce::Graphics g (image);
    g.setGradientFill ({ juce::Colour (0xff101114), 0.0f, 0.0f, juce::Colour (0xff5a5f70), (float) w, (float) h, false });
    g.fillAll();
    return image;
}

juce::Path roundedBox (float x, float y, float w, float h, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (x, y, w, h, corner);
    return p;
}

struct Glow
{
    const char* name;
    std::vector<juce::Path> shapes;
    juce::Rectangle<int> area;
    int radius;
    juce::Colour colour;
    juce::Point<int> offset;
};

// The glow as drawn without keeping anything: a white mask, the framework's shadow.
void drawDirectly (juce::Graphics& g, const Glow& glow)
{
    juce::Image mask (juce::Image::ARGB, glow.area.getWidth(), glow.area.getHeight(), true);

    {
        juce::Graphics mg (mask);
        mg.addTransform (juce::AffineTransform::translation ((float) -glow.area.getX(), (float) -glow.area.getY()));
        mg.setColour (juce::Colours::white);

        for (auto& s : glow.shapes)
            mg.fillPath (s);
    }

    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::translation ((float) glow.area.getX(), (float) glow.area.getY()));
    juce::DropShadow (glow.colour, glow.radius, glow.offset).drawForImage (g, mask);
}

std::vector<Glow> glows()
{
    // Two keys side by side with a 2 px gap, and a third sharing an edge with the second.
    std::vector<juce::Path> keys { roundedBox (5.0f, 5.0f, 40.0f, 90.0f, 4.0f), roundedBox (47.0f, 5.0f, 40.0f, 90.0f, 4.0f),
                                   roundedBox (87.0f, 5.0f, 40.0f, 90.0f, 4.0f) };
    juce::Path allKeys;
    for (auto& k : keys)
        allKeys.addPath (k);

    juce::Path arc;
    arc.addCentredArc (80.0f, 60.0f, 30.0f, 30.0f, 0.0f, -2.4f, 1.1f, true);
    juce::Path strokedArc;
    juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (strokedArc, arc);

    auto button = roundedBox (30.3f, 40.6f, 61.0f, 22.5f, 4.0f);

    return {
        // A halo in its own padded image, as the kit draws one.
        { "button halo", { button }, ui::hw::glowImageArea (button.getBounds(), 11), 11, juce::Colour (0xff7c3aed).withAlpha (0.45f), {} },
        { "knob arc", { strokedArc }, ui::hw::glowImageArea (strokedArc.getBounds(), 9), 9, juce::Colour (0x7322c55e), {} },
        // Whole-widget images whose glows run into the widget's edges, as the keyboards draw them.
        { "lit keys, wide", { allKeys }, { 0, 0, 160, 110 }, 20, juce::Colour (0x477c3aed), {} },
        { "lit keys, tight", { allKeys }, { 0, 0, 160, 110 }, 9, juce::Colour (0x8c7c3aed), {} },
        { "black keys shadow", { allKeys }, { 0, 0, 160, 110 }, 3, juce::Colour (0xcc000000), { 0, 2 } },
        // Shapes filled one by one, where the touching pair blends as two fills do.
        { "keybed keys", keys, { -11, -11, 160, 130 }, 12, juce::Colour (0xd9f59e0b), {} },
        { "nothing lit", { juce::Path() }, { 0, 0, 160, 110 }, 9, juce::Colour (0xff22c55e), {} },
    };
}

void drawCached (ui::GlowCache& cache, juce::Graphics& g, const Glow& glow)
{
    if (glow.shapes.size() == 1)
        cache.draw (g, glow.shapes.front(), glow.area, glow.radius, glow.colour, glow.offset);
    else
        cache.draw (g, glow.shapes, glow.area, glow.radius, glow.colour, glow.offset);
}
} // namespace

TEST (UiGlowCache, KeptBlurCompositesAsTheDirectShadow)
{
    // At the editor's own scale the pixels are the same; scaled (as on a dense
    // display) the kept image's box edges may differ by a level or two where the blur ends.
    struct Scale { float factor; int tolerance; };

    for (auto scale : { Scale { 1.0f, 0 }, Scale { 1.5f, 2 } })
        for (auto& glow : glows())
        {
            SCOPED_TRACE (juce::String (glow.name) + " at scale " + juce::String (scale.factor));
            auto w = (int) (180 * scale.factor), h = (int) (140 * scale.factor);

            auto expected = ground (w, h);
            {
                juce::Graphics g (expected);
                g.addTransform (juce::AffineTransform::scale (scale.factor));
                drawDirectly (g, glow);
            }

            ui::GlowCache cache (8, 1u << 20);

            for (auto pass : { "blurred now", "from the kept image" })
            {
                SCOPED_TRACE (pass);
                auto drawn = ground (w, h);
                juce::Graphics g (drawn);
                g.addTransform (juce::AffineTransform::scale (scale.factor));
                drawCached (cache, g, glow);

                auto difference = maxChannelDifference (expected, drawn);
                EXPECT_LE (difference, scale.tolerance);
                RecordProperty (std::string (glow.name) + " x" + juce::String (scale.factor).toStdString(), difference);
            }

            EXPECT_EQ (cache.size(), 1u);
        }
}

TEST (UiGlowCache, ColourChangesReuseTheBlurAndShapeChangesDoNot)
{
    ui::GlowCache cache (8, 1u << 20);
    auto image = ground (100, 80);
    juce::Graphics g (image);
    auto box = roundedBox (20.0f, 20.0f, 40.0f, 20.0f, 4.0f);
    auto area = ui::hw::glowImageArea (box.getBounds(), 6);

    for (auto alpha : { 0.1f, 0.5f, 1.0f })
        cache.draw (g, box, area, 6, juce::Colours::orange.withAlpha (alpha));
    EXPECT_EQ (cache.size(), 1u);

    cache.draw (g, box, area, 7, juce::Colours::orange);                                                 // another radius
    cache.draw (g, roundedBox (21.0f, 20.0f, 40.0f, 20.0f, 4.0f), area, 6, juce::Colours::orange);        // moved shape
    EXPECT_EQ (cache.size(), 3u);

    // A clear colour and an unusable radius or area draw nothing and keep nothing.
    cache.draw (g, roundedBox (50.0f, 20.0f, 10.0f, 10.0f, 2.0f), area, 6, juce::Colours::transparentBlack);
    cache.draw (g, box, area, 0, juce::Colours::orange);
    cache.draw (g, box, { 0, 0, 2, 50 }, 6, juce::Colours::orange);
    EXPECT_EQ (cache.size(), 3u);
}

TEST (UiGlowCache, StaysWithinItsLimitsDroppingOneOffsFirst)
{
    auto image = ground (200, 60);
    juce::Graphics g (image);
    const juce::Rectangle<int> area { 0, 0, 200, 60 }; // every blur spreads over the whole image
    auto shape = [] (int i) { return roundedBox (10.0f + 12.0f * (float) i, 20.0f, 10.0f, 20.0f, 2.0f); };

    ui::GlowCache byCount (3, 1u << 20);
    for (int i = 0; i < 3; ++i)
        byCount.draw (g, shape (i), area, 20, juce::Colours::white);

    byCount.draw (g, shape (0), area, 20, juce::Colours::white); // drawn again: now the most recent
    byCount.draw (g, shape (3), area, 20, juce::Colours::white); // pushes out shape 1
    EXPECT_EQ (byCount.size(), 3u);

    auto bytesBefore = byCount.bytes();
    byCount.draw (g, shape (0), area, 20, juce::Colours::white);
    byCount.draw (g, shape (2), area, 20, juce::Colours::white);
    EXPECT_EQ (byCount.size(), 3u);
    EXPECT_EQ (byCount.bytes(), bytesBefore); // both were still kept: nothing was blurred or dropped

    // A shape that moves every frame takes the place of its own last frame, not of a glow drawn again.
    ui::GlowCache withThumb (4, 1u << 20);
    for (int i = 0; i < 3; ++i)
        for (int frame = 0; frame < 2; ++frame)
            withThumb.draw (g, shape (i), area, 20, juce::Colours::white); // three steady glows, each drawn twice

    for (int frame = 0; frame < 10; ++frame)
    {
        juce::Path thumb;
        thumb.addRectangle (100.0f + 0.3f * (float) frame, 10.0f, 3.0f, 40.0f);
        withThumb.draw (g, thumb, area, 8, juce::Colours::orange);
    }

    auto steadyBytes = withThumb.bytes();
    for (int i = 0; i < 3; ++i)
        withThumb.draw (g, shape (i), area, 20, juce::Colours::white);
    EXPECT_EQ (withThumb.size(), 4u);
    EXPECT_EQ (withThumb.bytes(), steadyBytes); // all three were still kept

    // A byte limit smaller than two blurs keeps one (the shapes' blurs are all of one size).
    ui::GlowCache probe (1, 1u << 20);
    probe.draw (g, shape (0), area, 20, juce::Colours::white);
    auto oneBlur = probe.bytes();
    ASSERT_GT (oneBlur, 0u);

    ui::GlowCache byBytes (16, oneBlur + oneBlur / 2);
    for (int i = 0; i < 4; ++i)
        byBytes.draw (g, shape (i), area, 20, juce::Colours::white);

    EXPECT_EQ (byBytes.size(), 1u);
    EXPECT_LE (byBytes.bytes(), oneBlur + oneBlur / 2);

    // Off, nothing is kept and the glow is still drawn as before.
    ui::GlowCache off (16, 1u << 20);
    off.setEnabled (false);
    auto a = ground (200, 60), b = ground (200, 60);
    {
        juce::Graphics ga (a), gb (b);
        off.draw (ga, shape (1), area, 20, juce::Colours::white);
        byCount.draw (gb, shape (1), area, 20, juce::Colours::white);
    }
    EXPECT_EQ (off.size(), 0u);
    EXPECT_TRUE (uitest::sameImages (a, b));
}

TEST (UiGlowCache, OffTheMessageThreadTheSharedOneKeepsNothing)
{
    auto box = roundedBox (20.0f, 20.0f, 40.0f, 20.0f, 4.0f);
    auto area = ui::hw::glowImageArea (box.getBounds(), 6);
    auto onMessageThread = ground (100, 80), onWorker = ground (100, 80);

    {
        juce::Graphics g (onMessageThread);
        ui::GlowCache::shared().draw (g, box, area, 6, juce::Colours::orange);
    }

    size_t keptThere = 1;
    std::thread worker ([&]
    {
        juce::Graphics g (onWorker);
        auto& cache = ui::GlowCache::shared();
        cache.draw (g, box, area, 6, juce::Colours::orange);
        keptThere = cache.size();
    });
    worker.join();

    EXPECT_EQ (keptThere, 0u);
    EXPECT_TRUE (uitest::sameImages (onMessageThread, onWorker));
}
