// Feeds arbitrary bytes to the state restore of a fresh processor on the message thread, plays
// a few blocks with what came of it, then saves and restores that. Any crash, leak or undefined
// behaviour ends the run, and so does a block that floods notes, sends a note-off for no note or
// carries audio that is not a finite number, and a save that does not restore to the same
// settings or does not save again to the same bytes.

#include "fuzz/FuzzSupport.h"
#include "generator/StateBlock.h"
#include "sound/OutputRouting.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace
{
using vesk::fuzz::SinkDevices;

void writeSeed (const juce::File& dir, const char* name, const juce::MemoryBlock& block)
{
    dir.getChildFile (name).replaceWithData (block.getData(), block.getSize());
}

// Valid blocks for the fuzzer to start from, written when VESK_FUZZ_SEEDS names a folder.
void writeSeeds (const char* folder)
{
    const juce::File dir (folder);
    dir.createDirectory();

    auto owned = vesk::fuzz::makeStandalone();
    auto& p = *owned;
    juce::MemoryBlock block;
    p.getStateInformation (block);
    writeSeed (dir, "fresh", block);

    p.morphCC = 74;
    p.currentPreset = -1;
    vesk::applyOutputChoice (SinkDevices::identifier, p.synthOn, p.flavour, p.midiOutputTarget, true);
    p.getStateInformation (block);
    writeSeed (dir, "device", block);

    vesk::applyOutputChoice ("synth:bells", p.synthOn, p.flavour, p.midiOutputTarget, true);
    p.getStateInformation (block);
    writeSeed (dir, "bells", block);

    // Values that are no finite number, where a parameter, the controller and the preset live.
    auto xml = vesk::readStateBlock (block.getData(), (int) block.getSize());

    if (xml == nullptr)
        return;

    xml->setAttribute ("morphCC", "nan");
    xml->setAttribute ("currentPreset", "");
    const char* spoilt[][2] = { { "intervalFree", "nan" }, { "intervalMode", "1" }, { "morphPos", "NaN" },
                                { "aNote4", "inf" }, { "aOctMin", "-inf" }, { "internalTempo", "1e999" },
                                { "morphDurFree", "nan1.0" }, { "synthVol", "" } };

    for (auto* child : xml->getChildIterator())
        for (const auto& [id, value] : spoilt)
            if (child->getStringAttribute ("id") == id)
                child->setAttribute ("value", value);

    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    writeSeed (dir, "non-finite", block);

    // Spellings of outside text: a byte-order mark, comments, nesting just inside the bound and
    // past it, unknown ids and attributes, an overlong '<'.
    p.getStateInformation (block);
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    auto framed = [&dir] (const char* name, const juce::String& t) {
        juce::MemoryOutputStream out;
        out.writeInt ((int) 0x21324356);
        out.writeInt ((int) t.getNumBytesAsUTF8());
        out.write (t.toRawUTF8(), t.getNumBytesAsUTF8());
        out.writeByte (0);
        writeSeed (dir, name, out.getMemoryBlock());
    };
    framed ("bom", juce::String::fromUTF8 ("\xef\xbb\xbf") + text);
    framed ("comments", text.replace ("<PARAM ", "<!-- note --><PARAM ").replace ("?>", "?><!-- about -->"));
    framed ("nested", text.replace ("</VeskState>", juce::String::repeatedString ("<a>", 14)
                                                          + juce::String::repeatedString ("</a>", 14) + "</VeskState>"));
    framed ("too-deep", text.replace ("</VeskState>", juce::String::repeatedString ("<a>", 20)
                                                            + juce::String::repeatedString ("</a>", 20) + "</VeskState>"));
    framed ("unknown", text.replace ("<VeskState ", "<VeskState extra='\"\"' ")
                           .replace ("</VeskState>", "<PARAM id=\"unknown\" value=\"1\"/></VeskState>"));
    framed ("overlong", text.replace ("<PARAM ", juce::String::fromUTF8 ("\xc0\xbc?pi?\xc0\xbe") + "<PARAM "));

    if (auto moving = juce::parseXML (text))
    {
        vesk::fuzz::setMovingValues (*moving);
        juce::AudioProcessor::copyXmlToBinary (*moving, block);
        writeSeed (dir, "moving", block);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    vesk::fuzz::startEnvironment();

    if (const auto* seeds = std::getenv ("VESK_FUZZ_SEEDS"))
        writeSeeds (seeds);

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    auto processor = vesk::fuzz::makeStandalone();
    processor->setStateInformation (data, (int) size);
    vesk::fuzz::play (*processor);

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);

    // What the program saved loads back to the same settings, and saves again to the same bytes.
    auto again = vesk::fuzz::makeStandalone();
    again->setStateInformation (saved.getData(), (int) saved.getSize());

    if (vesk::fuzz::parameterValues (*again) != vesk::fuzz::parameterValues (*processor)
        || again->morphCC.load() != processor->morphCC.load() || again->currentPreset.load() != processor->currentPreset.load())
        std::abort();

    juce::MemoryBlock savedAgain;
    again->getStateInformation (savedAgain);

    if (savedAgain != saved)
        std::abort();

    return 0;
}
