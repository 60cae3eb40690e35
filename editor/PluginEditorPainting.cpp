/*
 * Draws the editor's main view. First come the chassis and wordmark, then button glows, then the
 * header, the panel plates and the captions, so that plates cover any glow falling inside them.
 * The header's playing state and each random timing pick are recorded as painted, and the timer
 * compares against those records to decide what to repaint.
 */
#include "editor/PluginEditor.h"

#include "editor/FrontPanel.h"
#include "editor/Wordmark.h"
#include "ui/Colors.h"
#include "ui/Hardware.h"
#include "ui/JuceCompat.h"

#include <BinaryData.h>

namespace
{
// Truncates the parameter's float value to a choice index. An unknown id gives 0.
int modeOf (juce::AudioProcessorValueTreeState& apvts, const char* id)
{
    const auto* raw = apvts.getRawParameterValue (id);
    return raw != nullptr ? (int) raw->load() : 0;
}
} // namespace

void VeskAudioProcessorEditor::paintMain (juce::Graphics& g)
{
    namespace panel = ui::panel;
    using J = juce::Justification;

    // This static local is decoded on the first paint and then shared by every editor instance.
    static const juce::Image logo = juce::ImageCache::getFromMemory (BinaryData::logo_png, BinaryData::logo_pngSize);

    // The editor fills its background under the main view; the chassis's corners show it.
    panelCache.beginPaint();
    panelCache.drawChassis (g, mainView.getLocalBounds(), ui::colors::background);

    // The wordmark is skipped if the embedded image failed to decode.
    if (logo.isValid())
        ui::drawWordmark (g, logo, { 20, 12, 87, 34 });

    // Glows first: the plates drawn next hide whatever part of them falls inside a panel.
    panelCache.drawBloom (g, freezeButton, ui::colors::ice, ui::hw::litAmount (freezeButton));
    panelCache.drawBloom (g, autoSweepButton, ui::colors::amber, ui::hw::litAmount (autoSweepButton));

    // The transport glow is all or nothing: 1 while toggled on, 0 otherwise.
    if (transportButton.isVisible())
        panelCache.drawBloom (g, transportButton, ui::colors::playing, transportButton.getToggleState() ? 1.0f : 0.0f);

    // Preset buttons glow at 0.8 of their lit amount.
    for (auto& b : presetButtons)
        panelCache.drawBloom (g, *b, ui::colors::text, ui::hw::litAmount (*b) * 0.8f);

    const auto clip = g.getClipBounds();
    const auto playing = processor.isPlaying.load();
    // The timer's shownPlaying.differs check compares against the value recorded here, and
    // repaints the header only when the state has changed since it was painted.
    shownPlaying.painted (playing, clip, headerArea());
    panel::drawHeader (g, panel::headerLayout (freezeButton.getX()), playing);

    const auto none = juce::Colours::transparentBlack;
    // drawPanel draws each plate through this callback, so every panel uses the shared panelCache.
    const auto plate = [this] (juce::Graphics& pg, juce::Rectangle<int> area) { panelCache.drawPlate (pg, area); };
    // The two scale panels carry their accent and current fade alpha. The other panels have no
    // accent and full opacity.
    panel::drawPanel (g, scaleBoundsA, "SCALE A", ui::colors::purple, alphaA, plate);
    panel::drawPanel (g, scaleBoundsB, "SCALE B", ui::colors::cyan, alphaB, plate);
    panel::drawPanel (g, timingBounds, "TIMING", none, 1.0f, plate);
    panel::drawPanel (g, morphBounds, "SCALE MORPH", none, 1.0f, plate);
    panel::drawPanel (g, outputBounds, "OUTPUT", none, 1.0f, plate);
    panel::drawPanel (g, presetsBounds, "PRESETS", none, 1.0f, plate);

    panel::drawScaleCaptions (g, scaleBoundsA, alphaA,
                              { aOctMinKnob.getBounds(), aOctMaxKnob.getBounds(), aVelMinKnob.getBounds(), aVelMaxKnob.getBounds() });
    panel::drawScaleCaptions (g, scaleBoundsB, alphaB,
                              { bOctMinKnob.getBounds(), bOctMaxKnob.getBounds(), bVelMinKnob.getBounds(), bVelMaxKnob.getBounds() });

    panel::drawCaption (g, "RATE MODE", panel::rateModeCaptionArea (timingBounds, intervalRowY), 11.0f, J::centredLeft);
    panel::drawCaption (g, "LENGTH MODE", panel::lengthModeCaptionArea (timingBounds, lengthRowY), 11.0f, J::centredLeft);

    paintTimingReadout (g, clip, intervalReadout);
    paintTimingReadout (g, clip, lengthReadout);

    // The sweep caption is positioned above whichever duration knob is visible. Only bars mode
    // draws the knob's value text here.
    const bool bars = morphDurBarsKnob.isVisible();
    const auto k = bars ? morphDurBarsKnob.getBounds() : morphDurFreeKnob.getBounds();
    panel::drawCaption (g, "SWEEP DURATION", panel::sweepCaptionArea (k), 11.0f, J::centred);

    if (bars)
    {
        g.setColour (ui::colors::text);
        g.setFont (ui::compat::font (13.0f, juce::Font::bold));
        g.drawText (morphDurBarsKnob.getTextFromValue (morphDurBarsKnob.getValue()), panel::sweepValueArea (k), J::centred, true);
    }

    // These captions follow the selectors' visibility. resized sets the curve selector's
    // visibility from the layout.
    if (morphModeSelector.isVisible())
        panel::drawCaption (g, "MORPH MODE", panel::morphModeCaptionArea (morphBounds), 11.0f, J::centredLeft);

    if (curveSelector.isVisible())
        panel::drawCaption (g, "MORPH CURVE", panel::morphCurveCaptionArea (morphBounds), 11.0f, J::centredLeft);
}

// Records the pick only while the mode is random, and notRandom otherwise, so the value stored
// matches the kind of value livePick gives the timer.
void VeskAudioProcessorEditor::paintTimingReadout (juce::Graphics& g, juce::Rectangle<int> clip, TimingReadout& row)
{
    const auto mode = modeOf (processor.apvts, row.modeId);
    const auto pick = row.pick.load();
    row.shown.painted (mode == ui::panel::randomMode ? pick : notRandom, clip, randomReadoutArea (row));
    ui::panel::drawTimingReadout (g, row.syncKnob.getBounds(), row.freeKnob.getBounds(), mode, row.caption, pick,
                                  row.syncKnob.getTextFromValue (row.syncKnob.getValue()));
}
