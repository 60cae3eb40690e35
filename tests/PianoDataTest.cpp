/*
 * Checks the embedded piano recordings: the resource list must hold one name per recorded note and
 * layer, in note order with hard before soft, and each name must return bytes equal to its .ogg
 * file under VESK_PIANO_DIR. Further tests give getNamedResource unrecorded, malformed, empty and
 * null names and expect null with size set to 0, and show that lookup goes by a hash, so names
 * with colliding hashes return the same recording.
 */
#include <PianoData.h>
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The recorded notes, and which of them lack a layer.
const int recordedNotes[] = { 21, 23, 24, 27, 30, 33, 35, 36, 39, 42, 45, 47, 48, 51, 54, 57, 59, 60, 63,
                              66, 69, 71, 72, 75, 78, 81, 83, 84, 87, 90, 93, 95, 96, 99, 102, 105, 107, 108 };
// 38 notes in two layers would make 76 names; these 2 and the 8 in noSoft leave 66.
const int noHard[] = { 45, 60 };
const int noSoft[] = { 23, 35, 47, 59, 71, 83, 95, 107 };

template <size_t N>
bool contains (const int (&list)[N], int note)
{
    return std::find (std::begin (list), std::end (list), note) != std::end (list);
}

std::vector<std::string> expectedNames()
{
    std::vector<std::string> names;
    for (int note : recordedNotes)
    {
        char name[32];
        if (! contains (noHard, note))
        {
            // %03d pads the note to three digits, so 21 becomes p021_hard_ogg.
            std::snprintf (name, sizeof (name), "p%03d_hard_ogg", note);
            names.emplace_back (name);
        }
        if (! contains (noSoft, note))
        {
            std::snprintf (name, sizeof (name), "p%03d_soft_ogg", note);
            names.emplace_back (name);
        }
    }
    return names;
}

// The recording on disk a resource was made from ("p021_hard_ogg" from piano/p021_hard.ogg).
juce::File sourceFileOf (const std::string& name)
{
    // dropLastCharacters(4) removes _ogg, and .ogg is added back to name the file.
    return juce::File (VESK_PIANO_DIR).getChildFile (juce::String (name).dropLastCharacters (4) + ".ogg");
}
} // namespace

TEST (PianoData, ListsTheSixtySixRecordingsByNoteHardBeforeSoft)
{
    const auto expected = expectedNames();
    ASSERT_EQ (expected.size(), 66u);
    ASSERT_EQ (PianoData::namedResourceListSize, 66);

    for (int i = 0; i < PianoData::namedResourceListSize; ++i)
        EXPECT_STREQ (PianoData::namedResourceList[i], expected[(size_t) i].c_str()) << i;
}

TEST (PianoData, EveryNameGivesItsOggRecording)
{
    for (const auto& name : expectedNames())
    {
        SCOPED_TRACE (name);
        // Starts at -1 so a call that never writes size fails the size check.
        int size = -1;
        const char* data = PianoData::getNamedResource (name.c_str(), size);
        ASSERT_NE (data, nullptr);
        ASSERT_GE (size, 4);
        // OggS opens every Ogg page, so the data is an Ogg stream.
        EXPECT_EQ (std::memcmp (data, "OggS", 4), 0);

        juce::MemoryBlock onDisk;
        ASSERT_TRUE (sourceFileOf (name).loadFileAsData (onDisk));
        ASSERT_EQ ((size_t) size, onDisk.getSize());
        EXPECT_EQ (std::memcmp (data, onDisk.getData(), (size_t) size), 0);
    }

    int size = 0;
    // The lookup returns the generated array itself, the same pointer as p021_hard_ogg.
    EXPECT_EQ (PianoData::getNamedResource ("p021_hard_ogg", size), PianoData::p021_hard_ogg);
    EXPECT_EQ (size, PianoData::p021_hard_oggSize);
}

TEST (PianoData, UnknownEmptyAndNullNamesGiveNothing)
{
    // The first four are well-formed names of recordings that do not exist; the rest differ from a
    // real name by suffix, case or a trailing space, or are empty.
    const char* const names[] = { "p045_hard_ogg", "p060_hard_ogg", "p023_soft_ogg", "p022_hard_ogg",
                                  "p021_hard.ogg", "P021_HARD_OGG", "p021_hard_ogg ", "" };
    for (const char* name : names)
    {
        // Starts nonzero so the test proves a miss writes 0.
        int size = 123;
        EXPECT_EQ (PianoData::getNamedResource (name, size), nullptr) << '"' << name << '"';
        EXPECT_EQ (size, 0) << '"' << name << '"';
    }

    int size = 123;
    EXPECT_EQ (PianoData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (PianoData, LookupIsByTheNamesHashOfSignedBytes)
{
    // h = 31 h + c: one more in a byte and 31 less in the next leaves the hash as it was.
    int size = 0;
    EXPECT_EQ (PianoData::getNamedResource ("p021_hard_ohH", size), PianoData::p021_hard_ogg);
    EXPECT_EQ (size, PianoData::p021_hard_oggSize);

    // Bytes count as signed: 0xEB is -21, so "ok\xEB" hashes like "og" followed by 'g' (103 = 4 x 31 - 21).
    size = 0;
    EXPECT_EQ (PianoData::getNamedResource ("p021_hard_ok\xEB", size), PianoData::p021_hard_ogg);
    EXPECT_EQ (size, PianoData::p021_hard_oggSize);
}
