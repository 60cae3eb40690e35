/*
 * Paints the plugin editor's front panel through the harness fixture and checks it by pixels, then
 * drives the preset buttons and the preset save and load paths. The painting tests open an editor
 * at a given width, change processor or editor state, repaint, and either count pixels that
 * changed between two paints or count pixels near an expected colour inside a known rectangle. The
 * preset tests click buttons or call applyPresetButton, then call the editor's timerCallback by
 * hand to reach the tick where the preset snapshot is taken and later compared. The save and load
 * tests swap presetNotice for a recorder, so each notice and its confirm callback can be counted
 * and run.
 */
#include "EditorHarness.h"
#include "UiPixels.h"

#include "editor/EditorLayout.h"
#include "editor/FrontPanel.h"
#include "editor/PresetFile.h"
#include "editor/Wordmark.h"
#include "generator/FactoryPresets.h"
#include "support/ScratchFolder.h"
#include "ui/Colors.h"

#include <gtest/gtest.h>

using editortest::Fixture;

namespace
{
// Counts the pixels in area whose colour distance between a and b is above tolerance. A tolerance
// of 0 demands exact equality, and the default of 3 lets blend rounding pass. b is read at the
// same coordinates as a.
int countChanged (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int tolerance = 3)
{
    int n = 0;
    // Clips the area to the image first, so a rectangle partly off the image, such as a glow
    // region near the top edge, is read only where pixels exist.
    area = area.getIntersection (a.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (uitest::distance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > tolerance)
                ++n;

    return n;
}

// The colour expected at the lamp's centre while playing: the playing colour taken 55 % of the way
// towards white.
const auto litLamp = ui::colors::playing.interpolatedWith (juce::Colours::white, 0.55f);
} // namespace

TEST (FrontPanelPainting, HeaderAtTheDefaultAndTheMinimumWidth)
{
    // The header width F is the freeze button's x, which is width − 552. F = 368 is at least 360,
    // so the title and the word both show. F = 328 keeps the title but drops the word. F = 184 is
    // below 300, so the title goes and the lamp moves from x 283 to 119.
    struct Case { int width; int lampX; bool title, word; };
    const Case cases[] = {
        { 920, 283, true, true },   // F = 368
        { 880, 283, true, false },  // F = 328
        { 736, 119, false, false }, // F = 184
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        Fixture f;
        auto& e = f.open (c.width, 738);
        // Pins F to width − 552 before any pixel checks, so each case's expected flags follow from
        // headerLayout's thresholds.
        ASSERT_EQ (e.freezeButton.getX(), c.width - 552);

        for (const bool playing : { true, false })
        {
            SCOPED_TRACE (playing);
            f.processor->isPlaying.store (playing);
            const auto image = f.paintPanel();

            // The lamp is about 8 px wide, so its centre is sampled 4 px right of lampX on row 28.
            // It is compared with the lit mix while playing and with the unlit grey while stopped.
            const auto centre = uitest::at (image, c.lampX + 4, 28);
            if (playing)
                EXPECT_LT (uitest::distance (centre, litLamp), 30) << centre.toDisplayString (true);
            else
                EXPECT_LT (uitest::distance (centre, juce::Colour (0xff3a3d44)), 30) << centre.toDisplayString (true);

            // The title's ink between the wordmark and the lamp.
            EXPECT_EQ (uitest::countNear (image, { 135, 20, 45, 20 }, ui::colors::secondary, 30) > 5, c.title);

            // The word changes colour with the transport, and { 299, 16, 63, 28 } is its rectangle
            // at F = 368. At the narrower widths it must leave ten or fewer pixels there.
            const auto wordColour = playing ? ui::panel::playingWordColour : ui::panel::stoppedWordColour;
            EXPECT_EQ (uitest::countNear (image, { 299, 16, 63, 28 }, wordColour, 40) > 10, c.word);
        }
    }
}

TEST (FrontPanelPainting, ADimmedScaleFadesItsAccentBarButNotItsTitle)
{
    Fixture f;
    auto& e = f.open();
    // Paints scale A at full strength and then dimmed to 0.35, with nothing else changed between
    // the two paints.
    e.alphaA = 1.0f;
    const auto full = f.paintPanel();
    e.alphaA = 0.35f;
    const auto dimmed = f.paintPanel();

    // The true layout is the one with the accent bar, whose title starts 28 px further right than
    // without it. The bar's centre is purple at full strength and far from purple when dimmed.
    const auto layout = ui::panel::panelLayout (e.scaleBoundsA, true);
    const auto bar = layout.accentBar.getCentre().toInt();
    EXPECT_LT (uitest::distance (uitest::at (full, bar.x, bar.y), ui::colors::purple), 8);
    EXPECT_GT (uitest::distance (uitest::at (dimmed, bar.x, bar.y), ui::colors::purple), 60);

    // The first 80 px of the title must be unchanged, the rests caption must change, and scale B
    // must not change at all: alphaA reaches only scale A's bar and captions.
    EXPECT_EQ (countChanged (full, dimmed, layout.title.withWidth (80)), 0);
    EXPECT_GT (countChanged (full, dimmed, ui::panel::scaleCaptionAreas (e.scaleBoundsA).rests), 10);
    EXPECT_EQ (countChanged (full, dimmed, e.scaleBoundsB), 0);
}

TEST (FrontPanelPainting, APresetButtonsGlowShowsOnlyOutsideThePlate)
{
    Fixture f;
    auto& e = f.open();
    // Every preset button and FREEZE is turned off with litAmt 0, so the baseline paint has no
    // glow anywhere.
    for (auto& b : e.presetButtons)
    {
        b->setToggleState (false, juce::dontSendNotification);
        b->getProperties().set ("litAmt", 0.0);
    }
    e.freezeButton.getProperties().set ("litAmt", 0.0);
    const auto dark = f.paintPanel();

    // The kit's glow reaches about 10 px, just the gap to the plate's edge: moved up by 10 px, the
    // button's glow reaches past the plate's top.
    auto& lit = *e.presetButtons[2];
    lit.setTopLeftPosition (lit.getX(), e.presetsBounds.getY());
    const auto moved = f.paintPanel();
    lit.getProperties().set ("litAmt", 1.0);
    const auto glowing = f.paintPanel();

    // glowRegion is the area the lit button's glow may cover. Only its part above the plate's top
    // may change. The plate itself and everything below it must stay identical at tolerance 0,
    // because the plate is painted over the glow.
    const auto region = VeskAudioProcessorEditor::glowRegion (lit);
    EXPECT_EQ (countChanged (moved, glowing, e.presetsBounds, 0), 0);
    EXPECT_GT (countChanged (moved, glowing, region.withBottom (e.presetsBounds.getY()), 6), 100);
    EXPECT_EQ (countChanged (moved, glowing, moved.getBounds().withTop (e.presetsBounds.getBottom()), 0), 0);
    EXPECT_EQ (countChanged (dark, moved, dark.getBounds(), 0), 0); // unlit, the button paints nothing on the panel

    // FREEZE sits in the header: its glow shows all round it.
    e.freezeButton.getProperties().set ("litAmt", 1.0);
    const auto frozen = f.paintPanel();
    const auto fb = e.freezeButton.getBounds();
    // A 12 px strip on each side of FREEZE must change once it is lit, since no plate covers the
    // header.
    EXPECT_GT (countChanged (glowing, frozen, fb.withRight (fb.getX()).withLeft (fb.getX() - 12)), 10);
    EXPECT_GT (countChanged (glowing, frozen, fb.withLeft (fb.getRight()).withWidth (12)), 10);
}

TEST (FrontPanelPainting, RandomModeReadOutShowsThePick)
{
    Fixture f;
    auto& e = f.open();
    // Sets the interval mode's plain value to 2, the same value passed as the mode to
    // timingReadoutLayout below. updateModeVisibility is called by hand so the editor shows that
    // mode before painting.
    f.setPlain ("intervalMode", 2.0f);
    e.updateModeVisibility();

    const auto value = ui::panel::timingReadoutLayout (e.intervalSyncKnob.getBounds(), e.intervalFreeKnob.getBounds(), 2).value;
    // Returns the span between the leftmost and rightmost text-coloured pixels in the value
    // rectangle. With no ink, lo stays at the right edge and hi at the left edge, so the result is
    // negative and still below 12.
    const auto inkWidth = [&] (const juce::Image& image)
    {
        int lo = value.getRight(), hi = value.getX();
        for (int y = value.getY(); y < value.getBottom(); ++y)
            for (int x = value.getX(); x < value.getRight(); ++x)
                if (uitest::distance (image.getPixelAt (x, y), ui::colors::text) < 60)
                {
                    lo = juce::jmin (lo, x);
                    hi = juce::jmax (hi, x);
                }
        return hi - lo;
    };

    // Index −1 means no pick has been made. Index 2 reads "1/4 note" and moves the free knob's
    // pointer to 2/3, as the readout tests in the next file show.
    f.processor->randomIntervalIndex.store (-1);
    const auto none = f.paintPanel();
    f.processor->randomIntervalIndex.store (2);
    const auto picked = f.paintPanel();

    EXPECT_LT (inkWidth (none), 12);  // "-"
    EXPECT_GT (inkWidth (picked), 40); // "1/4 note"
    EXPECT_GT (countChanged (none, picked, e.intervalFreeKnob.getBounds()), 10); // the pointer moved
}

TEST (FrontPanelPainting, RepeatedPaintsBuildTheWordmarkOnce)
{
    Fixture f;
    f.open();
    f.paintPanel();
    // The count is read after the first paint has built the wordmark, so the four later paints
    // must leave it unchanged.
    const auto builds = ui::wordmark::buildCount();

    for (int i = 0; i < 4; ++i)
        f.paintPanel();

    EXPECT_EQ (ui::wordmark::buildCount(), builds);

    // The wordmark itself lands at (20, 18, 87, 21).
    const auto image = f.paintPanel();
    // The pixel at (60, 55) serves as the backdrop colour. More than 200 pixels of the logo's
    // rectangle must differ from it by over 12.
    EXPECT_GT (uitest::countDiffering (image, { 20, 18, 87, 21 }, uitest::at (image, 60, 55), 12), 200);
}

TEST (FrontPanelPainting, WritesTheWholeEditorForReview)
{
    // Renders the editor at the default width and at the minimum width, playing, with preset 4
    // applied, and writes each image as a PNG into the test output folder.
    for (const int width : { 920, 736 })
    {
        Fixture f;
        auto& e = f.open (width, 738);
        f.processor->isPlaying.store (true);
        e.applyPresetButton (4);

        // The buttons fade on their own 16 ms timers: run them out, or the old preset still glows.
        for (auto& b : e.presetButtons)
            for (int step = 0; b->isTimerRunning() && step < 1000; ++step)
                b->timerCallback();

        // Paints the editor together with its child components into a width × 738 image.
        const auto image = uitest::paint (width, 738, [&] (juce::Graphics& g) { e.paintEntireComponent (g, true); });

        // Only preset 4 is lit: preset 0, lit when the editor opened, looks as the unlit preset 1.
        const auto face = [&] (int i)
        {
            const auto r = e.presetButtons[(size_t) i]->getBounds();
            return uitest::at (image, r.getX() + 5, r.getCentreY());
        };
        EXPECT_LT (uitest::distance (face (0), face (1)), 6);
        EXPECT_GT (uitest::distance (face (4), face (1)), 40);

        const auto file = juce::File (VESK_TEST_OUTPUT_DIR).getChildFile ("front-panel-" + juce::String (width) + ".png");
        // The old PNG is deleted first because FileOutputStream writes after the end of an
        // existing file instead of replacing it.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
}

//==============================================================================
TEST (PresetButtons, AClickLightsOnlyThatButtonAndAppliesThePreset)
{
    Fixture f;
    auto& e = f.open();
    // The tempo and the resync flag are set away from what the click produces, so the click's
    // effect on both can be seen.
    f.setPlain ("internalTempo", 61.0f);
    f.processor->sweepResyncRequested.store (false);

    e.presetButtons[3]->triggerClick();
    // triggerClick is delivered asynchronously, so messages are pumped before the results are
    // checked.
    editortest::pumpMessages (60);

    EXPECT_EQ (f.processor->currentPreset.load(), 3);
    EXPECT_TRUE (f.processor->sweepResyncRequested.load());
    EXPECT_EQ (e.shownPreset, 3);
    // Applying a preset does not take its snapshot at once: the countdown is 4, and the snapshot
    // stays empty until the timer has ticked that many times.
    EXPECT_EQ (e.snapshotCountdown, 4);
    EXPECT_TRUE (e.presetSnapshot.empty());

    for (size_t i = 0; i < e.presetButtons.size(); ++i)
        EXPECT_EQ (e.presetButtons[i]->getToggleState(), i == 3) << i;

    // The parameters are the preset's, as applying it directly gives.
    Fixture reference;
    // A second fixture receives the same factory preset through presets::apply. Each ranged
    // parameter's normalised value in the clicked editor must equal the reference's.
    presets::apply (reference.processor->apvts, presets::factory()[3]);
    for (auto* p : f.processor->getParameters())
    {
        if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            EXPECT_FLOAT_EQ (r->getValue(), reference.processor->apvts.getParameter (r->paramID)->getValue()) << r->paramID;
        }
    }

    // Again after an edit: back to the preset's values, still lit alone.
    const auto tempo = f.plain ("internalTempo");
    f.setPlain ("internalTempo", tempo + 7.0f);
    f.processor->sweepResyncRequested.store (false);
    e.presetButtons[3]->triggerClick();
    editortest::pumpMessages (60);
    EXPECT_FLOAT_EQ (f.plain ("internalTempo"), tempo);
    EXPECT_TRUE (f.processor->sweepResyncRequested.load());
    EXPECT_TRUE (e.presetButtons[3]->getToggleState());
}

TEST (PresetButtons, TheHighlightClearsAfterARealEdit)
{
    Fixture f;
    auto& e = f.open();
    e.applyPresetButton (5);

    // Four ticks run the countdown out and fill the snapshot that later edits are compared
    // against.
    for (int i = 0; i < 4; ++i)
        e.timerCallback();
    ASSERT_FALSE (e.presetSnapshot.empty());

    // A tiny change is no edit.
    auto* rate = f.processor->apvts.getParameter ("internalTempo");
    // A 0.002 step in the normalised tempo keeps the highlight and the current preset. A 0.05 step
    // clears currentPreset to −1 and unlights every button, so the edit threshold lies between the
    // two.
    rate->setValueNotifyingHost (rate->getValue() + 0.002f);
    e.timerCallback();
    EXPECT_TRUE (e.presetButtons[5]->getToggleState());
    EXPECT_EQ (f.processor->currentPreset.load(), 5);

    rate->setValueNotifyingHost (rate->getValue() + 0.05f);
    e.timerCallback();
    EXPECT_EQ (f.processor->currentPreset.load(), -1);
    for (auto& b : e.presetButtons)
        EXPECT_FALSE (b->getToggleState());
}

//==============================================================================
namespace
{
// Records each notice and its confirm callback in the order shown, so a test can count the
// messages and run a confirmation later. The presenter captures this, so it works only while the
// Notices object lives.
struct Notices
{
    std::vector<vesk::PresetNotice> shown;
    std::vector<std::function<void()>> confirms;

    vesk::NoticePresenter presenter()
    {
        return [this] (const vesk::PresetNotice& n, std::function<void()> confirm) {
            shown.push_back (n);
            confirms.push_back (std::move (confirm));
        };
    }
};

// A save of the chosen file, refused: one message naming it, with nothing to choose.
void expectSaveRefusedNaming (VeskAudioProcessorEditor& e, Notices& notices, const juce::File& chosen)
{
    notices.shown.clear();
    e.savePresetAs (chosen);

    ASSERT_EQ (notices.shown.size(), 1u);
    // The message must hold a quote mark followed directly by the chosen file's full path.
    EXPECT_TRUE (notices.shown[0].message.contains ("\"" + chosen.getFullPathName()));
    EXPECT_TRUE (notices.shown[0].confirmButton.isEmpty());
}
} // namespace

TEST (PresetSave, AFailedSaveIsToldNamingTheFileACancelIsSilent)
{
    Fixture f;
    auto& e = f.open();
    Notices notices;
    e.presetNotice = notices.presenter();
    ScratchFolder scratch;

    // As in a folder that cannot be written (its parent is a file, which fails for root too).
    const auto blocker = scratch.folder.getChildFile ("file");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    // The typed name "mine" gets .vesk added, so the notice names mine.vesk inside the blocked
    // folder.
    e.savePresetAs (blocker.getChildFile ("mine"));
    ASSERT_EQ (notices.shown.size(), 1u);
    EXPECT_TRUE (notices.shown[0].message.contains (blocker.getChildFile ("mine.vesk").getFullPathName()));
    EXPECT_TRUE (notices.shown[0].confirmButton.isEmpty());

    // An empty File stands for a cancelled dialog and adds no notice.
    e.savePresetAs (juce::File()); // a cancelled dialog
    EXPECT_EQ (notices.shown.size(), 1u);

    e.savePresetAs (scratch.folder.getChildFile ("fine"));
    EXPECT_EQ (notices.shown.size(), 1u);
    EXPECT_TRUE (scratch.folder.getChildFile ("fine.vesk").existsAsFile());
}

// JUCE's own browser turns ".", "./" and ".." typed as the name into the folder itself, or the
// one above it; ".vesk" alone would be a hidden file, which Load's browser does not show. Each is
// refused with a notice naming it, and nothing is written beside it or over it.
TEST (PresetSave, AFolderOrANameWithNothingBeforeTheExtensionIsRefusedNamingIt)
{
    Fixture f;
    auto& e = f.open();
    Notices notices;
    e.presetNotice = notices.presenter();
    ScratchFolder scratch;
    const auto shown = scratch.file ("Presets");
    ASSERT_TRUE (shown.getChildFile ("sub").createDirectory());

    // When chosen is empty, the case creates its own folder; otherwise chosen is the path
    // getChildFile must resolve the typed name to.
    struct Case { const char* typed; juce::File chosen; };
    const Case cases[] = {
        { ".", shown },
        { "./", shown },
        { "..", scratch.folder },
        { "sub", shown.getChildFile ("sub") },
        { "sub.vesk", {} }, // a folder named like a preset: the file's own save refuses it
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        const auto chosen = shown.getChildFile (c.typed);

        // These assertions confirm that "." and "./" resolve to the folder itself and ".." to its
        // parent before the save is tried.
        if (c.chosen != juce::File())
            ASSERT_EQ (chosen, c.chosen);
        else
            ASSERT_TRUE (chosen.createDirectory());

        expectSaveRefusedNaming (e, notices, chosen);
        // Nothing may be written beside the refused path under its name with .vesk added.
        EXPECT_FALSE (chosen.getSiblingFile (chosen.getFileName() + ".vesk").exists());
    }

    // A hidden file with the old text already exists. Saving under any letter case of ".vesk" must
    // be refused with the no-name reason and must leave this file untouched.
    const auto hidden = shown.getChildFile (".Vesk");
    ASSERT_TRUE (hidden.replaceWithText ("old"));

    for (const auto* typed : { ".vesk", ".VESK", ".Vesk" })
    {
        SCOPED_TRACE (typed);
        expectSaveRefusedNaming (e, notices, shown.getChildFile (typed));
        EXPECT_TRUE (notices.shown.back().message.contains (vesk::presetSaveReason::noName));
    }

    // A recursive search finds only the hidden file, so no refused save wrote anything anywhere in
    // the scratch tree.
    juce::Array<juce::File> written;
    scratch.folder.findChildFiles (written, juce::File::findFiles, true);
    EXPECT_EQ (written, juce::Array<juce::File> { hidden });
    EXPECT_EQ (hidden.loadFileAsString(), "old");
}

TEST (PresetSave, AnExistingFileUnderTheNameWithVeskAddedIsReplacedOnlyWhenConfirmed)
{
    // A name with a dot is a name too: "Pad v1.2" saves as "Pad v1.2.vesk".
    for (const auto* typed : { "song", "Pad v1.2" })
    {
        SCOPED_TRACE (typed);
        Fixture f;
        auto& e = f.open();
        Notices notices;
        e.presetNotice = notices.presenter();
        ScratchFolder scratch;
        const auto existing = scratch.folder.getChildFile (juce::String (typed) + ".vesk");
        ASSERT_TRUE (existing.replaceWithText ("mine"));

        // Saving "song" when song.vesk exists asks first with a Replace button and leaves the
        // file's text as it was.
        e.savePresetAs (scratch.folder.getChildFile (typed));
        ASSERT_EQ (notices.shown.size(), 1u);
        EXPECT_EQ (notices.shown[0].confirmButton, "Replace");
        EXPECT_TRUE (notices.shown[0].message.contains ("\"" + existing.getFileName() + "\""));
        EXPECT_EQ (existing.loadFileAsString(), "mine");

        // Running the stored confirmation writes the preset text of the current state over the
        // file, and nothing is written under the bare name.
        notices.confirms[0]();
        EXPECT_EQ (existing.loadFileAsString(), vesk::presetFileText (f.processor->apvts.state));
        EXPECT_FALSE (scratch.folder.getChildFile (typed).exists());

        // A name typed with the extension was already asked about by the dialog.
        e.savePresetAs (existing);
        // Choosing the .vesk file itself asks nothing, so the notice count stays at one.
        EXPECT_EQ (notices.shown.size(), 1u);
    }
}

TEST (PresetLoad, ARefusedFileIsToldNamingTheFileAndWhyAndAGoodOneApplies)
{
    Fixture f;
    auto& e = f.open();
    Notices notices;
    e.presetNotice = notices.presenter();
    ScratchFolder scratch;

    // Three refusal cases: an XML file with a foreign root element gives notPreset, a folder named
    // like a preset gives notRegular, and a path that does not exist gives missing.
    const auto other = scratch.folder.getChildFile ("other.vesk");
    ASSERT_TRUE (other.replaceWithText ("<OtherState/>"));
    const auto folder = scratch.folder.getChildFile ("folder.vesk");
    ASSERT_TRUE (folder.createDirectory());

    namespace why = vesk::presetLoadReason;
    struct Case { juce::File file; const char* reason; };
    const Case cases[] = {
        { other, why::notPreset },
        { folder, why::notRegular },
        { scratch.folder.getChildFile ("gone.vesk"), why::missing },
    };

    const auto tempo = f.plain ("internalTempo");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        notices.shown.clear();
        e.loadPresetFrom (c.file);
        // The tempo is read after each refusal to show that a refused load changes no parameter.
        EXPECT_FLOAT_EQ (f.plain ("internalTempo"), tempo);
        ASSERT_EQ (notices.shown.size(), 1u);
        EXPECT_TRUE (notices.shown[0].message.contains ("\"" + c.file.getFullPathName() + "\""));
        EXPECT_TRUE (notices.shown[0].message.contains (c.reason));
        EXPECT_TRUE (notices.shown[0].confirmButton.isEmpty()); // a message, nothing to choose
    }

    notices.shown.clear();
    e.loadPresetFrom (juce::File()); // a cancelled dialog
    EXPECT_TRUE (notices.shown.empty());

    // The good file is saved at tempo 77, the tempo is then set to 140, and loading the file must
    // restore 77 without any notice.
    f.setPlain ("internalTempo", 77.0f);
    const auto good = scratch.folder.getChildFile ("good.vesk");
    ASSERT_TRUE (vesk::savePresetFile (f.processor->apvts, good).wasOk());
    f.setPlain ("internalTempo", 140.0f);
    e.loadPresetFrom (good);
    EXPECT_FLOAT_EQ (f.plain ("internalTempo"), 77.0f);
    EXPECT_TRUE (notices.shown.empty());
}

TEST (PresetLoad, TheHighlightStaysForTheSameValuesAndGoesForOthers)
{
    Fixture f;
    auto& e = f.open();
    ScratchFolder scratch;

    // same.vesk holds preset 2's values exactly, while other.vesk holds them with the tempo raised
    // by 30.
    e.applyPresetButton (2);
    const auto same = scratch.folder.getChildFile ("same.vesk");
    ASSERT_TRUE (vesk::savePresetFile (f.processor->apvts, same).wasOk());
    f.setPlain ("internalTempo", f.plain ("internalTempo") + 30.0f);
    const auto other = scratch.folder.getChildFile ("other.vesk");
    ASSERT_TRUE (vesk::savePresetFile (f.processor->apvts, other).wasOk());

    // Reapplying preset 2 and ticking four times takes a fresh snapshot for the loads to be
    // compared against.
    e.applyPresetButton (2);
    for (int i = 0; i < 4; ++i)
        e.timerCallback();

    // Loading identical values keeps the highlight and currentPreset 2 after a tick. Different
    // values keep the highlight only until the next tick compares them with the snapshot.
    e.loadPresetFrom (same);
    e.timerCallback();
    EXPECT_TRUE (e.presetButtons[2]->getToggleState());
    EXPECT_EQ (f.processor->currentPreset.load(), 2);

    e.loadPresetFrom (other);
    EXPECT_TRUE (e.presetButtons[2]->getToggleState()); // until the timer looks
    e.timerCallback();
    EXPECT_FALSE (e.presetButtons[2]->getToggleState());
    EXPECT_EQ (f.processor->currentPreset.load(), -1);
}
