/*
 * Runs the editor's periodic work. Each tick while the window is visible, it syncs knob visibility
 * and the auto-sweep styling with the parameters. It follows the processor's current preset, and
 * later drops that preset once any parameter moves away from a snapshot taken after selection. It
 * starts a fade of the scale panels when the morph position reaches either end, and
 * advanceScaleAlpha carries out that fade one step per call. Live widgets refresh themselves, and
 * the header and random readouts are repainted only when their values differ from what was last
 * painted.
 */
#include "editor/PluginEditor.h"

#include "ui/Colors.h"

#include <cmath>

namespace
{
int choiceIndex (const VeskAudioProcessor& p, const char* id)
{
    // No null check, so id must name an existing parameter.
    return (int) p.apvts.getRawParameterValue (id)->load();
}

bool isOn (VeskAudioProcessor& p, const char* id)
{
    // A toggle counts as on above 0.5.
    return p.apvts.getRawParameterValue (id)->load() > 0.5f;
}

void setShown (juce::Component* c, bool shown)
{
    if (c != nullptr)
        c->setVisible (shown);
}

// Opacity in the 1/255 steps a component keeps; only touched when that changes.
void setOpacity (juce::Component& c, float alpha)
{
    // For example, 0.400 and 0.401 both round to 102, so setAlpha is not called.
    if (juce::roundToInt (c.getAlpha() * 255.0f) != juce::roundToInt (alpha * 255.0f))
        c.setAlpha (alpha);
}

// Each step closes 35% of the remaining gap and snaps once within 0.004. A gap of 1.0 shrinks as
// 0.65^n: 0.0057 after 12 steps and 0.0037 after 13, so it lands on the target at step 13.
constexpr float fadeFactor = 0.35f;
constexpr float fadeSnap = 0.004f;
constexpr int fadeFrameMs = 16;
constexpr float disabledTempoAlpha = 0.4f;
} // namespace

void VeskAudioProcessorEditor::timerCallback()
{
    // A window that cannot be seen gets no ticks and no animation until it shows again.
    if (windowShowing (*this) == ui::WindowShowing::hidden)
    {
        // A hidden window pauses and skips every update.
        pauseWhileHidden();
        return;
    }

    if (paused)
    {
        // The first visible tick after a pause only resumes, and the normal work starts on the
        // next tick.
        resumeShown();
        return;
    }

    updateModeVisibility();
    updateSweepGating();

    const int p = processor.currentPreset.load();

    // The processor's preset index may change outside this editor. -1 means no preset, and then no
    // snapshot countdown starts.
    if (p != shownPreset)
    {
        shownPreset = p;

        for (size_t i = 0; i < presetButtons.size(); ++i)
            presetButtons[i]->setToggleState ((int) i == p, juce::dontSendNotification);

        presetSnapshot.clear();

        if (p >= 0)
            snapshotCountdown = snapshotDelayTicks;
    }

    // Scale A dims when the position is at or above 99.95, and B at or below 0.05. For example, at
    // 100 A is dimmed and B is at full opacity.
    const float pos = isOn (processor, "autoSweep") ? (float) processor.morphDisplay.load()
                                                     : processor.apvts.getRawParameterValue ("morphPos")->load();
    const float targetA = pos >= 99.95f ? dimmedAlpha : 1.0f;
    const float targetB = pos <= 0.05f ? dimmedAlpha : 1.0f;

    // The fade restarts only when a target changes, not on every tick.
    if (targetA != alphaTargetA || targetB != alphaTargetB)
    {
        alphaTargetA = targetA;
        alphaTargetB = targetB;

        scaleFade.start (fadeFrameMs);
    }

    const auto& parameters = processor.getParameters();

    if (snapshotCountdown > 0)
    {
        // The snapshot is taken on the tick the countdown reaches zero, not when the preset is
        // chosen.
        if (--snapshotCountdown == 0)
        {
            presetSnapshot.clear();
            presetSnapshot.reserve ((size_t) parameters.size());

            for (auto* parameter : parameters)
                presetSnapshot.push_back (parameter->getValue());
        }
    }
    else if (! presetSnapshot.empty())
    {
        // The first parameter found more than editTolerance from its snapshot counts as an edit.
        // The preset is then cleared in the processor and on the buttons.
        for (size_t i = 0; i < presetSnapshot.size() && i < (size_t) parameters.size(); ++i)
        {
            if (std::abs (parameters[(int) i]->getValue() - presetSnapshot[i]) > editTolerance)
            {
                presetSnapshot.clear();
                processor.currentPreset.store (-1);
                shownPreset = -1;

                for (auto& b : presetButtons)
                    b->setToggleState (false, juce::dontSendNotification);

                break;
            }
        }
    }

    // The live widgets repaint only what differs from what they last showed.
    keyboardA.refresh();
    keyboardB.refresh();
    restsA.refresh();
    restsB.refresh();
    morphBar.refresh();
    // followOutputInForce runs before refresh, so the refresh shows its effect.
    outputPanel.followOutputInForce();
    outputPanel.refresh();

    if (standalone)
        outputPanel.tickDeviceRescan();
    else
        passKeysToHost(); // also once a menu, dialog or value field of ours is done with the keys

    // Repaints happen only for values that differ from what paint last recorded.
    if (shownPlaying.differs (processor.isPlaying.load()))
        repaintPanel (headerArea());

    if (shownIntervalPick.differs (livePick ("intervalMode", processor.randomIntervalIndex)))
        repaintPanel (randomReadoutArea (intervalSyncKnob, intervalFreeKnob));

    if (shownLengthPick.differs (livePick ("lengthMode", processor.randomLengthIndex)))
        repaintPanel (randomReadoutArea (lengthSyncKnob, lengthFreeKnob));
}

int VeskAudioProcessorEditor::livePick (const char* modeId, const std::atomic<int>& pick) const
{
    // Mode index 2 is random. Any other mode gives notRandom, so pick changes outside random mode
    // cause no repaint.
    return choiceIndex (processor, modeId) == 2 ? pick.load() : notRandom;
}

juce::Rectangle<int> VeskAudioProcessorEditor::headerArea() const
{
    // The header is a top band capped at the main view's height.
    return { 0, 0, mainView.getWidth(), juce::jmin (mainView.getHeight(), headerHeight) };
}

juce::Rectangle<int> VeskAudioProcessorEditor::randomReadoutArea (const juce::Slider& syncKnob, const juce::Slider& freeKnob) const
{
    // The dimmed knob, "NOW" and the pick's name, with the knob's shading around it.
    const auto r = ui::panel::timingReadoutLayout (syncKnob.getBounds(), freeKnob.getBounds(), ui::panel::randomMode);
    // The 10 px margin takes in the knob's shading.
    return r.knob.getUnion (r.caption).getUnion (r.value).expanded (10);
}

void VeskAudioProcessorEditor::updateModeVisibility()
{
    // Visibility is recorded beforehand so the timing panel is repainted only when some knob
    // actually flips. Mode 0 shows sync and 1 shows free; any other index hides both.
    juce::Component* timingKnobs[] = { &intervalSyncKnob, &intervalFreeKnob, &lengthSyncKnob, &lengthFreeKnob };
    bool wasVisible[4];

    for (size_t i = 0; i < 4; ++i)
        wasVisible[i] = timingKnobs[i]->isVisible();

    const int i = choiceIndex (processor, "intervalMode");
    intervalSyncKnob.setVisible (i == 0);
    intervalFreeKnob.setVisible (i == 1);
    setShown (intervalFreeField, i == 1);

    const int l = choiceIndex (processor, "lengthMode");
    lengthSyncKnob.setVisible (l == 0);
    lengthFreeKnob.setVisible (l == 1);
    setShown (lengthFreeField, l == 1);

    for (size_t k = 0; k < 4; ++k)
    {
        if (timingKnobs[k]->isVisible() != wasVisible[k])
        {
            repaintPanel (timingBounds);
            break;
        }
    }

    const int m = choiceIndex (processor, "morphDurMode");
    const bool barsWasVisible = morphDurBarsKnob.isVisible();
    // Here mode 0 shows the bars knob, and any other value shows the free knob.
    morphDurBarsKnob.setVisible (m == 0);
    morphDurFreeKnob.setVisible (m != 0);
    setShown (morphDurFreeField, m != 0);

    if (morphDurBarsKnob.isVisible() != barsWasVisible)
        repaintPanel (morphBounds);

    // The tempo bar is enabled when standalone, or in a plugin whose tempoSource is 1.
    const bool tempoEnabled = standalone || choiceIndex (processor, "tempoSource") == 1;

    if (tempoBar.isEnabled() != tempoEnabled)
        tempoBar.setEnabled (tempoEnabled);

    const float tempoAlpha = tempoEnabled ? 1.0f : disabledTempoAlpha;

    if (tempoBar.getAlpha() != tempoAlpha)
        tempoBar.setAlpha (tempoAlpha);
}

void VeskAudioProcessorEditor::updateSweepGating()
{
    const int on = isOn (processor, "autoSweep") ? 1 : 0;

    // sweepGateState holds the last style applied, so restyling and repainting happen only when
    // auto-sweep toggles.
    if (on == sweepGateState)
        return;

    sweepGateState = on;
    const auto colour = on != 0 ? ui::colors::amber : juce::Colour (0xff3d4048);

    for (auto* selector : { &morphDurModeSelector, &morphModeSelector })
    {
        selector->accent = colour;
        selector->repaint();
    }

    curveSelector.accent = colour;
    curveSelector.repaint();

    for (auto* knob : { &morphDurBarsKnob, &morphDurFreeKnob })
    {
        knob->setColour (juce::Slider::rotarySliderFillColourId, colour);
        knob->repaint();
    }
}

bool VeskAudioProcessorEditor::advanceScaleAlpha()
{
    auto stepToward = [] (float& alpha, float target)
    {
        alpha += (target - alpha) * fadeFactor;

        if (std::abs (target - alpha) < fadeSnap)
            alpha = target;
    };

    stepToward (alphaA, alphaTargetA);
    stepToward (alphaB, alphaTargetB);

    for (auto* c : std::initializer_list<juce::Component*> { &keyboardA, &restsA, &aOctMinKnob, &aOctMaxKnob, &aVelMinKnob, &aVelMaxKnob })
        setOpacity (*c, alphaA);

    for (auto* label : scaleFieldsA)
        setOpacity (*label, alphaA);

    for (auto* c : std::initializer_list<juce::Component*> { &keyboardB, &restsB, &bOctMinKnob, &bOctMaxKnob, &bVelMinKnob, &bVelMaxKnob })
        setOpacity (*c, alphaB);

    for (auto* label : scaleFieldsB)
        setOpacity (*label, alphaB);

    repaintPanel (scaleBoundsA);
    repaintPanel (scaleBoundsB);

    // Returns true while either alpha is still short of its target.
    return alphaA != alphaTargetA || alphaB != alphaTargetB;
}
