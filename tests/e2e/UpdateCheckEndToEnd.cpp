// Drives the update check against the local servers of update_check.sh, over real HTTPS, and
// follows each dialog's confirm button to the opener stand-in. Run by update_check.sh only.

#include "ui/UpdateCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace juce
{
// JUCE's own message pump (juce_events); the test main thread is the message thread and modal
// loops are off, so the test pumps with it while it waits for the posted results.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using namespace ui::update;

juce::String env (const char* name)
{
    auto* value = std::getenv (name);
    return value != nullptr ? juce::String (value) : juce::String();
}

std::map<juce::String, int> readPorts()
{
    std::map<juce::String, int> ports;
    juce::StringArray lines;
    lines.addLines (juce::File (env ("VESK_UPDATE_E2E_PORTS")).loadFileAsString());

    for (auto& line : lines)
        if (line.containsChar (' '))
            ports[line.upToFirstOccurrenceOf (" ", false, false)] = line.fromLastOccurrenceOf (" ", false, false).getIntValue();

    return ports;
}

// Each run of the opener stand-in: its arguments.
std::vector<juce::StringArray> openerRuns()
{
    juce::StringArray lines;
    lines.addLines (juce::File (env ("VESK_OPENER_RECORD")).loadFileAsString());
    lines.removeEmptyStrings();

    std::vector<juce::StringArray> runs;

    for (int i = 0; i < lines.size();)
    {
        auto count = lines[i++].getIntValue();

        if (i + count > lines.size())
            break;

        juce::StringArray args;

        for (int k = 0; k < count; ++k)
            args.add (lines[i++]);

        runs.push_back (args);
    }

    return runs;
}

const char* kindName (DialogKind kind)
{
    switch (kind)
    {
        case DialogKind::couldNotReach: return "couldNotReach";
        case DialogKind::updateAvailable: return "updateAvailable";
        case DialogKind::upToDate: return "upToDate";
    }

    return "?";
}

template <typename Condition>
bool pumpUntil (Condition done, int timeoutMs)
{
    auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (5);
    }

    return true;
}

// After a button press: with nothing to open the opener stays unused, else it gets exactly
// the one expected address, as a single argument.
void expectOpened (std::size_t before, const juce::String* expected)
{
    if (expected == nullptr)
    {
        juce::Thread::sleep (300);
        EXPECT_EQ (openerRuns().size(), before);
        return;
    }

    EXPECT_TRUE (pumpUntil ([before] { return openerRuns().size() > before; }, 10 * 1000));
    auto runs = openerRuns();
    ASSERT_EQ (runs.size(), before + 1);
    EXPECT_EQ (runs.back().joinIntoString (" | "), *expected);
}

struct Scenario
{
    const char* name;
    DialogKind kind;
    const char* latest; // shown in the "Update Available" text
    const char* page;   // path opened by the confirm button, on the scenario's own server; null: nothing
};

const Scenario scenarios[] = {
    { "up-to-date", DialogKind::upToDate, "", nullptr },
    { "newer", DialogKind::updateAvailable, "0.5.0", "/apps/scale-glissor/download" },
    { "newer-number", DialogKind::updateAvailable, "0.5", "/apps/scale-glissor/v05" },
    { "redirect-https", DialogKind::updateAvailable, "0.5.0", "/apps/scale-glissor/download" },
    { "hostile-shell", DialogKind::updateAvailable, "0.5.0", "/apps/scale-glissor" },
    { "hostile-host", DialogKind::updateAvailable, "0.5.0", "/apps/scale-glissor" },
    { "hostile-version", DialogKind::couldNotReach, "", "/apps/scale-glissor" },
    { "cut-character", DialogKind::couldNotReach, "", "/apps/scale-glissor" },
    { "malformed", DialogKind::couldNotReach, "", "/apps/scale-glissor" },
    { "deeply-nested", DialogKind::couldNotReach, "", "/apps/scale-glissor" },
    { "deeply-nested-quoted", DialogKind::couldNotReach, "", "/apps/scale-glissor" },
    { "error-page", DialogKind::couldNotReach, "", "/apps/scale-glissor" },
    { "oversized", DialogKind::couldNotReach, "", "/apps/scale-glissor" },
    { "redirect-http", DialogKind::couldNotReach, "", "/apps/scale-glissor" },
    { "untrusted", DialogKind::couldNotReach, "", "/apps/scale-glissor" },
    { "unreachable", DialogKind::couldNotReach, "", "/apps/scale-glissor" },
    { "stalled", DialogKind::couldNotReach, "", "/apps/scale-glissor" },
    { "trickle", DialogKind::couldNotReach, "", "/apps/scale-glissor" },
    { "silent", DialogKind::couldNotReach, "", "/apps/scale-glissor" },
};
} // namespace

TEST (UpdateCheckEndToEnd, EachServerAnswerEndsInItsDialogAndPage)
{
    auto ports = readPorts();
    ASSERT_FALSE (env ("VESK_OPENER_RECORD").isEmpty());

    const auto count = std::size (scenarios);
    auto shown = std::make_shared<std::vector<std::vector<Dialog>>> (count);

    // All checks at once, each on its own thread, so the slow servers time out together.
    for (size_t i = 0; i < count; ++i)
    {
        ASSERT_EQ (ports.count (scenarios[i].name), 1u) << scenarios[i].name;
        auto server = "https://127.0.0.1:" + juce::String (ports[scenarios[i].name]);
        startCheck (server, "scale-glissor", "Vesk Scale Glissor", "0.4.2",
                    [shown, i] (const Dialog& d) { (*shown)[i].push_back (d); });
    }

    auto allShown = [shown]
    {
        for (auto& d : *shown)
            if (d.empty())
                return false;
        return true;
    };

    // The whole check ends within its 30 s deadline; allow for a slow machine, but not for a
    // trickle that would run for five minutes.
    EXPECT_TRUE (pumpUntil (allShown, 60 * 1000));

    for (size_t i = 0; i < count; ++i)
    {
        const auto& s = scenarios[i];
        SCOPED_TRACE (s.name);
        auto server = "https://127.0.0.1:" + juce::String (ports[s.name]);

        ASSERT_EQ ((*shown)[i].size(), 1u);
        const auto& d = (*shown)[i].front();
        EXPECT_STREQ (kindName (d.kind), kindName (s.kind));

        if (s.kind == DialogKind::updateAvailable)
        {
            EXPECT_EQ (d.message, "Vesk Scale Glissor " + juce::String (s.latest) + " is available (you have 0.4.2).");
        }

        if (s.kind == DialogKind::couldNotReach)
        {
            EXPECT_EQ (d.title, "Check for Updates");
        }

        // Press the confirm button and see what reaches the opener.
        auto before = openerRuns().size();
        respond (d, 1);

        const juce::String page = s.page != nullptr ? server + s.page : juce::String();
        expectOpened (before, s.page != nullptr ? &page : nullptr);
    }

    // The cancel buttons open nothing.
    auto before = openerRuns().size();

    for (auto& d : *shown)
        if (! d.empty())
            respond (d.front(), 0);

    juce::Thread::sleep (300);
    EXPECT_EQ (openerRuns().size(), before);

    auto marker = env ("VESK_SHELL_MARKER");
    EXPECT_TRUE (marker.isNotEmpty() && ! juce::File (marker).exists());
}

namespace
{
juce::AlertWindow* findAlert (const juce::String& title)
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (alert->getName() == title && alert->isShowing())
                return alert;

    return nullptr;
}

juce::StringArray buttonTexts (juce::AlertWindow& alert)
{
    juce::StringArray texts;

    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            texts.add (button->getButtonText());

    return texts;
}
} // namespace

// The real alert windows, on the display update_check.sh provides: titles, buttons, and which
// button reaches the opener with which page.
TEST (UpdateCheckEndToEnd, AlertWindowsCarryTheDialogAndMapTheirButtons)
{
    ASSERT_FALSE (env ("DISPLAY").isEmpty()) << "needs a display: run through update_check.sh";

    const juce::String server ("https://127.0.0.1:1");
    const auto unreachable = dialogFor ({ {}, {}, "scale-glissor", "Vesk Scale Glissor", "0.4.2" }, server);
    const auto newer = dialogFor ({ "0.5.0", server + "/get", "scale-glissor", "Vesk Scale Glissor", "0.4.2" }, server);
    const auto current = dialogFor ({ "0.4.2", server + "/get", "scale-glissor", "Vesk Scale Glissor", "0.4.2" }, server);

    struct Case { const Dialog* dialog; const char* buttons; const char* click; const char* opened; };
    const Case cases[] = {
        { &unreachable, "Open | Close", "Close", nullptr },
        { &unreachable, "Open | Close", "Open", "https://127.0.0.1:1/apps/scale-glissor" },
        { &newer, "Get It | Later", "Later", nullptr },
        { &newer, "Get It | Later", "Get It", "https://127.0.0.1:1/get" },
        { &current, "OK", "OK", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dialog->title + ": " + c.click);
        auto before = openerRuns().size();

        present (*c.dialog);
        juce::AlertWindow* alert = nullptr;
        ASSERT_TRUE (pumpUntil ([&] { return (alert = findAlert (c.dialog->title)) != nullptr; }, 5000));
        EXPECT_EQ (buttonTexts (*alert).joinIntoString (" | "), c.buttons);

        alert->triggerButtonClick (c.click);
        ASSERT_TRUE (pumpUntil ([&] { return findAlert (c.dialog->title) == nullptr; }, 5000));

        const juce::String opened = c.opened != nullptr ? juce::String (c.opened) : juce::String();
        expectOpened (before, c.opened != nullptr ? &opened : nullptr);
    }
}
