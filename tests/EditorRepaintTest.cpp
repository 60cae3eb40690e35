#include "EditorHarness.h"
#include "UiPixels.h"

#include "editor/FrontPanel.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// A tick repaints only what changed since the last frame, and the frames stay those of painting
// the whole editor each time: a window that honours the repaint regions shows the same pixels.
namespace
{
int historyEntry (int low, bool scaleB, bool rest, int velocity)
{
    return low | (scaleB ? VeskAudioProcessor::historyScaleB : 0) | (rest ? VeskAudioProcessor::historyRest : 0)
         | (velocity << VeskAudioProcessor::historyVelocityShift);
}

void addHistory (VeskAudioProcessor& p, int entry)
{
    const auto count = p.noteHistoryCount.load();
    p.noteHistory[(size_t) (count % VeskAudioProcessor::historySize)].store (entry);
    p.noteHistoryCount.store (count + 1);
}

void sound (VeskAudioProcessor& p, int note, int scale, int index, int velocity)
{
    p.soundingNote.store (note);
    p.lastNote.store (note);
    p.lastNoteScale.store (scale);
    p.lastNoteIndex.store (index);
    p.lastVelocity.store (velocity);
    p.currentRest.store (-1);
    addHistory (p, historyEntry (note & 0xff, scale == 1, false, velocity));
}

void rest (VeskAudioProcessor& p, int index, int scale)
{
    p.soundingNote.store (-1);
    p.currentRest.store (index);
    p.currentRestScale.store (scale);
    addHistory (p, historyEntry (index, scale == 1, true, 0));
}

enum Asks
{
    asksForSome,
    asksForNothing, // nothing new: the tick must not repaint anything
    mayAsk          // the meter's fall shows only when it crosses a segment
};

struct Step
{
    const char* what;
    std::function<void (editortest::Fixture&)> change;
    Asks asks = asksForSome;
};

struct RepaintCase
{
    juce::AudioProcessor::WrapperType type;
    int height;
};

juce::Image whole (VeskAudioProcessorEditor& e)
{
    juce::Image image (juce::Image::RGB, e.getWidth(), e.getHeight(), true);
    juce::Graphics g (image);
    e.paintEntireComponent (g, true);
    return image;
}

// Pixels of the frame that differ from the whole paint: outside the painted region exactly (a
// change the tick did not ask to repaint), inside it by more than the renderer's own spread: its
// blends come out a level or so apart with the clip they are drawn through (up to 5 where several
// glows overlap a region's edge).
int pixelsApart (const juce::Image& frame, const juce::Image& wholePaint, const juce::RectangleList<int>& painted, juce::String& where)
{
    constexpr int spread = 8;
    juce::RectangleList<int> apart;
    int n = 0;

    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x)
        {
            const auto p = frame.getPixelAt (x, y), q = wholePaint.getPixelAt (x, y);
            const auto tolerance = painted.containsPoint ({ x, y }) ? spread : 0;

            if (std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance
                || std::abs (p.getBlue() - q.getBlue()) > tolerance)
            {
                if (n++ == 0)
                    where = "(" + juce::String (x) + ", " + juce::String (y) + ") " + p.toDisplayString (false) + " instead of "
                          + q.toDisplayString (false) + (tolerance == 0 ? ", not repainted" : ", repainted");
                apart.add ({ x, y, 1, 1 });
            }
        }

    if (n > 0)
        where << "; all within " << apart.getBounds().toString();

    return n;
}

// What changes from tick to tick: the live state of every widget that keeps what it showed.
const std::vector<Step>& tickSteps()
{
    static const std::vector<Step> steps {
        { "nothing new after opening", [] (auto&) {}, asksForNothing },
        { "transport starts", [] (auto& f) { f.processor->isPlaying = true; f.processor->currentPpq = 0.0; } },
        { "a note of scale A with its history entry", [] (auto& f) { sound (*f.processor, 64, 0, 4, 100); f.processor->outputPeak = 0.5f; } },
        { "nothing new while it sounds", [] (auto&) {}, asksForNothing },
        { "the next beat", [] (auto& f) { f.processor->currentPpq = 1.25; } },
        { "a softer note on another key", [] (auto& f) { sound (*f.processor, 67, 0, 7, 30); } },
        { "a black key", [] (auto& f) { sound (*f.processor, 61, 0, 1, 90); } },
        { "a rest of scale A", [] (auto& f) { rest (*f.processor, 3, 0); } },
        { "a note of scale B", [] (auto& f) { sound (*f.processor, 50, 1, 2, 127); } },
        { "the meter falls", [] (auto& f) { f.processor->outputPeak = 0.0f; }, mayAsk },
        { "the meter falls further", [] (auto&) {}, mayAsk },
        { "and further", [] (auto&) {}, mayAsk },
        { "and further still", [] (auto&) {}, mayAsk },
        { "a rest of scale B", [] (auto& f) { rest (*f.processor, 0, 1); } },
        { "the sweep runs", [] (auto& f) { f.setPlain ("autoSweep", 1.0f); f.processor->morphDisplay = 42.5; } },
        { "the sweep moves on", [] (auto& f) { f.processor->morphDisplay = 43.0; } },
        { "random rate, no pick yet", [] (auto& f) { f.setPlain ("intervalMode", 2.0f); f.processor->randomIntervalIndex = -1; } },
        { "a random pick", [] (auto& f) { f.processor->randomIntervalIndex = 2; } },
        { "random length picks", [] (auto& f) { f.setPlain ("lengthMode", 2.0f); f.processor->randomLengthIndex = 1; } },
        { "a note above the keybed", [] (auto& f) { sound (*f.processor, 110, 0, 3, 80); } },
        { "a note below it", [] (auto& f) { sound (*f.processor, 20, 1, 5, 80); } },
        { "scale A's root moves", [] (auto& f) { f.setPlain ("aRoot", 3.0f); sound (*f.processor, 63, 0, 0, 70); } },
        { "more history than the row holds", [] (auto& f) { for (int i = 0; i < 70; ++i) addHistory (*f.processor, historyEntry (40 + i % 30, i % 3 == 0, i % 7 == 0, 20 + i)); } },
        { "the engine goes off", [] (auto& f) { f.processor->synthOn = false; } },
        { "transport stops", [] (auto& f) { f.processor->isPlaying = false; f.processor->soundingNote = -1; f.processor->currentRest = -1; } },
        { "nothing new while stopped", [] (auto&) {}, asksForNothing },
    };

    return steps;
}

const RepaintCase repaintCases[] { { juce::AudioProcessor::wrapperType_Standalone, 738 },
                                   { juce::AudioProcessor::wrapperType_VST3, 758 } };

// An open editor of the case's wrapper type, shown, its engine on, its repaints recorded.
struct RecordedEditor
{
    explicit RecordedEditor (const RepaintCase& c) : f (c.type)
    {
        f.processor->synthOn = true;
        f.open (920, c.height).setVisible (true);
        recorder = &editortest::recordRepaints (*f.editor);
    }

    editortest::Fixture f;
    editortest::RepaintRecorder* recorder = nullptr;
};

// The frame after painting the editor through the clip `region` over `frame`.
void paintThrough (juce::Image& frame, VeskAudioProcessorEditor& e, const juce::RectangleList<int>& region)
{
    juce::Graphics g (frame);
    if (g.reduceClipRegion (region))
        e.paintEntireComponent (g, true);
}
} // namespace

TEST (EditorRepaint, TickByTickFramesMatchWholePaintsAndQuietTicksAskForNothing)
{
    const auto& steps = tickSteps();

    for (const auto& c : repaintCases)
    {
        RecordedEditor r (c);
        auto& f = r.f;
        auto& e = *f.editor;
        auto& recorder = *r.recorder;

        // Each tick's frame: the last frame with only the regions the tick asked for painted anew.
        auto last = whole (e);
        recorder.take();

        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.what);
            step.change (f);
            e.timerCallback();
            const auto region = recorder.take();

            if (step.asks == asksForNothing)
            {
                EXPECT_TRUE (region.isEmpty()) << "asked for " << region.getBounds().toString();
            }
            else if (step.asks == asksForSome)
            {
                EXPECT_FALSE (region.isEmpty());
            }

            auto frame = last.createCopy();
            paintThrough (frame, e, region);

            last = whole (e);
            juce::String where;
            EXPECT_EQ (pixelsApart (frame, last, region, where), 0) << where;
            recorder.take(); // whatever the whole paint itself asked for
        }
    }
}

// A paint through part of a widget (the window system's, or a neighbour's repaint) shows the live
// state there before any tick has asked for it; the widget cannot count that as shown, so the next
// tick repaints the rest and the frame is a whole paint again.
TEST (EditorRepaint, APaintCoveringPartOfAChangeLeavesTheRestToTheNextTick)
{
    // Every other tile of a checkerboard, one paint each: any widget's change larger than a tile,
    // or across a tile's edge, is painted only in part. (At 64 and 96 px a tile's edge crosses a
    // preset button's glow, where the renderer's blend through a clip goes past the spread.)
    constexpr int tile = 128;

    for (const auto& c : repaintCases)
    {
        RecordedEditor r (c);
        auto& f = r.f;
        auto& e = *f.editor;
        auto& recorder = *r.recorder;
        auto last = whole (e);
        recorder.take();

        for (const auto& step : tickSteps())
        {
            SCOPED_TRACE (step.what);
            step.change (f);

            auto frame = last.createCopy();
            juce::RectangleList<int> painted;
            for (int y = 0; y < e.getHeight(); y += tile)
                for (int x = (y / tile) % 2 == 0 ? 0 : tile; x < e.getWidth(); x += 2 * tile)
                {
                    paintThrough (frame, e, juce::Rectangle<int> { x, y, tile, tile });
                    painted.add ({ x, y, tile, tile });
                }

            // Then the tick, and one paint of all that was asked for since the whole paint.
            e.timerCallback();
            const auto region = recorder.take();
            paintThrough (frame, e, region);
            painted.add (region);

            last = whole (e);
            juce::String where;
            EXPECT_EQ (pixelsApart (frame, last, painted, where), 0) << where;
            recorder.take();
        }
    }
}

//==============================================================================
TEST (EditorWindowShowing, HiddenUnviewableOffScreenOrMinimisedWindowsAreHidden)
{
    const juce::Rectangle<int> screen { 0, 0, 1280, 1000 };
    const juce::Rectangle<int> onScreen { 100, 100, 920, 738 };

    struct Case
    {
        const char* what;
        bool inWindow, showing, viewable;
        juce::Rectangle<int> bounds;
        ui::WindowShowing expected;
    };

    const Case cases[] = {
        { "in no window (painting into images)", false, false, false, onScreen, ui::WindowShowing::noWindow },
        { "shown", true, true, true, onScreen, ui::WindowShowing::shown },
        { "partly off the screen", true, true, true, onScreen.withX (1000), ui::WindowShowing::shown },
        { "not visible, or minimised", true, false, true, onScreen, ui::WindowShowing::hidden },
        { "inside a host window the host has hidden", true, true, false, onScreen, ui::WindowShowing::hidden },
        { "moved off every screen", true, true, true, onScreen.withX (-3000), ui::WindowShowing::hidden },
        { "of no size", true, true, true, onScreen.withWidth (0), ui::WindowShowing::hidden },
    };

    for (const auto& c : cases)
    {
        ui::WindowFacts facts;
        facts.inWindow = c.inWindow;
        facts.showing = c.showing;
        facts.viewable = c.viewable;
        facts.screenBounds = c.bounds;
        facts.displays.add (screen);
        EXPECT_EQ (ui::windowShowingFrom (facts), c.expected) << c.what;
    }
}

namespace
{
// An editor whose window the test hides and shows.
struct ShowableEditor
{
    explicit ShowableEditor (juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_Standalone) : f (type)
    {
        f.processor->synthOn = true;
        auto& e = f.open();
        e.setVisible (true);
        e.windowShowing = [this] (const juce::Component&) { return showing; };
        showing = ui::WindowShowing::shown;
        e.startTimer (VeskAudioProcessorEditor::timerPeriodMs);
        recorder = &editortest::recordRepaints (e);
    }

    VeskAudioProcessorEditor& editor() { return *f.editor; }

    editortest::Fixture f;
    ui::WindowShowing showing = ui::WindowShowing::shown;
    editortest::RepaintRecorder* recorder = nullptr;
};

bool anyAnimationRuns (VeskAudioProcessorEditor& e)
{
    bool running = e.scaleFade.isTimerRunning() || e.curveSelector.getAnimator().isTimerRunning()
                || e.autoSweepButton.isTimerRunning() || e.freezeButton.isTimerRunning();

    for (auto* s : { &e.intervalModeSelector, &e.lengthModeSelector, &e.morphDurModeSelector, &e.morphModeSelector, &e.tempoSourceSelector })
        running = running || s->getAnimator().isTimerRunning();

    for (auto& b : e.presetButtons)
        running = running || b->isTimerRunning();

    return running;
}
} // namespace

TEST (EditorWindowShowing, AHiddenEditorStopsItsTimerAndAnimationsAndCatchesUpWhenShown)
{
    // Hidden at a tick (the host hid its window) or told by the window system (minimised).
    for (const bool atTick : { true, false })
    {
        SCOPED_TRACE (atTick ? "noticed at a tick" : "noticed by a check");
        ShowableEditor s;
        auto& e = s.editor();
        auto& p = *s.f.processor;

        // Animations under way: a selector's glide, a button's fade, the scale fade.
        s.f.setPlain ("intervalMode", 1.0f);
        s.f.setPlain ("freeze", 1.0f);
        s.f.setPlain ("morphPos", 100.0f);
        e.timerCallback();
        ASSERT_TRUE (anyAnimationRuns (e));
        ASSERT_TRUE (e.isTimerRunning());

        s.showing = ui::WindowShowing::hidden;
        if (atTick)
            e.timerCallback();
        else
            e.checkShowing();

        EXPECT_TRUE (e.isPaused());
        EXPECT_FALSE (e.isTimerRunning());
        EXPECT_FALSE (anyAnimationRuns (e));

        // Where the animations would have ended.
        EXPECT_EQ (e.intervalModeSelector.getGlow()[1], 1.0f);
        EXPECT_EQ (e.freezeButton.getLit(), 1.0f);
        EXPECT_EQ (e.alphaA, VeskAudioProcessorEditor::dimmedAlpha);

        // While hidden nothing animates, whatever changes.
        e.presetButtons[4]->setToggleState (true, juce::sendNotificationSync); // applies preset 4 too
        s.f.setPlain ("lengthMode", 2.0f);
        s.f.setPlain ("morphCurve", 3.0f);
        EXPECT_FALSE (anyAnimationRuns (e));
        EXPECT_EQ (e.curveSelector.getHighlight()[3], 1.0f);
        EXPECT_EQ (e.presetButtons[4]->getLit(), 1.0f);

        // The generator plays on meanwhile.
        p.isPlaying = true;
        p.currentPpq = 5.0;
        sound (p, 64, 0, 4, 100);
        rest (p, 2, 1);
        sound (p, 50, 1, 2, 90);

        // Shown again: the timer restarts and its first tick shows everything as it is now.
        auto last = whole (e);
        s.recorder->take();
        s.showing = ui::WindowShowing::shown;
        e.checkShowing();

        EXPECT_FALSE (e.isPaused());
        EXPECT_TRUE (e.isTimerRunning());

        const auto region = s.recorder->take();
        EXPECT_FALSE (region.isEmpty());
        auto frame = last.createCopy();
        paintThrough (frame, e, region);
        juce::String where;
        EXPECT_EQ (pixelsApart (frame, whole (e), region, where), 0) << where;

        // And the following tick has nothing new to show.
        s.recorder->take();
        e.timerCallback();
        EXPECT_TRUE (s.recorder->take().isEmpty());
    }
}

TEST (EditorWindowShowing, APaintWhilePausedLooksAtTheWindowSoonAndAProbeLooksAnyway)
{
    ShowableEditor s;
    auto& e = s.editor();
    s.showing = ui::WindowShowing::hidden;
    e.checkShowing();
    ASSERT_TRUE (e.isPaused());

    // A hidden window that stays hidden keeps paused, however often it is painted.
    whole (e);
    editortest::pumpMessages (40);
    EXPECT_TRUE (e.isPaused());
    EXPECT_FALSE (e.isTimerRunning());

    // The window system asks for the exposed window: the paint leads to a look at once.
    s.showing = ui::WindowShowing::shown;
    whole (e);
    for (int i = 0; i < 50 && e.isPaused(); ++i)
        editortest::pumpMessages (10);
    EXPECT_FALSE (e.isPaused());
    EXPECT_TRUE (e.isTimerRunning());

    // Shown again without a paint (a window system that keeps the pixels): the slow probe finds it.
    s.showing = ui::WindowShowing::hidden;
    e.checkShowing();
    s.showing = ui::WindowShowing::shown;
    for (int i = 0; i < 100 && e.isPaused(); ++i)
        editortest::pumpMessages (10);
    EXPECT_FALSE (e.isPaused());
}
