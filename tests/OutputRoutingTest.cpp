/*
 * Tests how an output choice string routes the processor's sound: a flavour id turns the built-in
 * synth on and picks a flavour, while any other text turns the synth off and hands the text to the
 * target as a device id. The Routing fixture installs two fake devices. Each test applies choices
 * through applyOutputChoice and reads them back through currentOutputChoice, checking the synth
 * flag, the flavour number and the target's device id together. The fakes record each open, close
 * and message, so the later tests can check that a replaced, re-selected or closed device first
 * gets All Notes Off on all sixteen channels.
 */
#include "generator/PluginProcessor.h"
#include "sound/OutputRouting.h"
#include "support/FakeMidiDevices.h"

#include <gtest/gtest.h>

namespace
{
using Bytes = std::vector<juce::uint8>;

// The sixteen All Notes Off a device gets when it is replaced or closed.
std::vector<Bytes> allNotesOffOnEveryChannel()
{
    // 0xB0 | ch is the Control Change status for channel ch, and controller 0x7B with value 0 is
    // All Notes Off, so ch = 2 yields B2 7B 00. Channels 0 to 15 go in order because the tests
    // compare the vectors element by element.
    std::vector<Bytes> out;
    for (int ch = 0; ch < 16; ++ch)
        out.push_back ({ (juce::uint8) (0xb0 | ch), 0x7b, 0x00 });
    return out;
}

// The routing state of a processor, with two fake devices "alpha" and "beta" present.
struct Routing : ::testing::Test
{
    // devices comes before installed and target after it. Members are built in declaration order,
    // so the fakes exist before they are installed, and target is made after installation and
    // destroyed before the fakes are removed.
    FakeMidiDevices devices { "alpha", "beta" };
    ScopedFakeMidiDevices installed { devices };
    // These have the same types as the processor's synthOn and flavour fields, and are passed by
    // reference to applyOutputChoice and currentOutputChoice.
    std::atomic<bool> synthOn { true };
    std::atomic<int> flavour { 0 };
    vesk::MidiOutputTarget target;

    void apply (const juce::String& choice, bool allowDevice = true)
    {
        vesk::applyOutputChoice (choice, synthOn, flavour, target, allowDevice);
    }

    juce::String current() const { return vesk::currentOutputChoice (synthOn, flavour, target); }
};
} // namespace

TEST (FlavourTable, RowsInListOrder)
{
    struct Row
    {
        int category;
        const char* choice;
        const char* label;
    };

    // Row i must carry flavour i, so the list order is the flavour numbering. Category 0 holds the
    // first four synth sounds, and category 1 holds the six from piano on.
    const Row expected[] = {
        { 0, "synth", "Warm Pad" },         { 0, "synth:saw", "Soft Saw" },   { 0, "synth:sine", "Pure Sine" },
        { 0, "synth:triangle", "Triangle" }, { 1, "piano", "Piano" },          { 1, "synth:epiano", "E-Piano" },
        { 1, "synth:organ", "Organ" },       { 1, "synth:strings", "Strings" }, { 1, "synth:pluck", "Pluck" },
        { 1, "synth:bells", "Bells" },
    };

    const auto& table = vesk::flavourTable();
    ASSERT_EQ (table.size(), std::size (expected));

    for (size_t i = 0; i < table.size(); ++i)
    {
        EXPECT_EQ (table[i].flavour, (int) i);
        EXPECT_EQ (table[i].category, expected[i].category) << i;
        EXPECT_STREQ (table[i].choice, expected[i].choice);
        EXPECT_STREQ (table[i].label, expected[i].label);
        // The lookup must invert the table: each exact choice text maps back to its own row index.
        EXPECT_EQ (vesk::flavourFromChoice (expected[i].choice), (int) i);
    }

    // pianoFlavour must index the row whose choice is piano, row 4 in the list above.
    EXPECT_STREQ (table[(size_t) vesk::pianoFlavour].choice, "piano");
}

TEST (FlavourTable, OnlyExactIdsAreFlavours)
{
    // flavourFromChoice matches the whole text exactly. A change of case, a stray space, colon or
    // newline, a flavour under the wrong prefix, or a device name each give -1.
    for (const char* text : { "Synth", "synth:", "", " synth", "synth ", "synth:Bells", "synth:piano", "Piano",
                              "alpha", "synth:bells\n" })
        EXPECT_EQ (vesk::flavourFromChoice (text), -1) << '"' << text << '"';
}

TEST_F (Routing, EveryFlavourRoundTrips)
{
    for (const auto& row : vesk::flavourTable())
    {
        // These are set to values no row produces before each apply, so passing checks show that
        // apply itself set them.
        synthOn = false;
        flavour = -5;
        apply (row.choice);
        EXPECT_TRUE (synthOn.load()) << row.choice;
        EXPECT_EQ (flavour.load(), row.flavour);
        EXPECT_EQ (current(), juce::String (row.choice));
        EXPECT_TRUE (target.getDeviceId().isEmpty());
    }
}

TEST_F (Routing, AFlavourOutOfRangeReadsAsSynth)
{
    // The table has ten rows, so 10 and 12 are past its end and -1 is before it. Each reads back
    // as plain synth, the choice of row 0.
    for (int f : { 12, 10, -1 })
    {
        flavour = f;
        EXPECT_EQ (current(), "synth") << f;
    }
}

TEST_F (Routing, DeviceUnknownIdAndEmptyChoice)
{
    struct Case
    {
        const char* choice;
        bool allowDevice;
        const char* readsBack;
    };

    const Case cases[] = {
        { "alpha", true, "alpha" },
        { "beta", true, "beta" },
        { "no-such-device", true, "" },
        { "", true, "" },
        { "alpha", false, "" }, // a plug-in never opens a device of its own
        { "Synth", true, "" },
    };

    for (const auto& c : cases)
    {
        // Each case starts from organ (flavour 6) with the synth on, so the checks below show that
        // a device choice turns the synth off yet keeps flavour 6.
        apply ("synth:organ");
        apply (c.choice, c.allowDevice);
        EXPECT_FALSE (synthOn.load()) << c.choice;
        EXPECT_EQ (flavour.load(), 6) << "a device choice keeps the flavour";
        EXPECT_EQ (current(), juce::String (c.readsBack)) << c.choice;
        EXPECT_EQ (target.getDeviceId(), juce::String (c.readsBack));
    }

    // Of the two alpha cases, only the allowed one opens the device, so the count is 1.
    EXPECT_EQ (devices.device ("alpha").opened, 1);
}

TEST_F (Routing, ReplacedReselectedAndClosedDevicesGetAllNotesOff)
{
    const auto sixteen = allNotesOffOnEveryChannel();

    apply ("alpha");
    // Opening a device sends it nothing.
    EXPECT_TRUE (devices.bytesOf ("alpha").empty());

    // Replaced: the old device gets the sixteen messages at once, then is closed.
    apply ("beta");
    auto alpha = devices.device ("alpha");
    EXPECT_EQ (devices.bytesOf ("alpha"), sixteen);
    for (const auto& r : alpha.received)
        EXPECT_TRUE (r.now);
    EXPECT_EQ (alpha.closed, 1);
    EXPECT_EQ (current(), "beta");

    // Re-selected: opened a second time; the first connection gets the messages and closes.
    apply ("beta");
    auto beta = devices.device ("beta");
    EXPECT_EQ (beta.opened, 2);
    EXPECT_EQ (beta.closed, 1);
    EXPECT_EQ (devices.bytesOf ("beta"), sixteen);
    // Connection 0 is the first opening of beta, the one the re-selection replaced.
    for (const auto& r : beta.received)
        EXPECT_EQ (r.connection, 0);

    // Closed by the empty choice.
    apply ("");
    beta = devices.device ("beta");
    EXPECT_EQ (beta.closed, 2);
    // 32 = 16 from the re-selection plus 16 from the close; the second batch arrives on the second
    // connection.
    ASSERT_EQ (beta.received.size(), 32u);
    for (size_t i = 16; i < 32; ++i)
    {
        EXPECT_EQ (beta.received[i].connection, 1);
        EXPECT_EQ (beta.received[i].bytes, sixteen[i - 16]);
    }
    EXPECT_EQ (current(), "");
}

TEST_F (Routing, AFlavourClosesTheOpenDevice)
{
    apply ("alpha");
    // synth:bells is row 9, so the flavour check expects 9.
    apply ("synth:bells");

    EXPECT_EQ (devices.bytesOf ("alpha"), allNotesOffOnEveryChannel());
    EXPECT_EQ (devices.device ("alpha").closed, 1);
    EXPECT_TRUE (synthOn.load());
    EXPECT_EQ (flavour.load(), 9);
    EXPECT_EQ (current(), "synth:bells");
}

TEST_F (Routing, ADeviceThatFailsToOpenLeavesNoneAndClosesTheOld)
{
    apply ("alpha");
    // gone is not among the fakes, so opening it fails. Alpha is still sent All Notes Off and
    // closed, and no device remains.
    apply ("gone");

    EXPECT_EQ (devices.bytesOf ("alpha"), allNotesOffOnEveryChannel());
    EXPECT_EQ (devices.device ("alpha").closed, 1);
    EXPECT_FALSE (synthOn.load());
    EXPECT_EQ (current(), "");
}

// Unlike a replacement or an empty choice, destroying the processor closes its device once without
// sending All Notes Off.
TEST (RoutingProcessor, DestroyingTheProcessorSendsNothingToItsDevice)
{
    FakeMidiDevices devices { "alpha" };
    ScopedFakeMidiDevices installed { devices };

    {
        VeskAudioProcessor p;
        vesk::applyOutputChoice ("alpha", p.synthOn, p.flavour, p.midiOutputTarget, true);
        EXPECT_EQ (vesk::currentOutputChoice (p.synthOn, p.flavour, p.midiOutputTarget), "alpha");
    }

    const auto alpha = devices.device ("alpha");
    EXPECT_TRUE (alpha.received.empty());
    EXPECT_EQ (alpha.closed, 1);
}
