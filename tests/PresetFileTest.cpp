#include "editor/PresetFile.h"
#include "generator/PluginProcessor.h"
#include "sound/OutputRouting.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{
// A fresh folder for one test, removed afterwards.
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("vesk-presets", "", false);
};

juce::String bytesOf (const juce::File& f)
{
    juce::MemoryBlock block;
    f.loadFileAsData (block);
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()), (int) block.getSize());
}

// The lines of a CR LF text, after checking that every line feed has its carriage return
// and that the text ends in exactly one line break.
juce::StringArray crlfLines (const juce::String& text)
{
    for (int i = 0; i < text.length(); ++i)
    {
        if (text[i] == '\n')
            EXPECT_TRUE (i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
        if (text[i] == '\r')
            EXPECT_TRUE (i + 1 < text.length() && text[i + 1] == '\n') << "bare CR at " << i;
    }

    EXPECT_TRUE (text.endsWith ("\r\n"));
    EXPECT_FALSE (text.endsWith ("\r\n\r\n"));

    juce::StringArray lines;
    lines.addTokens (text.upToLastOccurrenceOf ("\r\n", false, false), "\n", {});
    for (auto& l : lines)
        l = l.trimCharactersAtEnd ("\r");
    return lines;
}

// One PARAM line per parameter in the tree's order, each value the parameter's plain value.
void expectParameterLines (const juce::StringArray& lines, int first, juce::AudioProcessorValueTreeState& apvts)
{
    const std::regex paramLine (R"re(  <PARAM id="([A-Za-z0-9]+)" value="(-?[0-9]+(\.[0-9]+)?)"/>)re");
    const auto& state = apvts.state;
    ASSERT_EQ (lines.size(), first + state.getNumChildren() + 1);

    for (int i = 0; i < state.getNumChildren(); ++i)
    {
        const auto line = lines[first + i].toStdString();
        std::smatch m;
        ASSERT_TRUE (std::regex_match (line, m, paramLine)) << line;

        const auto id = state.getChild (i).getProperty ("id").toString();
        EXPECT_EQ (juce::String (m[1].str()), id);

        auto* p = apvts.getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        EXPECT_NEAR (std::stod (m[2].str()), p->convertFrom0to1 (p->getValue()), 1e-4) << id;
    }

    EXPECT_EQ (lines[lines.size() - 1], "</VeskState>");
}
} // namespace

TEST (PresetFileFormat, AFreshProcessorWritesOnlyStateVersionOnTheRoot)
{
    VeskAudioProcessor p;
    ScratchFolder scratch;
    const auto file = scratch.file ("fresh.vesk");

    ASSERT_TRUE (vesk::savePresetFile (p.apvts, file).wasOk());
    const auto text = bytesOf (file);
    EXPECT_EQ (text, vesk::presetFileText (p.apvts.state));
    EXPECT_FALSE (text.startsWith ("\xef\xbb\xbf")); // no byte-order mark

    const auto lines = crlfLines (text);
    ASSERT_GT (lines.size(), 4);
    EXPECT_EQ (lines[0], R"(<?xml version="1.0" encoding="UTF-8"?>)");
    EXPECT_EQ (lines[1], "");
    EXPECT_EQ (lines[2], R"(<VeskState stateVersion="2">)");
    EXPECT_EQ (p.apvts.state.getNumChildren(), 64);
    expectParameterLines (lines, 3, p.apvts);

    // Saving does not touch the live tree.
    EXPECT_FALSE (p.apvts.state.hasProperty ("stateVersion"));
}

TEST (PresetFileFormat, ARestoredStateRepeatsItsRootPropertiesWrappedAfterSixtyCharacters)
{
    VeskAudioProcessor source;
    vesk::applyOutputChoice ("synth:triangle", source.synthOn, source.flavour, source.midiOutputTarget, true);
    source.morphCC.store (74);
    source.currentPreset.store (3);
    juce::MemoryBlock block;
    source.getStateInformation (block);

    VeskAudioProcessor p;
    p.setStateInformation (block.getData(), (int) block.getSize());

    ScratchFolder scratch;
    const auto file = scratch.file ("restored.vesk");
    ASSERT_TRUE (vesk::savePresetFile (p.apvts, file).wasOk());

    const auto lines = crlfLines (bytesOf (file));
    ASSERT_GT (lines.size(), 5);
    // " stateVersion" + " morphCC" + " standaloneOutput" come to 65 characters: the fourth wraps,
    // indented by the tag's length plus one, before the attribute's own leading space.
    EXPECT_EQ (lines[2], R"(<VeskState stateVersion="2" morphCC="74" standaloneOutput="synth:triangle")");
    EXPECT_EQ (lines[3], juce::String::repeatedString (" ", 10) + R"( currentPreset="3">)");
    expectParameterLines (lines, 4, p.apvts);
}

TEST (PresetFileTarget, ANameWithoutExtensionGetsVesk)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    struct Case { const char* typed; const char* saved; };
    const Case cases[] = {
        { "mine", "mine.vesk" },
        { "mine.vesk", "mine.vesk" },
        { "mine.VESK", "mine.VESK" },
        { "mine.xml", "mine.xml" },  // the user's own choice of extension stays
        { "my.song.v2", "my.song.v2" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (vesk::presetFileTarget (folder.getChildFile (c.typed)), folder.getChildFile (c.saved)) << c.typed;

    EXPECT_EQ (vesk::presetFileTarget (juce::File()), juce::File());
}

TEST (PresetFileSave, ReplacesAnOldFileWholeAndLeavesNoTemporaryFile)
{
    VeskAudioProcessor p;
    ScratchFolder scratch;
    const auto file = scratch.file ("old.vesk");
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("old contents ", 2000)));

    ASSERT_TRUE (vesk::savePresetFile (p.apvts, file).wasOk());
    EXPECT_EQ (bytesOf (file), vesk::presetFileText (p.apvts.state));
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST (PresetFileSave, FailuresAreReportedAndChangeNothing)
{
    VeskAudioProcessor p;
    ScratchFolder scratch;

    // A folder that cannot exist (its parent is a file): this fails for root too.
    const auto blocker = scratch.file ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    const auto underFile = blocker.getChildFile ("preset.vesk");
    const auto r1 = vesk::savePresetFile (p.apvts, underFile);
    EXPECT_TRUE (r1.failed());
    EXPECT_TRUE (r1.getErrorMessage().isNotEmpty());
    EXPECT_EQ (bytesOf (blocker), "x");

    // A folder where the file should go.
    const auto folder = scratch.file ("taken.vesk");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("inside").replaceWithText ("keep"));
    EXPECT_TRUE (vesk::savePresetFile (p.apvts, folder).failed());
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (bytesOf (folder.getChildFile ("inside")), "keep");

    // Nothing left behind beside them.
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
}
