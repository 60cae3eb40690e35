#include "editor/PluginEditor.h"

#include <benchmark/benchmark.h>

namespace
{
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
};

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

void standaloneWholePaint (benchmark::State& s) { wholePaint (s, juce::AudioProcessor::wrapperType_Standalone); }
void pluginWholePaint (benchmark::State& s) { wholePaint (s, juce::AudioProcessor::wrapperType_VST3); }
void standaloneTimerTick (benchmark::State& s) { timerTick (s, juce::AudioProcessor::wrapperType_Standalone); }
void pluginTimerTick (benchmark::State& s) { timerTick (s, juce::AudioProcessor::wrapperType_VST3); }
} // namespace

BENCHMARK (standaloneWholePaint)->Name ("EditorPaint/Standalone/whole")->Unit (benchmark::kMillisecond);
BENCHMARK (pluginWholePaint)->Name ("EditorPaint/Plugin/whole")->Unit (benchmark::kMillisecond);
BENCHMARK (standaloneTimerTick)->Name ("EditorPaint/Standalone/tick")->Unit (benchmark::kMillisecond);
BENCHMARK (pluginTimerTick)->Name ("EditorPaint/Plugin/tick")->Unit (benchmark::kMillisecond);
