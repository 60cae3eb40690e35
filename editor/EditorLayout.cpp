/*
 * Computes every editor rectangle from the window size and the standalone flag, using integer
 * arithmetic only. The width is raised to minWidth and the height to 590 before layout, so a small
 * window crops the layout instead of squeezing it. A header row and a presets strip sit above two
 * side-by-side scale panels. Below them are the timing, morph and output columns, whose top
 * follows the scale panels' height. scalePanel places each scale panel's keyboard, rests, root box
 * and four knobs.
 */
#include "editor/EditorLayout.h"

#include <algorithm>

namespace vesk
{
namespace
{
using R = juce::Rectangle<int>;

EditorLayout::Scale scalePanel (R s)
{
    EditorLayout::Scale out;
    out.rootBox = { s.getRight() - 70, s.getBottom() - 126, 58, 26 };
    out.keyboard = { s.getX() + 12, s.getY() + 30, s.getWidth() - 24, s.getHeight() - 166 };
    out.rests = { s.getX() + 56, s.getBottom() - 126, s.getWidth() - 178, 26 };

    // For a 400-wide panel, slot is 94 and k is 58, and each knob is centred in its slot 18 pixels
    // in.
    const int slot = (s.getWidth() - 24) / 4;
    const int k = std::min (slot, 66) - 8;
    const int x0 = s.getX() + 12 + (slot - k) / 2;

    for (int j = 0; j < 4; ++j)
        out.knobs[(size_t) j] = { x0 + j * slot, s.getBottom() - 88, k, k };

    return out;
}
} // namespace

EditorLayout computeEditorLayout (int width, int height, bool standalone)
{
    EditorLayout l;
    l.mainView = { 0, 0, width, height };

    // Narrower than the limits (a host that ignores them): lay out at the minimum and let the
    // right part be cut off.
    const int c = std::max (width, EditorLayout::minWidth);
    const int h2 = std::max (height, 590);
    // Up to height 738, e is 0. Above that, the scale panels take 2/5 of the extra height: 848
    // gives (1696 - 1476) / 5 = 44.
    const int e = (2 * std::max (height, 738) - 1476) / 5;
    // For c = 1000, d is 485, so scaleA spans 10..495 and scaleB starts at 505 and is 485 wide.
    const int d = (c - 30) / 2;

    l.presets = { 10, 64, c - 20, 76 };
    l.scaleA = { 10, 148, d, e + 264 };
    l.scaleB = { d + 20, 148, c - 30 - d, e + 264 };

    const int y0 = e + 422;
    // At height 738 standalone, y0 is 422 and natural is 308. That stays above the 262 floor, and
    // the curve selector is shown.
    const int natural = h2 - y0 - (standalone ? 8 : 28); // a plug-in keeps room for the help link
    const int b = std::max (natural, 262);
    const int tw = (c - 40) * 29 / 90;
    // The timing and morph columns take 29/90 and 33/90 of c - 40. Output gets the remainder, so
    // no pixels are lost to rounding.
    const int mw = (c - 40) * 33 / 90;

    l.timing = { 10, y0, tw, b };
    l.morph = { tw + 20, y0, mw, b };
    l.output = { tw + mw + 30, y0, c - 40 - tw - mw, b };

    // The curve selector sits at y + 256 and is 26 high, so it is shown only when the column has
    // room below it.
    l.curveSelectorVisible = natural > 295;

    l.freezeButton = { c - 552, 16, 80, 26 };
    l.menuButton = { c - 38, 16, 28, 26 };
    l.panicButton = { c - 120, 16, 72, 26 };
    l.tempoBar = { c - 240, 14, 108, 30 };
    l.tempoSourceSelector = { c - 410, 16, 140, 26 };
    l.transportButton = { c - 412, 16, 76, 26 };

    l.a = scalePanel (l.scaleA);
    l.b = scalePanel (l.scaleB);

    const auto& t = l.timing;
    // With a timing height of 308, r is min(102, 98) = 98 and g is 308 - 196 - 82 = 30, clamped to
    // 22.
    const int r = t.getHeight() < 276 ? 86 : std::min ((t.getHeight() - 104) / 2, 98);
    const int g = std::clamp (t.getHeight() - 2 * r - 82, 8, 22);
    l.intervalRowY = t.getY() + 52;
    l.lengthRowY = t.getY() + r + g + 70;
    l.intervalModeSelector = { t.getX() + 12, l.intervalRowY, 122, std::min (r, 96) };
    l.lengthModeSelector = { t.getX() + 12, l.lengthRowY, 122, std::min (r, 96) };

    const int q = r - 36;
    // This centres a block r + 110 wide in the column and shifts it 134 right, past the mode
    // selectors.
    const int kx = t.getX() + (t.getWidth() - r - 110) / 2 + 134;
    l.intervalKnob = { kx, l.intervalRowY + 2, q, q };
    l.lengthKnob = { kx, l.lengthRowY + 2, q, q };

    const auto& m = l.morph;
    l.morphBar = { m.getX() + 12, m.getY() + 30, m.getWidth() - 24, 44 };
    l.autoSweepButton = { m.getX() + 12, m.getY() + 78, m.getWidth() - 24, 28 };
    l.morphDurModeSelector = { m.getX() + 12, m.getY() + 122, m.getWidth() - 144, 26 };
    l.morphDurKnob = { m.getRight() - 97, m.getY() + 112, 50, 50 };
    l.morphModeSelector = { m.getX() + 12, m.getY() + 212, m.getWidth() - 24, 26 };
    l.curveSelector = { m.getX() + 12, m.getY() + 256, m.getWidth() - 24, 26 };

    const auto& o = l.output;
    l.outputPanel = { o.getX() + 12, o.getY() + 34, o.getWidth() - 24, o.getHeight() - 46 };

    const auto& p = l.presets;
    l.saveButton = { p.getRight() - 78, p.getY() + 10, 54, 26 };
    l.loadButton = { p.getRight() - 78, p.getY() + 40, 54, 26 };

    l.routingHelpLink = { 12, h2 - 22, 240, 18 };
    return l;
}

juce::Rectangle<int> presetButtonBounds (juce::Rectangle<int> p, int i)
{
    // Five buttons per row with 8-pixel gaps. Button i goes in row i / 5, with rows 30 pixels
    // apart.
    const int bw = (p.getWidth() - 214) / 5;
    return { p.getX() + 90 + (i % 5) * (bw + 8), p.getY() + 10 + (i / 5) * 30, bw, 26 };
}

juce::Rectangle<int> valueFieldBounds (juce::Rectangle<int> knob, int gap)
{
    // A 68 x 18 field centred under the knob, gap pixels below it.
    return { knob.getX() + knob.getWidth() / 2 - 34, knob.getBottom() + gap, 68, 18 };
}
} // namespace vesk
