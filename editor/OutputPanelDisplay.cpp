/*
 * Draws the meter, LCD readout, keybed and note history of the output panel, and decides on each
 * editor tick which of them need repainting. Pure helpers turn raw values into what is drawn: note
 * names, meter ballistics and segments, bar and beat, layouts and history cells. The live* methods
 * condense processor atomics into small comparable structs. refresh compares each struct with its
 * ShownState and repaints only that part's area. paint builds the same structs, hands each one,
 * with the clip and the part's area, to ShownState::painted, and draws it. Only refresh advances
 * meterHold, and both refresh and paint call resized when the engine state changes, keeping
 * lastSynthOn and the layout in step.
 */
#include "editor/OutputPanel.h"

#include "ui/Colors.h"
#include "ui/Hardware.h"
#include "ui/JuceCompat.h"

#include <cmath>

namespace ui
{
juce::String noteName (int note)
{
    if (note < 0)
        return "-";

    // The octave is note / 12 - 2: 60 gives pitch class 0 and octave 3, and 21 gives pitch class 9
    // and octave -1.
    return params::pitchClassNames[note % 12] + juce::String (note / 12 - 2);
}

float meterHoldAfter (float hold, float peak) noexcept
{
    // A bad reading from the audio side shows as silence rather than poisoning the hold.
    if (! std::isfinite (peak) || peak < 0.0f)
        peak = 0.0f;
    if (! std::isfinite (hold) || hold < 0.0f)
        hold = 0.0f;

    // Each tick keeps 0.82 of the hold unless the new peak is higher. A hold of 1.0 with peaks of
    // 0.5 reads 0.82, 0.6724, 0.5514, then 0.5 once the decayed hold falls below the peak.
    return juce::jmax (hold * meterHoldDecay, peak);
}

int meterLitSegments (float hold) noexcept
{
    // The negated test also catches NaN, which compares false.
    if (! (hold > 0.0f))
        return 0;

    // Maps -48..0 dBFS onto 0..1 and rounds segments up, so any level above -48 dB lights at least
    // one. Hold 0.5 is -6.02 dB, and 41.98 / 48 = 0.875; times 12 that is 10.5, which lights 11.
    // Peaks above 1, and infinity, clamp to all 12.
    const auto level = juce::jmin ((juce::jmax (20.0f * std::log10 (hold), -48.0f) + 48.0f) / 48.0f, 1.0f);
    return juce::jlimit (0, meterSegments, (int) std::ceil (level * (float) meterSegments));
}

juce::Rectangle<float> meterSegmentBounds (juce::Rectangle<float> r, int index) noexcept
{
    const auto innerH = juce::jmax (r.getHeight() - 6.0f, 0.0f);
    // A 3 px inset on each side, and 11 gaps of 2 px between the 12 segments. For the 42 px meter,
    // innerH is 36 and each segment is 14 / 12, about 1.17 px high.
    const auto sh = (innerH - 22.0f) / (float) meterSegments;
    const auto b = r.getY() + 3.0f + innerH;
    const auto i = (float) index;

    // Index 0 sits on the inner bottom edge, and each step up moves by one segment height plus a 2
    // px gap, so index 11's top lands on the inner top edge.
    return { r.getX() + 3.0f, b - (i + 1.0f) * sh - 2.0f * i, juce::jmax (r.getWidth() - 6.0f, 0.0f), sh };
}

juce::Colour meterSegmentColour (int index, bool lit) noexcept
{
    if (! lit)
        return juce::Colour (0xff1e2733);
    // Index 11 takes the top colour, 9 and 10 the middle one, and 0 to 8 the base one.
    if (index >= 11)
        return juce::Colour (0xffef4444);
    if (index >= 9)
        return juce::Colour (0xfff59e0b);
    return juce::Colour (0xff22c55e);
}

BarBeat barBeatAt (double ppq, bool playing) noexcept
{
    // Far beyond any real song; keeps the integer arithmetic defined.
    constexpr double limit = 1.0e9;

    if (! playing || ! std::isfinite (ppq))
        return {};

    ppq = juce::jlimit (-limit, limit, ppq);
    const auto beats = (long long) std::floor (ppq);
    // Four beats per bar: ppq 9.5 gives beats 9 and bars 2, so bar 3, beat 2.
    const auto bars = (long long) std::floor (ppq / 4.0);

    // With two's complement, beats & 3 on a negative count still gives 0..3, so -1 reads beat 4.
    // Bars clamp at 0, so positions before the start read bar 1.
    return { (int) juce::jmax (bars, 0LL) + 1, (int) (beats & 3) + 1 };
}

LcdLayout lcdLayout (int width, int height) noexcept
{
    LcdLayout l;
    // The LCD is 54 px high and starts 108 px down, or at the panel's bottom edge when the panel
    // is shorter than that.
    const auto y0 = juce::jmin (height, 108);
    l.lcd = { 0.0f, (float) y0, (float) width, 54.0f };

    const auto iw = juce::jmax (width - 20, 0);
    const auto rw = juce::jmin (iw, 86);
    const auto rx = 10 + iw - rw;
    // There are 10 px margins. The BAR/BEAT column takes up to 86 px on the right, the LED up to
    // 22 px on the left, and the note text the rest. Width 300 gives iw 280, rx 204, lw 22, LED x
    // 15 and a 172 px middle.
    const auto lw = juce::jmin (iw - rw, 22);

    l.led = { 10 + (lw - 11) / 2, y0 + 21, 11, 11 };
    l.middle = { 10 + lw, y0 + 4, iw - rw - lw, 46 };
    l.bar = { rx, y0 + 4, rw, 23 };
    l.beat = { rx, y0 + 31, rw, 23 };
    return l;
}

int historyStripTop (int height) noexcept
{
    const auto y0 = juce::jmin (height, 108);
    // The strip starts 60 px below the LCD's top (the 54 px LCD plus a 6 px gap) and needs 78 px
    // under that point. Height 300 gives 168; height 240 leaves only 72 and gives -1.
    return height - y0 - 60 < 78 ? -1 : y0 + 60;
}

HistoryCell historyCell (int entry)
{
    HistoryCell c;
    // The low byte is a note number or a rest index; the flags and the velocity come from the bits
    // the processor's constants name, with velocity masked to 0..127.
    const auto low = entry & 0xff;
    c.rest = (entry & VeskAudioProcessor::historyRest) != 0;
    c.scaleB = (entry & VeskAudioProcessor::historyScaleB) != 0;
    c.velocity = (entry >> VeskAudioProcessor::historyVelocityShift) & 0x7f;

    // An index from a damaged entry names nothing: the row skips it.
    if (c.rest)
    {
        if (low >= params::restNames.size())
            return c;
        c.text = "(" + params::restNames[low] + ")";
    }
    else
    {
        // Masked to a byte, the index is never negative, so only the top end needs checking.
        if (low > 127)
            return c;
        c.text = noteName (low);
    }

    c.valid = true;
    return c;
}

float historyAlpha (int drawnIndex, bool rest) noexcept
{
    // Alpha falls by 0.06 per step and hits the 0.35 floor at index 11: index 10 reads 0.4, and
    // index 11 would be 0.34. A rest at the floor reads about 0.19.
    const auto a = juce::jmax (1.0f - 0.06f * (float) drawnIndex, 0.35f);
    return rest ? a * 0.55f : a;
}

float keyLitForVelocity (int velocity) noexcept
{
    // Velocity 127 gives 0.999, 64 gives about 0.50, and 0 or a negative value gives the 0.15
    // floor.
    return juce::jlimit (0.15f, 0.999f, (float) velocity / 127.0f);
}

namespace
{
    const juce::Colour captionColour { 0xff8888a0 };
    const juce::Colour valueColour { 0xffe8e8f0 };

    // Caption and value are drawn 12 px wider than the knob on each side; meterPartArea repaints
    // this same value strip below the level knob.
    void drawKnobCaption (juce::Graphics& g, juce::Rectangle<int> k, const juce::String& caption, const juce::String& value)
    {
        g.setColour (captionColour);
        g.setFont (compat::font (10.5f, juce::Font::bold));
        g.drawText (caption, k.getX() - 12, k.getBottom() - 2, k.getWidth() + 24, 13, juce::Justification::centred, true);

        g.setColour (valueColour);
        g.setFont (compat::font (12.0f, juce::Font::bold));
        g.drawText (value, k.getX() - 12, k.getBottom() + 10, k.getWidth() + 24, 14, juce::Justification::centred, true);
    }

    juce::Colour scaleColour (int scale)
    {
        // Scale 1 takes one colour and every other value the other, which is why the live states
        // normalise scale to 0 or 1.
        return scale == 1 ? juce::Colour (0xff06b6d4) : juce::Colour (0xff7c3aed);
    }
}

OutputPanel::MeterLive OutputPanel::liveMeter() const
{
    MeterLive m;
    // Follows lastSynthOn, the state the layout was made for, not a fresh load, so visibility
    // matches where meterArea and the level knob currently sit.
    m.visible = lastSynthOn && outputBox != nullptr;

    if (m.visible)
    {
        // A peak that arrived since the last tick shows at once; the tick lets the hold decay.
        m.lit = meterLitSegments (juce::jmax (meterHold, meterHoldAfter (0.0f, processor.outputPeak.load())));
        const auto* volume = processor.apvts.getRawParameterValue ("synthVol");
        // A missing parameter reads as 0.
        m.volume = volume != nullptr ? volume->load() : 0.0f;
    }

    return m;
}

OutputPanel::LcdLive OutputPanel::liveLcd (int s, int rest, int last, double ppq, bool playing, int scale) const
{
    // Only what the readout draws: a value it does not show is left at its default.
    LcdLive l;
    l.sounding = s;
    l.playing = playing;
    l.barBeat = barBeatAt (ppq, playing);

    // The precedence is sounding note, then a valid rest, then the last note. Scale counts only
    // with a sounding note, and last is clamped to -1 so every negative value compares equal and
    // draws as "-".
    if (s >= 0)
        l.scale = scale == 1 ? 1 : 0;
    else if (rest >= 0 && rest < params::restNames.size()) // out of range names nothing: the last note shows
        l.rest = rest;
    else
        l.last = juce::jmax (last, -1);

    return l;
}

OutputPanel::KeybedLive OutputPanel::liveKeybed (int s, int scale) const
{
    KeybedLive k;
    const auto velocity = processor.lastVelocity.load();
    k.sounding = s;

    if (s >= 0)
        k.scale = scale == 1 ? 1 : 0;
    // Velocity counts only for a key on the keybed; a note outside 21..108 draws as an edge marker
    // that ignores velocity.
    if (s >= keybedFirstNote && s <= keybedLastNote)
        k.velocity = velocity;

    return k;
}

OutputPanel::HistoryLive OutputPanel::liveHistory() const
{
    // The count first: the generator completes an entry before it counts it.
    HistoryLive h;
    // A negative count reads as empty. Up to 50 entries are read, newest first: count 120 reads
    // indices 119 down to 70, each taken modulo the ring's size.
    const auto count = juce::jmax (processor.noteHistoryCount.load(), 0);
    const auto oldest = juce::jmax (count - historyShown, 0);

    for (int index = count - 1; index >= oldest; --index)
        h.entries[(size_t) h.size++] = processor.noteHistory[(size_t) (index % VeskAudioProcessor::historySize)].load();

    return h;
}

juce::Rectangle<int> OutputPanel::meterPartArea() const
{
    const auto k = levelKnob.getBounds();
    // The union is the bounding box of the meter and the level value's text strip, so one repaint
    // covers both the lit segments and the dB reading.
    return meterArea.getUnion ({ k.getX() - 12, k.getBottom() + 10, k.getWidth() + 24, 14 }).getIntersection (getLocalBounds());
}

juce::Rectangle<int> OutputPanel::lcdPartArea() const
{
    // The note's glow may reach a little past the LCD's edge.
    return lcdLayout (getWidth(), getHeight()).lcd.getSmallestIntegerContainer().expanded (8).getIntersection (getLocalBounds());
}

juce::Rectangle<int> OutputPanel::keybedKeyArea (int note) const
{
    const auto sy = historyStripTop (getHeight());

    if (sy < 0 || note < 0)
        return {};

    constexpr int glowReach = 18; // the lit key's bloom and the bed's shadow offset
    const auto w = getWidth();

    // Notes below or above the keybed map to the 14 x 18 strip at the left or right edge, where
    // paintHistory draws its triangle marker.
    if (note < keybedFirstNote)
        return juce::Rectangle<int> (0, sy + 10, 14, 18).getIntersection (getLocalBounds());
    if (note > keybedLastNote)
        return juce::Rectangle<int> (w - 14, sy + 10, 14, 18).getIntersection (getLocalBounds());

    // Looks up the key's rectangle among those hw::keybedLayout returns for the inset bed area; a
    // note with no matching key gives an empty area.
    for (const auto& key : hw::keybedLayout ({ 4.0f, (float) sy + 4.0f, juce::jmax ((float) w - 8.0f, 0.0f), 30.0f },
                                             keybedFirstNote, keybedLastNote))
        if (key.note == note)
            return key.rect.getSmallestIntegerContainer().expanded (glowReach).getIntersection (getLocalBounds());

    return {};
}

juce::Rectangle<int> OutputPanel::keybedChange (const std::optional<KeybedLive>& from, const KeybedLive& to) const
{
    const auto sy = historyStripTop (getHeight());

    if (sy < 0)
        return {};

    // With nothing painted yet, the area is the whole keybed band, from 18 px above the strip to
    // 56 px below it.
    if (! from.has_value())
        return juce::Rectangle<int> (0, sy - 18, getWidth(), 38 + 36).getIntersection (getLocalBounds());

    // Otherwise the area is the bounding box of the old key and the new one; paint records the
    // keybed with this area.
    return keybedKeyArea (from->sounding).getUnion (keybedKeyArea (to.sounding));
}

juce::Rectangle<int> OutputPanel::historyPartArea() const
{
    const auto sy = historyStripTop (getHeight());

    if (sy < 0)
        return {};

    // hr is the space below the strip's top. The row starts 60 px under the strip and is at most
    // 28 px high; height 300 gives a row at 228, 28 px high. historyStripTop guarantees hr is at
    // least 78, so the row is never shorter than 18 px.
    const auto hr = getHeight() - juce::jmin (getHeight(), 108) - 60;
    return juce::Rectangle<int> (0, sy + 60, getWidth(), juce::jmin (hr - 60, 28)).getIntersection (getLocalBounds());
}

bool OutputPanel::refresh()
{
    bool asked = false;
    // Empty areas are skipped, so a hidden part neither repaints nor counts as a request.
    auto ask = [this, &asked] (juce::Rectangle<int> area)
    {
        if (! area.isEmpty())
        {
            repaint (area);
            asked = true;
        }
    };

    const auto on = processor.synthOn.load();

    if (on != lastSynthOn)
    {
        lastSynthOn = on;
        // Laying out first means the areas computed below already reflect the new engine state.
        resized();
    }

    // Switching the engine rearranges the whole panel; a paint that saw it first may have shown
    // only part of that.
    if (shownSynthOn.differs (on))
        ask (getLocalBounds());

    // The hold decays per tick, so it falls at the same pace whether or not anything repaints.
    if (lastSynthOn && outputBox != nullptr)
        meterHold = meterHoldAfter (meterHold, processor.outputPeak.load());

    // Each atomic is read once here, and the same values feed the LCD and keybed comparisons.
    const auto s = processor.soundingNote.load();
    const auto rest = processor.currentRest.load();
    const auto last = processor.lastNote.load();
    const auto ppq = processor.currentPpq.load();
    const auto playing = processor.isPlaying.load();

    // liveMeter is built after meterHold has moved, so a decayed hold that drops a segment shows
    // on this tick.
    if (shownMeter.differs (liveMeter()))
        ask (meterPartArea());

    const auto scale = processor.lastNoteScale.load();

    if (shownLcd.differs (liveLcd (s, rest, last, ppq, playing, scale)))
        ask (lcdPartArea());

    if (historyStripTop (getHeight()) >= 0)
    {
        const auto keybed = liveKeybed (s, scale);

        if (shownKeybed.differs (keybed))
        {
            if (shownKeybed.state.has_value())
            {
                // The old key and the new one apart, not the keys between them.
                ask (keybedKeyArea (shownKeybed.state->sounding));
                ask (keybedKeyArea (keybed.sounding));
            }
            else
            {
                ask (keybedChange ({}, keybed));
            }
        }

        // The history is compared only while the strip fits, since historyPartArea is empty
        // otherwise.
        if (shownHistory.differs (liveHistory()))
            ask (historyPartArea());
    }

    return asked;
}

void OutputPanel::paint (juce::Graphics& g)
{
    const auto clip = g.getClipBounds();
    const auto s = processor.soundingNote.load();
    const auto rest = processor.currentRest.load();
    const auto last = processor.lastNote.load();
    const auto ppq = processor.currentPpq.load();
    const auto playing = processor.isPlaying.load();

    const auto on = processor.synthOn.load();
    // A paint can run before refresh notices an engine switch, so it lays the panel out again
    // itself before the meter is drawn.
    if (on != lastSynthOn)
    {
        lastSynthOn = on;
        resized();
    }
    shownSynthOn.painted (on, clip, getLocalBounds());

    // The transpose value is shown by the editable label, so only the caption is drawn here.
    if (outputBox != nullptr)
        drawKnobCaption (g, transposeKnob.getBounds(), "TRANSPOSE", {});

    const auto meter = liveMeter();
    shownMeter.painted (meter, clip, meterPartArea());

    if (meter.visible)
        paintMeter (g, meter);

    // One reading for the LCD and the keybed, so both show the same scale.
    const auto scale = processor.lastNoteScale.load();
    const auto lcd = liveLcd (s, rest, last, ppq, playing, scale);
    shownLcd.painted (lcd, clip, lcdPartArea());
    paintLcd (g, lcd);

    const auto top = historyStripTop (getHeight());
    if (top >= 0)
    {
        const auto keybed = liveKeybed (s, scale);
        const auto history = liveHistory();
        // keybedChange is computed before painted replaces shownKeybed.state, so the area spans
        // the key last shown and the key drawn now.
        shownKeybed.painted (keybed, clip, keybedChange (shownKeybed.state, keybed));
        shownHistory.painted (history, clip, historyPartArea());
        paintHistory (g, top, keybed, history);
    }
}

void OutputPanel::paintMeter (juce::Graphics& g, const MeterLive& meter)
{
    const auto r = meterArea.toFloat();
    const auto lit = meter.lit;

    g.setColour (juce::Colour (0xff0a0b0d));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (juce::Colour (0x99000000));
    // The outline is inset by half a pixel so the 1 px line falls on whole pixels.
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (r.getWidth() - 1.0f, 0.0f),
                            juce::jmax (r.getHeight() - 1.0f, 0.0f), 4.0f, 1.0f);

    for (int i = 0; i < meterSegments; ++i)
    {
        // Segments below the lit count are lit: lit 11 lights indices 0 to 10 and leaves the top
        // one dark.
        g.setColour (meterSegmentColour (i, i < lit));
        g.fillRoundedRectangle (meterSegmentBounds (r, i), 1.0f);
    }

    g.setColour (captionColour);
    g.setFont (compat::font (9.0f, juce::Font::bold));
    g.drawText ("OUT", juce::Rectangle<float> (r.getX() - 4.0f, r.getBottom() + 2.0f, r.getWidth() + 8.0f, 11.0f),
                juce::Justification::centred, true);

    // The volume is shown with one decimal and " dB", for example "-6.0 dB".
    drawKnobCaption (g, levelKnob.getBounds(), "LEVEL", juce::String (meter.volume, 1) + " dB");
}

void OutputPanel::paintLcd (juce::Graphics& g, const LcdLive& live)
{
    const auto l = lcdLayout (getWidth(), getHeight());
    const auto y0 = l.lcd.getY();
    const auto w = (float) getWidth();
    const auto s = live.sounding;
    const auto scale = live.scale;
    const auto sc = scaleColour (scale);

    auto tint = hw::led;
    // The LED colour is blended toward the scale colour, by 0.22 for scale 1 and by 0.38
    // otherwise.
    if (s >= 0)
        tint = hw::led.interpolatedWith (sc, scale == 1 ? 0.22f : 0.38f);

    hw::lcd (g, l.lcd, tint);

    if (s >= 0)
    {
        // The save state restores the clip at the end of the block, so only the three glow rings
        // are clipped to the LCD's rounded shape.
        juce::Graphics::ScopedSaveState save (g);
        juce::Path clip;
        clip.addRoundedRectangle (l.lcd, 8.0f);
        g.reduceClipRegion (clip);

        g.setColour (sc.withAlpha ((juce::uint8) 0x10));
        // Three rings, each further in, fainter and thicker than the last, stack into a soft glow.
        g.drawRoundedRectangle (3.0f, y0 + 3.0f, juce::jmax (w - 6.0f, 0.0f), 48.0f, 8.0f, 4.2f);
        g.setColour (sc.withAlpha ((juce::uint8) 0x0a));
        g.drawRoundedRectangle (8.0f, y0 + 8.0f, juce::jmax (w - 16.0f, 0.0f), 38.0f, 8.0f, 11.2f);
        g.setColour (sc.withAlpha ((juce::uint8) 0x06));
        g.drawRoundedRectangle (14.0f, y0 + 14.0f, juce::jmax (w - 28.0f, 0.0f), 26.0f, 8.0f, 19.6f);
    }

    // The LED is opaque while a note sounds and drawn at low alpha otherwise.
    g.setColour (s >= 0 ? juce::Colour (0xff22c55e) : juce::Colour (0x3822c55e));
    g.fillEllipse (l.led.toFloat());

    if (s >= 0)
    {
        g.setFont (compat::font (30.0f, juce::Font::bold));
        hw::glowText (g, noteName (s), l.middle, juce::Justification::centredLeft, sc.brighter (0.35f), 7);
    }
    else if (live.rest >= 0)
    {
        g.setFont (compat::font (20.0f, juce::Font::italic));
        g.setColour (juce::Colour (0x6610b981));
        g.drawText ("rest " + params::restNames[live.rest], l.middle, juce::Justification::centredLeft, true);
    }
    else
    {
        g.setFont (compat::font (30.0f, juce::Font::bold));
        g.setColour (juce::Colour (0x3810b981));
        g.drawText (noteName (live.last), l.middle, juce::Justification::centredLeft, true);
    }

    // The scanlines are drawn after the note text so that they overlay it.
    hw::lcdScanlines (g, l.lcd);

    const auto bb = live.barBeat;
    g.setFont (compat::font (12.0f, juce::Font::bold));
    // BAR and BEAT are drawn at a higher alpha while playing.
    g.setColour (live.playing ? juce::Colour (0xd910b981) : juce::Colour (0x6610b981));
    g.drawText ("BAR " + juce::String (bb.bar), l.bar, juce::Justification::centredRight, true);
    g.drawText ("BEAT " + juce::String (bb.beat), l.beat, juce::Justification::centredRight, true);
}

void OutputPanel::paintHistory (juce::Graphics& g, int sy, const KeybedLive& keybed, const HistoryLive& history)
{
    const auto w = getWidth();
    const auto wf = (float) w;
    const auto hr = getHeight() - juce::jmin (getHeight(), 108) - 60;
    const auto s = keybed.sounding;
    const auto sc = scaleColour (keybed.scale);
    const auto lv = keyLitForVelocity (keybed.velocity);

    // Only the sounding key gets a lit amount, lv, taken from its velocity; every other key reads
    // 0.
    hw::keybed (g, { 0.0f, (float) sy, wf, 38.0f }, keybedFirstNote, keybedLastNote,
                [s, lv] (int key) { return key == s ? lv : 0.0f; }, sc);

    // A sounding note beyond the 88 keys gets a triangle at the left or right edge instead, inside
    // the strip keybedKeyArea repaints for it.
    if (s >= 0 && (s < keybedFirstNote || s > keybedLastNote))
    {
        juce::Path marker;
        const auto y = (float) sy;
        if (s < 21)
            marker.addTriangle (3.0f, y + 19.0f, 11.0f, y + 12.0f, 11.0f, y + 26.0f);
        else
            marker.addTriangle (wf - 3.0f, y + 19.0f, wf - 11.0f, y + 12.0f, wf - 11.0f, y + 26.0f);
        g.setColour (sc);
        g.fillPath (marker);
    }

    g.setColour (captionColour);
    g.setFont (compat::font (11.0f, juce::Font::bold));
    g.drawText ("HISTORY", 0, sy + 44, w, 16, juce::Justification::centredLeft, true);

    const auto font = compat::font (17.0f, juce::Font::bold);
    g.setFont (font);
    const auto rowY = sy + 60;
    const auto rh = juce::jmin (hr - 60, 28);

    // Cells are laid right to left, starting from the panel's right edge with the newest entry.
    float x = wf;
    int drawn = 0;

    for (int i = 0; i < history.size; ++i)
    {
        const auto cell = historyCell (history.entries[(size_t) i]);
        // Invalid cells are skipped without using up an alpha step, since drawn counts only the
        // cells actually drawn.
        if (! cell.valid)
            continue;

        const auto tw = compat::stringWidth (font, cell.text);
        // A note takes a 16 px gap, which fits the 3 px velocity bar placed 4 px after the text; a
        // rest takes 10 px. Once a cell would start left of 0, drawing stops.
        x -= tw + (cell.rest ? 10.0f : 16.0f);
        if (x < 0.0f)
            break;

        const auto alpha = historyAlpha (drawn, cell.rest);
        // scaleB picks the same colour scaleColour gives scale 1.
        const auto colour = (cell.scaleB ? juce::Colour (0xff06b6d4) : juce::Colour (0xff7c3aed)).withAlpha (alpha);

        g.setColour (colour);
        g.drawText (cell.text, juce::Rectangle<float> (x, (float) rowY, tw + 2.0f, (float) rh),
                    juce::Justification::centredLeft, true);

        if (! cell.rest)
        {
            const auto bx = x + tw + 4.0f;
            const auto track = juce::Rectangle<float> (bx, (float) rowY + 3.0f, 3.0f, (float) (rh - 6));
            g.setColour (colour.withAlpha (juce::jmin (alpha * 0.22f, 1.0f)));
            g.fillRect (track);

            // The fill height is velocity / 127 of the track, with a 2 px minimum: velocity 127
            // fills it, and with rh 28, velocity 64 fills about 11 px.
            const auto barH = juce::jmax ((float) cell.velocity / 127.0f * (float) (rh - 6), 2.0f);
            g.setColour (colour);
            g.fillRect (track.withTop (track.getBottom() - barH));
        }

        ++drawn;
    }
}
} // namespace ui
