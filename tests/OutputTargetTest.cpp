/*
 * Tests MidiOutputTarget, which forwards each audio block's MIDI to one device while device
 * changes take its lock on another thread. trySend schedules a block's events 1 ms after the
 * current millisecond counter, spaced by their sample offsets converted to milliseconds. When it
 * finds the lock taken, it copies the events into a fixed reserved room instead, and they go out
 * late at the start of the next block that gets the lock. LockHolder holds the lock on a second
 * thread and reports whether trySend waited for it, and AllocationCounter checks that keeping a
 * skipped block does not allocate.
 */
#include "generator/PluginProcessor.h"
#include "sound/MidiOutputTarget.h"
#include "sound/OutputRouting.h"
#include "support/AllocationCounter.h"
#include "support/FakeMidiDevices.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

namespace
{
using Bytes = std::vector<juce::uint8>;

// These are a note-on on the first channel at velocity 100 and the matching note-off at velocity
// 0, each 3 bytes long.
Bytes noteOn (int note) { return { 0x90, (juce::uint8) note, 100 }; }
Bytes noteOff (int note) { return { 0x80, (juce::uint8) note, 0 }; }

// Each pair is a sample offset within the block and the event's bytes.
juce::MidiBuffer blockOf (std::initializer_list<std::pair<int, Bytes>> events)
{
    juce::MidiBuffer midi;
    for (const auto& [pos, bytes] : events)
        midi.addEvent (bytes.data(), (int) bytes.size(), pos);
    return midi;
}

// Holds the target's lock on another thread, as the message thread does during a device change.
class LockHolder final
{
public:
    // The thread starts in the initialiser. The constructor then waits until held is set, so the
    // lock is already taken when the test goes on to call trySend.
    explicit LockHolder (juce::CriticalSection& lockToHold)
        : thread ([this, &lockToHold]
                  {
                      // The lock stays held until the lambda returns, after release or after the 5
                      // s timeout.
                      const juce::ScopedLock sl (lockToHold);
                      std::unique_lock<std::mutex> guard (mutex);
                      held = true;
                      changed.notify_all();
                      // Lets go when released, or after a while so a waiting trySend shows as a failure.
                      changed.wait_for (guard, std::chrono::seconds (5), [this] { return released; });
                      // timedOut is true only when 5 s passed without release, which is what
                      // happens when the test thread was stuck waiting on the lock.
                      timedOut = ! released;
                  })
    {
        std::unique_lock<std::mutex> guard (mutex);
        changed.wait (guard, [this] { return held; });
    }

    // Releasing here lets the thread finish and be joined, so the lock is free once the holder
    // goes out of scope.
    ~LockHolder() { release(); }

    // True when the holder let go on its own, i.e. something waited for the lock.
    bool release()
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            released = true;
        }
        changed.notify_all();
        // A second call, such as the destructor's after an explicit release, finds the thread
        // already joined and returns the stored result.
        if (thread.joinable())
            thread.join();
        return timedOut;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false, released = false, timedOut = false;
    // The thread is declared last because members are built in order, so the mutex, the condition
    // and the flags exist before its lambda uses them.
    std::thread thread;
};

struct Target : ::testing::Test
{
    FakeMidiDevices devices { "alpha", "beta" };
    ScopedFakeMidiDevices installed { devices };
    // target follows installed, so it is made with the fakes already in place.
    vesk::MidiOutputTarget target;
};
} // namespace

TEST_F (Target, StartsWithNoDevice)
{
    EXPECT_TRUE (target.getDeviceId().isEmpty());
    // With no device set, trySend has nowhere to send, so alpha gets nothing.
    target.trySend (blockOf ({ { 0, noteOn (60) } }), 48000.0);
    EXPECT_TRUE (devices.device ("alpha").received.empty());
}

TEST_F (Target, SchedulesTheBlockOneMillisecondAhead)
{
    target.setDevice ("alpha");

    const auto before = juce::Time::getMillisecondCounter();
    // At 48000 Hz, offset 480 is 10 ms after offset 0, so the two events are scheduled 10 ms
    // apart.
    target.trySend (blockOf ({ { 0, noteOn (60) }, { 480, noteOff (60) } }), 48000.0);
    const auto after = juce::Time::getMillisecondCounter();

    const auto got = devices.device ("alpha").received;
    ASSERT_EQ (got.size(), 2u);
    EXPECT_FALSE (got[0].now);
    EXPECT_EQ (got[0].bytes, noteOn (60));
    // The first event's time is the millisecond counter at send plus 1, so it lies between before
    // + 1 and after + 1.
    EXPECT_GE (got[0].timeMs, before + 1.0);
    EXPECT_LE (got[0].timeMs, after + 1.0);
    EXPECT_EQ (got[0].timeMs, std::floor (got[0].timeMs)) << "whole milliseconds";
    EXPECT_DOUBLE_EQ (got[1].timeMs - got[0].timeMs, 10.0);
    EXPECT_EQ (got[1].bytes, noteOff (60));
}

TEST_F (Target, ABlockThatFindsTheLockTakenIsSentWithTheNextOne)
{
    target.setDevice ("alpha");
    // Sent with the lock free, this note-on reaches the device at once.
    target.trySend (blockOf ({ { 0, noteOn (60) } }), 44100.0);

    {
        LockHolder holder (target.lock);
        target.trySend (blockOf ({ { 100, noteOff (60) }, { 200, noteOn (62) } }), 44100.0);
        target.trySend (blockOf ({ { 50, noteOff (62) } }), 44100.0);
        // Both blocks, three events in all, are kept while the lock is held.
        EXPECT_TRUE (target.hasPendingEvents());
        // release returns false when it let the thread go itself, which shows trySend returned
        // without blocking on the held lock.
        EXPECT_FALSE (holder.release()) << "trySend waited for the lock";
    }

    EXPECT_EQ (devices.bytesOf ("alpha").size(), 1u) << "nothing reaches the device while the lock is taken";

    // The next block that gets the lock sends the three kept events and then its own note-on, five
    // in all.
    target.trySend (blockOf ({ { 10, noteOn (64) } }), 44100.0);
    EXPECT_FALSE (target.hasPendingEvents());

    const std::vector<Bytes> expected { noteOn (60), noteOff (60), noteOn (62), noteOff (62), noteOn (64) };
    EXPECT_EQ (devices.bytesOf ("alpha"), expected);

    // The kept events are late: they go at the new block's start, before its own events.
    const auto got = devices.device ("alpha").received;
    for (size_t i = 2; i < got.size(); ++i)
        EXPECT_LE (got[i - 1].timeMs, got[i].timeMs) << i;
    // got[1] and got[3] came from offsets 100 and 50 of two different skipped blocks, yet they
    // share one time, so kept events lose their offsets.
    EXPECT_EQ (got[1].timeMs, got[3].timeMs);
}

TEST_F (Target, KeepingASkippedBlockAllocatesNothing)
{
    target.setDevice ("alpha");
    const auto midi = blockOf ({ { 0, noteOff (60) }, { 10, noteOn (61) }, { 20, noteOff (61) } });

    // The holder is made before the counter, so the allocations for its thread fall outside the
    // count.
    LockHolder holder (target.lock);
    testsupport::AllocationCounter counter;
    for (int i = 0; i < 100; ++i)
        target.trySend (midi, 44100.0);
    EXPECT_EQ (counter.count(), 0u);
}

TEST_F (Target, AFloodBeyondTheReservedRoomKeepsTheOldestEvents)
{
    target.setDevice ("alpha");

    juce::MidiBuffer midi;
    for (int i = 0; i < 8; ++i)
        midi.addEvent (noteOn (i).data(), 3, i);

    // Each kept 3-byte event takes 9 bytes of the room.
    const int fits = vesk::MidiOutputTarget::pendingCapacityBytes / 9;
    {
        LockHolder holder (target.lock);
        // fits / 8 + 10 blocks of 8 events offer at least fits + 73 events, more than the room
        // holds.
        for (int i = 0; i < fits / 8 + 10; ++i)
            target.trySend (midi, 44100.0);
    }

    // An empty block sent with the lock free flushes what was kept.
    target.trySend ({}, 44100.0);
    const auto got = devices.bytesOf ("alpha");
    // Exactly fits events arrive, cycling through notes 0..7 from the first block on, so the
    // earliest events were kept and the overflow was dropped.
    ASSERT_EQ ((int) got.size(), fits);
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ (got[i], noteOn ((int) (i % 8))) << i;
}

TEST_F (Target, KeptEventsAreDroppedWhenTheDeviceIsGone)
{
    target.setDevice ("alpha");
    {
        LockHolder holder (target.lock);
        target.trySend (blockOf ({ { 0, noteOn (60) } }), 44100.0);
    }
    // An empty id leaves the target with no device.
    target.setDevice ({});
    target.trySend (blockOf ({ { 0, noteOff (60) } }), 44100.0);
    // After a send with no device, the note-on kept for alpha is no longer pending.
    EXPECT_FALSE (target.hasPendingEvents());

    target.setDevice ("beta");
    target.trySend (blockOf ({ { 0, noteOn (70) } }), 44100.0);
    // beta receives only its own note-on: nothing kept for alpha follows the target to a new
    // device.
    EXPECT_EQ (devices.bytesOf ("beta"), std::vector<Bytes> { noteOn (70) });
}

TEST_F (Target, DestroyingSendsNothing)
{
    {
        vesk::MidiOutputTarget other;
        other.setDevice ("beta");
        other.trySend (blockOf ({ { 0, noteOn (60) } }), 44100.0);
    }

    const auto beta = devices.device ("beta");
    // Destruction closes beta once and adds nothing to the one note-on already sent.
    EXPECT_EQ (beta.received.size(), 1u);
    EXPECT_EQ (beta.closed, 1);
}

// A note-off kept from a skipped block must not wait for the next note: a quiet block sends it.
TEST (TargetInProcessor, AQuietBlockSendsWhatASkippedBlockKept)
{
    FakeMidiDevices devices { "alpha" };
    ScopedFakeMidiDevices installed { devices };
    VeskAudioProcessor p;
    vesk::applyOutputChoice ("alpha", p.synthOn, p.flavour, p.midiOutputTarget, true);
    p.prepareToPlay (44100.0, 512);

    {
        LockHolder holder (p.midiOutputTarget.lock);
        // The note-off at offset 100 is kept, because the lock is held.
        p.midiOutputTarget.trySend (blockOf ({ { 100, noteOff (60) } }), 44100.0);
    }

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi); // transport stopped: no events of its own
    // The block's own MIDI stays empty, so the note-off can only have reached the device from what
    // the target kept.
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_FALSE (p.midiOutputTarget.hasPendingEvents());
    EXPECT_EQ (devices.bytesOf ("alpha"), (std::vector<Bytes> { noteOff (60) }));
}
