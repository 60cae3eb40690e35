/*
 * Tests ui::isOpenableWebAddress, ui::webOpenerArguments and ui::openWebPage. The fixture puts a
 * shell script named ui::webOpenerProgram first on PATH. Each run of the script appends its
 * argument count and arguments to a record file. The tests read that file back to see what was
 * opened, polling because runs may land after openWebPage returns.
 */
#include "ui/UpdateCheck.h"
#include "ui/WebLauncher.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Puts a recording stand-in for the opener first on PATH: each run appends its argument count
// and then each argument on a line of its own.
class WebLauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name; createDirectory makes it a directory, which
        // TearDown removes with its contents.
        dir = juce::File::createTempFile ("vesk-opener");
        ASSERT_TRUE (dir.createDirectory());
        record = dir.getChildFile ("opened.txt");

        auto opener = dir.getChildFile (ui::webOpenerProgram);
        // printf '%s\n' writes each argument unaltered, where echo could treat backslashes
        // specially, and >> keeps the earlier runs.
        ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\n"
                                             "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> '"
                                             + record.getFullPathName() + "'\n",
                                             false, false, "\n"));
        ASSERT_TRUE (opener.setExecutePermission (true));

        // With PATH unset, oldPath stays empty and the new PATH is the directory followed by a
        // colon.
        if (auto* old = std::getenv ("PATH"))
            oldPath = old;

        setenv ("PATH", (dir.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    }

    void TearDown() override
    {
        setenv ("PATH", oldPath.toRawUTF8(), 1);
        dir.deleteRecursively();
    }

    // The runs recorded so far, each as its list of arguments; waits up to 5 s for `expected` runs.
    std::vector<juce::StringArray> waitForRuns (size_t expected) const
    {
        std::vector<juce::StringArray> runs;

        // Returns whatever it has if the count never arrives, so callers assert the size
        // themselves.
        for (int i = 0; i < 500; ++i)
        {
            runs = parse();

            if (runs.size() >= expected)
                break;

            juce::Thread::sleep (10);
        }

        return runs;
    }

    std::vector<juce::StringArray> parse() const
    {
        juce::StringArray lines;
        lines.addLines (record.loadFileAsString());
        lines.removeEmptyStrings(); // the opener never gets an empty argument

        std::vector<juce::StringArray> runs;

        for (int i = 0; i < lines.size();)
        {
            auto count = lines[i++].getIntValue();

            if (i + count > lines.size())
                break; // still being written

            juce::StringArray args;

            for (int k = 0; k < count; ++k)
                args.add (lines[i++]);

            runs.push_back (args);
        }

        return runs;
    }

    juce::File dir, record;
    juce::String oldPath;
};
} // namespace

TEST (WebAddress, OnlyHttpsAddressesOfStrictCharactersAreOpenable)
{
    struct Case { juce::String address; bool openable; };
    const Case cases[] = {
        { "https://updates.example.com/apps/scale-glissor", true },
        { "https://updates.example.com/apps/scale-glissor#troubleshooting", true },
        { "https://127.0.0.1:8443/a?x=1&y=2;z=$3", true },
        { "https://h", true },
        { "https://" + juce::String::repeatedString ("a", ui::maxWebAddressLength - 8), true },
        { "https://" + juce::String::repeatedString ("a", ui::maxWebAddressLength - 7), false },
        { "https://", false },
        { "https:///path", false },
        { "http://updates.example.com/", false },
        { "HTTPS://updates.example.com/", false },
        { "file:///etc/passwd", false },
        { "--help", false },
        { "", false },
        { "https://h/a b", false },
        { "https://h/a\"b", false },
        { "https://h/a'b", false },
        { "https://h/a`id`", false },
        { "https://h/a\\b", false },
        { "https://h/a\nb", false },
        { "https://h/a<b>", false },
        { "https://h/a|b", false },
        { "https://h/(a)", false },
        { juce::String::fromUTF8 ("https://h/\xc3\xa9"), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ui::isOpenableWebAddress (c.address), c.openable) << c.address.substring (0, 60);
}

TEST (WebAddress, OpenerGetsTheAddressAsItsOnlyArgument)
{
    // Program name and address are separate entries, so a ; in the address stays inside one
    // argument.
    EXPECT_EQ (ui::webOpenerArguments ("https://h/a;b").joinIntoString (" | "), "xdg-open | https://h/a;b");
}

TEST_F (WebLauncherTest, AddressReachesTheOpenerVerbatimWithNoShell)
{
    // A shell would split at ';' and '&', expand $HOME and $IFS and run touch.
    const juce::String address ("https://updates.example.com/a?x=1&y=$HOME;touch$IFS/tmp/x");
    // The address passes isOpenableWebAddress despite its & $ and ;, and must arrive as the single
    // recorded argument, unchanged.
    ASSERT_TRUE (ui::openWebPage (address));

    auto runs = waitForRuns (1);
    ASSERT_EQ (runs.size(), 1u);
    EXPECT_EQ (runs[0].joinIntoString (" | "), juce::String (address));
}

TEST_F (WebLauncherTest, RefusedAddressesStartNothing)
{
    for (auto address : { "http://updates.example.com/", "file:///etc/passwd", "--version", "https://h/\"; id; \"" })
        EXPECT_FALSE (ui::openWebPage (address)) << address;

    // Refused addresses come first, so exactly one run recorded afterwards, the marker, shows none
    // of them started the opener.
    ASSERT_TRUE (ui::openWebPage ("https://updates.example.com/marker"));
    auto runs = waitForRuns (1);
    ASSERT_EQ (runs.size(), 1u);
    EXPECT_EQ (runs[0].joinIntoString (" | "), juce::String ("https://updates.example.com/marker"));
}

TEST_F (WebLauncherTest, DialogButtonsOpenOnlyTheirPage)
{
    using namespace ui::update;
    const juce::String server ("https://updates.example.com");

    auto unreachable = dialogFor ({ {}, {}, "scale-glissor", "Vesk Scale Glissor", "0.4.2" }, server);
    auto newer = dialogFor ({ "0.5.0", "https://updates.example.com/get", "scale-glissor", "Vesk Scale Glissor", "0.4.2" }, server);
    auto current = dialogFor ({ "0.4.2", "https://updates.example.com/get", "scale-glissor", "Vesk Scale Glissor", "0.4.2" }, server);

    // Index 0 is the cancel button and the up-to-date dialog has nothing to open, so only the two
    // confirms run the opener.
    respond (unreachable, 0); // "Close"
    respond (newer, 0);       // "Later"
    respond (current, 1);     // "OK": nothing to open
    respond (unreachable, 1);
    // Waiting for the first run keeps the record in order: the product page first, then the
    // manifest's page.
    waitForRuns (1);
    respond (newer, 1);

    auto runs = waitForRuns (2);
    ASSERT_EQ (runs.size(), 2u);
    EXPECT_EQ (runs[0].joinIntoString (" | "), juce::String ("https://updates.example.com/apps/scale-glissor"));
    EXPECT_EQ (runs[1].joinIntoString (" | "), juce::String ("https://updates.example.com/get"));
}
