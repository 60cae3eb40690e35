/*
 * A horizontal A-to-B morph bar. Clicking or dragging sets the morphPos parameter inside a
 * gesture; while autoSweep is on, it sends the position to the processor as a jump request
 * instead. A right-click opens a menu that arms MIDI CC learn or forgets the learned CC, writing
 * the processor's atomics directly. Paint shows either the sweep's display value or the parameter
 * and records it through shown. refresh repaints only when the live value differs from the one
 * recorded.
 */
#include "editor/MorphBar.h"

#include "ui/Colors.h"
#include "ui/Hardware.h"
#include "ui/JuceCompat.h"

#include <cmath>

namespace ui
{
float morphPercentAt (float x, float width) noexcept
{
    // Zero, negative or NaN width, or a non-finite x, gives 0; otherwise a clamped percentage: x
    // 150 on a 300 px bar gives 50, x -10 gives 0.
    if (! (width > 0.0f) || ! std::isfinite (x))
        return 0.0f;

    return juce::jlimit (0.0f, 100.0f, x * 100.0f / width);
}

float morphShownPercent (bool autoSweepOn, double sweepDisplay, float parameterValue) noexcept
{
    // Either source is clamped to 0..100, and NaN or infinity reads as 0.
    const auto pos = autoSweepOn ? (float) sweepDisplay : parameterValue;
    return std::isfinite (pos) ? juce::jlimit (0.0f, 100.0f, pos) : 0.0f;
}

float morphThumbX (float fill, float width) noexcept
{
    // Under 2 px of fill the 3 px thumb rests at x 0.5; otherwise it ends near the fill, kept 2 px
    // from the right: fill 100 on 300 gives 98.5, fill 299 gives 298 - 1.5 = 296.5.
    return fill < 2.0f ? 0.5f : juce::jmin (fill, width - 2.0f) - 1.5f;
}

juce::PopupMenu buildCcMenu (int learnedCc, bool learnArmed, std::atomic<bool>& ccLearnArmed,
                             std::atomic<int>& morphCC)
{
    juce::PopupMenu menu;

    if (learnArmed)
    {
        menu.addItem (ccMenuWaiting, "Waiting for a CC... (move a knob on your controller)", false, false);
    }
    else
    {
        juce::PopupMenu::Item learn ("Learn MIDI CC");
        learn.itemID = ccMenuLearn;
        // The actions capture the atomics by reference and run later from the async menu, so the
        // atomics must outlive it.
        learn.action = [&ccLearnArmed] { ccLearnArmed.store (true); };
        menu.addItem (std::move (learn));
    }

    // Forget appears only for a learned CC; storing -1 marks none.
    if (learnedCc >= 0)
    {
        juce::PopupMenu::Item forget ("Forget CC " + juce::String (learnedCc));
        forget.itemID = ccMenuForget;
        forget.action = [&morphCC] { morphCC.store (-1); };
        menu.addItem (std::move (forget));
    }

    return menu;
}

MorphBar::MorphBar (VeskAudioProcessor& p)
    : processor (p),
      attachment (*p.apvts.getParameter ("morphPos"),
                  [this] (float value)
                  {
                      morphValue = value;
                      repaint();
                  },
                  nullptr)
{
    // Fills morphValue from the parameter before the first paint.
    attachment.sendInitialUpdate();
}

MorphBar::~MorphBar() = default;

bool MorphBar::autoSweepOn() const
{
    const auto* raw = processor.apvts.getRawParameterValue ("autoSweep");
    // A missing autoSweep parameter reads as off; values above 0.5 count as on.
    return raw != nullptr && raw->load() > 0.5f;
}

void MorphBar::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        showCcMenu();
        return;
    }

    dragging = true;
    // The mode is fixed at mouse down, so a mid-drag sweep toggle cannot mix jump requests with a
    // gesture; mouseUp ends a gesture only if one began.
    sweepDrag = autoSweepOn();
    const auto p = morphPercentAt (e.position.x, (float) getWidth());

    if (sweepDrag)
    {
        processor.sweepJumpRequest.store (p);
    }
    else
    {
        attachment.beginGesture();
        attachment.setValueAsPartOfGesture (p);
    }
}

void MorphBar::mouseDrag (const juce::MouseEvent& e)
{
    // Drags after a popup click are ignored.
    if (! dragging)
        return;

    const auto p = morphPercentAt (e.position.x, (float) getWidth());

    if (sweepDrag)
        processor.sweepJumpRequest.store (p);
    else
        attachment.setValueAsPartOfGesture (p);
}

void MorphBar::mouseUp (const juce::MouseEvent&)
{
    if (dragging && ! sweepDrag)
        attachment.endGesture();

    dragging = false;
    sweepDrag = false;
}

juce::PopupMenu MorphBar::createCcMenu()
{
    // The controller first, then the armed flag, as the processor may clear one after the other.
    const auto learned = processor.morphCC.load();
    const auto armed = processor.ccLearnArmed.load();
    return buildCcMenu (learned, armed, processor.ccLearnArmed, processor.morphCC);
}

void MorphBar::showCcMenu()
{
    // JUCE 7 on Linux crashes opening a menu window with no display to put it on.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;

    createCcMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
}

float MorphBar::livePercent() const
{
    return morphShownPercent (autoSweepOn(), processor.morphDisplay.load(), morphValue);
}

bool MorphBar::refresh()
{
    // Returns whether it repainted.
    if (! shown.differs (livePercent()))
        return false;

    repaint();
    return true;
}

void MorphBar::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto pos = livePercent();
    shown.painted (pos, g.getClipBounds(), getLocalBounds());

    hw::insetWell (g, { 0.0f, 0.0f, w, h }, 8.0f);

    juce::Path clip;
    clip.addRoundedRectangle (0.0f, 0.0f, w, h, 8.0f);

    // Fill width in pixels: 50% of 300 px gives 150; no fill under 1.5 px.
    const auto f = pos * w / 100.0f;

    if (f > 1.5f)
    {
        juce::Graphics::ScopedSaveState save (g);
        // Clipped to the rounded outline so the fill follows the well's corners.
        g.reduceClipRegion (clip);

        const juce::Rectangle<float> fill (0.0f, 0.0f, f, h);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff7c3aed), 0.0f, 0.0f,
                                                 juce::Colour (0xff06b6d4), f, 0.0f, false));
        g.fillRect (fill);

        juce::ColourGradient gloss (juce::Colour (0x59ffffff), 0.0f, 0.0f, juce::Colour (0x40000000), 0.0f, h, false);
        gloss.addColour (0.45, juce::Colour (0x00ffffff));
        g.setGradientFill (gloss);
        g.fillRect (fill);
    }

    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (clip);

        const auto tx = morphThumbX (f, w);
        juce::Path thumb;
        thumb.addRoundedRectangle (tx, 1.0f, 3.0f, h - 2.0f, 2.0f);

        hw::dropGlow (g, thumb, juce::Colour (0xb2f59e0b), 8);

        juce::ColourGradient grad (colors::amber.interpolatedWith (juce::Colours::white, 0.12f), tx, 1.0f,
                                   colors::amber.interpolatedWith (juce::Colours::black, 0.34f), tx, h - 1.0f, false);
        grad.addColour (0.55, juce::Colour (0xfff59e0b));
        g.setGradientFill (grad);
        g.fillPath (thumb);

        // The outline is drawn only when the thumb is more than 4 px from either end.
        if (f > 4.0f && f < w - 4.0f)
        {
            g.setColour (juce::Colour (0x73000000));
            g.drawRoundedRectangle (tx - 0.5f, 0.5f, 4.0f, juce::jmax (h - 1.0f, 0.0f), 2.0f, 1.0f);
        }
    }

    const auto W = juce::roundToInt (w);
    const auto H = juce::roundToInt (h);
    // passes[2 - dy] pairs dy 2 and 1 with the two shadows, offset down, and dy 0 with the white
    // text on top.
    const juce::Colour passes[] = { juce::Colour (0x8c000000), juce::Colour (0xd9000000), juce::Colours::white };

    // One decimal place, such as 37.5%.
    const auto text = juce::String (pos, 1) + "%";
    g.setFont (compat::font (17.0f, juce::Font::bold));
    for (int dy = 2; dy >= 0; --dy)
    {
        g.setColour (passes[2 - dy]);
        g.drawText (text, 0, dy, W, H, juce::Justification::centred, true);
    }

    g.setFont (compat::font (20.0f, juce::Font::bold));
    // The labels use a box 10 px in from each side, so A sits at the left and B at the right.
    const auto lw = juce::roundToInt (juce::jmax (w - 20.0f, 0.0f));
    const auto lh = juce::roundToInt (juce::jmax (h, 0.0f));
    for (int dy = 2; dy >= 0; --dy)
    {
        g.setColour (passes[2 - dy]);
        g.drawText ("A", 10, dy, lw, lh, juce::Justification::centredLeft, true);
        g.drawText ("B", 10, dy, lw, lh, juce::Justification::centredRight, true);
    }
}
} // namespace ui
