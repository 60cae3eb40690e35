// The processor's saved state: the parameter tree with four properties on its root, as
// JUCE binary XML ("VC2!", the text length, the single-line XML text, one zero byte).

#include "generator/PluginProcessor.h"

#include "generator/StateBlock.h"

namespace
{
const juce::Identifier stateVersionId { "stateVersion" };
const juce::Identifier morphCCId { "morphCC" };
const juce::Identifier standaloneOutputId { "standaloneOutput" };
const juce::Identifier currentPresetId { "currentPreset" };

constexpr int stateVersion = 2;
} // namespace

void VeskAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = vesk::savedParameterState (apvts);
    state.setProperty (stateVersionId, stateVersion, nullptr);
    state.setProperty (morphCCId, morphCC.load(), nullptr);
    state.setProperty (standaloneOutputId, outputChoice(), nullptr);
    state.setProperty (currentPresetId, currentPreset.load(), nullptr);

    if (! state.isValid())
        return;

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void VeskAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = vesk::readStateBlock (data, sizeInBytes);

    if (xml == nullptr || ! vesk::replaceParameterState (apvts, *xml))
        return;

    const auto tree = apvts.copyState();
    // A channel mode message learned before they were told apart would never move the morph:
    // the state reads as having none, so the menu offers to learn one.
    morphCC.store (vesk::readStateController (tree, morphCCId));

    if (tree.hasProperty (currentPresetId))
    {
        currentPreset.store (vesk::readStateInt (tree, currentPresetId, -1, -1));
    }
    else
    {
        // Blocks from before presets were tracked: start from the first factory preset.
        presets::apply (apvts, presets::factory()[0]);
        vesk::settleParameters (apvts);
        currentPreset.store (0);
    }

    announceParametersToHost();

    // Devices are opened and the piano decoded on the message thread only: a host restoring
    // from another thread hands the choice over to the message loop.
    const auto fallback = isStandaloneLike() ? juce::String ("synth") : juce::String();
    chooseOutput (tree.getProperty (standaloneOutputId, fallback).toString());
}
