#include "GeneratorHarness.h"
#include "SoundEngineTestSupport.h"

#include "sound/OutputRouting.h"

#include <gtest/gtest.h>

namespace
{
int heldVoices (const vesk::SoundEngine& engine)
{
    int held = 0;
    for (int i = 0; i < vesk::SoundEngine::numVoices; ++i)
        if (SoundEngineTestAccess::voice (engine, i).note >= 0)
            ++held;
    return held;
}
} // namespace

// While the OUTPUT is elsewhere the engine sees no note-offs; it must not keep its notes for later.
TEST (EngineSwitch, SwitchingTheEngineOffReleasesItsVoices)
{
    gentest::BlockRunner r;
    auto& p = r.p();
    vesk::applyOutputChoice ("synth", p.synthOn, p.flavour, p.midiOutputTarget, true);
    r.seed (1);
    r.setScale ('a', { 0 }, {}, 4, 4, 100, 100); // notes only, no rests
    r.set ("lengthSync", 0.0f); // four-bar notes: still held when the engine is switched off
    p.transportPlaying.store (true);

    for (int i = 0; i < 64 && heldVoices (p.soundEngine) == 0; ++i)
        r.run (512);

    ASSERT_GT (heldVoices (p.soundEngine), 0);

    vesk::applyOutputChoice ({}, p.synthOn, p.flavour, p.midiOutputTarget, true);
    r.run (512);
    EXPECT_EQ (heldVoices (p.soundEngine), 0);

    // Back on: nothing of the old note is still held.
    p.transportPlaying.store (false);
    vesk::applyOutputChoice ("synth", p.synthOn, p.flavour, p.midiOutputTarget, true);
    r.run (512);
    EXPECT_EQ (heldVoices (p.soundEngine), 0);
}
