#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// What the generator needs from a host play head in one block. A tempo or beat that is not a
// finite number counts as missing.
struct HostPosition
{
    bool exists = false;
    bool playing = false;
    bool hasBpm = false;
    double bpm = 0.0;
    bool hasPpq = false;
    double ppq = 0.0;
    bool hasSamples = false;
    juce::int64 samples = 0;
    bool looping = false; // with the loop's points in beats
    double loopStart = 0.0, loopEnd = 0.0;

    // Set by the follower: how far the host's time moved against the time the last block led to
    // while it rolled on (a loop's wrap, a relocation, skipped cycles); 0 where the beat carries on.
    double timeJump = 0.0;

    static HostPosition read (juce::AudioPlayHead* playHead);
};

// Follows a host's position between its reports. Some hosts give a tempo and a time but no beat
// (VST3 hosts that send only a time; JUCE's LV2 wrapper, which takes the beat only from
// time:beat), and LV2 hosts such as jalv report only when the transport changes, which JUCE's
// wrapper passes on in that block alone. The follower advances its own beat block by block at
// each block's tempo, so the position stays continuous through tempo changes and moves only
// where the host's time moves: to the host's beat when it gives one (placed at the host's time
// when that falls inside the block, as JUCE's LV2 wrapper passes a position sent mid-cycle); else,
// for a time ahead while
// rolling on at the same tempo (skipped cycles), by the time skipped; else, for a relocation, to
// the beat its new time reaches at the current tempo. A host whose beat is rounded to a tick of
// 1/1920 beat (Ardour's VST3) is followed on the exact beat that its exact times leave room for.
// A host whose beat does not move with its time (Qtractor's beat in the bar) is followed as one
// that gives no beat.
class HostPositionFollower final
{
public:
    HostPositionFollower() = default;

    // The position for a block of numSamples. fallbackBpm stands in for a missing host tempo;
    // holdBetweenReports keeps the last report rolling through blocks that bring none.
    HostPosition follow (const HostPosition& fromHost, int numSamples, double sampleRate, double fallbackBpm,
                         bool holdBetweenReports);

    // Forgets the position (an audio restart).
    void reset() noexcept;

    // The host's beats have been seen rounded to a tick of 1/1920 beat.
    bool beatIsRounded() const noexcept { return roundsBeat; }

private:
    bool rollsOnAtOneTempo (const HostPosition& fromHost, double sampleRate, double tempo) const;
    double unroundedBeat (const HostPosition& fromHost, double sampleRate, double tempo);
    bool beatMovesWithTime (const HostPosition& fromHost, int numSamples, double sampleRate, double tempo) const;

    HostPosition kept;      // the position the next block starts at, with the beat filled in
    bool hasKept = false;
    bool roundsBeat = false;
    bool beatIsNoPosition = false; // the host's beat was seen not to move with its time
    bool beatBounded = false; // beatLow..beatHigh hold the exact beat at the kept position
    double beatLow = 0.0, beatHigh = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostPositionFollower)
};
