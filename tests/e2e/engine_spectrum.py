#!/usr/bin/env python3
"""Checks a recording of the engine: not silent, nothing beyond full scale, and the strongest
spectral peaks on allowed pitch classes.

    engine_spectrum.py <raw stereo float32 file> <sample rate> <allowed pitch classes, e.g. 0,2,4>
"""
import array
import cmath
import math
import sys

WINDOW = 1 << 15
PEAKS = 3            # how many of the strongest peaks must sit on the scale
FLOOR_DB = 25.0      # peaks further below the strongest are window leakage or noise
TOLERANCE = 0.4      # semitones from the nearest equal-tempered pitch
LOW_HZ, HIGH_HZ = 60.0, 4000.0


def fft(x):
    n = len(x)
    a = list(x)
    j = 0
    for i in range(1, n):
        bit = n >> 1
        while j & bit:
            j ^= bit
            bit >>= 1
        j ^= bit
        if i < j:
            a[i], a[j] = a[j], a[i]
    length = 2
    while length <= n:
        step = cmath.exp(-2j * math.pi / length)
        half = length // 2
        twiddles = [step ** k for k in range(half)]
        for start in range(0, n, length):
            for k in range(half):
                u = a[start + k]
                v = a[start + k + half] * twiddles[k]
                a[start + k] = u + v
                a[start + k + half] = u - v
        length <<= 1
    return a


def main():
    path, rate, allowed = sys.argv[1], float(sys.argv[2]), {int(p) for p in sys.argv[3].split(",")}
    samples = array.array("f")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    left, right = samples[0::2], samples[1::2]
    frames = len(left)
    if frames < WINDOW:
        sys.exit(f"FAIL: only {frames} frames recorded")

    peak = max(max(abs(s) for s in left), max(abs(s) for s in right))
    rms = math.sqrt(sum(s * s for s in left) / frames)
    print(f"frames {frames}, peak {peak:.4f}, rms {rms:.5f}")
    if any(math.isnan(s) for s in samples):
        sys.exit("FAIL: the recording holds NaN samples")
    if peak > 1.0:
        sys.exit(f"FAIL: a sample beyond full scale ({peak})")
    if rms < 1.0e-4 or peak < 1.0e-3:
        sys.exit("FAIL: the recording is silent")

    # Averaged magnitude spectrum of the mono sum over Hann windows that overlap by half.
    hann = [0.5 - 0.5 * math.cos(2 * math.pi * i / (WINDOW - 1)) for i in range(WINDOW)]
    power = [0.0] * (WINDOW // 2)
    windows = 0
    for start in range(0, frames - WINDOW + 1, WINDOW // 2):
        spectrum = fft([(left[start + i] + right[start + i]) * hann[i] for i in range(WINDOW)])
        for b in range(WINDOW // 2):
            power[b] += abs(spectrum[b]) ** 2
        windows += 1

    bin_hz = rate / WINDOW
    lo, hi = int(LOW_HZ / bin_hz), min(int(HIGH_HZ / bin_hz), WINDOW // 2 - 2)
    maxima = [b for b in range(lo, hi) if power[b] > power[b - 1] and power[b] >= power[b + 1]]
    maxima.sort(key=lambda b: power[b], reverse=True)

    # The strongest peaks, each at least a semitone from a stronger one.
    chosen = []
    floor = power[maxima[0]] * 10 ** (-FLOOR_DB / 10) if maxima else 0.0
    for b in maxima:
        if power[b] < floor:
            break
        hz = b * bin_hz
        if all(abs(12 * math.log2(hz / c)) >= 1.0 for c in chosen):
            chosen.append(hz)
        if len(chosen) == PEAKS:
            break

    failed = False
    for hz in chosen:
        midi = 69 + 12 * math.log2(hz / 440.0)
        nearest = round(midi)
        pc = nearest % 12
        ok = pc in allowed and abs(midi - nearest) <= TOLERANCE
        print(f"peak {hz:8.2f} Hz  note {midi:6.2f}  pitch class {pc:2d}  {'ok' if ok else 'NOT IN SCALE'}")
        failed |= not ok
    if not chosen:
        sys.exit("FAIL: no spectral peak")
    if failed:
        sys.exit(f"FAIL: a strongest peak lies off the pitch classes {sorted(allowed)}")
    print("ok")


if __name__ == "__main__":
    main()
