/*
 * Checks the display side of the output panel: pure helpers for note names, the twelve-segment
 * level meter and its decaying hold, bar and beat from a song position, the LCD and strip geometry
 * and the cells of the played-note history, then a live ui::OutputPanel painted into images.
 * History entries are packed by historyEntry with the processor's own flag and shift constants, so
 * helper and panel decode the same bits. The painted tests write the processor's atomics directly,
 * such as outputPeak, soundingNote and noteHistory, and sample pixels; refresh stands for one
 * editor tick, and the meter hold moves only on ticks, not on paints.
 */
#include "EditorWidgetSupport.h"
#include "UiPixels.h"

#include "editor/OutputPanel.h"
#include "support/FakeMidiDevices.h"
#include "ui/Hardware.h"
#include "ui/JuceCompat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Access = OutputPanelTestAccess;

// Converts decibels to a linear amplitude: 0 dB gives 1, -24 dB about 0.063.
float fromDb (float db) { return std::pow (10.0f, db / 20.0f); }

// Packs an entry as the panel reads it: note number or rest index in the low bits, OR-ed with the
// scale-B and rest flags and the velocity shifted up by historyVelocityShift.
int historyEntry (int low, bool scaleB, bool rest, int velocity)
{
    return low | (scaleB ? VeskAudioProcessor::historyScaleB : 0) | (rest ? VeskAudioProcessor::historyRest : 0)
           | (velocity << VeskAudioProcessor::historyVelocityShift);
}
}

TEST (EditorOutputDisplayRules, NoteNames)
{
    struct Case { int note; const char* name; };
    // Middle C, 60, is C3, so the octave is note / 12 - 2: 0 is C-2 and 127 is G8; any negative
    // number shows a dash.
    const Case cases[] = { { 60, "C3" }, { 21, "A-1" }, { 0, "C-2" }, { 61, "C#3" }, { 108, "C7" },
                           { 127, "G8" }, { -1, "-" }, { -200, "-" } };
    for (const auto& c : cases)
        EXPECT_EQ (ui::noteName (c.note), c.name) << c.note;
}

TEST (EditorOutputDisplayRules, MeterSegmentsAndHold)
{
    struct Case { float hold; int lit; };
    // The cases fit 4 dB per segment over the bottom 48 dB, rounded up: 0 dBFS lights all 12, -24
    // dB lights (48 - 24) / 4 = 6, -47 dB lights 1 and -49 dB none; anything louder stays at 12,
    // and zero, negative or NaN readings light nothing.
    const Case cases[] = { { 1.0f, 12 }, { 4.0f, 12 }, { fromDb (-24.0f), 6 }, { fromDb (-47.0f), 1 },
                           { fromDb (-49.0f), 0 }, { 0.0039f, 0 }, { 0.0f, 0 }, { -1.0f, 0 }, { std::nanf (""), 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (ui::meterLitSegments (c.hold), c.lit) << c.hold;

    // The hold shrinks by 0.82 each step unless the new peak is higher, which replaces it; a NaN
    // peak is ignored (0.5 * 0.82 = 0.41) and a NaN hold gives way to the peak.
    EXPECT_FLOAT_EQ (ui::meterHoldAfter (1.0f, 0.0f), 0.82f);
    EXPECT_FLOAT_EQ (ui::meterHoldAfter (0.82f, 0.0f), 0.82f * 0.82f);
    EXPECT_FLOAT_EQ (ui::meterHoldAfter (0.5f, 0.9f), 0.9f);
    EXPECT_FLOAT_EQ (ui::meterHoldAfter (0.5f, std::nanf ("")), 0.41f);
    EXPECT_FLOAT_EQ (ui::meterHoldAfter (std::nanf (""), 0.3f), 0.3f);

    // Twelve segments bottom up, 2 px apart, inside the 3 px margin.
    const juce::Rectangle<float> r (100.0f, 36.0f, 12.0f, 42.0f);
    // The inner height 42 - 2 * 3 = 36 less eleven 2 px gaps leaves 14 px for twelve segments of
    // sh each; segment 0 ends at the inner bottom 36 + 42 - 3 = 75, and segment 11 starts twelve
    // heights and eleven gaps above that.
    const auto sh = (36.0f - 22.0f) / 12.0f;
    EXPECT_EQ (ui::meterSegmentBounds (r, 0), juce::Rectangle<float> (103.0f, 75.0f - sh, 6.0f, sh));
    EXPECT_FLOAT_EQ (ui::meterSegmentBounds (r, 11).getY(), 75.0f - 12.0f * sh - 22.0f);
    // Lit segment 8 is green, 9 amber and the top one red; an unlit segment has its own dark
    // colour.
    EXPECT_EQ (ui::meterSegmentColour (8, true), juce::Colour (0xff22c55e));
    EXPECT_EQ (ui::meterSegmentColour (9, true), juce::Colour (0xfff59e0b));
    EXPECT_EQ (ui::meterSegmentColour (11, true), juce::Colour (0xffef4444));
    EXPECT_EQ (ui::meterSegmentColour (11, false), juce::Colour (0xff1e2733));
}

TEST (EditorOutputDisplayRules, BarAndBeat)
{
    struct Case { double ppq; bool playing; int bar, beat; };
    // Four beats to a bar, counted from 1: 7.5 quarters is bar 2, beat 4; positions before 0 stay
    // in bar 1 with the beat wrapped to 4, and a stopped transport, NaN or infinity all show 1.1.
    const Case cases[] = { { 0.0, true, 1, 1 }, { 7.5, true, 2, 4 }, { -0.5, true, 1, 4 }, { -9.0, true, 1, 4 },
                           { 16.0, true, 5, 1 }, { 7.5, false, 1, 1 }, { std::nan (""), true, 1, 1 },
                           { HUGE_VAL, true, 1, 1 } };
    for (const auto& c : cases)
    {
        const auto bb = ui::barBeatAt (c.ppq, c.playing);
        EXPECT_EQ (bb.bar, c.bar) << c.ppq;
        EXPECT_EQ (bb.beat, c.beat) << c.ppq;
    }

    // A finite but huge position must still give a bar of at least 1 and a beat from 1 to 4.
    const auto far = ui::barBeatAt (1.0e300, true);
    EXPECT_GE (far.bar, 1);
    EXPECT_GE (far.beat, 1);
    EXPECT_LE (far.beat, 4);
}

TEST (EditorOutputDisplayRules, LcdAndStripGeometry)
{
    // For a 220 by 300 panel the LCD spans the full width, 54 tall at y = 108; bar and beat stack
    // in an 86 px right column, the LED sits at the left and the middle text between them.
    const auto l = ui::lcdLayout (220, 300);
    EXPECT_EQ (l.lcd, juce::Rectangle<float> (0.0f, 108.0f, 220.0f, 54.0f));
    EXPECT_EQ (l.bar, juce::Rectangle<int> (124, 112, 86, 23));
    EXPECT_EQ (l.beat, juce::Rectangle<int> (124, 139, 86, 23));
    EXPECT_EQ (l.led, juce::Rectangle<int> (15, 129, 11, 11));
    EXPECT_EQ (l.middle, juce::Rectangle<int> (32, 112, 92, 46));

    const auto narrow = ui::lcdLayout (60, 80); // the LCD rises with a short panel, the right column takes all
    EXPECT_EQ (narrow.lcd.getY(), 80.0f);
    EXPECT_EQ (narrow.bar.getWidth(), 40);
    EXPECT_EQ (narrow.middle.getWidth(), 0);

    // The strip below the LCD needs a panel at least 246 px tall; a shorter one gets -1, meaning
    // no strip.
    EXPECT_EQ (ui::historyStripTop (246), 168);
    EXPECT_EQ (ui::historyStripTop (245), -1);
    EXPECT_EQ (ui::historyStripTop (100), -1);
}

TEST (EditorOutputDisplayRules, HistoryCellsAndFade)
{
    // A note entry decodes back to its name, scale flag and velocity as packed.
    auto note = ui::historyCell (historyEntry (60, true, false, 100));
    EXPECT_TRUE (note.valid);
    EXPECT_EQ (note.text, "C3");
    EXPECT_TRUE (note.scaleB);
    EXPECT_EQ (note.velocity, 100);

    // Rest index 3 shows as a quarter; indices 6 and 255 name no rest and note 200 lies past 127,
    // so those cells are invalid.
    auto rest = ui::historyCell (historyEntry (3, false, true, 0));
    EXPECT_TRUE (rest.valid);
    EXPECT_TRUE (rest.rest);
    EXPECT_EQ (rest.text, "(1/4)");

    // Indices that name nothing are skipped, whatever put them there.
    EXPECT_FALSE (ui::historyCell (historyEntry (6, false, true, 0)).valid);
    EXPECT_FALSE (ui::historyCell (historyEntry (255, false, true, 0)).valid);
    EXPECT_FALSE (ui::historyCell (historyEntry (200, false, false, 90)).valid);
    EXPECT_TRUE (ui::historyCell (-1).rest); // every bit set: a rest with index 255, skipped
    EXPECT_FALSE (ui::historyCell (-1).valid);

    // The newest cell is fully opaque and each older one 0.06 less, so 1 - 10 * 0.06 = 0.4, with a
    // floor of 0.35 from the 12th on; with the second argument true the newest starts at 0.55.
    EXPECT_FLOAT_EQ (ui::historyAlpha (0, false), 1.0f);
    EXPECT_FLOAT_EQ (ui::historyAlpha (10, false), 0.4f);
    EXPECT_FLOAT_EQ (ui::historyAlpha (11, false), 0.35f); // the 12th reaches the floor
    EXPECT_FLOAT_EQ (ui::historyAlpha (49, false), 0.35f);
    EXPECT_FLOAT_EQ (ui::historyAlpha (0, true), 0.55f);

    // Key brightness is velocity / 127, held between 0.15 and 0.999.
    EXPECT_FLOAT_EQ (ui::keyLitForVelocity (127), 0.999f);
    EXPECT_FLOAT_EQ (ui::keyLitForVelocity (0), 0.15f);
    EXPECT_FLOAT_EQ (ui::keyLitForVelocity (-5), 0.15f);
    EXPECT_FLOAT_EQ (ui::keyLitForVelocity (64), 64.0f / 127.0f);
}

// Declaration order matters: the fake MIDI devices are installed before the processor is built,
// and the panel, built last, is destroyed first.
struct EditorOutputDisplay : ::testing::Test
{
    static constexpr int W = 240;

    uitest::HardwareLookAndFeelScope lookAndFeel;
    FakeMidiDevices fake {};
    ScopedFakeMidiDevices installed { fake };
    std::unique_ptr<VeskAudioProcessor> processor = widgettest::makeProcessor();
    ui::OutputPanel panel { *processor };

    EditorOutputDisplay() { panel.setBounds (0, 0, W, 300); }

    // Resizes the panel first so its layout follows the requested size; only the panel's own paint
    // runs, so child components are not drawn.
    juce::Image painted (int h = 300, int w = W)
    {
        panel.setSize (w, h);
        return uitest::paint (w, h, [this] (juce::Graphics& g) { panel.paint (g); });
    }

    // One editor tick, then a paint.
    juce::Image ticked()
    {
        panel.refresh();
        return painted();
    }

    // The pixel at the middle of meter segment i.
    juce::Colour segment (const juce::Image& image, int i)
    {
        // Uses the same meterSegmentBounds the panel paints with, applied to the panel's meter
        // area, so the sample falls at the segment's centre.
        const auto c = ui::meterSegmentBounds (Access::meterArea (panel).toFloat(), i).getCentre();
        return uitest::at (image, (int) c.x, (int) c.y);
    }

    juce::Rectangle<float> keyRect (int note, int sy)
    {
        // Rebuilds the keybed the panel draws in its strip, keys 21 to 108 in a 30 px band 4 px
        // inside the strip, and returns the key's rectangle, or an empty one for a note outside
        // that range.
        for (const auto& k : ui::hw::keybedLayout ({ 4.0f, (float) sy + 4.0f, (float) W - 8.0f, 30.0f }, 21, 108))
            if (k.note == note)
                return k.rect;
        return {};
    }

    void fillHistory (int count)
    {
        // Fills the 64-slot ring, wrapping modulo 64, with notes 48 to 71 and every odd entry on
        // scale B; the count is stored last.
        for (int i = 0; i < count; ++i)
            processor->noteHistory[(size_t) (i % 64)].store (historyEntry (48 + i % 24, i % 2 == 1, false, 100));
        processor->noteHistoryCount.store (count);
    }

    // The strongest alpha in a column range of the history row.
    static int maxAlpha (const juce::Image& image, int x0, int x1, int y0, int y1)
    {
        // Alpha stays 0 where nothing is painted, so the largest alpha in the range finds any ink
        // at all.
        int best = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                best = juce::jmax (best, (int) image.getPixelAt (x, y).getAlpha());
        return best;
    }
};

TEST_F (EditorOutputDisplay, MeterLightsSegmentsAndHoldsThePeak)
{
    // A full-scale peak lights the top segment red and the bottom one green.
    processor->outputPeak.store (1.0f);
    auto image = ticked();
    EXPECT_LT (uitest::distance (segment (image, 11), juce::Colour (0xffef4444)), 60);
    EXPECT_LT (uitest::distance (segment (image, 0), juce::Colour (0xff22c55e)), 60);

    // The hold decays per tick, however often the panel paints in between.
    processor->outputPeak.store (0.0f);
    for (int i = 0; i < 3; ++i)
    {
        ticked();
        painted();
    }
    EXPECT_NEAR (Access::meterHold (panel), std::pow (0.82f, 3.0f), 1.0e-6);

    // -47 dBFS lights the bottom segment only; a bad reading shows silence.
    processor->outputPeak.store (fromDb (-47.0f));
    // Forty ticks at 0.82 shrink the earlier hold to well below the -47 dB peak of about 0.0045,
    // so the hold rests on that peak and only segment 0 stays lit.
    for (int i = 0; i < 40; ++i)
        ticked();
    image = ticked();
    EXPECT_LT (uitest::distance (segment (image, 0), juce::Colour (0xff22c55e)), 60);
    EXPECT_LT (uitest::distance (segment (image, 1), juce::Colour (0xff1e2733)), 60);

    // A NaN peak for 60 ticks leaves the hold finite and decaying, so even the bottom segment goes
    // dark.
    processor->outputPeak.store (std::nanf (""));
    for (int i = 0; i < 60; ++i)
        image = ticked();
    EXPECT_TRUE (std::isfinite (Access::meterHold (panel)));
    EXPECT_LT (uitest::distance (segment (image, 0), juce::Colour (0xff1e2733)), 60);
}

TEST_F (EditorOutputDisplay, KeybedLightsTheSoundingNoteAndMarksOutOfRange)
{
    // sy is the strip top the panel uses at 300 px; velocity 127 lights the key at full strength.
    const int sy = ui::historyStripTop (300);
    processor->lastVelocity.store (127);

    processor->soundingNote.store (108);
    auto image = painted();
    const auto lit = keyRect (108, sy).getCentre().toInt();
    const auto unlit = keyRect (107, sy).getCentre().toInt();
    EXPECT_GT (uitest::distance (uitest::at (image, lit.x, lit.y), uitest::at (image, unlit.x, unlit.y)), 60);
    const auto purple = juce::Colour (0xff7c3aed);
    // Out-of-range notes are marked at the strip's left or right end, sampled at sy + 19; at 108,
    // the top key, there is no marker.
    EXPECT_GT (uitest::distance (uitest::at (image, 8, sy + 19), purple), 100); // no marker

    // Note 20 lies below the lowest key, 21, so the marker appears at the left end only.
    processor->soundingNote.store (20);
    image = painted();
    EXPECT_LT (uitest::distance (uitest::at (image, 8, sy + 19), purple), 40);
    EXPECT_GT (uitest::distance (uitest::at (image, W - 8, sy + 19), purple), 100);

    // 109 lies above 108, so the marker moves to the right end, and with lastNoteScale at 1 it is
    // cyan rather than purple.
    processor->soundingNote.store (109);
    processor->lastNoteScale.store (1);
    image = painted();
    EXPECT_LT (uitest::distance (uitest::at (image, W - 8, sy + 19), juce::Colour (0xff06b6d4)), 40);
    EXPECT_GT (uitest::distance (uitest::at (image, 8, sy + 19), juce::Colour (0xff06b6d4)), 100);
}

TEST_F (EditorOutputDisplay, HistoryRowShowsTheNewestThatFitFading)
{
    // The history row lies 60 px below the strip top and is 28 px tall.
    const int rowY = ui::historyStripTop (300) + 60;
    const int rowBottom = rowY + 28;

    auto image = painted();
    EXPECT_EQ (maxAlpha (image, 0, W, rowY, rowBottom), 0); // nothing played yet

    fillHistory (3);
    image = painted();
    const auto font = ui::compat::font (17.0f, juce::Font::bold);
    // Walks left from the right edge over three cells, each as wide as its bold 17 px note name
    // plus 16 px, so x ends at the left edge of the three.
    float x = (float) W;
    for (int i = 2; i >= 0; --i)
        x -= ui::compat::stringWidth (font, ui::noteName (48 + i)) + 16.0f;
    EXPECT_EQ (maxAlpha (image, 0, (int) x - 2, rowY, rowBottom), 0);          // only three
    // No cell is more than two steps old, so even the leftmost has alpha 1 - 2 * 0.06 = 0.88,
    // about 224 of 255.
    EXPECT_GT (maxAlpha (image, (int) x, (int) x + 12, rowY, rowBottom), 200); // the third, still bright

    // A row wide enough for more than twelve entries fades to the floor on the left.
    const int wide = 1000;
    // 200 entries overrun the 64-slot ring, and a 1000 px row fits more than twelve cells, so the
    // leftmost sit at the 0.35 floor.
    fillHistory (200);
    image = painted (300, wide);
    EXPECT_GT (maxAlpha (image, wide - 40, wide, rowY, rowBottom), 200);
    EXPECT_GT (maxAlpha (image, 0, 60, rowY, rowBottom), 0);                     // the row is full
    // At the floor: 0.35, where a velocity bar lies over its 0.22 track a little more.
    const auto floorAlpha = 0.35f + 0.22f * 0.35f * (1.0f - 0.35f);
    // The floor with its bar comes to about 0.400, so no pixel may pass 104 of 255, allowing 2 for
    // rounding.
    EXPECT_LE (maxAlpha (image, 0, 60, rowY, rowBottom), (int) (floorAlpha * 255.0f + 2.0f));

    // Damaged entries are skipped.
    for (auto& slot : processor->noteHistory)
        slot.store (historyEntry (250, false, true, 0));
    image = painted();
    EXPECT_EQ (maxAlpha (image, 0, W, rowY, rowBottom), 0);
}

TEST_F (EditorOutputDisplay, ShortPanelPaintsNoStrip)
{
    processor->soundingNote.store (60);
    fillHistory (10);

    // At 245 px there is no strip, so the area below y = 162 stays empty; at 246 the strip starts
    // at 168 and ink appears in its first 38 px.
    auto image = painted (245);
    EXPECT_EQ (uitest::countInk (image, { 0, 162, W, 245 - 162 }), 0);

    image = painted (246);
    EXPECT_GT (uitest::countInk (image, { 0, 168, W, 38 }), 0);
}

TEST_F (EditorOutputDisplay, LcdLedAndMiddleText)
{
    const auto l = ui::lcdLayout (W, 300);
    const auto led = l.led.getCentre();

    auto idle = painted();
    processor->soundingNote.store (60);
    auto sounding = painted();
    // The LED must be clearly greener, by more than 60 in green, while a note sounds.
    EXPECT_GT ((int) uitest::at (sounding, led.x, led.y).getGreen(), (int) uitest::at (idle, led.x, led.y).getGreen() + 60);

    // A rest, then a rest index from elsewhere that names nothing: the middle still draws.
    processor->soundingNote.store (-1);
    processor->currentRest.store (3);
    const auto rest = painted();
    // Rest index 77 names nothing, yet the painted image must differ both from the valid rest and
    // from idle.
    processor->currentRest.store (77);
    processor->lastNote.store (64);
    const auto bad = painted();
    EXPECT_FALSE (uitest::sameImages (rest, bad));
    EXPECT_FALSE (uitest::sameImages (idle, bad));
}
