#include "generator/GeneratorMath.h"
#include "generator/MorphSweep.h"
#include "generator/PluginProcessor.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace
{
void addNoteOn (juce::MidiBuffer& midi, int note, int velocity, int offset)
{
    const juce::uint8 bytes[] = { 0x90, (juce::uint8) (note & 0x7f), (juce::uint8) (velocity & 0x7f) };
    midi.addEvent (bytes, 3, offset);
}

void addNoteOff (juce::MidiBuffer& midi, int note, int channel, int offset)
{
    const auto ch = juce::jlimit (1, 16, channel);
    const juce::uint8 bytes[] = { (juce::uint8) (0x80 | (ch - 1)), (juce::uint8) (note & 0x7f), 0 };
    midi.addEvent (bytes, 3, offset);
}

template <typename Table>
double barsOf (const Table& table, int index) noexcept
{
    return table[(size_t) vesk::choiceIndex ((float) index, (int) std::size (table))];
}
} // namespace

void VeskAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    {
        juce::ScopedNoDenormals noDenormals;
        generate (buffer, midi);
    }

    handOver (buffer, midi);
}

void VeskAudioProcessor::followControllers (const juce::MidiBuffer& midi)
{
    for (const auto meta : midi)
    {
        if (meta.numBytes < 3 || (meta.data[0] & 0xf0) != 0xb0)
            continue;

        const int controller = meta.data[1] & 0x7f;
        const int value = meta.data[2] & 0x7f;

        if (vesk::isChannelModeController (controller))
            continue;

        if (ccLearnArmed.exchange (false))
            morphCC.store (controller);

        if (morphCC.load() == controller)
            if (auto* param = apvts.getParameter ("morphPos"))
                param->setValueNotifyingHost ((float) value / 127.0f);
    }
}

double VeskAudioProcessor::takeTime (int mode, int syncIndex, float freeSeconds, double bpm,
                                     std::atomic<int>& randomIndex)
{
    if (mode == vesk::timingFree)
        return vesk::freeTimeBeats (bpm, (double) freeSeconds);

    if (mode == vesk::timingRandom)
    {
        const auto k = random.nextInt ((int) std::size (params::randomPoolBars));
        randomIndex.store (k);
        return params::randomPoolBars[(size_t) k] * 4.0;
    }

    return barsOf (params::divisionBars, syncIndex) * 4.0;
}

double VeskAudioProcessor::takeInterval (double bpm)
{
    return takeTime (choiceOf (intervalModeParam), choiceOf (intervalSyncParam), valueOf (intervalFreeParam), bpm,
                     randomIntervalIndex);
}

double VeskAudioProcessor::takeLength (double bpm)
{
    return takeTime (choiceOf (lengthModeParam), choiceOf (lengthSyncParam), valueOf (lengthFreeParam), bpm,
                     randomLengthIndex);
}

// The host's grid, counted from its beat 0: the interval's lines, or sixteenths for Random
// intervals (every random interval and rest is whole sixteenths) and for Free ones, whose runs and
// passes start on the host's sixteenths as the others start on their lines.
double VeskAudioProcessor::hostGridStep() const
{
    const int mode = choiceOf (intervalModeParam);

    return mode == vesk::timingSync
               ? barsOf (params::divisionBars, choiceOf (intervalSyncParam)) * 4.0
               : *std::min_element (std::begin (params::randomPoolBars), std::end (params::randomPoolBars)) * 4.0;
}

vesk::HostLoop VeskAudioProcessor::hostLoop (const HostPosition& host)
{
    return { host.looping, host.loopStart, host.loopEnd };
}

void VeskAudioProcessor::rememberSlot (double beat) noexcept
{
    recentSlots[(size_t) recentSlotNext] = beat;
    recentSlotNext = (recentSlotNext + 1) % (int) recentSlots.size();
    recentSlotCount = juce::jmin (recentSlotCount + 1, (int) recentSlots.size());
}

// A pass of a loop begins on its first line: what the pass before still holds ends by then (by
// the loop's end), and the slots start again from that line.
void VeskAudioProcessor::beginPass (double endBy, double line)
{
    if (heldNote >= 0)
        noteOffBeat = juce::jmin (noteOffBeat, endBy, line);

    nextNoteBeat = line;
    restEndBeat = line;
    sweepStartBeat = line;
}

// A loop's wrap goes on without a stop, so no All Notes Off. Where the pass's first line was
// played before the jump (its twin, a jump's length on, on the same sample: a host that wraps
// late) or is next, the pending times move back by the twin's distance from the line and the pass
// carries on; else the pass begins on its line now, late by as far as the wrap landed past it. A
// rounded beat is matched within its rounding.
void VeskAudioProcessor::wrapLoop (const vesk::LoopWrap& wrap, double pos, double bps, double rounding)
{
    const double twin = vesk::nearestSample (wrap.passLine, pos, bps);
    const double within = std::ceil (rounding / bps);
    const auto isTwin = [&] (double beat)
    { return std::abs (vesk::nearestSample (beat - wrap.distance, pos, bps) - twin) <= within; };

    // The twin moves onto the line itself, so the pass keeps the first pass's beats exactly.
    double twinBeat = isTwin (nextNoteBeat) ? nextNoteBeat : std::numeric_limits<double>::quiet_NaN();

    for (int i = 0; i < recentSlotCount && std::isnan (twinBeat); ++i)
        if (isTwin (recentSlots[(size_t) i]))
            twinBeat = recentSlots[(size_t) i];

    if (! std::isnan (twinBeat))
    {
        const double back = twinBeat - wrap.passLine;
        nextNoteBeat -= back;
        noteOffBeat -= back;
        restEndBeat -= back;

        for (int i = 0; i < recentSlotCount; ++i)
            recentSlots[(size_t) i] -= back;

        sweepStartBeat = wrap.passLine;
        return;
    }

    // Never more than the one line due at once.
    const double step = hostGridStep();
    const double line = wrap.passLine < pos - step ? std::floor ((pos + 0.5 * bps) / step) * step : wrap.passLine;

    beginPass (pos, line);
    recentSlotCount = 0;
    currentRest.store (-1);
}

// Where a run on the host's clock starts, or goes on after a jump forward: on the next line of
// the host's grid rather than wherever playback got to, so a take stays on the session's grid.
double VeskAudioProcessor::firstSlotOnHostGrid (double pos, double bps) const
{
    const double step = hostGridStep();
    return step > 0.0 ? vesk::firstGridLine (pos, step, vesk::onGridSamples * bps) : pos;
}

void VeskAudioProcessor::generate (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();

    followControllers (midi);
    midi.clear(); // incoming MIDI never reaches the output

    if (releaseNote >= 0)
    {
        addNoteOff (midi, releaseNote, releaseChannel, 0);
        releaseNote = -1;
        soundingNote.store (-1);
    }

    if (panicRequested.exchange (false))
        sendAllNotesOff (midi);

    // Clock source and play state.
    const int n = buffer.getNumSamples();
    const double sr = getSampleRate();
    const double internalTempo = (double) valueOf (internalTempoParam);

    bool playing = false;
    bool internalClock = true;
    bool beatFromHost = false;
    double bpm = internalTempo;
    HostPosition host;

    if (wrapperType == wrapperType_Standalone)
    {
        playing = transportPlaying.load();
    }
    else
    {
        // Only LV2 hosts report between blocks; elsewhere a block without a position is a stop.
        const auto raw = HostPosition::read (getPlayHead());
        host = hostFollower.follow (raw, n, sr, internalTempo, wrapperType == wrapperType_LV2);

        playing = host.exists && host.playing;
        beatFromHost = raw.hasPpq;
        internalClock = choiceOf (tempoSourceParam) == 1;

        if (! internalClock && host.hasBpm)
            bpm = host.bpm;
    }

    isPlaying.store (playing);

    if (sweepResyncRequested.exchange (false))
        resyncSweep();

    if (! playing)
    {
        if (wasPlaying)
            sendAllNotesOff (midi);

        wasPlaying = false;
        internalClockLast = internalClock;
        stoppedSweepRule();
        currentRest.store (-1);
        return;
    }

    if (! (bpm > 0.0) || ! (sr > 0.0) || n < 1)
        return;

    const double bps = bpm / 60.0 / sr;

    // Block position.
    const bool changed = internalClockLast != internalClock;

    if (changed)
    {
        internalClockLast = internalClock;

        if (internalClock)
            internalBeat = juce::jmax (lastBlockEndBeat, 0.0);
    }

    double pos = 0.0;

    if (internalClock)
    {
        if (wasPlaying)
        {
            pos = internalBeat;
        }
        else
        {
            internalBeat = 0.0; // the internal clock restarts at beat 0 on every start
            pos = 0.0;
        }
    }
    else
    {
        pos = host.hasPpq ? host.ppq : 0.0;
    }

    const double blockEnd = pos + n * bps;

    if (internalClock)
        internalBeat = blockEnd;

    const double threshold = vesk::hostJumpThreshold (n, bps);
    const bool roundedBeat = beatFromHost && ! internalClock && hostFollower.beatIsRounded();
    const bool rollsOn = ! internalClock && wasPlaying && ! changed;

    // How far the host's beat may stray from where the last block led without moving: a sample, and
    // a tick of a host that rounds its beat.
    const double rounding = roundedBeat ? 2.0 * vesk::hostBeatRounding : 0.0;
    const double jitter = bps + rounding;
    const double onLine = vesk::onGridSamples * bps;
    const auto loop = internalClock ? vesk::HostLoop {} : hostLoop (host);

    // A jump is told by the host's time as well as its beat: a beat alone can move a little where a
    // tempo changes inside a block. A jump back smaller than the threshold is a short loop's wrap
    // when it lands as one; else it is a host's time wavering (a late cycle), and playing goes on.
    const bool jumpedFar = ! internalClock && pos < lastBlockEndBeat - threshold;
    const bool jumpedNear = rollsOn && ! jumpedFar && host.timeJump < 0.0 && pos < lastBlockEndBeat - jitter;
    const bool jumpedForward = rollsOn && host.timeJump > 0.0 && pos > lastBlockEndBeat + jitter;
    const auto wrap = (jumpedFar || jumpedNear) && rollsOn
                          ? vesk::loopWrap (pos, lastBlockEndBeat, loop, hostGridStep(), jitter, onLine, lastBlockBeats,
                                            n * bps)
                          : vesk::LoopWrap {};
    const bool startsAfresh = (changed || ! wasPlaying || jumpedFar) && ! wrap.wraps;

    if (wrap.wraps)
    {
        wrapLoop (wrap, pos, bps, rounding);
    }
    else if (startsAfresh)
    {
        if (wasPlaying)
            sendAllNotesOff (midi);

        // The run starts at its first slot: the sweep begins there and the pull-in counts from
        // there, so no old rest's end holds it back and a shorter interval chosen while waiting for
        // the line still starts on it (every grid step divides the longer ones).
        const double first = internalClock ? pos : firstSlotOnHostGrid (pos, bps);
        nextNoteBeat = first;
        currentRest.store (-1);
        restEndBeat = first;
        sweepStartBeat = first;
        recentSlotCount = 0;
    }
    else if (nextNoteBeat < pos - threshold || (jumpedForward && nextNoteBeat < pos - onLine))
    {
        // A slot left behind (a jump forward, skipped cycles, a capped block) plays now rather than
        // in a burst with the others missed; on the host's clock at its next line (Free at once),
        // so the notes keep the session's grid.
        const bool free = choiceOf (intervalModeParam) == vesk::timingFree;
        nextNoteBeat = internalClock || free ? pos : firstSlotOnHostGrid (pos, bps);
    }

    wasPlaying = true;
    lastBlockEndBeat = blockEnd;
    lastBlockBeats = n * bps;
    currentPpq.store (pos);

    // Tempo change: times given in seconds keep their length in seconds.
    if (lastBpm > 0.0 && bpm != lastBpm)
    {
        const double ratio = bpm / lastBpm;

        if (choiceOf (intervalModeParam) == vesk::timingFree && nextNoteBeat > pos)
            nextNoteBeat = pos + (nextNoteBeat - pos) * ratio;

        if (choiceOf (lengthModeParam) == vesk::timingFree && heldNote >= 0 && noteOffBeat > pos)
            noteOffBeat = pos + (noteOffBeat - pos) * ratio;

        if (choiceOf (morphDurModeParam) == 1 && isOn (autoSweepParam))
            sweepStartBeat = pos - (pos - sweepStartBeat) * ratio;
    }

    lastBpm = bpm;

    playingSweepRule (pos, bpm);

    // A shortened interval takes effect at once; a running rest is never cut.
    if (choiceOf (intervalModeParam) != vesk::timingRandom)
        nextNoteBeat = juce::jmin (nextNoteBeat, juce::jmax (pos, restEndBeat) + takeInterval (bpm));

    morphDisplay.store (morphAt (pos, bpm) * 100.0);

    if (isOn (freezeParam))
    {
        if (! frozen && heldNote < 0 && lastNote.load() >= 0 && currentRest.load() < 0)
        {
            const auto note = lastNote.load();
            addNoteOn (midi, note, juce::jlimit (1, 127, lastVelocity.load()), 0);
            heldNote = note;
            heldChannel = 1;
            soundingNote.store (note);
        }

        frozen = true;
        return;
    }

    if (frozen)
    {
        frozen = false;
        nextNoteBeat = pos;

        if (heldNote >= 0)
            noteOffBeat = pos;
    }

    if (currentRest.load() >= 0 && pos >= restEndBeat)
        currentRest.store (-1);

    // JUCE's LV2 wrapper cuts off, without a word, the events that do not fit its output port:
    // the block stops short of that, and what is left is due at the start of the next.
    const auto eventRoom = [&]
    {
        return wrapperType == wrapperType_LV2 ? vesk::lv2MaxOutputEvents - midi.getNumEvents()
                                              : std::numeric_limits<int>::max();
    };

    // A rounded beat can put the start line just before the end of the block that really ends on
    // it; at a start in Ardour that block is the track's pre-roll, whose notes never reach the
    // take. There what is due that close to the end plays at the start of the next block, which
    // the host puts on the line. Elsewhere a block holds what its nearest sample puts inside it.
    const double dueBefore = roundedBeat && startsAfresh ? blockEnd - vesk::hostBeatRounding
                                                         : vesk::dueBeforeBlockEnd (blockEnd, bps);

    // A host that tells its loop: what is due from the loop's end on is the next pass, which
    // begins as the first pass began, on the first line at or after the loop's start. A host
    // that wraps late tells those times before it jumps back.
    const double passEnd = loop.end - onLine;

    if (loop.on && loop.end > loop.start && pos < passEnd && passEnd <= blockEnd)
    {
        runEvents (midi, pos, juce::jmin (dueBefore, passEnd), bps, bpm, n, eventRoom());
        // A loop that starts up to half a sample past its first line (a whole-sample start) begins
        // its next pass on the loop's end itself, never on the pass before's side of it; a sample
        // later where the beat is rounded, which the followed beat can still be off by.
        const double firstLine = vesk::firstGridLine (loop.start, hostGridStep(), onLine);
        beginPass (loop.end, loop.end + juce::jmax (0.0, firstLine - loop.start) + (roundedBeat ? bps : 0.0));
    }

    runEvents (midi, pos, dueBefore, bps, bpm, n, eventRoom());
}

void VeskAudioProcessor::runEvents (juce::MidiBuffer& midi, double pos, double dueBefore, double bps, double bpm, int n,
                                    int eventLimit)
{
    ScaleSnapshot snapA, snapB;
    readSnapshot (refsA, snapA);
    readSnapshot (refsB, snapB);

    const int transpose = (int) valueOf (transposeParam);
    int emitted = 0; // one slot emits at most a note-off and a note-on

    for (int iteration = 0; iteration < vesk::maxEventsPerBlock && emitted + 2 <= eventLimit; ++iteration)
    {
        const double offBeat = heldNote >= 0 ? noteOffBeat : std::numeric_limits<double>::max();

        if (juce::jmin (nextNoteBeat, offBeat) >= dueBefore)
            break;

        if (heldNote >= 0 && offBeat <= nextNoteBeat) // a tie goes to the note-off
        {
            ++emitted;
            addNoteOff (midi, heldNote, heldChannel, vesk::sampleOffset (offBeat, pos, bps, n));
            heldNote = -1;
            soundingNote.store (-1);
            continue;
        }

        const double t = nextNoteBeat;
        const double m = morphAt (t, bpm);
        rememberSlot (t);
        const int off = vesk::sampleOffset (t, pos, bps, n);

        const bool isB = random.nextDouble() >= 1.0 - m;
        const auto& s = isB ? snapB : snapA;
        const int scaleBit = isB ? historyScaleB : 0;

        const int count = s.numNotes + s.numRests;

        if (count == 0)
        {
            nextNoteBeat += takeInterval (bpm);
            continue;
        }

        const int k = random.nextInt (count);

        if (k >= s.numNotes)
        {
            const int j = s.rests[(size_t) (k - s.numNotes)];
            restEndBeat = nextNoteBeat = t + params::restBars[(size_t) j] * 4.0;
            currentRest.store (j);
            currentRestScale.store (isB ? 1 : 0);
            appendHistory (j | historyRest | scaleBit);
            continue;
        }

        const int octLo = vesk::blendBound (snapA.octMin, snapB.octMin, m);
        const int octHi = juce::jmax (octLo, vesk::blendBound (snapA.octMax, snapB.octMax, m));
        const int velLo = vesk::blendBound (snapA.velMin, snapB.velMin, m);
        const int velHi = juce::jmax (velLo, vesk::blendBound (snapA.velMax, snapB.velMax, m));

        const int octave = octLo + random.nextInt (octHi - octLo + 1);
        const double interval = takeInterval (bpm);
        const int interval12 = s.notes[(size_t) k];
        const int pitch = 12 * octave + s.root + interval12 + transpose + 24;

        nextNoteBeat = t + interval;

        if (pitch < 0 || pitch > 127)
            continue; // dropped; the held note sounds on

        if (heldNote >= 0)
        {
            ++emitted;
            addNoteOff (midi, heldNote, heldChannel, off);
        }

        const int velocity = juce::jlimit (1, 127, velLo + random.nextInt (velHi - velLo + 1));

        ++emitted;
        addNoteOn (midi, pitch, velocity, off);
        heldNote = pitch;
        heldChannel = 1;
        noteOffBeat = t + takeLength (bpm);

        lastNote.store (pitch);
        lastNoteScale.store (isB ? 1 : 0);
        soundingNote.store (pitch);
        lastNoteIndex.store (interval12);
        lastVelocity.store (velocity);
        currentRest.store (-1);
        appendHistory (pitch | (velocity << historyVelocityShift) | scaleBit);
    }
}

void VeskAudioProcessor::handOver (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const bool engineOn = synthOn.load();

    // Note-offs go elsewhere while the engine is off: let go of what it holds, or those voices
    // would drone on when it comes back.
    if (engineWasOn && ! engineOn)
        soundEngine.releaseAll();

    engineWasOn = engineOn;

    if (engineOn)
    {
        const auto gain = juce::Decibels::decibelsToGain (valueOf (synthVolParam), -100.0f);
        outputPeak.store (soundEngine.render (buffer, midi, flavour.load(), gain));
    }
    // Events kept from a block that found the device's lock taken go out with the next block,
    // even a quiet one.
    else if (isStandaloneLike() && (! midi.isEmpty() || midiOutputTarget.hasPendingEvents()))
    {
        midiOutputTarget.trySend (midi, getSampleRate());
    }
}
