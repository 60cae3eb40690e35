/*
 * Maps a sweep phase through a shape and a curve to a morph amount from 0 to 1. The processor's
 * morph comes either from the morphPos percent or from an automatic sweep counted from
 * sweepStartBeat. The play rules place that start so a sweep switched on carries on from the
 * manual position, and write the shown sweep position back into morphPos when it is switched off.
 * A request in sweepJumpRequest (-1 for none) moves the start once.
 */
#include "generator/MorphSweep.h"

#include "generator/GeneratorMath.h"
#include "generator/PluginProcessor.h"

#include <cmath>
#include <iterator>

namespace vesk
{
// Phase counts sweep lengths from the start: one-shot holds at 1 after one length, loop keeps the
// fraction (2.3 gives 0.3), and bounce goes up and back over two lengths (1.25 gives 0.75); an
// unknown mode gives 1.
double sweepShape (double phase, int mode) noexcept
{
    switch (mode)
    {
        case sweepOneShot:
            return std::min (phase, 1.0);

        case sweepLoop:
            return phase - std::floor (phase);

        case sweepBounce:
        {
            const auto f = std::fmod (phase, 2.0);
            return f < 1.0 ? f : 2.0 - f;
        }

        default:
            return 1.0;
    }
}

double sweepCurve (double x, int curve) noexcept
{
    switch (curve)
    {
        case curveExponential:
            return x * x;

        case curveSCurve:
            return x * x * (3.0 - 2.0 * x);

        case curveLogarithmic:
            return 1.0 - (1.0 - x) * (1.0 - x);

        default:
            return x;
    }
}

// Undoes sweepCurve for a value clamped to 0..1: how far into a sweep a given morph amount lies.
double inverseCurve (double value, int curve) noexcept
{
    const auto v = std::clamp (value, 0.0, 1.0);

    switch (curve)
    {
        case curveExponential:
            return std::sqrt (v);

        case curveLogarithmic:
            return 1.0 - std::sqrt (1.0 - v);

        case curveSCurve:
        {
            // Five Newton steps: close enough in the middle, a little ahead near the ends.
            auto x = v;

            for (int step = 0; step < 5; ++step)
            {
                // The S-curve's slope is near 0 at x 0 and 1, where a step would divide by almost
                // nothing, so the guess so far is returned.
                const auto d = 6.0 * x * (1.0 - x);

                if (std::abs (d) < 1.0e-6)
                    return x;

                x = std::clamp (x - (x * x * (3.0 - 2.0 * x) - v) / d, 0.0, 1.0);
            }

            return x;
        }

        default:
            return v;
    }
}

// Mode 1 turns free seconds into beats (4 s at 120 bpm give 8); any other mode takes the bar table
// entry at the clamped index, times 4.
double sweepLengthBeats (int durationMode, int barsIndex, double freeSeconds, double bpm) noexcept
{
    if (durationMode == 1)
        return bpm * freeSeconds / 60.0;

    const auto index = std::clamp (barsIndex, 0, (int) std::size (params::morphDurBarValues) - 1);
    return params::morphDurBarValues[(size_t) index] * 4.0;
}
} // namespace vesk

double VeskAudioProcessor::sweepLength (double bpm) const
{
    return vesk::sweepLengthBeats (choiceOf (morphDurModeParam), choiceOf (morphDurBarsParam),
                                   (double) valueOf (morphDurFreeParam), bpm);
}

double VeskAudioProcessor::morphAt (double beat, double bpm) const
{
    if (! isOn (autoSweepParam))
        return (double) valueOf (morphPosParam) / 100.0;

    const auto length = sweepLength (bpm);

    // A sweep this short counts as finished: full morph.
    if (length <= vesk::minSweepLength)
        return 1.0;

    // Beats before the sweep's start count as phase 0.
    const auto phase = std::max (beat - sweepStartBeat, 0.0) / length;
    return vesk::sweepCurve (vesk::sweepShape (phase, choiceOf (morphModeParam)), choiceOf (morphCurveParam));
}

void VeskAudioProcessor::setMorphPosFromAudio (double percent)
{
    // convertTo0to1 turns the percent into the parameter's normalised value, and
    // setValueNotifyingHost passes the change on to the host.
    if (auto* param = apvts.getParameter ("morphPos"))
        param->setValueNotifyingHost (param->convertTo0to1 ((float) percent));
}

void VeskAudioProcessor::resyncSweep()
{
    // sweepWasOn already matches, so no switch-on or switch-off follows: a running sweep restarts
    // with the new settings, and a sweep turned off keeps the new morph position.
    sweepWasOn = isOn (autoSweepParam);
    sweepStartBeat = currentPpq.load();
    morphDisplay.store ((double) valueOf (morphPosParam));
}

void VeskAudioProcessor::stoppedSweepRule()
{
    const auto on = isOn (autoSweepParam);

    // While stopped, switching on only shows the manual position; switching off writes the shown
    // one into morphPos.
    if (on && ! sweepWasOn)
        morphDisplay.store ((double) valueOf (morphPosParam));
    else if (! on && sweepWasOn)
        setMorphPosFromAudio (morphDisplay.load()); // the manual morph stays where the sweep was shown

    sweepWasOn = on;
}

void VeskAudioProcessor::playingSweepRule (double pos, double bpm)
{
    if (! isOn (autoSweepParam))
    {
        if (sweepWasOn)
            setMorphPosFromAudio (morphDisplay.load());

        sweepWasOn = false;
        // A jump request left while the sweep is off is dropped, so it cannot act on the next
        // switch-on.
        sweepJumpRequest.exchange (-1.0f);
        return;
    }

    const auto curve = choiceOf (morphCurveParam);

    // On switch-on the start goes back so the sweep's value now equals the manual one: m0 0.25 on
    // the exponential curve over 16 beats inverts to 0.5, so the start is 8 beats before pos.
    if (! sweepWasOn)
    {
        const auto length = sweepLength (bpm);
        const auto m0 = (double) valueOf (morphPosParam) / 100.0;

        if (length <= vesk::minSweepLength)
            sweepStartBeat = pos;
        else if (choiceOf (morphModeParam) == vesk::sweepOneShot && m0 >= 0.999)
            sweepStartBeat = pos; // a finished one-shot starts again from A
        else
            sweepStartBeat = pos - vesk::inverseCurve (m0, curve) * length;
    }

    sweepWasOn = true;

    // Exchanging with -1 clears the request so it acts only once; 0 or more moves the sweep to
    // that percent the same way.
    const auto jump = sweepJumpRequest.exchange (-1.0f);

    if (jump >= 0.0f)
    {
        const auto length = sweepLength (bpm);

        if (length > vesk::minSweepLength)
            sweepStartBeat = pos - vesk::inverseCurve ((double) jump / 100.0, curve) * length;
    }
}
