/*
 * Draws one scale's row of six rest toggles and keeps it in step with the processor. Each cell is
 * bound to its parameter through a ParameterAttachment. The attachment's callback copies the value
 * into restOn and repaints, and a click writes the opposite value back through the same
 * attachment. The cell the processor reports as resting now is lit green. It is read from two
 * atomics on each paint and each refresh() tick, and shown records what the last paint drew so
 * that refresh() repaints only the old and new cells.
 */
#include "RestSelector.h"

#include "generator/Parameters.h"
#include "ui/Colors.h"
#include "ui/JuceCompat.h"

#include <cmath>

namespace ui
{
namespace
{
    const juce::Colour restGreen { 0xff22c55e };
    const juce::Colour litLabel { 0xbf000000 };
    constexpr float corner = 4.0f;
}

RestSelector::RestSelector (VeskAudioProcessor& p, char letter, int scale, juce::Colour accentColour)
    : processor (p), scaleIndex (scale), accent (accentColour)
{
    for (int j = 0; j < numCells; ++j)
    {
        // The id is built from the scale letter and the cell index; in debug builds the assertion
        // fires when no parameter has that id.
        auto* parameter = processor.apvts.getParameter (params::restId (letter, j));
        jassert (parameter != nullptr);

        attachments[(size_t) j] = std::make_unique<juce::ParameterAttachment> (*parameter, [this, j] (float v)
        {
            restOn[(size_t) j] = v > 0.5f;
            repaint();
        }, nullptr);

        // Pulls the parameter's current value through the callback, so restOn matches it before
        // the first paint.
        attachments[(size_t) j]->sendInitialUpdate();
    }
}

RestSelector::~RestSelector()
{
    for (int j = numCells; --j >= 0;)
        attachments[(size_t) j].reset();
}

juce::Rectangle<float> RestSelector::cellBounds (int j, int w, int h)
{
    // For w = 120 and h = 30, each column is 20 wide, and cell 1 is x 22, y 2, 16 by 26: a 2 px
    // gap on every side, and the size never goes negative.
    auto cw = (float) w / (float) numCells;
    return { (float) j * cw + 2.0f, 2.0f, juce::jmax (cw - 4.0f, 0.0f), juce::jmax ((float) h - 4.0f, 0.0f) };
}

int RestSelector::cellAt (float x, int w)
{
    auto cw = (float) w / (float) numCells;
    // A zero or negative width gives column 0, which the check below turns into cell 0.
    auto column = cw > 0.0f ? x / cw : 0.0f;

    // Keeps NaN and huge values out of the int conversion.
    if (! (column > 0.0f))
        return 0;

    // With w = 120, x = 45 gives 2.25, so cell 2; x = 130 gives 6.5, clamped to 5.
    return column >= (float) numCells ? numCells - 1 : (int) column;
}

int RestSelector::restInProgressOf (int currentRest, int currentRestScale, int scale)
{
    if (currentRestScale != scale || ! juce::isPositiveAndBelow (currentRest, numCells))
        return -1;

    return currentRest;
}

int RestSelector::liveRest() const
{
    // The two atomics are loaded one after the other, not as one snapshot.
    const auto rest = processor.currentRest.load();
    const auto restScale = processor.currentRestScale.load();
    return restInProgressOf (rest, restScale, scaleIndex);
}

juce::Rectangle<int> RestSelector::cellArea (int j) const
{
    // An index of -1, meaning no rest in progress, gives an empty area.
    if (! juce::isPositiveAndBelow (j, numCells))
        return {};

    // The outline's antialiasing reaches half a pixel past the cell.
    return cellBounds (j, getWidth(), getHeight()).getSmallestIntegerContainer().expanded (1).getIntersection (getLocalBounds());
}

bool RestSelector::refresh()
{
    const auto live = liveRest();

    // Nothing to do while the lit cell matches what the last paint is known to have put on screen.
    if (! shown.differs (live))
        return false;

    if (shown.state.has_value())
    {
        // Only the previously lit cell and the newly lit one change. When shown is unknown, which
        // cell is on screen can't be told, so the whole row is repainted.
        repaint (cellArea (*shown.state));
        repaint (cellArea (live));
    }
    else
    {
        repaint();
    }

    return true;
}

void RestSelector::mouseDown (const juce::MouseEvent& e)
{
    auto j = (size_t) cellAt (e.position.x, getWidth());
    // Sends the opposite of the mirrored state as one complete gesture; restOn itself changes only
    // when the attachment calls back.
    compat::setValueAsCompleteGesture (*attachments[j], restOn[j] ? 0.0f : 1.0f);
}

void RestSelector::paint (juce::Graphics& g)
{
    auto inProgress = liveRest();
    // The changed area is the union of the previously drawn cell and the now-lit cell, or the
    // whole row when the last state is unknown. shown keeps the new cell only if this paint's clip
    // covered that area.
    shown.painted (inProgress, g.getClipBounds(),
                   shown.state.has_value() ? cellArea (*shown.state).getUnion (cellArea (inProgress)) : getLocalBounds());

    g.setFont (compat::font (15.0f, juce::Font::bold));

    for (int j = 0; j < numCells; ++j)
    {
        auto cell = cellBounds (j, getWidth(), getHeight());
        // The rest in progress is lit even when its toggle is off, and its green takes precedence
        // over the accent.
        auto lit = j == inProgress || restOn[(size_t) j];

        if (lit)
        {
            auto base = j == inProgress ? restGreen : accent;
            g.setGradientFill (juce::ColourGradient::vertical (base.brighter (0.12f), cell.getY(),
                                                               base.darker (0.18f), cell.getBottom()));
        }
        else
        {
            g.setColour (colors::control);
        }

        g.fillRoundedRectangle (cell, corner);

        g.setColour (colors::border);
        g.drawRoundedRectangle (cell, corner, 1.0f);

        g.setColour (lit ? litLabel : colors::secondary);
        g.drawText (params::restNames[j], cell, juce::Justification::centred, true);
    }
}
}
