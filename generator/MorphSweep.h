#pragma once

// Pure pieces of the morph sweep; the bookkeeping that uses them lives in the processor.
namespace vesk
{
// Choice indices of params::morphModes and params::morphCurves.
enum SweepMode
{
    sweepOneShot = 0,
    sweepLoop = 1,
    sweepBounce = 2
};

enum SweepCurve
{
    curveLinear = 0,
    curveExponential = 1,
    curveSCurve = 2,
    curveLogarithmic = 3
};

// Sweep lengths at or below this many beats count as none.
constexpr double minSweepLength = 1.0e-9;

// Position 0..1 within the sweep after phase sweep lengths, by repetition mode.
double sweepShape (double phase, int mode) noexcept;

// The morph amount the curve gives at sweep position x.
double sweepCurve (double x, int curve) noexcept;

// The sweep position 0..1 at which the curve reaches value (clamped to 0..1 first).
double inverseCurve (double value, int curve) noexcept;

// Sweep length in beats: Sync is a bar count (index into params::morphDurBarValues), Free seconds at bpm.
double sweepLengthBeats (int durationMode, int barsIndex, double freeSeconds, double bpm) noexcept;
} // namespace vesk
