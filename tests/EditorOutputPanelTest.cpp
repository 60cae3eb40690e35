/*
 * Tests the output chooser of the output panel: the pure rules that list rows, map between list
 * ids and output choice strings, parse the transpose field and lay out the controls, then a live
 * ui::OutputPanel over fake MIDI devices. The ids follow one scheme: 1 to 10 are the synth
 * flavours, 50 is MIDI to DAW in a plug-in, 100 plus an index names a device and 0 means no item
 * chosen. A pick flows from the combo box's change notification into the processor's synthOn,
 * flavour and midiOutputTarget, while device rescans, state restores and editor ticks move the
 * list the other way. Several tests hinge on when each side catches up, relative to message
 * dispatch and to ticks.
 */
#include "EditorHarness.h"
#include "EditorWidgetSupport.h"
#include "UiPixels.h"

#include "editor/OutputPanel.h"
#include "sound/OutputRouting.h"
#include "support/FakeMidiDevices.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>

namespace
{
using Rows = std::vector<juce::String>;

// These flavour rows, ids 1 to 10 under two headers, appear in this order in every list.
const Rows flavourRows { "[SYNTH]", "1 Warm Pad", "2 Soft Saw", "3 Pure Sine", "4 Triangle",
                         "[INSTRUMENT]", "5 Piano", "6 E-Piano", "7 Organ", "8 Strings", "9 Pluck", "10 Bells" };

Rows concat (Rows a, const Rows& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// Renders rows as text, headers in brackets and other rows as id and name, so whole lists compare
// in one EXPECT_EQ.
Rows describe (const std::vector<ui::OutputListRow>& rows)
{
    Rows out;
    for (const auto& r : rows)
        out.push_back (r.header ? "[" + r.text + "]" : juce::String (r.id) + " " + r.text);
    return out;
}

// What the combo box itself holds, headers included, in order.
Rows describe (juce::ComboBox& box)
{
    Rows out;
    // The iterator also visits section headers, so the strings come out in the same format as the
    // rule rows.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        out.push_back (item.isSectionHeader ? "[" + item.text + "]" : juce::String (item.itemID) + " " + item.text);
    }
    return out;
}

// Each pair is a device name and its identifier.
juce::Array<juce::MidiDeviceInfo> devices (std::initializer_list<std::pair<const char*, const char*>> list)
{
    juce::Array<juce::MidiDeviceInfo> out;
    for (const auto& [name, id] : list)
        out.add ({ name, id });
    return out;
}

using Access = OutputPanelTestAccess;
}

TEST (EditorOutputListRules, RowsForStandAloneAndPlugIn)
{
    struct Case { const char* what; bool standalone; juce::Array<juce::MidiDeviceInfo> devices; Rows rows; };
    // Devices get id 100 plus their position; one with an empty name is left out but still uses up
    // its index, so Synth C is 102; a plug-in puts MIDI to DAW first and lists no devices.
    const Case cases[] = {
        { "stand-alone, no devices", true, {}, flavourRows },
        { "plug-in, no devices", false, {}, concat ({ "50 MIDI to DAW" }, flavourRows) },
        { "stand-alone, two devices", true, devices ({ { "Synth A", "a" }, { "Synth B", "b" } }),
          concat (flavourRows, { "[MIDI]", "100 Synth A", "101 Synth B" }) },
        { "an empty name keeps its index", true, devices ({ { "Synth A", "a" }, { "", "x" }, { "Synth C", "c" } }),
          concat (flavourRows, { "[MIDI]", "100 Synth A", "102 Synth C" }) },
        { "a plug-in lists no devices", false, devices ({ { "Synth A", "a" } }), concat ({ "50 MIDI to DAW" }, flavourRows) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (describe (ui::outputListRows (c.standalone, c.devices)), c.rows) << c.what;
}

TEST (EditorOutputListRules, SelectionAndChoiceForEachId)
{
    const auto two = devices ({ { "Synth A", "a" }, { "Synth B", "b" } });

    struct Selection { const char* what; bool standalone, synthOn; const char* choice; int id; };
    // A flavour choice, either synth-prefixed or a bare name such as piano, selects its id only
    // while synthOn; other text is matched against device identifiers, and no match gives 0 in the
    // app.
    const Selection selections[] = {
        // In the app with nothing in force, nothing is shown chosen: a pick of any item applies it.
        { "stand-alone, nothing chosen", true, false, "", 0 },
        { "plug-in, nothing chosen", false, false, "", 50 },
        { "piano on", true, true, "piano", 5 },
        { "bells in a plug-in", false, true, "synth:bells", 10 },
        { "a flavour id while the engine is off", true, false, "synth:saw", 0 },
        { "second device", true, false, "b", 101 },
        { "a device no longer listed", true, false, "gone", 0 },
    };
    for (const auto& s : selections)
        EXPECT_EQ (ui::outputListSelection (s.standalone, s.synthOn, s.choice, two), s.id) << s.what;

    struct Choice { int id; const char* choice; };
    // The reverse map: 1 is plain synth, 2 to 10 give the flavour's choice string, 100 plus i
    // gives that device's identifier; 50, ids out of range and 102, past the two devices, give an
    // empty choice.
    const Choice choices[] = { { 1, "synth" }, { 2, "synth:saw" }, { 5, "piano" }, { 10, "synth:bells" },
                               { 50, "" }, { 0, "" }, { -1, "" }, { 11, "" }, { 99, "" },
                               { 100, "a" }, { 101, "b" }, { 102, "" } /* stale index */ };
    for (const auto& c : choices)
        EXPECT_EQ (ui::outputChoiceForId (c.id, two), juce::String (c.choice)) << c.id;

    // Identifiers are compared in order and names are ignored: a rename still matches, a swapped
    // or shorter list does not.
    EXPECT_TRUE (ui::sameDeviceIdentifiers (two, devices ({ { "Renamed", "a" }, { "Synth B", "b" } })));
    EXPECT_FALSE (ui::sameDeviceIdentifiers (two, devices ({ { "Synth B", "b" }, { "Synth A", "a" } })));
    EXPECT_FALSE (ui::sameDeviceIdentifiers (two, devices ({ { "Synth A", "a" } })));
}

TEST (EditorOutputListRules, TransposeTextTable)
{
    struct Case { const char* text; int semitones; };
    // Digits come from the first run after at most one minus sign and other characters are
    // dropped, so 1 2 joins to 12 and a-b5 still reads -5; saturation stops at -INT_MAX, not
    // INT_MIN.
    const Case cases[] = {
        { "+5 st", 5 }, { "-30", -30 }, { "abc", 0 }, { "", 0 }, { "-", 0 }, { "7 st", 7 },
        { "--3", 0 },                 // a second minus
        { "-3-4", -3 }, { "5-", 5 },  // a minus after the digits ends the number
        { "1 2", 12 }, { "a-b5", -5 },
        { "1234567890123456789012345678901234567890", INT_MAX }, // saturates
        { "-1234567890123456789012345678901234567890", -INT_MAX },
        // A fraction ends the digit run and rounds as the field shows values: halves away from zero.
        { "7.9 st", 8 }, { "7.4", 7 }, { "7.5", 8 }, { "-7.5", -8 }, { "-7.49", -7 }, { "7.", 7 },
        { ".5", 1 }, { "-.4", 0 }, { "1 2.5", 13 }, { "7.4.9", 7 }, { "7.-3", 7 }, { "23.6 st", 24 },
        { "1234567890123456789012345678901234567890.9", INT_MAX },
        // A comma between digits is a decimal comma; anywhere else it is dropped as before.
        { "7,5", 8 }, { "7,4 st", 7 }, { "-7,5", -8 }, { "7,5,9", 8 }, { ",5", 5 }, { "7,", 7 }, { "1, 2", 12 },
        // The minus sign, an en dash (what typographic substitution makes of a typed minus) and the
        // small and full-width hyphen-minus are a minus, by the same rules.
        { u8"−7", -7 }, { u8"−7,5", -8 }, { u8"−7.49", -7 }, { u8"− 7 st", -7 },
        { u8"–7", -7 }, { u8"–7,5", -8 }, { u8"－7", -7 }, { u8"－7,5", -8 }, { u8"﹣7", -7 },
        { u8"−-3", 0 }, { u8"−–3", 0 }, { u8"5−3", 5 }, { u8"7.–3", 7 },
        // Other dashes are not minus signs and are still dropped.
        { u8"—7", 7 }, { u8"‒7", 7 }, { u8"‐7", 7 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ui::parseTransposeText (juce::String::fromUTF8 (c.text)), c.semitones) << c.text;

    // The shown text rounds halves away from zero as well: 2.5 shows 3 st, -2.5 shows -3 st.
    EXPECT_EQ (ui::transposeText (0.0f), "0 st");
    EXPECT_EQ (ui::transposeText (-12.0f), "-12 st");
    EXPECT_EQ (ui::transposeText (2.5f), "3 st");
    EXPECT_EQ (ui::transposeText (-2.5f), "-3 st");
}

TEST (EditorOutputListRules, LayoutCentresTheControls)
{
    struct Case { int width; bool on; int x0; };
    // With the engine on, the group is 146 px (knob, level knob at +76, 12 px meter at +134),
    // otherwise 46; it is centred by integer division and never starts left of 0: (180 - 146) / 2
    // = 17, (180 - 46) / 2 = 67, and 100, 45 and 47 px all give 0.
    const Case cases[] = { { 180, true, 17 }, { 180, false, 67 }, { 100, true, 0 }, { 45, false, 0 }, { 47, false, 0 } };

    for (const auto& c : cases)
    {
        const auto l = ui::outputPanelLayout (c.width, c.on);
        EXPECT_EQ (l.outputBox, juce::Rectangle<int> (0, 0, c.width, 26));
        EXPECT_EQ (l.transposeKnob, juce::Rectangle<int> (c.x0, 34, 46, 46)) << c.width << " " << c.on;
        // The 62 px label reaches 8 px past the 46 px knob on each side.
        EXPECT_EQ (l.transposeLabel, juce::Rectangle<int> (c.x0 - 8, 90, 62, 14));
        EXPECT_EQ (l.levelKnob, c.on ? juce::Rectangle<int> (c.x0 + 76, 34, 46, 46) : juce::Rectangle<int>());
        EXPECT_EQ (l.meter, c.on ? juce::Rectangle<int> (c.x0 + 134, 36, 12, 42) : juce::Rectangle<int>());
    }
}

struct EditorOutputPanel : ::testing::Test
{
    uitest::HardwareLookAndFeelScope lookAndFeel;
    // The panel names the fake devices Device alpha and Device beta, with identifiers alpha and
    // beta; the fake is installed before the processor is made.
    FakeMidiDevices fake { "alpha", "beta" };
    ScopedFakeMidiDevices installed { fake };
    std::unique_ptr<VeskAudioProcessor> processor = widgettest::makeProcessor();

    std::unique_ptr<ui::OutputPanel> makePanel()
    {
        auto panel = std::make_unique<ui::OutputPanel> (*processor);
        panel->setBounds (0, 0, 220, 300);
        return panel;
    }

    static void choose (ui::OutputPanel& panel, int id)
    {
        // A synchronous notification runs the box's change handler at once, as a pick from the
        // list does.
        Access::box (panel).setSelectedId (id, juce::sendNotificationSync);
    }

    static void ticks (ui::OutputPanel& panel, int n)
    {
        for (int i = 0; i < n; ++i)
            panel.tickDeviceRescan();
    }
};

TEST_F (EditorOutputPanel, StandAloneListsDevicesAndRoutesTheChoice)
{
    auto panel = makePanel();
    auto& box = Access::box (*panel);

    EXPECT_EQ (describe (box), concat (flavourRows, { "[MIDI]", "100 Device alpha", "101 Device beta" }));
    EXPECT_EQ (box.getSelectedId(), 1); // the stand-alone engine starts on Warm Pad

    // Picking a device turns the synth off, makes it the target and opens it once through the
    // fake.
    choose (*panel, 101);
    EXPECT_FALSE (processor->synthOn.load());
    EXPECT_EQ (processor->midiOutputTarget.getDeviceId(), "beta");
    EXPECT_EQ (fake.device ("beta").opened, 1);

    // Id 6 is flavour index 5, list ids being flavour indices plus 1; choosing the engine clears
    // the device target.
    choose (*panel, 6);
    EXPECT_TRUE (processor->synthOn.load());
    EXPECT_EQ (processor->flavour.load(), 5);
    EXPECT_EQ (processor->midiOutputTarget.getDeviceId(), "");

    // A rebuild shows what is in force.
    choose (*panel, 100);
    panel->buildOutputBox();
    EXPECT_EQ (box.getSelectedId(), 100);
}

TEST_F (EditorOutputPanel, NoDevicesNoMidiSection)
{
    // A scoped fake with no devices replaces the fixture's while this panel is built.
    FakeMidiDevices none {};
    ScopedFakeMidiDevices empty { none };
    auto panel = makePanel();
    EXPECT_EQ (describe (Access::box (*panel)), flavourRows);
}

TEST_F (EditorOutputPanel, PlugInOffersMidiToDaw)
{
    // The processor is replaced before any panel refers to it; the VST3 wrapper type makes it a
    // plug-in, which starts on MIDI to DAW.
    processor = widgettest::makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    auto panel = makePanel();
    auto& box = Access::box (*panel);

    EXPECT_EQ (describe (box), concat ({ "50 MIDI to DAW" }, flavourRows));
    EXPECT_EQ (box.getSelectedId(), 50);

    // Id 2 is flavour index 1, Soft Saw.
    choose (*panel, 2);
    EXPECT_TRUE (processor->synthOn.load());
    EXPECT_EQ (processor->flavour.load(), 1);

    choose (*panel, 50);
    EXPECT_FALSE (processor->synthOn.load());
    EXPECT_EQ (processor->midiOutputTarget.getDeviceId(), "");

    // The rescan is the stand-alone app's only.
    ticks (*panel, 100);
    EXPECT_EQ (fake.device ("alpha").opened, 0);
    EXPECT_EQ (describe (box), concat ({ "50 MIDI to DAW" }, flavourRows));
}

TEST_F (EditorOutputPanel, VanishedDeviceFallsBackOnTheRescanWithoutApplying)
{
    auto panel = makePanel();
    auto& box = Access::box (*panel);
    choose (*panel, 101);

    // A nameless device appears and beta goes away; the list does not change until the countdown
    // of rescanTicks runs out.
    fake.plugIn ("", "nameless");
    fake.unplug ("beta");

    ticks (*panel, ui::OutputPanel::rescanTicks - 1);
    // 12 selectable items, the ten flavours and the two devices; headers are not counted.
    EXPECT_EQ (box.getNumItems(), 12); // not yet looked
    ticks (*panel, 1);

    EXPECT_EQ (describe (box), concat (flavourRows, { "[MIDI]", "100 Device alpha" }));
    // beta was in force, so the box falls back to no selection, while the processor keeps its
    // target, the synth stays off and the countdown restarts.
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_FALSE (processor->synthOn.load());
    EXPECT_EQ (processor->midiOutputTarget.getDeviceId(), "beta"); // kept until the user chooses again
    EXPECT_EQ (Access::countdown (*panel), ui::OutputPanel::rescanTicks);

    // The same list again: no rebuild, the user's pick stays.
    box.setSelectedId (3, juce::dontSendNotification);
    ticks (*panel, ui::OutputPanel::rescanTicks);
    EXPECT_EQ (box.getSelectedId(), 3);
}

// Each way the app comes to have no output in force: the list shows no item chosen and says that
// nothing plays, and a pick of any item, Warm Pad too, puts it into force.
TEST_F (EditorOutputPanel, WithNothingInForceNoItemIsShownAndAnyPickApplies)
{
    // Builds a saved state whose standaloneOutput attribute holds the given text by saving a
    // processor that chose alpha and editing the XML; JUCE's binary XML has an 8-byte header
    // before the text and a terminating zero after it, hence +8 and -9, and copyXmlToBinary wraps
    // the edited text again.
    const auto stateWith = [] (const juce::String& output)
    {
        juce::MemoryBlock block;
        auto other = widgettest::makeProcessor();
        other->chooseOutput ("alpha");
        other->getStateInformation (block);
        other->chooseOutput ({});
        const auto text = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9)
                              .replace ("standaloneOutput=\"alpha\"", "standaloneOutput=\"" + output + "\"");
        juce::MemoryBlock edited;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (text), edited);
        return edited;
    };

    struct Case { const char* what; std::function<void (EditorOutputPanel&, std::unique_ptr<ui::OutputPanel>&)> reach; };
    // The cases share the fixture's fake and change it: the third leaves alpha refusing to open
    // and the fourth unplugs beta, so reordering them changes what later cases meet.
    const Case cases[] = {
        { "a state with no output", [&] (EditorOutputPanel& t, std::unique_ptr<ui::OutputPanel>& panel) {
              const auto block = stateWith ({});
              t.processor->setStateInformation (block.getData(), (int) block.getSize());
              panel = t.makePanel(); } },
        { "a state naming a device that is gone", [&] (EditorOutputPanel& t, std::unique_ptr<ui::OutputPanel>& panel) {
              const auto block = stateWith ("unplugged since");
              t.processor->setStateInformation (block.getData(), (int) block.getSize());
              panel = t.makePanel(); } },
        { "a device that fails to open", [] (EditorOutputPanel& t, std::unique_ptr<ui::OutputPanel>& panel) {
              panel = t.makePanel();
              // A no-op failure handler, since this case does not check the report.
              panel->onDeviceOpenFailed = [] (const juce::String&) {};
              t.fake.refuseToOpen ("alpha");
              choose (*panel, 100); } },
        { "the device in force unplugged, then the rescan", [] (EditorOutputPanel& t, std::unique_ptr<ui::OutputPanel>& panel) {
              panel = t.makePanel();
              choose (*panel, 101);
              t.fake.unplug ("beta");
              ticks (*panel, ui::OutputPanel::rescanTicks); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case gets a fresh processor; the previous panel, which referred to the old one, was
        // destroyed at the end of the last iteration.
        processor = widgettest::makeProcessor();
        std::unique_ptr<ui::OutputPanel> panel;
        c.reach (*this, panel);
        auto& box = Access::box (*panel);

        ASSERT_FALSE (processor->synthOn.load());
        EXPECT_EQ (box.getSelectedId(), 0);
        EXPECT_TRUE (box.getTextWhenNothingSelected().containsIgnoreCase ("silent"));

        // The text is painted where an item's name would be.
        const auto image = widgettest::snapshot (box);
        // Counts bright pixels in the left half of the box, 4 px in from top and bottom and past 6
        // px from the left, where an item's name would sit; more than 20 shows the text was drawn.
        int bright = 0;
        for (int y = 4; y < box.getHeight() - 4; ++y)
            for (int x = 6; x < box.getWidth() / 2; ++x)
                bright += image.getPixelAt (x, y).getBrightness() > 0.4f ? 1 : 0;
        EXPECT_GT (bright, 20);

        // Picking id 1 applies Warm Pad, flavour 0, with no device target.
        choose (*panel, 1);
        EXPECT_TRUE (processor->synthOn.load());
        EXPECT_EQ (processor->flavour.load(), 0);
        EXPECT_EQ (processor->midiOutputTarget.getDeviceId(), "");
        EXPECT_EQ (box.getSelectedId(), 1);
    }
}

TEST_F (EditorOutputPanel, DeviceThatFailsToOpenIsReportedAndNotShownChosen)
{
    auto panel = makePanel();
    juce::StringArray reported;
    panel->onDeviceOpenFailed = [&] (const juce::String& name) { reported.add (name); };

    fake.refuseToOpen ("beta");
    choose (*panel, 101);

    // The failure is reported with the device's display name; the synth stays off, the target
    // stays empty and the box shows no item.
    EXPECT_EQ (reported, juce::StringArray ("Device beta"));
    EXPECT_FALSE (processor->synthOn.load());
    EXPECT_EQ (processor->midiOutputTarget.getDeviceId(), "");
    EXPECT_EQ (Access::box (*panel).getSelectedId(), 0);

    // A device that opens says nothing.
    choose (*panel, 100);
    EXPECT_EQ (reported.size(), 1);
    EXPECT_EQ (Access::box (*panel).getSelectedId(), 100);
}

// A host restoring from its own thread leaves the device waiting for the message loop; the
// user's pick in the list before then wins, and the device is never opened.
TEST_F (EditorOutputPanel, APickReplacesAChoiceARestoreLeftWaiting)
{
    auto other = widgettest::makeProcessor();
    // Applying alpha on another processor opens the fake device once and yields a state that names
    // it.
    vesk::applyOutputChoice ("alpha", other->synthOn, other->flavour, other->midiOutputTarget, true);
    juce::MemoryBlock block;
    other->getStateInformation (block);
    other.reset();

    auto panel = makePanel();
    std::thread host ([&] { processor->setStateInformation (block.getData(), (int) block.getSize()); });
    host.join();

    // The pick of Bells, id 10, comes before the queued restore runs; after dispatch the synth
    // plays flavour 9 and alpha has no second open.
    choose (*panel, 10);
    testsupport::dispatchPendingMessages();

    EXPECT_TRUE (processor->synthOn.load());
    EXPECT_EQ (processor->flavour.load(), 9);
    EXPECT_EQ (fake.device ("alpha").opened, 1) << "only by the other processor";
}

// A host's preset or undo recalls a state while the editor is open: the list shows the OUTPUT
// then in force at the next tick, as a freshly built list does, and a pick after it stays picked.
TEST_F (EditorOutputPanel, TheListShowsARecalledOutputAtTheNextTick)
{
    using Wrapper = juce::AudioProcessor::WrapperType;
    constexpr auto plugIn = juce::AudioProcessor::wrapperType_VST3;
    constexpr auto standAlone = juce::AudioProcessor::wrapperType_Standalone;

    struct Case { const char* what; Wrapper type; const char* before; const char* recalled; int shown, picked; };
    const Case cases[] = {
        { "plug-in: synth over MIDI to DAW", plugIn, "", "synth", 1, 50 },
        { "plug-in: nothing over Warm Pad", plugIn, "synth", "", 50, 3 },
        { "plug-in: Bells over Soft Saw", plugIn, "synth:saw", "synth:bells", 10, 2 },
        { "stand-alone: a device over the engine", standAlone, "synth", "beta", 101, 100 },
        { "stand-alone: the engine over a device", standAlone, "alpha", "synth:organ", 7, 101 },
        { "stand-alone: another device", standAlone, "alpha", "beta", 101, 4 },
        { "stand-alone: nothing over a device", standAlone, "alpha", "", 0, 9 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryBlock state;
        {
            // The recalled state comes from another processor in its own scope, gone before the
            // editor opens.
            auto other = widgettest::makeProcessor (c.type);
            other->chooseOutput (c.recalled);
            other->getStateInformation (state);
        }

        editortest::Fixture f (c.type);
        f.processor->chooseOutput (c.before);
        auto& e = f.open();
        auto& box = Access::box (e.outputPanel);
        // Kept to show that the recall alone does not move the selection.
        const auto before = box.getSelectedId();

        f.processor->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (box.getSelectedId(), before) << "not before the tick";
        // One editor tick brings the list to what is in force, the same id a freshly built panel
        // selects.
        e.timerCallback();
        EXPECT_EQ (box.getSelectedId(), c.shown);
        ui::OutputPanel fresh (*f.processor);
        EXPECT_EQ (box.getSelectedId(), Access::box (fresh).getSelectedId());

        choose (e.outputPanel, c.picked);
        // Later ticks must not pull the selection back, and the processor's choice must match the
        // picked id.
        for (int i = 0; i < 3; ++i)
            e.timerCallback();
        EXPECT_EQ (box.getSelectedId(), c.picked);
        EXPECT_EQ (f.processor->outputChoice(), ui::outputChoiceForId (c.picked, Access::devices (e.outputPanel)));
    }
}

// A host restoring from its own thread: the choice goes into force when the message loop takes
// it, and the list follows at the tick after that.
TEST_F (EditorOutputPanel, TheListFollowsAChoiceHandedOverFromAHostThread)
{
    juce::MemoryBlock state;
    {
        auto other = widgettest::makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        other->chooseOutput ("synth:pluck");
        other->getStateInformation (state);
    }

    editortest::Fixture f (juce::AudioProcessor::wrapperType_VST3);
    auto& e = f.open();
    auto& box = Access::box (e.outputPanel);
    // A plug-in editor opens on MIDI to DAW.
    ASSERT_EQ (box.getSelectedId(), ui::outputIdMidiToDaw);

    std::thread host ([&] { f.processor->setStateInformation (state.getData(), (int) state.getSize()); });
    host.join();

    // The restore is still queued, so the tick finds nothing new in force.
    e.timerCallback();
    EXPECT_FALSE (f.processor->synthOn.load());
    EXPECT_EQ (box.getSelectedId(), ui::outputIdMidiToDaw) << "still waiting, not in force";

    testsupport::dispatchPendingMessages();
    e.timerCallback();
    EXPECT_TRUE (f.processor->synthOn.load());
    // Pluck is list id 9.
    EXPECT_EQ (box.getSelectedId(), 9);
}

TEST_F (EditorOutputPanel, TransposeFieldAppliesTypedTextAsOneGesture)
{
    auto panel = makePanel();
    auto& field = Access::field (*panel);
    widgettest::GestureLog host { *processor };
    EXPECT_EQ (field.getText(), "0 st");

    struct Case { const char* text; float value; const char* shown; };
    // The field rounds as the parser does and clamps to -24..24, so -30 and the long number land
    // at the ends; each entry runs as one begin-end gesture and the field then shows the value in
    // force.
    const Case cases[] = { { "+5 st", 5.0f, "5 st" }, { "-30", -24.0f, "-24 st" }, { "abc", 0.0f, "0 st" },
                           { "1234567890123456789012345678901234567890", 24.0f, "24 st" },
                           { "7.9 st", 8.0f, "8 st" }, { "-7.5", -8.0f, "-8 st" }, { "7,5", 8.0f, "8 st" },
                           { u8"−7,5", -8.0f, "-8 st" } };

    for (const auto& c : cases)
    {
        host.events.clear();
        field.setText (juce::String::fromUTF8 (c.text), juce::sendNotificationSync);
        EXPECT_EQ (host.events.front(), "begin transpose") << c.text;
        EXPECT_EQ (host.events.back(), "end transpose") << c.text;
        EXPECT_FLOAT_EQ (processor->apvts.getRawParameterValue ("transpose")->load(), c.value) << c.text;
        EXPECT_EQ (field.getText(), c.shown) << c.text;
    }

    // Text that leaves the value where it was still shows the value in force.
    field.setText ("99", juce::sendNotificationSync);
    EXPECT_EQ (field.getText(), "24 st");
    widgettest::setPlain (*processor, "transpose", 0.0f);
    // The text nothing parses as 0, the value already in force, yet the field still replaces it
    // with 0 st.
    field.setText ("nothing", juce::sendNotificationSync);
    EXPECT_EQ (field.getText(), "0 st");

    // A change from elsewhere rewrites the field.
    widgettest::setPlain (*processor, "transpose", -12.0f);
    // A parameter change from setPlain reaches the field with no tick in between.
    EXPECT_EQ (field.getText(), "-12 st");
}

TEST_F (EditorOutputPanel, LevelKnobFollowsTheEngineAtTheNextPaint)
{
    auto panel = makePanel();
    auto& level = Access::levelKnob (*panel);
    // The panel reads synthOn while painting: with the engine on, the level knob shows and the 146
    // px group is centred at (220 - 146) / 2 = 37, the meter at 37 + 134 = 171.
    juce::Image image (juce::Image::ARGB, 220, 300, true);

    {
        juce::Graphics g (image);
        panel->paint (g);
    }
    EXPECT_TRUE (level.isVisible());
    EXPECT_EQ (Access::transposeKnob (*panel).getX(), (220 - 146) / 2);
    EXPECT_EQ (Access::meterArea (*panel), juce::Rectangle<int> ((220 - 146) / 2 + 134, 36, 12, 42));

    // With the engine off, the next paint hides the level knob and recentres the 46 px transpose
    // knob at (220 - 46) / 2 = 87.
    processor->synthOn.store (false);
    {
        juce::Graphics g (image);
        panel->paint (g);
    }
    EXPECT_FALSE (level.isVisible());
    EXPECT_EQ (Access::transposeKnob (*panel).getX(), (220 - 46) / 2);
}
