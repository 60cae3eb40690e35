/*
 * Tests for the piano keyboard widget, in two groups. The first group checks the static rules:
 * `layout` for key placement, `keyAt` for hit testing, and the clamping done by `rootOf`,
 * `soundingKeyOf` and the velocity helpers. The fixture group drives a real keyboard from a
 * processor: it flips note parameters, presses keys through gesture logging, stores out-of-range
 * raw values, and samples painted pixels. Key indices always count up from the root, so index i
 * has pitch class (root + i) % 12, and -1 means no key.
 */
#include "EditorWidgetSupport.h"

#include "editor/PianoKeyboard.h"
#include "ui/Colors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Keyboard = ui::PianoKeyboard;

// 150 x 80: inner 140 x 70, white keys 20 px wide, black keys 12.4 px wide and 42 px tall.
constexpr int kbW = 150, kbH = 80;

// One probe point in component coordinates, with the key index `keyAt` should return for it (-1
// for none) and a label printed when the check fails.
struct HitCase
{
    float x, y;
    int key;
    const char* what;
};

// Builds the layout once for the given root and checks every case against it. The failure message
// carries the root and the point, so a table row can be found.
void expectHits (int root, std::initializer_list<HitCase> cases)
{
    auto layout = Keyboard::layout (kbW, kbH, root);

    for (auto& c : cases)
        EXPECT_EQ (Keyboard::keyAt (layout, { c.x, c.y }), c.key) << "root " << root << ", (" << c.x << ", " << c.y << "): " << c.what;
}

// Each test gets a fresh processor with all twelve scale-'a' notes off and the root at C, so
// pressing a key always switches it on first.
struct EditorPianoKeyboard : ::testing::Test
{
    // Kept as a member so the hardware look and feel stays installed for the whole test, including
    // snapshots.
    uitest::HardwareLookAndFeelScope lookAndFeel;
    VeskAudioProcessor processor;

    EditorPianoKeyboard()
    {
        for (int i = 0; i < 12; ++i)
            widgettest::setPlain (processor, params::noteId ('a', i), 0.0f);

        widgettest::setPlain (processor, "aRoot", 0.0f);
    }

    // Fakes the processor's last-note state. A non-negative soundingNote means something sounds;
    // the keyboard lights the key only if scale and index also match.
    void sound (int scale, int index, int velocity)
    {
        processor.soundingNote = 60 + index;
        processor.lastNoteScale = scale;
        processor.lastNoteIndex = index;
        processor.lastVelocity = velocity;
    }

    // The bounds match kbW x kbH, so pixel coordinates in the tests equal the layout numbers
    // traced in the rule tests.
    std::unique_ptr<Keyboard> makeKeyboard()
    {
        auto keyboard = std::make_unique<Keyboard> (processor, 'a', 0, ui::colors::purple);
        keyboard->setBounds (0, 0, kbW, kbH);
        return keyboard;
    }
};

// Green must beat both red and blue by more than `margin`. For example, (40, 60, 40) passes at
// margin 8, while a grey (50, 50, 50) fails.
bool greenish (juce::Colour c, int margin)
{
    return c.getGreen() - c.getRed() > margin && c.getGreen() - c.getBlue() > margin;
}
}

TEST (EditorPianoKeyboardRules, KeysOfRootCFromLeftToRight)
{
    auto layout = Keyboard::layout (kbW, kbH, 0);
    juce::StringArray whites, blacks;

    for (auto& key : layout.keys)
        (key.black ? blacks : whites).add (params::pitchClassNames[key.pitchClass]);

    EXPECT_EQ (whites.joinIntoString (" "), "C D E F G A B");
    EXPECT_EQ (blacks.joinIntoString (" "), "C# D# F# G# A#");

    // C# centred on the border of the first two white keys; bodies inset 1 px in their slots.
    EXPECT_FLOAT_EQ (layout.keys[1].hit.getCentreX(), 25.0f);
    // White C sits in slot x 5..25 and y 5..75, and is inset by 1 px to give 6, 6, 18 x 68. The
    // black key is centred on 25, so it starts at 25 − 12.4 / 2 = 18.8.
    EXPECT_EQ (layout.keys[0].body, juce::Rectangle<float> (6.0f, 6.0f, 18.0f, 68.0f));
    EXPECT_EQ (layout.keys[1].body, juce::Rectangle<float> (18.8f, 5.0f, 12.4f, 42.0f));
}

// For every root, the pitch classes rotate from the root, exactly five keys are black, and no hit
// rectangle leaves the 5 px margins.
TEST (EditorPianoKeyboardRules, EveryRootHasSevenWhiteAndFiveBlackKeysInsideTheMargins)
{
    for (int root = 0; root < 12; ++root)
    {
        auto layout = Keyboard::layout (kbW, kbH, root);
        int blacks = 0;

        for (int i = 0; i < 12; ++i)
        {
            auto& key = layout.keys[(size_t) i];
            EXPECT_EQ (key.pitchClass, (root + i) % 12);
            blacks += key.black ? 1 : 0;
            EXPECT_GE (key.hit.getX(), 5.0f) << root << "/" << i;
            // The small tolerance absorbs float rounding where the last key's edge lands on 145.
            EXPECT_LE (key.hit.getRight(), 145.0f + 1.0e-4f) << root << "/" << i;
        }

        EXPECT_EQ (blacks, 5) << root;
    }
}

// Black keys win over the whites beneath them within their 42 px height, and their bottom edge is
// exclusive: y 46.9 is C#, y 47 is D. A# is centred on 125, so its right edge is 131.2: x 131 hits
// it and x 131.5 hits B. The edges at 145 and 75 are outside.
TEST (EditorPianoKeyboardRules, HitTestForRootC)
{
    expectHits (0, {
        { 10.0f, 60.0f, 0, "C below the black keys" },
        { 10.0f, 20.0f, 0, "C left of C#" },
        { 20.0f, 20.0f, 1, "C# over C" },
        { 30.0f, 46.9f, 1, "C# at its bottom edge" },
        { 30.0f, 47.0f, 2, "D just below C#" },
        { 35.0f, 20.0f, 2, "D between C# and D#" },
        { 40.0f, 10.0f, 3, "D# over D" },
        { 60.0f, 60.0f, 4, "E" },
        { 70.0f, 30.0f, 5, "F left of F#" },
        { 80.0f, 30.0f, 6, "F# over F" },
        { 90.0f, 30.0f, 6, "F# over G" },
        { 95.0f, 60.0f, 7, "G" },
        { 100.0f, 20.0f, 8, "G# over G" },
        { 110.0f, 60.0f, 9, "A" },
        { 131.0f, 20.0f, 10, "A# at its right" },
        { 131.5f, 20.0f, 11, "B right of A#" },
        { 144.9f, 74.9f, 11, "B at its bottom-right corner" },
        { 4.9f, 60.0f, -1, "left margin" },
        { 145.0f, 60.0f, -1, "right margin" },
        { 100.0f, 4.9f, -1, "top margin" },
        { 100.0f, 75.0f, -1, "below the keys" },
        { 100.0f, 79.0f, -1, "bottom edge" },
    });
}

// With a black first key there is no white key to its left, so C# spans 5..17.4 flush with the
// margin. That is why 17.3 is C# and 17.5 is D. For root B the last key, A#, ends flush at 145.
TEST (EditorPianoKeyboardRules, HitTestForRootCSharp)
{
    expectHits (1, {
        { 5.0f, 20.0f, 0, "black C# flush with the left margin" },
        { 17.3f, 20.0f, 0, "C# at its right" },
        { 17.5f, 20.0f, 1, "D right of C#" },
        { 10.0f, 60.0f, 1, "D below C#" },
        { 25.0f, 20.0f, 2, "D# over D and E" },
        { 30.0f, 60.0f, 3, "E" },
        { 65.0f, 30.0f, 5, "F# over F and G" },
        { 140.0f, 60.0f, 11, "the white C at the right end" },
        { 140.0f, 20.0f, 11, "no black key after the last C" },
        { 4.9f, 20.0f, -1, "left margin" },
    });

    // Root B: the last key, A#, sits flush with the right margin.
    expectHits (11, {
        { 144.9f, 20.0f, 11, "A# flush right" },
        { 144.9f, 60.0f, 10, "A below A#" },
        { 10.0f, 60.0f, 0, "B opens the layout" },
    });
}

// `rootOf` truncates, so 5.7 gives 5. Values above 11 clamp to 11, while negatives, NaN and both
// infinities give 0. `soundingKeyOf` yields the index only when a note sounds, its scale matches
// and the index is within 0..11. The fill fraction never drops below 0.18: 22 / 127 ≈ 0.17 is
// raised to 0.18, 64 / 127 is kept, 500 clamps to 1, and NaN gives 0.18.
TEST (EditorPianoKeyboardRules, LiveValuesThatWouldIndexPastTheKeysAreClampedOrSkipped)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    struct RootCase { float raw; int root; };
    for (auto c : { RootCase { 0.0f, 0 }, RootCase { 5.7f, 5 }, RootCase { 11.0f, 11 }, RootCase { 37.0f, 11 },
                    RootCase { -3.0f, 0 }, RootCase { nan, 0 }, RootCase { inf, 0 }, RootCase { -inf, 0 } })
        EXPECT_EQ (Keyboard::rootOf (c.raw), c.root) << c.raw;

    struct SoundCase { int note, scale, index, key; const char* what; };
    const SoundCase sounds[] = {
        { 64, 0, 4, 4, "sounding in this scale" },
        { -1, 0, 4, -1, "nothing sounding, stale index" },
        { 64, 1, 4, -1, "sounding in the other scale" },
        { 64, 0, 12, -1, "index past the keys" },
        { 64, 0, -1, -1, "negative index" },
    };
    for (auto& c : sounds)
        EXPECT_EQ (Keyboard::soundingKeyOf (c.note, c.scale, c.index, 0), c.key) << c.what;

    struct VelocityCase { float velocity; float fill; };
    for (auto c : { VelocityCase { Keyboard::velocityFraction (1), 0.18f }, VelocityCase { Keyboard::velocityFraction (22), 0.18f },
                    VelocityCase { Keyboard::velocityFraction (64), 64.0f / 127.0f }, VelocityCase { Keyboard::velocityFraction (127), 1.0f },
                    VelocityCase { Keyboard::velocityFraction (500), 1.0f }, VelocityCase { Keyboard::velocityFraction (-9), 0.18f },
                    VelocityCase { nan, 0.18f } })
        EXPECT_FLOAT_EQ (Keyboard::velocityFillFraction (c.velocity), c.fill) << c.velocity;
}

// The keyboard created earlier follows later parameter changes without any call on it.
TEST_F (EditorPianoKeyboard, FollowsItsParameters)
{
    widgettest::setPlain (processor, "aNote3", 1.0f);
    auto keyboard = makeKeyboard();
    EXPECT_TRUE (keyboard->isNoteOn (3));
    EXPECT_FALSE (keyboard->isNoteOn (4));

    widgettest::setPlain (processor, "aNote4", 1.0f);
    widgettest::setPlain (processor, "aNote3", 0.0f);
    EXPECT_FALSE (keyboard->isNoteOn (3));
    EXPECT_TRUE (keyboard->isNoteOn (4));
}

// With root C#, key 0 is the black key at the left margin. A left press switches aNote0 on and a
// right press switches the already-on aNote1 off, each as one complete gesture. Presses in the
// margins log nothing. The final press on C# turns aNote0 back off, so no note is left on.
TEST_F (EditorPianoKeyboard, AClickOfAnyButtonIsOneGestureAndTheMarginsDoNothing)
{
    widgettest::setPlain (processor, "aRoot", 1.0f);
    widgettest::setPlain (processor, "aNote1", 1.0f);
    auto keyboard = makeKeyboard();
    widgettest::GestureLog log (processor);

    widgettest::press (*keyboard, 5.0f, 20.0f); // the black C# at the left margin
    EXPECT_EQ (log.events, widgettest::completeGesture ("aNote0", "1"));

    log.events.clear();
    widgettest::rightPress (*keyboard, 10.0f, 60.0f); // the white D below it, switched off again
    EXPECT_EQ (log.events, widgettest::completeGesture ("aNote1", "0"));

    log.events.clear();
    widgettest::press (*keyboard, 2.0f, 40.0f);
    widgettest::press (*keyboard, 70.0f, 77.0f);
    widgettest::press (*keyboard, 147.0f, 40.0f);
    EXPECT_TRUE (log.events.empty());

    // Every key can be switched off.
    widgettest::press (*keyboard, 5.0f, 20.0f);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (widgettest::plain (processor, params::noteId ('a', i)), 0.0f) << i;
}

// A NaN root lays out as C and 40 as B. With root B, the top-right point is key 11, the A#.
TEST_F (EditorPianoKeyboard, AForeignRootValueLaysTheKeysOutSafely)
{
    auto keyboard = makeKeyboard();
    auto* root = processor.apvts.getRawParameterValue ("aRoot");

    // Not a number reads as C: the leftmost bottom slot is key 0.
    root->store (std::numeric_limits<float>::quiet_NaN());
    widgettest::press (*keyboard, 10.0f, 60.0f);
    EXPECT_EQ (widgettest::plain (processor, "aNote0"), 1.0f);

    // Past the table reads as B: the rightmost top is the A# (key 11).
    root->store (40.0f);
    widgettest::press (*keyboard, 144.0f, 20.0f);
    EXPECT_EQ (widgettest::plain (processor, "aNote11"), 1.0f);

    // Paints with an index past the keys and a negative velocity; the snapshot must still produce
    // an image.
    processor.soundingNote = 60;
    processor.lastNoteIndex = 1000;
    processor.lastVelocity = -40;
    auto image = widgettest::snapshot (*keyboard);
    EXPECT_FALSE (image.isNull());
}

// Only C is on, so it shows the purple accent, the off D stays dark, and E glows because it
// sounds.
TEST_F (EditorPianoKeyboard, EnabledKeysInTheAccentAndTheSoundingKeyGreenByVelocity)
{
    widgettest::setPlain (processor, "aNote0", 1.0f); // C on
    auto keyboard = makeKeyboard();

    // E (key 4, body x 46..64, y 6..74) sounds though it is off, at velocity 22: 18 % fill from below.
    sound (0, 4, 22);
    auto soft = widgettest::snapshot (*keyboard);
    sound (0, 4, 127);
    auto loud = widgettest::snapshot (*keyboard);

    auto c = uitest::at (soft, 15, 40);
    EXPECT_GT (c.getBlue(), c.getGreen() + 60) << "C in purple";
    EXPECT_GT (c.getRed(), c.getGreen() + 40);

    EXPECT_LT (uitest::at (soft, 35, 60).getBrightness(), 0.25f) << "D off: dark";

    EXPECT_TRUE (greenish (uitest::at (soft, 49, 71), 8)) << "bottom of E filled";
    EXPECT_FALSE (greenish (uitest::at (soft, 55, 30), 8)) << "upper E not filled at velocity 22";
    EXPECT_TRUE (greenish (uitest::at (loud, 55, 30), 8)) << "velocity 127 fills the whole key";

    // The green bloom reaches the neighbouring key's edge.
    auto bloomed = uitest::at (loud, 43, 60);
    processor.soundingNote = -1;
    auto quiet = widgettest::snapshot (*keyboard);
    EXPECT_GT (bloomed.getGreen(), uitest::at (quiet, 43, 60).getGreen() + 4);

    // Nothing sounding: no green on E even though lastNoteIndex still names it.
    EXPECT_FALSE (greenish (uitest::at (quiet, 49, 71), 4));

    // A note in scale B lights nothing on scale A's keyboard.
    sound (1, 4, 127);
    EXPECT_FALSE (greenish (uitest::at (widgettest::snapshot (*keyboard), 55, 30), 4));
}

// The black key's own fill must stay green on top of its glow, while the glow shows on the white
// keys on both sides.
TEST_F (EditorPianoKeyboard, ASoundingBlackKeyIsDrawnOverItsOwnBloom)
{
    auto keyboard = makeKeyboard();
    sound (0, 1, 127); // C#, body x 18.8..31.2, y 5..47

    auto image = widgettest::snapshot (*keyboard);
    EXPECT_TRUE (greenish (uitest::at (image, 25, 30), 8)) << "C# filled green";

    // The bloom spreads over C and D next to it.
    processor.soundingNote = -1;
    auto quiet = widgettest::snapshot (*keyboard);
    EXPECT_GT (uitest::at (image, 15, 30).getGreen(), uitest::at (quiet, 15, 30).getGreen() + 4);
    EXPECT_GT (uitest::at (image, 35, 30).getGreen(), uitest::at (quiet, 35, 30).getGreen() + 4);
}
