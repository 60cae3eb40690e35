/*
 * Draws the application's controls in a hardware style. One LookAndFeel_V4 subclass overrides
 * JUCE's callbacks for buttons, toggles, combo boxes, popup section headers, labels and sliders,
 * and passes the painting itself to hw:: primitives such as button, insetWell, knob, lcd and
 * glowText. The numeric rules it relies on, such as font heights, thumb travel, the bar colour
 * fallback, bipolar detection and the tempo text and progress width, sit in lnf as free functions
 * that need no Graphics context. Linear sliders split on component ID: "bpm" becomes an LCD tempo
 * readout and any other ID becomes a bar. hardwareLookAndFeel hands out one shared instance.
 */
#include "HardwareLookAndFeel.h"

#include "Hardware.h"
#include "JuceCompat.h"

#include <BinaryData.h>

#include <cmath>

namespace ui
{
namespace lnf
{
float textButtonFontHeight (int buttonHeight)  { return juce::jmin ((float) buttonHeight * 0.62f, 16.5f); }
// Half the button height, capped at 13. A 20 px button gives 10, and 26 px or more gives 13.
float buttonTextHeight (int buttonHeight)      { return juce::jmin ((float) buttonHeight * 0.5f, 13.0f); }
// A 20 px label gives 14.4. The 15.5 cap applies from about 21.5 px upward.
float labelFontHeight (int labelHeight)        { return juce::jmin ((float) labelHeight * 0.72f, 15.5f); }

// Blends from off to on by lit, so a key that is half lit gets an in-between colour. Hovering
// brightens it only while lit is under 0.5, when the colour is still nearer off.
juce::Colour buttonTextColour (juce::Colour off, juce::Colour on, float lit, bool highlighted)
{
    auto colour = off.interpolatedWith (on, lit);
    return highlighted && lit < 0.5f ? colour.brighter (0.4f) : colour;
}

float switchThumbX (float lit)
{
    // lit is clamped to 0..1, so the thumb cannot overshoot its travel. A lit of 0.5 gives 7 + 10
    // = 17.
    return 7.0f + 20.0f * juce::jlimit (0.0f, 1.0f, lit);
}

juce::Colour barFillColour (juce::Colour track)
{
    // An alpha below 40 (out of 255) counts as too faint to read against the well.
    return track.getAlpha() < 40 ? juce::Colour (0xff10b981) : track;
}

bool isBipolarRange (double minimum, double maximum)
{
    // A sum near zero means the range is symmetric. -1..1 sums to 0 and counts, while 0..1 sums to
    // 1 and does not. The 0.001 tolerance absorbs rounding in the endpoints.
    return std::abs (minimum + maximum) < 0.001;
}

juce::String bpmNumberText (const juce::String& valueText)
{
    auto space = valueText.indexOfChar (' ');
    // Text without a space comes back whole, so "120" and "120 BPM" both give "120".
    return space < 0 ? valueText : valueText.substring (0, space);
}

float bpmProgressWidth (double value, double minimum, double maximum, float trackWidth)
{
    // The divisor is floored at 1, so an empty or inverted range cannot divide by zero. The width
    // is floored at 2 px, so the line still shows at the minimum. Example: value 120 in 60..180
    // over a 100 px track gives 0.5 × 100 = 50.
    auto f = (value - minimum) / juce::jmax (maximum - minimum, 1.0);
    return juce::jmax (trackWidth * (float) f, 2.0f);
}

juce::Colour bpmTextColour (bool enabled)
{
    // Both states use the same colour, and disabling lowers only its alpha.
    return juce::Colour (enabled ? 0xff4dcba1 : 0x8c4dcba1);
}
}

namespace
{
using juce::Colour;

// At or below this lit amount the switch skips its glow and filled track, so an off switch draws
// only its well and thumb.
constexpr float minSwitchLit = 0.004f;

class HardwareLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    HardwareLookAndFeel()
    {
        // The embedded font is wrapped with glyph fallback before it becomes the default
        // sans-serif face. The colour IDs set below are the defaults a button uses unless it sets
        // its own.
        auto face = juce::Typeface::createSystemTypefaceFor (BinaryData::SpaceGroteskMedium_ttf,
                                                             (size_t) BinaryData::SpaceGroteskMedium_ttfSize);
        setDefaultSansSerifTypeface (compat::withGlyphFallback (face));

        setColour (juce::TextButton::buttonOnColourId, Colour (0xff10b981));
        setColour (juce::TextButton::textColourOffId, Colour (0xffc0c4d0));
        setColour (juce::TextButton::textColourOnId, Colour (0xff07120d));
        setColour (juce::ToggleButton::textColourId, Colour (0xffaeb2c0));
        setColour (juce::ToggleButton::tickColourId, Colour (0xff10b981));
    }

    // The colour JUCE passes in is ignored. The on-colour is read from the button, and
    // hw::litAmount sets how lit the key looks.
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const Colour&,
                               bool highlighted, bool down) override
    {
        hw::button (g, button.getLocalBounds().toFloat(), hw::litAmount (button),
                    button.findColour (juce::TextButton::buttonOnColourId), highlighted, down);
    }

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override
    {
        return compat::font (lnf::textButtonFontHeight (buttonHeight));
    }

    // The label is upper-cased, centred over the whole button and cut with an ellipsis when it is
    // too wide.
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool) override
    {
        auto colour = lnf::buttonTextColour (button.findColour (juce::TextButton::textColourOffId),
                                             button.findColour (juce::TextButton::textColourOnId),
                                             hw::litAmount (button), highlighted);
        g.setColour (colour);
        g.setFont (compat::font (lnf::buttonTextHeight (button.getHeight())));
        g.drawText (button.getButtonText().toUpperCase(), button.getLocalBounds(), juce::Justification::centred, true);
    }

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool) override
    {
        // Fixed geometry: a 38×18 track at x = 5, centred vertically, a 14 px thumb moving over
        // it, and the label from x = 52 taking the width that is left. A 100 px button leaves 48
        // px for the label.
        auto lit = juce::jlimit (0.0f, 1.0f, hw::litAmount (button));
        auto accent = button.findColour (juce::ToggleButton::tickColourId);
        auto w = (float) button.getWidth();
        auto y = (float) button.getHeight() / 2.0f - 9.0f;
        const juce::Rectangle<float> track (5.0f, y, 38.0f, 18.0f);

        hw::insetWell (g, track, 9.0f);

        if (lit > minSwitchLit)
        {
            juce::Path shape;
            shape.addRoundedRectangle (track, 9.0f);
            hw::dropGlow (g, shape, accent.withAlpha (lit * 0.55f), 7);

            // The lit fill is drawn inside a layer with opacity lit, so while lit changes the
            // track fades in and out instead of jumping between colours.
            g.beginTransparencyLayer (lit);
            g.setGradientFill ({ accent.interpolatedWith (juce::Colours::black, 0.3f), 5.0f, y, accent, 5.0f, y + 18.0f, false });
            g.fillRoundedRectangle (track, 9.0f);
            g.setColour (Colour (0x4c000000));
            g.drawLine (14.0f, y + 1.0f, 34.0f, y + 1.0f, 1.2f);
            g.endTransparencyLayer();
        }

        // The shadow is drawn first, shifted down and made slightly wider than the 14 px thumb
        // body painted over it.
        auto tx = lnf::switchThumbX (lit), ty = y + 2.0f;
        g.setColour (Colour (0x80000000));
        g.fillEllipse (tx - 0.4f, ty + 0.8f, 14.8f, 14.8f);

        juce::ColourGradient body (Colour (0xff4d5058), tx + 5.6f, ty + 4.48f, Colour (0xff16171b), tx + 14.0f, ty + 14.0f, true);
        body.addColour (0.6, Colour (0xff2a2c31));
        g.setGradientFill (body);
        g.fillEllipse (tx, ty, 14.0f, 14.0f);

        g.setColour (Colour (0x59ffffff));
        g.drawLine (tx + 3.5f, ty + 1.0f, tx + 10.5f, ty + 1.0f, 1.0f);

        auto label = button.findColour (juce::ToggleButton::textColourId);
        if (highlighted)
            label = label.brighter (0.3f);

        // A dark copy one pixel right and down is drawn first and then the label on top, which
        // gives the text a drop shadow.
        auto textW = juce::jmax (w - 52.0f, 0.0f);
        auto h = (float) button.getHeight();
        g.setFont (compat::font (14.0f, juce::Font::bold));
        g.setColour (Colour (0xcc000000));
        g.drawText (button.getButtonText(), juce::Rectangle<float> (53.0f, 1.0f, textW, h), juce::Justification::centredLeft, true);
        g.setColour (label);
        g.drawText (button.getButtonText(), juce::Rectangle<float> (52.0f, 0.0f, textW, h), juce::Justification::centredLeft, true);
    }

    void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName) override
    {
        auto x = (float) area.getX(), y = (float) area.getY(), w = (float) area.getWidth(), h = (float) area.getHeight();

        // The rule's gradient varies only along x, from 10 px inside the left edge to 10 px inside
        // the right. Its y of 0 does not matter.
        g.setGradientFill ({ Colour (0x8c7c3aed), x + 10.0f, 0.0f, Colour (0x8c06b6d4), x + w - 10.0f, 0.0f, false });
        g.fillRect (juce::Rectangle<float> (x + 10.0f, y + 4.0f, juce::jmax (w - 20.0f, 0.0f), 1.5f));

        g.setColour (Colour (0xffe8e8f0));
        g.setFont (compat::font (13.5f, juce::Font::bold));
        g.drawText (sectionName.toUpperCase(),
                    juce::Rectangle<float> (x + 12.0f, y + 4.0f, juce::jmax (w - 24.0f, 0.0f), juce::jmax (h - 4.0f, 0.0f)),
                    juce::Justification::centredLeft, true);
    }

    juce::Font getPopupMenuFont() override { return compat::font (16.0f); }

    // Only the well and a chevron 8 px wide near the right edge are drawn here. The selected text
    // is drawn by the combo box's own label in the getComboBoxFont size.
    void drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox&) override
    {
        auto w = (float) width, h = (float) height;
        hw::insetWell (g, { 0.0f, 0.0f, w, h }, 4.0f);

        juce::Path chevron;
        chevron.startNewSubPath (w - 18.0f, h / 2.0f - 2.0f);
        chevron.lineTo (w - 14.0f, h / 2.0f + 2.5f);
        chevron.lineTo (w - 10.0f, h / 2.0f - 2.0f);
        g.setColour (Colour (0xff7f8496));
        g.strokePath (chevron, juce::PathStrokeType (1.6f));
    }

    juce::Font getComboBoxFont (juce::ComboBox&) override { return compat::font (14.5f); }

    juce::Font getLabelFont (juce::Label& label) override
    {
        return compat::font (lnf::labelFontHeight (label.getHeight()));
    }

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float, float, juce::Slider::SliderStyle, juce::Slider& slider) override
    {
        // The component ID alone picks the style, so any linear slider with the ID "bpm" is drawn
        // as the tempo readout, whatever its slider style.
        if (slider.getComponentID() == "bpm")
            drawTempoReadout (g, x, y, width, height, slider);
        else
            drawBar (g, (float) x, (float) y, (float) width, (float) height, sliderPos, slider);
    }

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float, float, juce::Slider& slider) override
    {
        // Symmetric ranges are flagged so hw::knob draws its arc from the top centre rather than
        // from the minimum.
        auto range = slider.getRange();
        hw::knob (g, juce::Rectangle<int> (x, y, width, height).toFloat(), sliderPosProportional,
                  slider.findColour (juce::Slider::rotarySliderFillColourId),
                  lnf::isBipolarRange (range.getStart(), range.getEnd()));
    }

private:
    // sliderPos is in pixels. Clamping it to the track keeps the fill width between 0 and width
    // and keeps the thumb centred on the clamped point. The fill is a translucent 8 px halo under
    // an opaque 6 px bar.
    static void drawBar (juce::Graphics& g, float x, float y, float width, float height, float sliderPos, juce::Slider& slider)
    {
        auto cy = y + height / 2.0f;
        hw::insetWell (g, { x, cy - 3.0f, width, 6.0f }, 3.0f);

        auto fill = lnf::barFillColour (slider.findColour (juce::Slider::trackColourId));
        auto pos = juce::jlimit (x, x + width, sliderPos);
        auto fw = pos - x;

        g.setColour (fill.withAlpha ((juce::uint8) 0x59));
        g.fillRoundedRectangle (x, cy - 4.0f, fw, 8.0f, 3.5f);
        g.setColour (fill);
        g.fillRoundedRectangle (x, cy - 3.0f, fw, 6.0f, 3.0f);

        auto tx = pos - 7.5f, ty = cy - 7.5f;
        g.setGradientFill ({ Colour (0xff4a4d55), tx, ty, Colour (0xff131418), tx, ty + 15.0f, false });
        g.fillEllipse (tx, ty, 15.0f, 15.0f);
        g.setColour (Colour (0x59ffffff));
        g.drawEllipse (tx + 0.5f, ty + 0.5f, 14.0f, 14.0f, 1.0f);
    }

    static void drawTempoReadout (juce::Graphics& g, int x, int y, int width, int height, juce::Slider& slider)
    {
        const juce::Rectangle<float> area ((float) x, (float) y, (float) width, (float) height);
        hw::lcd (g, area, Colour (0xff10b981));

        auto c = lnf::bpmTextColour (slider.isEnabled());
        auto number = lnf::bpmNumberText (slider.getTextFromValue (slider.getValue()));

        auto numberFont = compat::font (18.0f, juce::Font::bold);
        auto unitFont = compat::font (10.0f, juce::Font::bold);
        auto numW = compat::stringWidth (numberFont, number);
        auto bpmW = compat::stringWidth (unitFont, "BPM");

        // The number, a 4 px gap and the unit are centred as one group: left = centre − (numW + 4
        // + bpmW) / 2. With x 0, width 120, numW 30 and bpmW 20, left = 60 − 27 = 33.
        auto left = (int) ((float) x + (float) width / 2.0f - (numW + 4.0f + bpmW) / 2.0f);

        g.setFont (numberFont);
        hw::glowText (g, number, { left, y, juce::jmax ((int) numW + 2, 0), juce::jmax (height - 4, 0) },
                      juce::Justification::centredLeft, c, 4);

        g.setFont (unitFont);
        // The unit uses 80 % of the text alpha: 255 becomes 204, and the disabled 0x8c (140)
        // becomes 112.
        g.setColour (c.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (c.getAlpha() * 0.8f))));
        g.drawText ("BPM", juce::Rectangle<int> (left + (int) numW + 4, y, juce::jmax ((int) bpmW + 2, 0), juce::jmax (height - 5, 0)),
                    juce::Justification::bottomLeft, true);

        // The progress track is inset 5 px on each side and sits 5 px above the bottom. The
        // scanlines are drawn last so they lie over the text and the line.
        auto trackW = (float) width - 10.0f;
        g.setColour (Colour (0x73000000));
        g.fillRoundedRectangle ((float) x + 5.0f, (float) (y + height) - 5.0f, trackW, 2.0f, 1.0f);

        auto range = slider.getRange();
        g.setColour (c);
        g.fillRoundedRectangle ((float) x + 5.0f, (float) (y + height) - 5.0f,
                                lnf::bpmProgressWidth (slider.getValue(), range.getStart(), range.getEnd(), trackW), 2.0f, 1.0f);

        hw::lcdScanlines (g, area);
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HardwareLookAndFeel)
};
}

// A function-local static, built on the first call and shared by every caller until the program
// exits.
juce::LookAndFeel_V4& hardwareLookAndFeel()
{
    static HardwareLookAndFeel lnf;
    return lnf;
}
}
