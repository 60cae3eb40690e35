/*
 * Checks the front panel's drawing helpers on their own, without an editor: the header, plate
 * accent bars, scale captions, timing readouts, the wordmark and the panel cache. Layout functions
 * are compared with exact rectangles. Draw functions are painted into small images, usually over a
 * known backdrop, and their pixels are compared with expected colours or with the kit's own
 * drawing of the same thing. Painting tests open a HardwareLookAndFeelScope first, except those
 * for the wordmark and the cache, which draw through their own functions.
 */
#include "UiPixels.h"

#include "editor/FrontPanel.h"
#include "editor/Wordmark.h"
#include "ui/Colors.h"
#include "ui/Hardware.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace panel = ui::panel;

namespace
{
// A dark fill painted under the header, so any pixel differing from it counts as ink.
const juce::Colour backdrop { 0xff101014 };

// Paints a 480 × 60 header laid out for a freeze button at freezeX, lit or unlit.
juce::Image header (int freezeX, bool playing)
{
    uitest::HardwareLookAndFeelScope lnf;
    return uitest::paint (480, 60, [&] (juce::Graphics& g) { panel::drawHeader (g, panel::headerLayout (freezeX), playing); },
                          backdrop);
}
} // namespace

TEST (FrontPanelHeader, TitleLampAndWordFollowTheFreezeButton)
{
    struct Case { int freezeX; bool title; float lampX; bool word; juce::Rectangle<int> shadow, wordArea; };
    // The word's width is freezeX − 305, capped at 90: 368 gives 63 and 360 gives 55, while 500 is
    // capped at 90. The word needs at least 360 and the title at least 300. Below 300 the lamp
    // moves from 283 to 119, and the shadow sits 1 px right of and below the word.
    const Case cases[] = {
        // 920 wide: everything, the word 63 px wide.
        { 368, true, 283.0f, true, { 300, 17, 63, 28 }, { 299, 16, 63, 28 } },
        { 360, true, 283.0f, true, { 300, 17, 55, 28 }, { 299, 16, 55, 28 } },
        { 500, true, 283.0f, true, { 300, 17, 90, 28 }, { 299, 16, 90, 28 } }, // capped at 107 - 17
        { 359, true, 283.0f, false, {}, {} },
        { 300, true, 283.0f, false, {}, {} },
        { 299, false, 119.0f, false, {}, {} },
        { 184, false, 119.0f, false, {}, {} }, // the minimum width, 736
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.freezeX);
        const auto h = panel::headerLayout (c.freezeX);
        EXPECT_EQ (h.showTitle, c.title);
        // The title rectangle stays the same whether or not the title shows; only showTitle
        // changes.
        EXPECT_EQ (h.title, juce::Rectangle<int> (118, 16, 150, 28));
        EXPECT_FLOAT_EQ (h.lampX, c.lampX);
        EXPECT_EQ (h.showWord, c.word);

        // The shadow and word rectangles are compared only when the word shows.
        if (c.word)
        {
            EXPECT_EQ (h.wordShadow, c.shadow);
            EXPECT_EQ (h.word, c.wordArea);
        }
    }
}

TEST (FrontPanelHeader, PaintsTheLampLitOnlyWhilePlayingAndTheWordInItsColour)
{
    const auto lit = ui::colors::playing.interpolatedWith (juce::Colours::white, 0.55f);

    for (const bool playing : { true, false })
    {
        SCOPED_TRACE (playing ? "playing" : "stopped");
        const auto image = header (368, playing);

        // Lamp centre at (L + 4, 28.5) with L = 283.
        const auto centre = uitest::at (image, 287, 28);
        if (playing)
            EXPECT_LT (uitest::distance (centre, lit), 30) << centre.toDisplayString (true);
        else
            EXPECT_LT (uitest::distance (centre, juce::Colour (0xff3a3d44)), 24) << centre.toDisplayString (true);

        // The glow reaches beyond the lamp only while playing.
        const auto beside = uitest::at (image, 280, 30);
        EXPECT_EQ (beside.getGreen() > backdrop.getGreen() + 8, playing) << beside.toDisplayString (true);

        // The word in its own colour inside its rectangle, nothing of it past the rectangle's end.
        const auto wordColour = playing ? panel::playingWordColour : panel::stoppedWordColour;
        const auto otherColour = playing ? panel::stoppedWordColour : panel::playingWordColour;
        EXPECT_GT (uitest::countNear (image, { 299, 16, 63, 28 }, wordColour, 40), 10);
        // The other state's colour is checked with a tighter tolerance of 20, so the two word
        // colours cannot be mistaken for each other.
        EXPECT_EQ (uitest::countNear (image, { 299, 16, 63, 28 }, otherColour, 20), 0);
        // The word's rectangle ends at 299 + 63 = 362, and everything from there to the 480 px
        // edge must stay pure backdrop.
        EXPECT_EQ (uitest::countDiffering (image, { 362, 0, 118, 60 }, backdrop), 0);

        // The title in the secondary colour left of the lamp.
        EXPECT_GT (uitest::countNear (image, { 118, 16, 150, 28 }, ui::colors::secondary, 40), 10);
    }
}

TEST (FrontPanelHeader, NarrowHeadersDropTheWordThenTheTitle)
{
    // 330: title and lamp at 283, no word.
    const auto mid = header (330, true);
    // At 330 the title shows and the lamp at 283 is lit, giving green above 200 at 287. Everything
    // from x 300 rightwards is backdrop because the word has been dropped.
    EXPECT_GT (uitest::countNear (mid, { 118, 16, 150, 28 }, ui::colors::secondary, 40), 10);
    EXPECT_GT (uitest::at (mid, 287, 28).getGreen(), 200);
    EXPECT_EQ (uitest::countDiffering (mid, { 300, 0, 180, 60 }, backdrop), 0);

    // 184: no title, the lamp at 119.
    const auto narrow = header (184, true);
    // At 184 the lamp sits at 119, sampled at 123, and nothing is drawn from x 140 on.
    EXPECT_GT (uitest::at (narrow, 123, 28).getGreen(), 200);
    EXPECT_EQ (uitest::countDiffering (narrow, { 140, 0, 340, 60 }, backdrop), 0);
}

TEST (FrontPanelPlates, AccentBarFadesWithTheScaleButTheTitleDoesNot)
{
    uitest::HardwareLookAndFeelScope lnf;
    const juce::Rectangle<int> area { 10, 10, 300, 200 };
    const auto paintPanel = [&] (juce::Colour accent, float alpha)
    {
        return uitest::paint (320, 220, [&] (juce::Graphics& g) { panel::drawPanel (g, area, "SCALE A", accent, alpha); });
    };

    const auto full = paintPanel (ui::colors::purple, 1.0f);
    const auto dimmed = paintPanel (ui::colors::purple, 0.35f);
    const auto faded = paintPanel (ui::colors::purple, 0.0f); // same layout, the bar fully faded

    const auto p = panel::panelLayout (area, true);
    // For an area at (10, 10), the bar sits 22 px in and 13 px down and is 20 × 4. The title
    // starts 7 px down, 50 px in with a bar or 22 px in without one.
    EXPECT_EQ (p.accentBar, juce::Rectangle<float> (32.0f, 23.0f, 20.0f, 4.0f));
    EXPECT_EQ (p.title, juce::Rectangle<int> (60, 17, 300, 18));
    EXPECT_EQ (panel::panelLayout (area, false).title, juce::Rectangle<int> (32, 17, 300, 18));

    // The bar's middle: purple at full strength, a 35 % mix over the plate when dimmed.
    const auto plate = uitest::at (faded, 42, 25);
    const auto expected = plate.interpolatedWith (ui::colors::purple, 0.35f);
    EXPECT_LT (uitest::distance (uitest::at (full, 42, 25), ui::colors::purple), 6);
    EXPECT_LT (uitest::distance (uitest::at (dimmed, 42, 25), expected), 8)
        << uitest::at (dimmed, 42, 25).toDisplayString (true) << " vs " << expected.toDisplayString (true);

    // The title is the same at either strength, and light.
    const auto titleArea = p.title.withWidth (90);
    EXPECT_GT (uitest::countNear (full, titleArea, panel::panelTitleColour, 30), 10);
    // ASSERT stops at the first pixel that differs, reporting its coordinates.
    for (int y = titleArea.getY(); y < titleArea.getBottom(); ++y)
        for (int x = titleArea.getX(); x < titleArea.getRight(); ++x)
            ASSERT_EQ (full.getPixelAt (x, y), dimmed.getPixelAt (x, y)) << x << "," << y;
}

TEST (FrontPanelCaptions, ScaleCaptionsFadeWithTheScale)
{
    uitest::HardwareLookAndFeelScope lnf;
    const juce::Rectangle<int> scale { 0, 0, 400, 300 };
    const std::array<juce::Rectangle<int>, 4> knobs { { { 40, 200, 40, 40 }, { 100, 200, 40, 40 }, { 160, 200, 40, 40 }, { 220, 200, 40, 40 } } };

    const auto areas = panel::scaleCaptionAreas (scale);
    // For a 400 × 300 scale, rests sits at (12, 174) and root at (286, 174). A range caption is 80
    // × 13, centred on its knob and starting 2 px above the knob's bottom: 60 − 40 = 20 and 240 −
    // 2 = 238.
    EXPECT_EQ (areas.rests, juce::Rectangle<int> (12, 174, 40, 26));
    EXPECT_EQ (areas.root, juce::Rectangle<int> (286, 174, 40, 26));
    EXPECT_EQ (panel::rangeCaptionArea (knobs[0]), juce::Rectangle<int> (20, 238, 80, 13));

    // Returns the highest alpha found in the rests caption and the first range caption, over a
    // paint with no backdrop. Full strength must exceed 200, and 0.35 must land between 40 and 90,
    // near 0.35 × 255 ≈ 89.
    const auto brightest = [] (float alpha)
    {
        auto image = uitest::paint (400, 300, [&] (juce::Graphics& g) { panel::drawScaleCaptions (g, { 0, 0, 400, 300 }, alpha,
                                                                             { { { 40, 200, 40, 40 }, { 100, 200, 40, 40 },
                                                                                 { 160, 200, 40, 40 }, { 220, 200, 40, 40 } } }); });
        int maxAlpha = 0;
        for (auto r : { juce::Rectangle<int> (12, 174, 40, 26), juce::Rectangle<int> (20, 238, 80, 13) })
            for (int y = r.getY(); y < r.getBottom(); ++y)
                for (int x = r.getX(); x < r.getRight(); ++x)
                    maxAlpha = juce::jmax (maxAlpha, (int) image.getPixelAt (x, y).getAlpha());
        return maxAlpha;
    };

    EXPECT_GT (brightest (1.0f), 200);
    EXPECT_LE (brightest (0.35f), 90);
    EXPECT_GT (brightest (0.35f), 40);
}

TEST (FrontPanelReadouts, CaptionAndValueSitUnderTheShownKnob)
{
    // The free knob is 61 wide, so its centre at 300 + 30.5 tests how an odd width is centred.
    const juce::Rectangle<int> sync { 100, 50, 60, 60 }, free { 300, 50, 61, 60 };

    const auto s = panel::timingReadoutLayout (sync, free, panel::syncMode);
    EXPECT_EQ (s.knob, sync);
    // Caption and value are 120 wide and centred on the knob's centre: 130 − 60 = 70. The caption
    // starts 2 px below the knob's bottom at 110, and the value sits right under the 14 px caption
    // at 126.
    EXPECT_EQ (s.caption, juce::Rectangle<int> (70, 112, 120, 14));
    EXPECT_EQ (s.value, juce::Rectangle<int> (70, 126, 120, 18));

    for (const int mode : { (int) panel::freeMode, (int) panel::randomMode })
    {
        const auto f = panel::timingReadoutLayout (sync, free, mode);
        EXPECT_EQ (f.knob, free);
        EXPECT_EQ (f.caption, juce::Rectangle<int> (270, 112, 120, 14)); // centre 300 + 61 / 2 = 330
    }

    struct Pick { int index; float pos; const char* text; };
    // Indices 0 to 3 map to index / 3 along the knob's travel. Index −1 and the out-of-range 4
    // both give position 0 and a dash.
    const Pick picks[] = { { -1, 0.0f, "-" }, { 0, 0.0f, "1/16 note" }, { 1, 1.0f / 3.0f, "1/8 note" },
                           { 2, 2.0f / 3.0f, "1/4 note" }, { 3, 1.0f, "1/2 note" }, { 4, 0.0f, "-" } };
    for (const auto& p : picks)
    {
        EXPECT_FLOAT_EQ (panel::randomPickPosition (p.index), p.pos) << p.index;
        EXPECT_EQ (panel::randomPickText (p.index), juce::String (p.text)) << p.index;
    }
}

TEST (FrontPanelReadouts, RandomModeShowsADimmedKnobAtThePick)
{
    uitest::HardwareLookAndFeelScope lnf;
    const juce::Rectangle<int> sync { 20, 20, 56, 56 }, free { 120, 20, 56, 56 };

    for (const int pick : { -1, 2 })
    {
        SCOPED_TRACE (pick);
        const auto readout = uitest::paint (240, 140, [&] (juce::Graphics& g) {
            panel::drawTimingReadout (g, sync, free, panel::randomMode, "NOTE RATE", pick, "1/4 note");
        });
        const auto knob = uitest::paint (240, 140, [&] (juce::Graphics& g) {
            // The reference is the kit's knob in the random accent, at 0 with no pick and at 2/3
            // for pick 2. Every pixel of the readout's free knob must equal it exactly.
            ui::hw::knob (g, free.toFloat(), pick < 0 ? 0.0f : 2.0f / 3.0f, panel::randomKnobAccent, false);
        });

        // The knob exactly as the kit draws it at the pick, nothing where the sync knob would be.
        for (int y = free.getY(); y < free.getBottom(); ++y)
            for (int x = free.getX(); x < free.getRight(); ++x)
                ASSERT_EQ (readout.getPixelAt (x, y), knob.getPixelAt (x, y)) << x << "," << y;
        EXPECT_EQ (uitest::countInk (readout, sync), 0);

        // "NOW" and the pick's text under it: a dash is narrow, "1/4 note" wide.
        const auto value = panel::timingReadoutLayout (sync, free, panel::randomMode).value;
        // Builds the bounding box of pixels with alpha above 60 in the value rectangle. A dash
        // stays under 12 px wide and "1/4 note" spans over 40, both centred near 148, the free
        // knob's centre at 120 + 28.
        juce::Rectangle<int> inked;
        for (int y = value.getY(); y < value.getBottom(); ++y)
            for (int x = value.getX(); x < value.getRight(); ++x)
                if (readout.getPixelAt (x, y).getAlpha() > 60)
                    inked = inked.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : inked.getUnion ({ x, y, 1, 1 });
        if (pick < 0)
            EXPECT_LT (inked.getWidth(), 12);
        else
            EXPECT_GT (inked.getWidth(), 40);
        EXPECT_NEAR (inked.getCentreX(), 148, 3);
        EXPECT_GT (uitest::countInk (readout, panel::timingReadoutLayout (sync, free, panel::randomMode).caption), 10);
    }
}

TEST (FrontPanelReadouts, SyncShowsCaptionAndValueFreeOnlyTheCaption)
{
    uitest::HardwareLookAndFeelScope lnf;
    const juce::Rectangle<int> sync { 20, 20, 56, 56 }, free { 120, 20, 56, 56 };
    const auto draw = [&] (int mode)
    {
        return uitest::paint (240, 140, [&] (juce::Graphics& g) {
            panel::drawTimingReadout (g, sync, free, mode, "NOTE RATE", 2, "1/4 note");
        });
    };

    const auto s = draw (panel::syncMode);
    const auto sl = panel::timingReadoutLayout (sync, free, panel::syncMode);
    EXPECT_EQ (uitest::countInk (s, sync), 0); // the knob itself is a control, not painted here
    EXPECT_GT (uitest::countInk (s, sl.caption), 10);
    EXPECT_GT (uitest::countInk (s, sl.value), 10);

    const auto f = draw (panel::freeMode);
    const auto fl = panel::timingReadoutLayout (sync, free, panel::freeMode);
    EXPECT_GT (uitest::countInk (f, fl.caption), 10);
    // In free mode the value area stays blank and only the caption is drawn.
    EXPECT_EQ (uitest::countInk (f, fl.value), 0);
}

//==============================================================================
TEST (Wordmark, FitsTheLogoToTheAreaWithAShadowMargin)
{
    // A 2113 × 512 logo at width 87 is 87 × 512 / 2113 ≈ 21.08, so 21 tall. It is centred in the
    // 34 px area at y 12 + 6 = 18, and the image area adds a 6 px margin on every side: 14, 12, 99
    // × 33. A zero-sized logo gives height 0.
    EXPECT_EQ (ui::wordmark::heightFor (87, 2113, 512), 21);
    EXPECT_EQ (ui::wordmark::logoArea ({ 20, 12, 87, 34 }, 2113, 512), juce::Rectangle<int> (20, 18, 87, 21));
    EXPECT_EQ (ui::wordmark::imageArea ({ 20, 12, 87, 34 }, 2113, 512), juce::Rectangle<int> (14, 12, 99, 33));
    EXPECT_EQ (ui::wordmark::heightFor (87, 0, 0), 0);

    struct Knock { int shadow, logo, left; };
    // The shadow's alpha is scaled by what the logo leaves uncovered, shadow × (255 − logo) / 255,
    // rounded. For example 200 × 127 / 255 ≈ 99.6 gives 100, and 255 × 254 / 255 gives 254.
    const Knock knocks[] = { { 0x59, 255, 0 }, { 0x59, 0, 0x59 }, { 200, 128, 100 }, { 255, 1, 254 } };
    for (const auto& k : knocks)
        EXPECT_EQ ((int) ui::wordmark::knockedOutAlpha ((juce::uint8) k.shadow, (juce::uint8) k.logo), k.left);
}

TEST (Wordmark, DrawsTheLogoInsideItsMarginAndBuildsTheCacheOncePerSize)
{
    const auto logo = juce::ImageCache::getFromMemory (BinaryData::logo_png, BinaryData::logo_pngSize);
    ASSERT_TRUE (logo.isValid());

    const auto drawAt = [&] (juce::Rectangle<int> area)
    {
        return uitest::paint (160, 60, [&] (juce::Graphics& g) { ui::drawWordmark (g, logo, area); });
    };

    const auto before = ui::wordmark::buildCount();
    auto image = drawAt ({ 20, 12, 87, 34 });
    for (int i = 0; i < 5; ++i)
        image = drawAt ({ 20, 12, 87, 34 });
    // At most one build across six draws of the same area. It may be zero if an earlier draw at
    // this size already filled the cache.
    EXPECT_LE (ui::wordmark::buildCount() - before, 1);

    // Ink only within (14, 12, 99, 33), and plenty of it on the logo.
    const juce::Rectangle<int> drawn { 14, 12, 99, 33 };
    // More than a quarter of the logo's 87 × 21 pixels must carry ink, and all ink in the image
    // must lie inside the image area with its margin.
    EXPECT_GT (uitest::countInk (image, { 20, 18, 87, 21 }), 87 * 21 / 4);
    const auto total = uitest::countInk (image, image.getBounds());
    EXPECT_EQ (total, uitest::countInk (image, drawn));

    // Another size builds again, once.
    const auto atOther = ui::wordmark::buildCount();
    // Three draws at 60 × 30, one of them moved to a new position, cost one build, so the cache is
    // keyed on size and not on position.
    drawAt ({ 0, 0, 60, 30 });
    drawAt ({ 0, 0, 60, 30 });
    drawAt ({ 10, 10, 60, 30 });
    EXPECT_EQ (ui::wordmark::buildCount() - atOther, 1);
    drawAt ({ 20, 12, 87, 34 }); // back again: the cache holds one size
    EXPECT_EQ (ui::wordmark::buildCount() - atOther, 2);
}

TEST (Wordmark, AnImageWithoutPixelsDrawsNothing)
{
    // An image without pixels must leave the whole canvas without ink.
    const auto image = uitest::paint (160, 60, [] (juce::Graphics& g) { ui::drawWordmark (g, juce::Image(), { 20, 12, 87, 34 }); });
    EXPECT_EQ (uitest::countInk (image, image.getBounds()), 0);
}

//==============================================================================
TEST (FrontPanelCache, CompositesTheMetalAndGlowsAsTheKitDrawsThem)
{
    const juce::Rectangle<int> chassis { 0, 0, 300, 200 };
    const juce::Rectangle<int> plate { 20, 60, 200, 100 };
    juce::Component parent, button;
    parent.setBounds (chassis);
    parent.addAndMakeVisible (button);
    // The button's glow reaches the plate's top-left corner, so the plate must cover the glow
    // there just as it does when drawn directly.
    button.setBounds (30, 14, 80, 26); // its glow reaches the plate's top-left corner

    // Draws in the order the cache must match: background fill, chassis metal, the button's bloom
    // when lit, then the plate's metal on top.
    const auto direct = [&] (bool lit)
    {
        return uitest::paint (300, 200, [&] (juce::Graphics& g) {
            g.fillAll (ui::colors::background);
            ui::hw::brushedMetal (g, chassis.toFloat(), 16.0f, false);
            if (lit)
                ui::hw::keyBloom (g, button, ui::colors::ice, 1.0f);
            ui::hw::brushedMetal (g, plate.toFloat(), 10.0f, true);
        });
    };

    ui::panel::PanelCache cache;
    const auto cached = [&] (bool lit)
    {
        return uitest::paint (300, 200, [&] (juce::Graphics& g) {
            // beginPaint is called at the start of each frame, before that frame's chassis, bloom
            // and plate are drawn.
            cache.beginPaint();
            cache.drawChassis (g, chassis, ui::colors::background);
            cache.drawBloom (g, button, ui::colors::ice, lit ? 1.0f : 0.0f);
            cache.drawPlate (g, plate);
        });
    };

    // Returning to unlit after lit shows the cache does not keep a glow once its amount drops to
    // zero.
    for (const bool lit : { false, true, false })
    {
        SCOPED_TRACE (lit);
        const auto a = direct (lit);
        const auto b = cached (lit);
        int worst = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                worst = juce::jmax (worst, uitest::distance (a.getPixelAt (x, y), b.getPixelAt (x, y)));
        EXPECT_LE (worst, 6); // rounding of one blend more at most
    }

    // Repaints in the same state reuse every rendering; a glow changing its amount renders again.
    const auto made = cache.renderCount();
    cached (false);
    cached (false);
    EXPECT_EQ (cache.renderCount(), made);
    cached (true);
    EXPECT_EQ (cache.renderCount(), made + 1);
    cached (true);
    EXPECT_EQ (cache.renderCount(), made + 1);

    // A new size renders again.
    uitest::paint (300, 200, [&] (juce::Graphics& g) { cache.drawChassis (g, { 0, 0, 290, 200 }, ui::colors::background); });
    EXPECT_EQ (cache.renderCount(), made + 2);
}
