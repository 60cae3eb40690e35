// Feeds arbitrary bytes to Load as a preset file, through the editor's own load path. A refused
// file must change nothing; an accepted one must save again, load again to the same values and
// save again to the same bytes, and play sanely. Anything else, or any crash, leak or undefined
// behaviour, ends the run.

#include "editor/PresetFile.h"
#include "fuzz/FuzzSupport.h"
#include "generator/StateBlock.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include <unistd.h>

namespace
{
juce::File scratchFolder;

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

void writeSeed (const juce::File& dir, const char* name, const juce::String& text)
{
    dir.getChildFile (name).replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Preset files for the fuzzer to start from, written when VESK_FUZZ_SEEDS names a folder: as
// the program saves them, and in spellings other editors and tools produce.
void writeSeeds (const char* folder)
{
    const juce::File dir (folder);
    dir.createDirectory();

    auto p = vesk::fuzz::makeStandalone();
    const auto fresh = vesk::presetFileText (p->apvts.copyState());
    writeSeed (dir, "fresh", fresh);

    // After a restore the root carries the state's own properties.
    juce::MemoryBlock block;
    p->morphCC = 74;
    p->getStateInformation (block);
    p->setStateInformation (block.getData(), (int) block.getSize());
    const auto restored = vesk::presetFileText (p->apvts.copyState());
    writeSeed (dir, "restored", restored);

    writeSeed (dir, "bom", juce::String::fromUTF8 ("\xef\xbb\xbf") + fresh);
    writeSeed (dir, "comments", restored.replace ("<PARAM ", "<!-- note --><PARAM ").replace ("?>", "?><!-- about -->"));
    writeSeed (dir, "nested", restored.replace ("</VeskState>", juce::String::repeatedString ("<a>", 14)
                                                                    + juce::String::repeatedString ("</a>", 14) + "</VeskState>"));
    writeSeed (dir, "unknown", restored.replace ("<VeskState ", "<VeskState extra='\"\"' ")
                                   .replace ("</VeskState>", "<PARAM id=\"unknown\" value=\"1\"/></VeskState>"));
    writeSeed (dir, "values", fresh.replace ("value=\"0.0\"", "value=\"nan\"").replace ("value=\"1.0\"", "value=\"1e999\""));

    if (auto moving = juce::parseXML (restored))
    {
        vesk::fuzz::setMovingValues (*moving);
        writeSeed (dir, "moving", moving->toString());
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    vesk::fuzz::startEnvironment();

    // One folder per process: with several workers each loads its own file.
    const auto* scratch = std::getenv ("VESK_FUZZ_SCRATCH");
    const auto parent = scratch != nullptr ? juce::File (scratch) : juce::File::getSpecialLocation (juce::File::tempDirectory);
    scratchFolder = parent.getChildFile ("preset-fuzz-" + juce::String ((int) getpid()));
    scratchFolder.createDirectory();

    if (const auto* seeds = std::getenv ("VESK_FUZZ_SEEDS"))
        writeSeeds (seeds);

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    const auto file = scratchFolder.getChildFile ("input.vesk");
    const auto saved = scratchFolder.getChildFile ("saved.vesk");
    const auto savedAgain = scratchFolder.getChildFile ("again.vesk");

    if (! file.replaceWithData (data, size))
        std::abort();

    auto processor = vesk::fuzz::makeStandalone();
    const auto before = vesk::fuzz::parameterValues (*processor);

    if (vesk::loadPresetFile (processor->apvts, file).failed())
    {
        if (vesk::fuzz::parameterValues (*processor) != before)
            std::abort(); // a refused file changed something

        return 0;
    }

    const auto loaded = vesk::fuzz::parameterValues (*processor);

    if (vesk::savePresetFile (processor->apvts, saved).failed())
        std::abort();

    auto again = vesk::fuzz::makeStandalone();

    if (vesk::loadPresetFile (again->apvts, saved).failed() || vesk::fuzz::parameterValues (*again) != loaded)
        std::abort(); // what the program saved does not load back to the same values

    if (vesk::savePresetFile (again->apvts, savedAgain).failed() || bytesOf (savedAgain) != bytesOf (saved))
        std::abort(); // a second round trip changed the file

    vesk::fuzz::play (*processor);
    return 0;
}
