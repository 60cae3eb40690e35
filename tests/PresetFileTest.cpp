/*
 * Tests the preset file code from the outside: saving a processor's parameter tree as CR LF XML
 * text, choosing the file name to save under, loading a file back into the tree, and the notices
 * shown when either fails. The first anonymous namespace reads a saved file back as text and
 * checks its line breaks and PARAM lines against the live tree. The second takes a snapshot of
 * every plain value and root property, so a refused load can be shown to change nothing, and
 * writes raw bytes to build malformed files. Each test builds its own processor and writes into
 * its own ScratchFolder, so tests share no state. Several tests count the folder's entries to show
 * that no temporary file is left behind.
 */
#include "editor/PresetFile.h"
#include "generator/PluginProcessor.h"
#include "sound/OutputRouting.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <map>
#include <regex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Takes the file's bytes as they are and decodes them as UTF-8 with an explicit length, so the
// text the tests compare is exactly what was written and is not cut short at a zero byte.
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
    // Every LF must follow a CR and every CR must come before an LF; the index guards make a
    // leading LF or a trailing CR fail the check instead of reading outside the text.
    for (int i = 0; i < text.length(); ++i)
    {
        if (text[i] == '\n')
        {
            EXPECT_TRUE (i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
        }
        if (text[i] == '\r')
        {
            EXPECT_TRUE (i + 1 < text.length() && text[i + 1] == '\n') << "bare CR at " << i;
        }
    }

    // Exactly one final line break is allowed: a text ending in a blank line, such as ...\r\n\r\n,
    // passes the first check and fails the second.
    EXPECT_TRUE (text.endsWith ("\r\n"));
    EXPECT_FALSE (text.endsWith ("\r\n\r\n"));

    juce::StringArray lines;
    // The final CR LF is cut off first so the split leaves no empty last token. Splitting on LF
    // leaves each line with its CR, which the loop trims. Empty lines in between are kept, so
    // "a\r\n\r\nb\r\n" gives a, an empty line, b.
    lines.addTokens (text.upToLastOccurrenceOf ("\r\n", false, false), "\n", {});
    for (auto& l : lines)
        l = l.trimCharactersAtEnd ("\r");
    return lines;
}

// One PARAM line per parameter in the tree's order, each value the parameter's plain value.
void expectParameterLines (const juce::StringArray& lines, int first, juce::AudioProcessorValueTreeState& apvts)
{
    // Allows a two-space indent, an alphanumeric id and a plain decimal value with an optional
    // minus sign and fraction; an exponent, extra attributes or other spacing make the line fail
    // to match.
    const std::regex paramLine (R"re(  <PARAM id="([A-Za-z0-9]+)" value="(-?[0-9]+(\.[0-9]+)?)"/>)re");
    const auto& state = apvts.state;
    // From first onward there must be exactly one line per child of the tree plus the closing tag,
    // so a missing or extra parameter fails here, before the loop reads past the end.
    ASSERT_EQ (lines.size(), first + state.getNumChildren() + 1);

    for (int i = 0; i < state.getNumChildren(); ++i)
    {
        const auto line = lines[first + i].toStdString();
        std::smatch m;
        ASSERT_TRUE (std::regex_match (line, m, paramLine)) << line;

        // The i-th line must carry the id of the i-th child, which fixes the file's order to the
        // tree's order.
        const auto id = state.getChild (i).getProperty ("id").toString();
        EXPECT_EQ (juce::String (m[1].str()), id);

        auto* p = apvts.getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        // The written value is compared with the plain value, which is the normalised value
        // converted through the parameter's range, within 1e-4 to allow for rounding in the
        // decimal text.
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
    // The file holds exactly the text presetFileText builds, so the checks below on the saved text
    // also hold for that function.
    EXPECT_EQ (text, vesk::presetFileText (p.apvts.state));
    EXPECT_FALSE (text.startsWith ("\xef\xbb\xbf")); // no byte-order mark

    const auto lines = crlfLines (text);
    // More than four lines are needed (declaration, blank line, root tag and closing tag) before
    // the checks below index into them.
    ASSERT_GT (lines.size(), 4);
    EXPECT_EQ (lines[0], R"(<?xml version="1.0" encoding="UTF-8"?>)");
    EXPECT_EQ (lines[1], "");
    EXPECT_EQ (lines[2], R"(<VeskState stateVersion="2">)");
    // The tree has 64 children, so 64 PARAM lines must sit between the root tag and its closing
    // tag.
    EXPECT_EQ (p.apvts.state.getNumChildren(), 64);
    expectParameterLines (lines, 3, p.apvts);

    // Saving does not touch the live tree.
    EXPECT_FALSE (p.apvts.state.hasProperty ("stateVersion"));
}

TEST (PresetFileFormat, ARestoredStateRepeatsItsRootPropertiesWrappedAfterSixtyCharacters)
{
    VeskAudioProcessor source;
    // The output choice, morph CC and preset number are set before the state is taken, so the
    // restored tree has root properties of its own, which the saved root tag must repeat after
    // stateVersion.
    vesk::applyOutputChoice ("synth:triangle", source.synthOn, source.flavour, source.midiOutputTarget, true);
    source.morphCC.store (74);
    source.currentPreset.store (3);
    juce::MemoryBlock block;
    source.getStateInformation (block);

    // A second processor is restored from the block, so its tree carries the properties that
    // setStateInformation produces, not ones set directly.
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
    // The parameter lines start one line later here because the root tag took two lines.
    expectParameterLines (lines, 4, p.apvts);
}

TEST (PresetFileTarget, VeskIsAppendedUnlessTheNameEndsInIt)
{
    // The temp folder only serves as a parent for File objects; the test compares paths and writes
    // nothing itself.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    struct Case { const char* typed; const char* saved; };
    // The extension is matched regardless of case, and only a final .vesk counts: any other
    // suffix, including one that only contains .vesk, gets .vesk appended.
    const Case cases[] = {
        { "mine", "mine.vesk" },
        { "mine.vesk", "mine.vesk" },
        { "mine.VESK", "mine.VESK" },
        { "mine.Vesk", "mine.Vesk" },
        { "Pad v1.2", "Pad v1.2.vesk" },  // a dot in the name is no extension
        { "mine.xml", "mine.xml.vesk" },
        { "my.song.v2", "my.song.v2.vesk" },
        { "mine.vesk.bak", "mine.vesk.bak.vesk" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (vesk::presetFileTarget (folder.getChildFile (c.typed)), folder.getChildFile (c.saved)) << c.typed;

    // A default File, which has no path, stays default and does not become a bare .vesk name.
    EXPECT_EQ (vesk::presetFileTarget (juce::File()), juce::File());
}

TEST (PresetFileSave, ReplacesAnOldFileWholeAndLeavesNoTemporaryFile)
{
    VeskAudioProcessor p;
    ScratchFolder scratch;
    const auto file = scratch.file ("old.vesk");
    // "old contents " repeated 2000 times is 26,000 bytes, much longer than the 64-parameter text,
    // so a save that only overwrote the start would leave a tail and fail the byte comparison.
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("old contents ", 2000)));

    ASSERT_TRUE (vesk::savePresetFile (p.apvts, file).wasOk());
    EXPECT_EQ (bytesOf (file), vesk::presetFileText (p.apvts.state));
    // One entry is counted both without and with hidden files, so the save leaves no temporary
    // file beside the target, hidden or not.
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
    // Saving under a path whose parent is a regular file must fail with a non-empty message and
    // leave that file's single byte untouched.
    const auto r1 = vesk::savePresetFile (p.apvts, underFile);
    EXPECT_TRUE (r1.failed());
    EXPECT_TRUE (r1.getErrorMessage().isNotEmpty());
    EXPECT_EQ (bytesOf (blocker), "x");

    // A folder where the file should go.
    const auto folder = scratch.file ("taken.vesk");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("inside").replaceWithText ("keep"));
    // A directory in the target's place makes the save fail, and the directory is neither replaced
    // nor emptied.
    EXPECT_TRUE (vesk::savePresetFile (p.apvts, folder).failed());
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (bytesOf (folder.getChildFile ("inside")), "keep");

    // Nothing left behind beside them.
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
}

TEST (PresetFileSave, EveryNameTheFileSystemTakesSavesAndALongerOneIsToldAsSuch)
{
    VeskAudioProcessor p;
    ScratchFolder scratch;
    const juce::String threeBytes = juce::CharPointer_UTF8 ("\xe9\x9f\xb3"); // one character, three bytes

    // Builds an ASCII name of exactly the given byte count, made of bytes minus five n's plus the
    // five-byte .vesk; for example, ascii (255) is 250 n's followed by .vesk.
    const auto ascii = [] (int bytes) { return juce::String::repeatedString ("n", bytes - 5) + ".vesk"; };
    struct Case { const char* label; juce::String name; bool saves; };
    // The limit is counted in bytes, not characters: 80 three-byte characters plus .vesk make 245
    // bytes and must save, while 85 make 260 bytes and must fail, as 256 ASCII bytes do.
    const Case cases[] = {
        { "240 bytes", ascii (240), true },
        { "250 bytes", ascii (250), true },
        { "255 bytes", ascii (255), true },
        { "80 three-byte characters", juce::String::repeatedString (threeBytes, 80) + ".vesk", true },
        { "256 bytes", ascii (256), false },
        { "85 three-byte characters", juce::String::repeatedString (threeBytes, 85) + ".vesk", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto file = scratch.file (c.name);
        const auto result = vesk::savePresetFile (p.apvts, file);
        // The error message is streamed so that a case failing unexpectedly shows the reason the
        // save gave.
        EXPECT_EQ (result.wasOk(), c.saves) << result.getErrorMessage();

        if (c.saves)
        {
            EXPECT_EQ (bytesOf (file), vesk::presetFileText (p.apvts.state));
            // A name the save accepts must also load, and the file is deleted so that the folder
            // count below starts from zero for the next case.
            EXPECT_TRUE (vesk::loadPresetFile (p.apvts, file).wasOk());
            EXPECT_TRUE (file.deleteFile());
        }
        else
        {
            // A name over the limit must give the specific nameTooLong reason, not a general
            // failure text.
            EXPECT_EQ (result.getErrorMessage(), juce::String (vesk::presetSaveReason::nameTooLong));
        }

        // No temporary file is left beside it, and nothing else.
        EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
    }
}

//==============================================================================
namespace
{
// Every parameter's plain value and the tree's root properties, to see that a refused load
// changed nothing.
struct Settings
{
    // Plain values keyed by parameter ID, read through each ranged parameter's range; parameters
    // that are not RangedAudioParameter are skipped.
    std::map<juce::String, float> values;
    // Each root property is stored as name=value in the tree's property order, so a changed, added
    // or reordered property makes two snapshots differ.
    juce::StringArray rootProperties;

    // The snapshot is taken at construction; comparing it with a later snapshot shows whether
    // anything changed in between.
    explicit Settings (juce::AudioProcessorValueTreeState& apvts)
    {
        for (auto* p : apvts.processor.getParameters())
            if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (p))
                values[r->paramID] = r->convertFrom0to1 (r->getValue());

        for (int i = 0; i < apvts.state.getNumProperties(); ++i)
        {
            const auto name = apvts.state.getPropertyName (i);
            rootProperties.add (name.toString() + "=" + apvts.state.getProperty (name).toString());
        }
    }

    // Two snapshots are equal only when every plain value matches exactly and the root properties
    // match in the same order.
    bool operator== (const Settings& other) const { return values == other.values && rootProperties == other.rootProperties; }
};

// Looks up the parameter by ID and converts its normalised value into the plain range; callers
// pass only IDs the processor declares.
float plain (juce::AudioProcessorValueTreeState& apvts, const juce::String& id)
{
    auto* p = apvts.getParameter (id);
    return p->convertFrom0to1 (p->getValue());
}

// Converts the plain value to the normalised range and sets it through setValueNotifyingHost, as
// an edit from the host would.
void setPlain (juce::AudioProcessorValueTreeState& apvts, const juce::String& id, float value)
{
    auto* p = apvts.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

// Makes the file hold exactly these bytes by deleting it, creating it empty, then appending; an
// empty string skips the append and leaves a zero-length file.
bool writeBytes (const juce::File& f, const std::string& bytes)
{
    f.deleteFile();
    return f.create().wasOk() && (bytes.empty() || f.appendData (bytes.data(), bytes.size()));
}

// A small preset text with the given root tag and a value for internalTempo and transpose.
std::string presetText (const std::string& root, const std::string& tempo, const std::string& transpose)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<" + root + " stateVersion=\"2\">\r\n"
           "  <PARAM id=\"internalTempo\" value=\"" + tempo + "\"/>\r\n"
           "  <PARAM id=\"transpose\" value=\"" + transpose + "\"/>\r\n</" + root + ">\r\n";
}
} // namespace

TEST (PresetFileLoad, ARoundTripBringsEveryParameterBack)
{
    VeskAudioProcessor source;
    setPlain (source.apvts, "internalTempo", 97.0f);
    setPlain (source.apvts, "aNote3", 1.0f);
    setPlain (source.apvts, "morphPos", 42.0f);
    setPlain (source.apvts, "intervalMode", 2.0f);

    ScratchFolder scratch;
    const auto file = scratch.file ("trip.vesk");
    ASSERT_TRUE (vesk::savePresetFile (source.apvts, file).wasOk());

    VeskAudioProcessor p;
    // The preset number is recorded first, to show that loading sets parameter values and does not
    // switch the current preset.
    const auto presetBefore = p.currentPreset.load();
    // The four edits above must make the fresh processor differ from the source, or the comparison
    // after loading would prove nothing.
    ASSERT_FALSE (Settings (p.apvts) == Settings (source.apvts));
    ASSERT_TRUE (vesk::loadPresetFile (p.apvts, file).wasOk());
    // The plain value of every ranged parameter must match the source's.
    EXPECT_EQ (Settings (p.apvts).values, Settings (source.apvts).values);
    EXPECT_EQ (p.currentPreset.load(), presetBefore);

    // Saved again, the same bytes.
    const auto again = scratch.file ("again.vesk");
    ASSERT_TRUE (vesk::savePresetFile (p.apvts, again).wasOk());
    // Saving the loaded processor must reproduce the first file byte for byte, so a round trip
    // neither loses nor reformats anything.
    EXPECT_EQ (bytesOf (again), bytesOf (file));
}

TEST (PresetFileLoad, LoadingAStateCarryingFileKeepsTheProcessorsOwnSettings)
{
    VeskAudioProcessor p;
    ScratchFolder scratch;
    const auto file = scratch.file ("carrying.vesk");
    // The root carries morphCC, standaloneOutput and currentPreset as a restored state's root
    // would, on one line with no declaration and no CR LF.
    ASSERT_TRUE (writeBytes (file, "<VeskState stateVersion=\"2\" morphCC=\"12\" standaloneOutput=\"piano\" currentPreset=\"5\">"
                                   "<PARAM id=\"transpose\" value=\"3\"/></VeskState>"));
    // These values differ from the ones in the file, so a load that applied the root properties
    // would show here.
    p.morphCC.store (-1);
    p.currentPreset.store (2);
    const auto output = vesk::currentOutputChoice (p.synthOn, p.flavour, p.midiOutputTarget);

    // Only the PARAM value is applied: the morph CC, the preset number and the output choice stay
    // as they were.
    ASSERT_TRUE (vesk::loadPresetFile (p.apvts, file).wasOk());
    EXPECT_FLOAT_EQ (plain (p.apvts, "transpose"), 3.0f);
    EXPECT_EQ (p.morphCC.load(), -1);
    EXPECT_EQ (p.currentPreset.load(), 2);
    EXPECT_EQ (vesk::currentOutputChoice (p.synthOn, p.flavour, p.midiOutputTarget), output);
}

TEST (PresetFileLoad, RefusesWhatIsNotAPresetAndAcceptsTheRootInAnyCase)
{
    ScratchFolder scratch;
    const auto preset = presetText ("VeskState", "97", "3");

    std::string invalidUtf8 = presetText ("VeskState", "97", "3");
    // Bytes that are not valid UTF-8 are placed inside the root tag, just before stateVersion.
    invalidUtf8.insert (invalidUtf8.find ("stateVersion"), "\xc3\x28 ");

    std::string tooLong = preset;
    // 2 MiB of trailing spaces after a valid preset are whitespace that XML accepts, so only a
    // size limit can refuse this file.
    tooLong.append ((size_t) 2 * 1024 * 1024, ' ');

    namespace why = vesk::presetLoadReason;
    struct Case { const char* label; std::string bytes; const char* refusal; }; // refusal null: accepted
    // The root name is matched regardless of case, but another name, an empty file, a DOCTYPE, a
    // bad encoding or a cut-off text all give notPreset; only the oversized file has a reason of
    // its own.
    const Case cases[] = {
        { "the file as saved", preset, nullptr },
        { "upper-case root", presetText ("VESKSTATE", "97", "3"), nullptr },
        { "lower-case root", presetText ("veskstate", "97", "3"), nullptr },
        { "another root", presetText ("OtherState", "97", "3"), why::notPreset },
        { "not XML", "this is no preset", why::notPreset },
        { "empty", "", why::notPreset },
        { "a DOCTYPE", "<?xml version=\"1.0\"?><!DOCTYPE VeskState [<!ENTITY t \"97\">]>"
                       "<VeskState><PARAM id=\"internalTempo\" value=\"&t;\"/></VeskState>", why::notPreset },
        { "a 2 MiB file", tooLong, why::tooLarge },
        { "invalid UTF-8", invalidUtf8, why::notPreset },
        { "cut off", preset.substr (0, preset.size() / 2), why::notPreset },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case gets a fresh processor and a snapshot taken before the load, so a refusal can
        // be shown to leave every value and root property as they were.
        VeskAudioProcessor p;
        const Settings before (p.apvts);
        // Every case rewrites the same case.vesk; writeBytes deletes it first, so nothing from the
        // previous case remains.
        const auto file = scratch.file ("case.vesk");
        ASSERT_TRUE (writeBytes (file, c.bytes));

        const auto result = vesk::loadPresetFile (p.apvts, file);
        // The load must succeed exactly when the table gives no refusal for the case.
        EXPECT_EQ (result.wasOk(), c.refusal == nullptr);

        if (c.refusal == nullptr)
        {
            // 97 and 3 are the values presetText wrote, so an accepted file must have applied
            // both.
            EXPECT_FLOAT_EQ (plain (p.apvts, "internalTempo"), 97.0f);
            EXPECT_FLOAT_EQ (plain (p.apvts, "transpose"), 3.0f);
        }
        else
        {
            EXPECT_EQ (result.getErrorMessage(), juce::String (c.refusal));
            EXPECT_TRUE (Settings (p.apvts) == before);
        }
    }

    // No file at all, and a folder.
    VeskAudioProcessor p;
    const Settings before (p.apvts);
    // A missing file and a default File both report missing, while a directory reports notRegular.
    EXPECT_EQ (vesk::loadPresetFile (p.apvts, scratch.file ("missing.vesk")).getErrorMessage(), juce::String (why::missing));
    EXPECT_EQ (vesk::loadPresetFile (p.apvts, scratch.folder).getErrorMessage(), juce::String (why::notRegular));
    EXPECT_EQ (vesk::loadPresetFile (p.apvts, juce::File()).getErrorMessage(), juce::String (why::missing));
    // The three failed loads must leave every value and root property as they were.
    EXPECT_TRUE (Settings (p.apvts) == before);
}

TEST (PresetFileLoad, OnlyRegularFilesAreReadAndNoneBlocks)
{
    ScratchFolder scratch;
    const auto pipe = scratch.file ("pipe.vesk");
    // The FIFO has no writer, and a blocking open for reading waits until a writer appears, so a
    // load that opened it plainly would hang.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto link = scratch.file ("link.vesk");
    // A symbolic link to the FIFO, which must be refused with notRegular just as the pipe itself
    // is.
    ASSERT_TRUE (pipe.createSymbolicLink (link, false));

    struct Case { const char* label; juce::File file; };
    const Case cases[] = {
        { "a named pipe with no writer", pipe },
        { "a link to it", link },
        { "a device", juce::File ("/dev/zero") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        VeskAudioProcessor p;
        const Settings before (p.apvts);
        // The load runs on another thread so that a blocked open or read shows up here as a
        // timeout instead of hanging the test.
        auto pending = std::async (std::launch::async, [&] { return vesk::loadPresetFile (p.apvts, c.file); });

        // If the load has not finished after ten seconds, the case counts as blocked.
        if (pending.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
        {
            ADD_FAILURE() << "the load blocked";

            // A writer that comes and goes ends a blocked open() or read(), so the test ends.
            while (pending.wait_for (std::chrono::milliseconds (50)) != std::future_status::ready)
                if (const int fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                    ::close (fd);
        }

        // Every case, whether pipe, link or device, must be refused as notRegular, and get() waits
        // for the load to finish even after a blocked case was released.
        EXPECT_EQ (pending.get().getErrorMessage(), juce::String (vesk::presetLoadReason::notRegular));
        EXPECT_TRUE (Settings (p.apvts) == before);
    }
}

TEST (PresetFileLoad, ValuesThatAreNoNumberKeepTheParameterAndOthersAreClampedToTheRange)
{
    ScratchFolder scratch;
    // transpose is applied from the file in every case; internalTempo keeps its value.
    const char* notNumbers[] = { "nan", "inf", "-inf", "", "fast", "1e999", "tempo 150", "abc5", "e5", "- 5",
                                 "\xc2\xa0" "150", "\xd9\xa1" "50" };

    // None of these texts parses to a finite number: infinities, NaN, an overflow to infinity,
    // words, text around digits and non-ASCII bytes in front of digits. internalTempo must keep
    // its value while the transpose line in the same file still applies.
    for (const auto* bad : notNumbers)
    {
        SCOPED_TRACE (bad);
        VeskAudioProcessor p;
        const auto tempoBefore = plain (p.apvts, "internalTempo");
        const auto file = scratch.file ("nan.vesk");
        ASSERT_TRUE (writeBytes (file, presetText ("VeskState", bad, "5")));

        // The result is not checked here; whether such a file counts as loaded is left open, and
        // only its effect on the two parameters is tested.
        vesk::loadPresetFile (p.apvts, file);
        EXPECT_FLOAT_EQ (plain (p.apvts, "internalTempo"), tempoBefore);
        // The raw value that the processor reads must also be finite, not only the normalised
        // value behind plain().
        EXPECT_TRUE (std::isfinite (p.apvts.getRawParameterValue ("internalTempo")->load()));
        EXPECT_FLOAT_EQ (plain (p.apvts, "transpose"), 5.0f);
    }

    VeskAudioProcessor p;
    auto* tempo = p.apvts.getParameter ("internalTempo");
    const auto file = scratch.file ("range.vesk");
    // 100000 and -1000 lie outside the two ranges, so they must be clamped to the ends: normalised
    // 1 for internalTempo and 0 for transpose.
    ASSERT_TRUE (writeBytes (file, presetText ("VeskState", "100000", "-1000")));
    ASSERT_TRUE (vesk::loadPresetFile (p.apvts, file).wasOk());
    EXPECT_FLOAT_EQ (tempo->getValue(), 1.0f);
    EXPECT_FLOAT_EQ (p.apvts.getParameter ("transpose")->getValue(), 0.0f);
}

TEST (PresetFileLoad, AFileAtTheSizeLimitIsRead)
{
    VeskAudioProcessor p;
    ScratchFolder scratch;
    auto text = presetText ("VeskState", "97", "3");
    // Spaces pad the valid text up to exactly maxPresetFileBytes, which the ASSERT_EQ confirms
    // before loading.
    text.append ((size_t) vesk::maxPresetFileBytes - text.size(), ' ');
    const auto file = scratch.file ("limit.vesk");
    ASSERT_TRUE (writeBytes (file, text));
    ASSERT_EQ (file.getSize(), vesk::maxPresetFileBytes);

    // A file of exactly the limit loads, and one more byte makes it tooLarge, so the limit is
    // inclusive.
    EXPECT_TRUE (vesk::loadPresetFile (p.apvts, file).wasOk());
    EXPECT_FLOAT_EQ (plain (p.apvts, "internalTempo"), 97.0f);

    ASSERT_TRUE (file.appendText (" "));
    EXPECT_EQ (vesk::loadPresetFile (p.apvts, file).getErrorMessage(), juce::String (vesk::presetLoadReason::tooLarge));
}

TEST (PresetFileNotices, NameTheFileAndAskBeforeReplacingAnotherName)
{
    // A path under a folder the test never creates; only the texts of the notices are checked.
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("gone/mine.vesk");

    // The failed-save notice names the full path, quotes the given reason and has no confirm
    // button.
    const auto failed = vesk::saveFailedNotice (file, "The folder cannot be written to.");
    EXPECT_TRUE (failed.message.contains (file.getFullPathName()));
    EXPECT_TRUE (failed.message.contains ("The folder cannot be written to."));
    EXPECT_TRUE (failed.confirmButton.isEmpty()); // a message, nothing to choose

    const auto refused = vesk::loadFailedNotice (file, vesk::presetLoadReason::notPreset);
    EXPECT_TRUE (refused.message.contains (file.getFullPathName()));
    EXPECT_TRUE (refused.message.contains (vesk::presetLoadReason::notPreset));
    EXPECT_TRUE (refused.confirmButton.isEmpty());

    // The replace notice quotes only the file name, in double quotes, and offers Replace and
    // Cancel buttons.
    const auto replace = vesk::replaceFileNotice (file);
    EXPECT_TRUE (replace.message.contains ("\"mine.vesk\""));
    EXPECT_EQ (replace.confirmButton, "Replace");
    EXPECT_EQ (replace.cancelButton, "Cancel");
}
