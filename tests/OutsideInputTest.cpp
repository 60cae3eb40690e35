// Hostile text through both readers of outside XML, a host's state block and a preset file:
// each input is refused quickly and changes nothing, or is applied, and what the program then
// saves loads again to the same values.

#include "editor/PresetFile.h"
#include "generator/PluginProcessor.h"
#include "generator/StateBlock.h"
#include "generator/XmlReader.h"
#include "sound/OutputRouting.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace
{
// frame writes this as its first int; stateText skips the same 8-byte header when it reads a saved
// block.
constexpr juce::uint32 magic = 0x21324356;

std::unique_ptr<VeskAudioProcessor> makeProcessor()
{
    // This sets the wrapper type JUCE gives the next processor it constructs, so each processor
    // made here is built as undefined.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return std::make_unique<VeskAudioProcessor>();
}

// Every parameter away from its default, differently per parameter.
void scramble (VeskAudioProcessor& p)
{
    // The k-th parameter goes to normalised position (0.41 + 0.23k) mod 1: for k = 0..3 that is
    // 0.41, 0.64, 0.87 and 0.10. The round trip through convertFrom0to1 sets a value the
    // parameter's own range can hold.
    int k = 0;
    for (auto* p0 : p.getParameters())
    {
        auto* param = static_cast<juce::RangedAudioParameter*> (p0);
        const auto legal = param->convertFrom0to1 (std::fmod (0.41f + 0.23f * (float) k++, 1.0f));
        param->setValueNotifyingHost (param->convertTo0to1 (legal));
    }
}

// What a load may change: parameters, the tree's root properties and the processor's settings.
struct Snapshot
{
    // Raw values are taken in the processor's parameter order, so a load that swaps two parameters
    // shows up.
    std::vector<float> values;
    juce::StringArray rootProperties;
    int morphCC, currentPreset;
    juce::String output;

    explicit Snapshot (VeskAudioProcessor& p)
        : morphCC (p.morphCC.load()),
          currentPreset (p.currentPreset.load()),
          output (vesk::currentOutputChoice (p.synthOn, p.flavour, p.midiOutputTarget))
    {
        for (auto* param : p.getParameters())
            values.push_back (p.apvts.getRawParameterValue (static_cast<juce::RangedAudioParameter*> (param)->paramID)->load());

        for (int i = 0; i < p.apvts.state.getNumProperties(); ++i)
        {
            const auto name = p.apvts.state.getPropertyName (i);
            // Each property is kept as name=value with the value cut to 40 characters, which keeps
            // a huge attribute from bloating the comparison.
            rootProperties.add (name.toString() + "=" + p.apvts.state.getProperty (name).toString().substring (0, 40));
        }
    }

    bool operator== (const Snapshot& o) const
    {
        return values == o.values && rootProperties == o.rootProperties && morphCC == o.morphCC
            && currentPreset == o.currentPreset && output == o.output;
    }
};

// Runs the parse on a thread of its own and fails, instead of stalling, when it does not
// return within the limit. A parse that hangs is left behind with its own copy of the bytes.
std::optional<bool> parseWithinLimit (std::function<bool()> parse)
{
    // The task is shared with the thread, so it and the captured text live on if the parse never
    // returns and this function gives up.
    auto task = std::make_shared<std::packaged_task<bool()>> (std::move (parse));
    auto result = task->get_future();
    // The thread is detached rather than joined, so a hung parse cannot hold up the test.
    std::thread ([task] { (*task)(); }).detach();

    // On timeout, the failure is recorded and an empty optional tells the caller to skip the case.
    if (result.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
    {
        ADD_FAILURE() << "the reader did not return within 10 s";
        return {};
    }

    return result.get();
}

// If the anchor is missing, a failure is recorded and the text comes back unchanged, so a table
// entry that no longer fits a reader's saved text is flagged rather than passing silently.
std::string replaceFirst (std::string text, const std::string& what, const std::string& with)
{
    const auto at = text.find (what);
    EXPECT_NE (at, std::string::npos) << what;
    return at == std::string::npos ? text : text.replace (at, what.size(), with);
}

// For example, repeated ("<a>", 3) gives "<a><a><a>".
std::string repeated (const std::string& s, int n)
{
    std::string out;
    out.reserve (s.size() * (size_t) n);
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// This inserts just after the first "?>", the XML declaration, so a DOCTYPE or processing
// instruction lands before the root element.
std::string afterDeclaration (const std::string& text, const std::string& insert)
{
    return replaceFirst (text, "?>", "?>" + insert);
}

enum class Outcome
{
    refused,
    applied
};

struct Hostile
{
    const char* what;
    std::function<std::string (const std::string&)> make;
    Outcome outcome;
};

// The same table for either reader, made from that reader's own saved text.
std::vector<Hostile> hostileInputs()
{
    // These are 500 PARAM elements with ids unknown0 to unknown499, each with value 1.
    std::string unknownIds;
    for (int i = 0; i < 500; ++i)
        unknownIds += "<PARAM id=\"unknown" + std::to_string (i) + "\" value=\"1\"/>";

    // Each entry edits the reader's own saved text at an anchor: the first "<PARAM ", the first
    // value=", the root tag or the end. The refused entries must fail both the bare parse and the
    // load and change nothing. The applied entries must load the source's values and save back to
    // the original text.
    return {
        { "overlong '<' (C0 BC) starting a processing instruction",
          [] (auto& t) { return replaceFirst (t, "<PARAM ", "x\xc0\xbc?pi?\xc0\xbey<PARAM "); }, Outcome::refused },
        { "overlong '&' (C0 A6) starting an entity",
          [] (auto& t) { return replaceFirst (t, "value=\"", "value=\"\xc0\xa6" "amp;"); }, Outcome::refused },
        { "a processing instruction after text",
          [] (auto& t) { return replaceFirst (t, "<PARAM ", "x<?pi?>y<PARAM "); }, Outcome::refused },
        { "80,000 nested elements",
          [] (auto& t) { return replaceFirst (t, "<PARAM ", repeated ("<a>", 80000) + repeated ("</a>", 80000) + "<PARAM "); },
          Outcome::refused },
        { "a self-referential entity",
          [] (auto& t) {
              // The DOCTYPE declares entity e as a reference to itself, and the first value
              // attribute then starts with &e;.
              return replaceFirst (afterDeclaration (t, "<!DOCTYPE VeskState [<!ENTITY e \"&e;\">]>"), "value=\"", "value=\"&e;");
          },
          Outcome::refused },
        { "nested entities",
          [] (auto& t) {
              // This is refused even though c expands to only nine characters: 3 × 3 copies of a.
              return replaceFirst (afterDeclaration (t, "<!DOCTYPE VeskState [<!ENTITY a \"1\"><!ENTITY b \"&a;&a;&a;\">"
                                                        "<!ENTITY c \"&b;&b;&b;\">]>"),
                                   "value=\"", "value=\"&c;");
          },
          Outcome::refused },
        { "an external entity",
          [] (auto& t) { return afterDeclaration (t, "<!DOCTYPE VeskState SYSTEM \"/etc/passwd\">"); }, Outcome::refused },
        { "a processing instruction before the root",
          [] (auto& t) { return afterDeclaration (t, "<?xml-stylesheet href=\"x\"?>"); }, Outcome::refused },
        { "a second root", [] (auto& t) { return t + "<VeskState/>"; }, Outcome::refused },
        { "a UTF-8 byte-order mark", [] (auto& t) { return "\xef\xbb\xbf" + t; }, Outcome::applied },
        { "comments", [] (auto& t) { return afterDeclaration (replaceFirst (t, "<PARAM ", "<!-- a note --><PARAM "), "<!-- x -->") + "<!-- end -->"; },
          Outcome::applied },
        { "500 unknown ids", [unknownIds] (auto& t) { return replaceFirst (t, "<PARAM ", unknownIds + "<PARAM "); },
          Outcome::applied },
        { "a 200,000-quote attribute",
          [] (auto& t) { return replaceFirst (t, "<VeskState ", "<VeskState quotes='" + std::string (200000, '"') + "' "); },
          Outcome::applied },
        { "a parameter twice, its second value ignored",
          [] (auto& t) { return replaceFirst (t, "</VeskState>", "<PARAM id=\"morphPos\" value=\"13\"/></VeskState>"); },
          Outcome::applied },
        { "an unknown attribute and a child on a parameter",
          [] (auto& t) {
              // The inner replace turns the first parameter's "/>" into a child PARAM that sets
              // morphPos to 13, and the outer one adds a 5000-character attribute. The loaded
              // values must still equal the source's.
              return replaceFirst (replaceFirst (t, "<PARAM ", "<PARAM note='" + std::string (5000, 'n') + "' "), "\"/>",
                                   "\"><PARAM id=\"morphPos\" value=\"13\"/></PARAM>");
          },
          Outcome::applied },
        { "an unknown element and text", [] (auto& t) { return replaceFirst (t, "<PARAM ", "<Other a=\"1\">text<![CDATA[<x>]]></Other><PARAM "); },
          Outcome::applied },
    };
}

// This pairs a reader's bare parse with a full load and save on a processor, so checkReader can
// test both on the same inputs.
struct Reader
{
    const char* name;
    std::string savedText;                                        // the source's own save
    std::function<bool (const std::string&)> parses;              // the reader's parse alone
    // load returns whether the text was applied.
    std::function<bool (VeskAudioProcessor&, const std::string&)> load;
    std::function<std::string (VeskAudioProcessor&)> save;
};

// The layout is the magic int, the text length, the text, and a trailing zero byte, so a
// 100-character text gives a 109-byte block.
juce::MemoryBlock frame (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::string stateText (VeskAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    // This drops the 8-byte header and the trailing byte, which relies on the saved block having
    // frame's layout.
    return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
}

void checkReader (const Reader& reader, VeskAudioProcessor& source)
{
    for (const auto& c : hostileInputs())
    {
        SCOPED_TRACE (std::string (reader.name) + ": " + c.what);
        const auto text = c.make (reader.savedText);

        // The parse and the text are copied into the lambda, so a detached parse that outlives
        // this iteration keeps its own copies.
        auto parse = reader.parses;
        const auto accepted = parseWithinLimit ([parse, text] { return parse (text); });

        // A timed-out case has already failed, and its load would likely stall the same way, so it
        // is skipped.
        if (! accepted.has_value())
            continue;

        // morphCC 5 and preset 3 differ from the source's 42 and 7, so a load that touches them
        // changes the snapshot.
        auto target = makeProcessor();
        target->morphCC = 5;
        target->currentPreset = 3;
        const Snapshot before (*target);

        EXPECT_EQ (reader.load (*target, text), c.outcome == Outcome::applied);

        if (c.outcome == Outcome::refused)
        {
            // A refused input must also fail the bare parse, and it must leave every part of the
            // snapshot as it was.
            EXPECT_FALSE (*accepted);
            EXPECT_TRUE (Snapshot (*target) == before);
            continue;
        }

        EXPECT_EQ (Snapshot (*target).values, Snapshot (source).values);

        // Saved again, it holds only what the program uses and loads again to the same values.
        const auto again = reader.save (*target);
        // Matching the saved text shows that the BOM, the comments and the unknown elements,
        // attributes and ids are not carried into a new save.
        EXPECT_EQ (again, reader.savedText);

        auto next = makeProcessor();
        next->morphCC = 5;
        next->currentPreset = 3;
        // An ASSERT failure here returns from checkReader, ending the remaining cases for this
        // reader.
        ASSERT_TRUE (reader.load (*next, again));
        EXPECT_TRUE (Snapshot (*next) == Snapshot (*target));
    }
}

Reader stateBlockReader (VeskAudioProcessor& source)
{
    return {
        "state block", stateText (source),
        [] (const std::string& text) {
            const auto block = frame (text);
            // The bare parse succeeds when readStateBlock returns a non-null result for the framed
            // bytes.
            return vesk::readStateBlock (block.getData(), (int) block.getSize()) != nullptr;
        },
        [] (VeskAudioProcessor& p, const std::string& text) {
            const Snapshot before (p);
            const auto block = frame (text);
            p.setStateInformation (block.getData(), (int) block.getSize());
            // A state block counts as applied when the snapshot changed. This is why the targets
            // start with settings that differ from the source's.
            return ! (Snapshot (p) == before);
        },
        [] (VeskAudioProcessor& p) { return stateText (p); },
    };
}

std::string fileText (const juce::File& f)
{
    juce::MemoryBlock bytes;
    f.loadFileAsData (bytes);
    return bytes.toString().toStdString();
}

Reader presetFileReader (ScratchFolder& scratch, VeskAudioProcessor& source)
{
    const auto saved = scratch.file ("source.vesk");
    // The source is saved once; savedText and every hostile variant derive from this file.
    EXPECT_TRUE (vesk::savePresetFile (source.apvts, saved).wasOk());

    return {
        "preset file", fileText (saved),
        [] (const std::string& text) { return vesk::readStateText (text.data(), (int) text.size()) != nullptr; },
        [&scratch] (VeskAudioProcessor& p, const std::string& text) {
            const auto file = scratch.file ("hostile.vesk");
            file.replaceWithData (text.data(), text.size());
            return static_cast<bool> (vesk::loadPresetFile (p.apvts, file));
        },
        [&scratch] (VeskAudioProcessor& p) {
            const auto file = scratch.file ("again.vesk");
            EXPECT_TRUE (vesk::savePresetFile (p.apvts, file).wasOk());
            // The re-saved file must stay within maxPresetFileBytes.
            EXPECT_LE (file.getSize(), vesk::maxPresetFileBytes);
            return fileText (file);
        },
    };
}

// The saved text with one parameter's stored value spelt otherwise.
std::string withStoredValue (const std::string& text, const std::string& id, const std::string& value)
{
    // This finds id="morphPos", then the next value=" after it; adding 7 skips those seven
    // characters. The value is replaced up to its closing quote, which relies on value following
    // id in the same element.
    const auto start = text.find ("value=\"", text.find ("id=\"" + id + "\"")) + 7;
    return std::string (text).replace (start, text.find ('"', start) - start, value);
}
} // namespace

TEST (OutsideInput, HostileStateBlocks)
{
    auto source = makeProcessor();
    scramble (*source);
    source->morphCC = 42;
    source->currentPreset = 7;
    // The output choice synth:pluck also differs from a fresh processor's, so the Snapshot output
    // field is exercised.
    vesk::applyOutputChoice ("synth:pluck", source->synthOn, source->flavour, source->midiOutputTarget, true);

    checkReader (stateBlockReader (*source), *source);
}

TEST (OutsideInput, HostilePresetFiles)
{
    ScratchFolder scratch;
    auto source = makeProcessor();
    scramble (*source);
    // A preset saved after a restore carries the restored root properties.
    auto restored = makeProcessor();
    // The restored processor saves morphCC 42. Loading its state into source makes source carry
    // those root properties, and a second scramble then moves the parameters the load reset.
    restored->morphCC = 42;
    {
        const auto block = frame (stateText (*restored));
        source->setStateInformation (block.getData(), (int) block.getSize());
        scramble (*source);
    }

    const auto reader = presetFileReader (scratch, *source);
    // This confirms that the preset text carries the restored morphCC before the hostile cases
    // rely on it.
    ASSERT_NE (reader.savedText.find ("morphCC=\"42\""), std::string::npos);

    checkReader (reader, *source);
}

// However a stored number is spelt, one beyond a double's range keeps its parameter and one
// within it is read as the number it is (then clamped to the range, 0..100 here).
TEST (OutsideInput, StoredNumbersInEverySpelling)
{
    const auto zeros = [] (int n) { return std::string ((size_t) n, '0'); };
    // An empty value means the parameter must keep its prior value of 25.
    const auto kept = std::optional<float>();

    struct Case { std::string value; std::optional<float> morphPos; };
    // Worked examples: "1" with 1100 zeros is 1e1100, beyond a double, so morphPos is kept; "1"
    // with 300 zeros is 1e300 and clamps to 100; that 1100-zero number with e-1099 is 10; 0.(400
    // zeros)42 is 42e-402, so e402 brings it to 42; 5e-400 underflows to 0.
    const Case cases[] = {
        { "1" + zeros (1100), kept },
        { std::string (2000, '9'), kept },
        { "-1" + zeros (1100), kept },
        { " +1" + zeros (5000) + ".5", kept },
        { "1" + zeros (999), kept },
        { "1e999", kept },
        { "1" + zeros (300), 100.0f },
        { "-1" + zeros (300), 0.0f },
        { "0.01e310", 100.0f },           // 1e308: a double still
        { "1" + zeros (1100) + "e-1099", 10.0f },
        { "0." + zeros (400) + "42e402", 42.0f },
        { zeros (40) + "42." + zeros (40) + "1", 42.0f },
        { "0e400", 0.0f },                // zero, whatever its exponent
        { "5e-400", 0.0f },               // too small for a double: zero, as before
        { "0." + zeros (1100) + "5", 0.0f },
        { "12.5", 12.5f },
        { "12.5e0", 12.5f },
        { "1250e-2", 12.5f },
    };

    ScratchFolder scratch;
    auto source = makeProcessor();
    scramble (*source);

    // Both readers run over the same cases, each on its own saved text.
    for (const auto& reader : { stateBlockReader (*source), presetFileReader (scratch, *source) })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (reader.name) + ": " + c.value.substr (0, 40) + " (" + std::to_string (c.value.size()) + " characters)");
            auto target = makeProcessor();
            // 0.25 normalised is 25 in the 0..100 range, the value a kept case must show.
            target->apvts.getParameter ("morphPos")->setValueNotifyingHost (0.25f);

            // The load's return value is ignored; only the resulting values are checked.
            reader.load (*target, withStoredValue (reader.savedText, "morphPos", c.value));
            EXPECT_NEAR (target->apvts.getRawParameterValue ("morphPos")->load(), c.morphPos.value_or (25.0f), 1.0e-4f);
            // transpose must match the source's, so even a case that keeps morphPos still applies
            // the rest of the state.
            EXPECT_EQ (target->apvts.getRawParameterValue ("transpose")->load(), source->apvts.getRawParameterValue ("transpose")->load())
                << "the rest of the state counts";
        }
    }
}

// The reader on its own: its bounds, and the spellings that must still be read.
TEST (OutsideXml, BoundsAndWhatIsAccepted)
{
    // read uses the default limits unless a case passes its own.
    auto read = [] (const std::string& text, vesk::XmlReaderLimits limits = {}) {
        return vesk::readOutsideXml (text.data(), text.size(), limits);
    };

    // The cases below show the order: depth 3, 4 elements and 2 attributes per element. For
    // example, a>b>c is accepted and a fourth level is refused.
    const vesk::XmlReaderLimits small { 3, 4, 2 };

    struct Case { const char* what; std::string text; bool accepted; };
    const Case cases[] = {
        { "depth at the bound", "<a><b><c/></b></a>", true },
        { "depth past it", "<a><b><c><d/></c></b></a>", false },
        { "elements at the bound", "<a><b/><b/><b/></a>", true },
        { "elements past it", "<a><b/><b/><b/><b/></a>", false },
        { "attributes at the bound", "<a x=\"1\" y=\"2\"/>", true },
        { "attributes past it", "<a x=\"1\" y=\"2\" z=\"3\"/>", false },
        { "whitespace before the declaration", "\r\n <?xml version=\"1.0\"?><a/>", true },
        { "a BOM and a declaration", "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", true },
        { "another declared encoding is read as UTF-8", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b=\"\xc3\xa9\"/>", true },
        { "a surrogate as UTF-8", "<a b=\"\xed\xa0\x80\"/>", false },
        { "past U+10FFFF", "<a b=\"\xf4\x90\x80\x80\"/>", false },
        { "overlong in a comment", "<a><!-- \xc0\xbc --></a>", false },
        { "a zero byte", std::string ("<a>\0</a>", 8), false },
        { "an unknown entity", "<a b=\"&nbsp;\"/>", false },
        { "a duplicate attribute", "<a b=\"1\" b=\"2\"/>", false },
        { "nothing but a comment", "<!-- a -->", false },
        { "not closed", "<a><b/>", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (read (c.text, small) != nullptr, c.accepted) << c.what;

    // This uses the default limits. The entities and the hex character reference are decoded, the
    // single-quoted y holds a double quote, and the comment and text are dropped.
    const auto xml = read ("<r x=\"&lt;&amp;&#x263A;\" y='\"'><!-- c --><p id=\"1\"/>text<p id=\"2\"><q/></p></r>");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "r");
    // &#x263A; becomes the three UTF-8 bytes E2 98 BA.
    EXPECT_EQ (xml->getStringAttribute ("x"), juce::String::fromUTF8 ("<&\xe2\x98\xba"));
    EXPECT_EQ (xml->getStringAttribute ("y"), "\"");
    ASSERT_EQ (xml->getNumChildElements(), 2) << "text is dropped";
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("id"), "2");
    EXPECT_EQ (xml->getChildElement (1)->getNumChildElements(), 1);

    // A null pointer is refused even with a non-zero size, and so is empty text.
    EXPECT_EQ (vesk::readOutsideXml (nullptr, 4), nullptr);
    EXPECT_EQ (read (""), nullptr);
}
