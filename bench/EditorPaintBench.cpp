#include "editor/PluginEditor.h"
#include "generator/FactoryPresets.h"
#include "sound/OutputRouting.h"
#include "tests/support/RepaintRecorder.h"

#include <benchmark/benchmark.h>

#include <utility>

namespace
{
using testsupport::RepaintRecorder;

struct OpenEditor
{
    explicit OpenEditor (juce::AudioProcessor::WrapperType type)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        processor = std::make_unique<VeskAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        // A running arrangement: transport on, a note of scale A sounding, the sweep on its way.
        auto set = [this] (const char* id, float plain)
        {
            auto* p = processor->apvts.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (plain));
        };
        set ("autoSweep", 1.0f);
        processor->transportPlaying = true;
        processor->isPlaying = true;
        processor->currentPpq = 37.5;
        processor->morphDisplay = 42.0;
        processor->soundingNote = 64;
        processor->lastNote = 64;
        processor->lastNoteScale = 0;
        processor->lastNoteIndex = 4;
        processor->lastVelocity = 100;
        processor->outputPeak = 0.5f;

        for (int i = 0; i < 12; ++i)
            processor->noteHistory[(size_t) i] = 60 + i + (100 << VeskAudioProcessor::historyVelocityShift);
        processor->noteHistoryCount = 12;

        editor = std::make_unique<VeskAudioProcessorEditor> (*processor);
        editor->stopTimer();
        image = juce::Image (juce::Image::RGB, editor->getWidth(), editor->getHeight(), true);
    }

    // One tick as a window shows it: the tick, then a paint of just what it asked to repaint.
    void tickAndPaint()
    {
        recorder->region.clear();
        editor->timerCallback();

        juce::Graphics g (image);
        if (g.reduceClipRegion (recorder->region))
            editor->paintEntireComponent (g, true);
    }

    // Repaints reach the recorder only from a visible editor.
    void recordRepaints()
    {
        editor->setVisible (true);
        recorder = &testsupport::recordRepaints (*editor);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }

    // What one tick marks for repainting: the live widgets and the header strip.
    juce::RectangleList<int> tickRegion() const
    {
        juce::RectangleList<int> region;
        for (auto* c : std::initializer_list<const juce::Component*> { &editor->keyboardA, &editor->keyboardB, &editor->restsA,
                                                                       &editor->restsB, &editor->morphBar, &editor->outputPanel })
            region.add (c->getBounds());
        region.add ({ 0, 0, editor->getWidth(), VeskAudioProcessorEditor::headerHeight });
        return region;
    }

    std::unique_ptr<VeskAudioProcessor> processor;
    std::unique_ptr<VeskAudioProcessorEditor> editor;
    juce::Image image;
    RepaintRecorder* recorder = nullptr; // owned by the editor
};

// The stand-alone app as `--pose glissor-04` plays it: the generator runs 66 ms of audio between
// ticks (not timed), so each tick meets what a real one does: notes, rests and random picks coming
// and going, the beat moving on, the meter rising and falling.
void playingTick (benchmark::State& state)
{
    OpenEditor e (juce::AudioProcessor::wrapperType_Standalone);
    auto& p = *e.processor;
    // What the pose sets: preset 1, random rate, free length, the morph at 55 %, the sine synth.
    presets::apply (p.apvts, presets::factory()[1]);
    p.currentPreset = 1;
    for (auto [id, value] : { std::pair { "intervalMode", 2.0f }, std::pair { "lengthMode", 1.0f }, std::pair { "morphPos", 55.0f } })
        p.apvts.getParameter (id)->setValueNotifyingHost (p.apvts.getParameter (id)->convertTo0to1 (value));
    vesk::applyOutputChoice ("synth:sine", p.synthOn, p.flavour, p.midiOutputTarget, true);
    p.transportPlaying = true;
    p.isPlaying = false;
    p.soundingNote = -1;
    p.noteHistoryCount = 0;

    constexpr double rate = 48000.0;
    constexpr int block = 512;
    p.setRateAndBufferSizeDetails (rate, block);
    p.prepareToPlay (rate, block);
    juce::AudioBuffer<float> audio (2, block);
    juce::MidiBuffer midi;
    double owed = 0.0;

    auto play = [&]
    {
        for (owed += rate * 0.066; owed >= block; owed -= block)
        {
            midi.clear();
            p.processBlock (audio, midi);
        }
    };

    // Settle first: the pose's preset is adopted and the history fills.
    for (int i = 0; i < 60; ++i)
    {
        play();
        e.editor->timerCallback();
    }
    e.recordRepaints();

    double pixels = 0.0;
    const auto notesBefore = p.noteHistoryCount.load();

    for (auto _ : state)
    {
        state.PauseTiming();
        play();
        state.ResumeTiming();
        e.tickAndPaint();

        for (auto r : e.recorder->region)
            pixels += (double) r.getWidth() * r.getHeight();
    }

    // How much a tick repainted, and how busy the generator was.
    state.counters["px_per_tick"] = benchmark::Counter (pixels, benchmark::Counter::kAvgIterations);
    state.counters["notes_per_tick"] = benchmark::Counter ((double) (p.noteHistoryCount.load() - notesBefore), benchmark::Counter::kAvgIterations);
    p.releaseResources();
}

// A tick with nothing new: the transport stopped, nothing moving on the panel.
void quietTick (benchmark::State& state)
{
    OpenEditor e (juce::AudioProcessor::wrapperType_Standalone);
    e.recordRepaints();
    e.tickAndPaint();

    for (auto _ : state)
        e.tickAndPaint();
}

void wholePaint (benchmark::State& state, juce::AudioProcessor::WrapperType type)
{
    OpenEditor e (type);

    for (auto _ : state)
    {
        juce::Graphics g (e.image);
        e.editor->paintEntireComponent (g, true);
    }
}

void timerTick (benchmark::State& state, juce::AudioProcessor::WrapperType type)
{
    OpenEditor e (type);
    const auto region = e.tickRegion();
    double morph = 0.0;

    for (auto _ : state)
    {
        morph = morph >= 100.0 ? 0.0 : morph + 0.5;
        e.processor->morphDisplay = morph;
        e.editor->timerCallback();

        juce::Graphics g (e.image);
        g.reduceClipRegion (region);
        e.editor->paintEntireComponent (g, true);
    }
}

// The panel painting alone (chassis, plates, glows, captions), without the controls on top.
void panelPaint (benchmark::State& state, bool tickOnly)
{
    OpenEditor e (juce::AudioProcessor::wrapperType_Standalone);
    const auto region = e.tickRegion();

    for (auto _ : state)
    {
        juce::Graphics g (e.image);
        if (tickOnly)
            g.reduceClipRegion (region);
        e.editor->paintMain (g);
    }
}

void standaloneWholePaint (benchmark::State& s) { wholePaint (s, juce::AudioProcessor::wrapperType_Standalone); }
void pluginWholePaint (benchmark::State& s) { wholePaint (s, juce::AudioProcessor::wrapperType_VST3); }
void standaloneTimerTick (benchmark::State& s) { timerTick (s, juce::AudioProcessor::wrapperType_Standalone); }
void pluginTimerTick (benchmark::State& s) { timerTick (s, juce::AudioProcessor::wrapperType_VST3); }
} // namespace

BENCHMARK (standaloneWholePaint)->Name ("EditorPaint/Standalone/whole")->Unit (benchmark::kMillisecond);
BENCHMARK (pluginWholePaint)->Name ("EditorPaint/Plugin/whole")->Unit (benchmark::kMillisecond);
BENCHMARK (standaloneTimerTick)->Name ("EditorPaint/Standalone/tick-everything")->Unit (benchmark::kMillisecond);
BENCHMARK (playingTick)->Name ("EditorPaint/Standalone/tick")->Unit (benchmark::kMillisecond);
BENCHMARK (quietTick)->Name ("EditorPaint/Standalone/tick-nothing-new")->Unit (benchmark::kMillisecond);
BENCHMARK (pluginTimerTick)->Name ("EditorPaint/Plugin/tick-everything")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (panelPaint, whole, false)->Name ("EditorPaint/Standalone/panel-whole")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (panelPaint, tick, true)->Name ("EditorPaint/Standalone/panel-tick")->Unit (benchmark::kMillisecond);
