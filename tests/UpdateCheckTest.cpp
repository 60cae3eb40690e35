/*
 * Table-driven tests of ui::update: how version text splits into parts and compares, and which
 * version texts may be shown. They also cover how readManifest picks the product's entry and vets
 * its page, and the nesting and number limits on manifests. The rest covers the addresses built
 * from a server, redirect and download refusal, and the dialog each check result leads to.
 * readManifest answers with latest and page; an empty latest means no answer, and a refused or
 * missing page becomes productPage (server, slug).
 */
#include "ui/UpdateCheck.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace ui::update;

namespace
{
const juce::String server ("https://updates.example.com");
const juce::String slug ("scale-glissor");
// Equal to productPage (server, slug), as AddressesAreBuiltFromTheServer checks.
const juce::String fallback ("https://updates.example.com/apps/scale-glissor");

std::vector<int> toVector (const juce::Array<int>& a)
{
    return { a.begin(), a.end() };
}

// A manifest holding one entry for the product, given as raw JSON.
juce::String manifestWithEntry (const juce::String& entryJson)
{
    // The other product's entry comes first, so every case also checks that the slug, not the
    // position, selects the entry.
    return "{\"other-app\": {\"version\": \"9.9.9\", \"page\": \"https://updates.example.com/apps/other-app\"},"
           " \"scale-glissor\": " + entryJson + "}";
}
} // namespace

TEST (UpdateVersion, PartsReadLikeAtoiWithoutOverflow)
{
    struct Case { const char* version; std::vector<int> parts; };
    // Each dot-separated part reads like atoi: leading whitespace and a sign are taken, digits
    // stop at the first non-digit, no digits give 0, and values out of int range clamp to INT_MAX
    // or INT_MIN. So "v1.2" gives 0 then 2, "\t12abc.x9" gives 12 then 0, and "1." has two parts
    // while the empty text has none.
    const Case cases[] = {
        { "", {} },
        { "0.4.2", { 0, 4, 2 } },
        { "1..2", { 1, 0, 2 } },
        { "0.5.0-beta", { 0, 5, 0 } },
        { "1.", { 1, 0 } },
        { "v1.2", { 0, 2 } },
        { " 7.-3.+4", { 7, -3, 4 } },
        { "\t12abc.x9", { 12, 0 } },
        { "99999999999999999999.1", { INT_MAX, 1 } },
        { "2147483647.2147483648", { INT_MAX, INT_MAX } },
        { "-99999999999999999999", { INT_MIN } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (toVector (versionParts (c.version)), c.parts) << "version \"" << c.version << "\"";
}

TEST (UpdateVersion, NewerComparesPartsAsIntegers)
{
    struct Case { const char* latest; const char* current; bool newer; };
    const Case cases[] = {
        { "1.10.0", "1.9.9", true },
        { "0.4.3", "0.4.2", true },
        { "0.5.0-beta", "0.4.2", true },
        { "0.4.2.1", "0.4.2", true },
        { "1", "0.4.2", true },
        { "0.4", "0.4.0", false },
        { "0.4.0", "0.4", false },
        { "0.4.2", "0.4.2", false },
        { "0.4.1", "0.4.2", false },
        { "0.3.99", "0.4.2", false },
        { "0.4.2-rc1", "0.4.2", false },
        { "99999999999999999999", "99999999999999999998", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isNewer (c.latest, c.current), c.newer) << c.latest << " against " << c.current;
}

TEST (UpdateVersion, OnlyShortVersionTextsStartingWithADigitAreShown)
{
    struct Case { juce::String version; bool accepted; };
    // Accepted text starts with a digit, has at most maxVersionLength characters and holds no
    // space, angle bracket, line break or double quote; hyphen, plus and dot pass.
    const Case cases[] = {
        { "0.4.3", true },
        { "0.5.0-beta", true },
        { "1.0.0+build.7", true },
        { "10", true },
        { juce::String::repeatedString ("1", maxVersionLength), true },
        { juce::String::repeatedString ("1", maxVersionLength + 1), false },
        { "", false },
        { "v0.5", false },
        { ".5", false },
        { " 0.5", false },
        { "0.5 beta", false },
        { "0.5<b>", false },
        { "0.5\n", false },
        { "0.5\"", false },
        { juce::String::fromUTF8 ("0.5\xc2\xa0"), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isAcceptableVersion (c.version), c.accepted) << "\"" << c.version << "\"";
}

TEST (UpdateManifest, AcceptedAndRejectedManifests)
{
    struct Case
    {
        const char* what;
        juce::String text;
        juce::String latest; // empty: no answer
        juce::String page;
    };

    // Far longer than any page readManifest keeps, so the oversized case must fall back.
    const juce::String longPage = "https://updates.example.com/" + juce::String::repeatedString ("a", 3000);

    // Cases down to the blank line all give a version. The page survives only as an https address
    // with the scheme in lower case, on the server's host in any letter case, with no user info,
    // other port, shell quoting, substitution, line break or excess length; otherwise it becomes
    // fallback. JSON numbers 0.5 and 1 become "0.5" and "1". Cases after the blank line give no
    // answer: unparsable or non-object text, no product entry, an entry that is not an object, or
    // a version that is missing, empty, starts with v, is boolean or an object, is marked up or
    // oversized.
    const Case cases[] = {
        { "accepted with its page",
          manifestWithEntry (R"({"version": "0.5.0", "page": "https://updates.example.com/apps/scale-glissor/get"})"),
          "0.5.0", "https://updates.example.com/apps/scale-glissor/get" },
        { "extra members ignored",
          manifestWithEntry (R"({"notes": [1, 2], "version": "0.4.3", "page": "https://updates.example.com/dl?v=0.4.3#top", "size": 7})"),
          "0.4.3", "https://updates.example.com/dl?v=0.4.3#top" },
        { "host compared without letter case",
          manifestWithEntry (R"({"version": "0.5.0", "page": "https://UPDATES.example.com/x"})"),
          "0.5.0", "https://UPDATES.example.com/x" },
        { "version as a JSON number",
          manifestWithEntry (R"({"version": 0.5, "page": "https://updates.example.com/x"})"),
          "0.5", "https://updates.example.com/x" },
        { "version as a JSON integer",
          manifestWithEntry (R"({"version": 1})"),
          "1", fallback },
        { "pre-release suffix",
          manifestWithEntry (R"({"version": "0.5.0-beta"})"),
          "0.5.0-beta", fallback },
        { "missing page",
          manifestWithEntry (R"({"version": "0.5.0"})"),
          "0.5.0", fallback },
        { "plain http page",
          manifestWithEntry (R"({"version": "0.5.0", "page": "http://updates.example.com/apps/scale-glissor"})"),
          "0.5.0", fallback },
        { "scheme in capitals",
          manifestWithEntry (R"({"version": "0.5.0", "page": "HTTPS://updates.example.com/x"})"),
          "0.5.0", fallback },
        { "page on another host",
          manifestWithEntry (R"({"version": "0.5.0", "page": "https://evil.example.net/apps/scale-glissor"})"),
          "0.5.0", fallback },
        { "look-alike host",
          manifestWithEntry (R"({"version": "0.5.0", "page": "https://updates.example.com.evil.net/x"})"),
          "0.5.0", fallback },
        { "user info before another host",
          manifestWithEntry (R"({"version": "0.5.0", "page": "https://updates.example.com@evil.net/x"})"),
          "0.5.0", fallback },
        { "another port",
          manifestWithEntry (R"({"version": "0.5.0", "page": "https://updates.example.com:8443/x"})"),
          "0.5.0", fallback },
        { "shell quoting in the page",
          manifestWithEntry (R"({"version": "0.5.0", "page": "https://updates.example.com/x\" ; touch /tmp/owned ; \""})"),
          "0.5.0", fallback },
        { "command substitution in the page",
          manifestWithEntry (R"({"version": "0.5.0", "page": "https://updates.example.com/$(id)`id`"})"),
          "0.5.0", fallback },
        { "line break in the page",
          manifestWithEntry (R"({"version": "0.5.0", "page": "https://updates.example.com/x\nrm -rf ~"})"),
          "0.5.0", fallback },
        { "oversized page",
          manifestWithEntry (R"({"version": "0.5.0", "page": ")" + longPage + "\"}"),
          "0.5.0", fallback },
        { "page given as a number",
          manifestWithEntry (R"({"version": "0.5.0", "page": 5})"),
          "0.5.0", fallback },

        { "empty text", "", {}, {} },
        { "not JSON", "<html>502 Bad Gateway</html>", {}, {} },
        { "truncated JSON", R"({"scale-glissor": {"version": "0.5.0")", {}, {} },
        { "root is an array", R"([{"scale-glissor": {"version": "0.5.0"}}])", {}, {} },
        { "no entry for the product", R"({"other-app": {"version": "9.9.9"}})", {}, {} },
        { "entry is a string", manifestWithEntry (R"("0.5.0")"), {}, {} },
        { "version missing", manifestWithEntry (R"({"page": "https://updates.example.com/x"})"), {}, {} },
        { "version empty", manifestWithEntry (R"({"version": ""})"), {}, {} },
        { "version with a leading v", manifestWithEntry (R"({"version": "v0.5.0"})"), {}, {} },
        { "version as a boolean", manifestWithEntry (R"({"version": true})"), {}, {} },
        { "version as an object", manifestWithEntry (R"({"version": {"major": 1}})"), {}, {} },
        { "version with markup", manifestWithEntry (R"({"version": "0.5.0<script>"})"), {}, {} },
        { "oversized version", manifestWithEntry (R"({"version": "1.)" + juce::String::repeatedString ("0", 200) + "\"}"), {}, {} },
    };

    for (const auto& c : cases)
    {
        auto answer = readManifest (c.text, slug, server);
        EXPECT_EQ (answer.latest, c.latest) << c.what;
        EXPECT_EQ (answer.page, c.page) << c.what;
    }
}

TEST (UpdateManifest, NestingIsCountedOutsideStrings)
{
    struct Case { const char* text; int depth; };
    // jsonNestingDepth gives the deepest bracket or brace level outside double- or single-quoted
    // strings. A backslash escapes the next character, so "\\" closes its string and the [[]]
    // after it still counts. Closers with nothing open do not drive the count below zero, so
    // "]]]{" gives 1, while {"a": [1, {"b": []}]} peaks at 4.
    const Case cases[] = {
        { "", 0 },
        { "\"[[[{\"", 0 },
        { R"({"a": [1, {"b": []}]})", 4 },
        { R"({"a": "\"[[[", "b": {}})", 2 },
        { R"({"a": "\\", "b": [[]]})", 3 },
        { "]]]{", 1 },
        // JUCE's parser also takes single-quoted string values.
        { R"(['"', [[]]])", 3 },
        { R"({"a": '[[\'[', "b": "'", "c": [{}]})", 3 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (jsonNestingDepth (c.text), c.depth) << c.text;
}

TEST (UpdateManifest, DeeplyNestedBodyIsNoAnswerAndDoesNotCrash)
{
    // Fits the body bound; parsed as it stands it would recurse 60000 levels deep.
    auto deep = juce::String::repeatedString ("[", 60000);
    // A body of 60000 open brackets must give no answer, and the test also relies on the call
    // returning rather than crashing.
    EXPECT_TRUE (readManifest (deep, slug, server).latest.isEmpty());

    // A double quote inside a single-quoted value must not hide the brackets after it.
    auto hidden = "['\"', " + deep;
    EXPECT_TRUE (readManifest (hidden, slug, server).latest.isEmpty());

    auto nested = [] (int levels) { return juce::String::repeatedString ("[", levels) + juce::String::repeatedString ("]", levels); };
    // manifestWithEntry adds two levels, the root and the entry object, so nested
    // (maxManifestNesting - 2) totals exactly maxManifestNesting and is accepted; one level more
    // is refused.
    auto justDeepEnough = manifestWithEntry (R"({"version": "0.5.0", "x": )" + nested (maxManifestNesting - 2) + "}");
    auto tooDeep = manifestWithEntry (R"({"version": "0.5.0", "x": )" + nested (maxManifestNesting - 1) + "}");
    EXPECT_EQ (readManifest (justDeepEnough, slug, server).latest, "0.5.0");
    EXPECT_TRUE (readManifest (tooDeep, slug, server).latest.isEmpty());
}

TEST (UpdateManifest, NumbersTooLongForTheParserAreNoAnswer)
{
    // JUCE's parser sums a number's digits into an int64 and its exponent into an int: past
    // these runs either overflows. Digits inside strings are text and stay harmless.
    const auto longest = juce::String::repeatedString ("9", maxManifestDigitRun);
    const auto tooLong = longest + "9";
    struct Case { juce::String extra; bool answered; };
    // A digit run longer than maxManifestDigitRun in a number's integer, fraction or exponent part
    // makes the whole manifest no answer. So does an exponent of ten or more digits, leading zeros
    // included. The same digits inside a double- or single-quoted string do not.
    const Case cases[] = {
        { R"("x": )" + longest, true },
        { R"("x": -)" + longest + "." + longest + "e-" + longest.substring (0, 4), true },
        { R"("x": ")" + tooLong + tooLong + R"(")", true },
        { R"("x": ')" + tooLong + R"(')", true },
        { R"("x": )" + tooLong, false },
        { R"("x": 1.)" + tooLong, false },
        { R"("x": 1e)" + tooLong, false },
        { R"("x": [1, 2, -)" + tooLong + "]", false },
        // The exponent goes into an int: ten digits could wrap 1e4294967297 to 10.
        { R"("x": 1e999999999)", true },
        { R"("x": -1.5E-000000001)", true },
        { R"("e": "1e4294967297", "y": 1)", true },
        { R"("x": 1e4294967297)", false },
        { R"("x": 1.5e-4294967295)", false },
        { R"("x": 2.E+0000000001)", false },
    };

    for (const auto& c : cases)
    {
        auto text = manifestWithEntry (R"({"version": "0.5.0", )" + c.extra + "}");
        EXPECT_EQ (readManifest (text, slug, server).latest, c.answered ? "0.5.0" : "") << text;
    }

    // Only runs outside strings count. The quoted "123456" is skipped, so 1234 gives 4. With
    // "1e123" quoted, 3E-1234 has the longest exponent at 4 digits, ahead of the 2 digits of 1e12.
    EXPECT_EQ (jsonShape ("[12, \"123456\", 1234]").longestDigitRun, 4);
    EXPECT_EQ (jsonShape ("[1e12, \"1e123\", 3E-1234, 1.5e+1, true]").longestExponent, 4);

    // A number as the version: one whose exponent would wrap offers no false update.
    for (const auto* version : { "1e4294967297", "1.5e-4294967295" })
        EXPECT_TRUE (readManifest (manifestWithEntry (juce::String (R"({"version": )") + version + "}"), slug, server).latest.isEmpty())
            << version;
}

TEST (UpdateManifest, EmptySlugFindsNothing)
{
    // An empty slug finds no entry even when the manifest has one under an empty name.
    EXPECT_TRUE (readManifest (R"({"": {"version": "1.0"}})", "", server).latest.isEmpty());
}

TEST (UpdateManifest, AddressesAreBuiltFromTheServer)
{
    EXPECT_EQ (manifestAddress (server), "https://updates.example.com/updates/vesk.json");
    EXPECT_EQ (productPage (server, slug), fallback);
    EXPECT_TRUE (builtInServer().startsWith ("https://"));
    // With no trailing slash on the server, appending a path keeps a single slash between them.
    EXPECT_FALSE (builtInServer().endsWith ("/"));
}

TEST (UpdateDownload, RedirectsLeadOnlyToHttps)
{
    const juce::String current ("https://a.example/updates/vesk.json");

    struct Case { const char* location; const char* target; };
    // redirectTarget trims spaces and accepts an absolute https Location, or a path beginning with
    // one slash resolved against the scheme and host of current. Every other form gives empty:
    // http in any letter case, //host, other schemes, relative names, an empty host, a space
    // inside, or empty text.
    const Case cases[] = {
        { "https://b.example/updates/vesk.json", "https://b.example/updates/vesk.json" },
        { "  https://a.example/v2.json ", "https://a.example/v2.json" },
        { "/updates/v2.json", "https://a.example/updates/v2.json" },
        { "http://a.example/updates/vesk.json", "" },
        { "HTTP://a.example/updates/vesk.json", "" },
        { "//evil.example/vesk.json", "" },
        { "file:///etc/passwd", "" },
        { "ftp://a.example/vesk.json", "" },
        { "v2.json", "" },
        { "https://", "" },
        { "https://a.example/x y", "" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (redirectTarget (c.location, current), juce::String (c.target)) << "Location: " << c.location;
}

TEST (UpdateDownload, RefusesAnythingButHttpsWithoutTouchingTheNetwork)
{
    // Each address lacks an https scheme or a host, so download answers empty.
    for (auto address : { "http://127.0.0.1:1/updates/vesk.json", "file:///etc/hostname", "", "https://" })
        EXPECT_TRUE (download (address).isEmpty()) << address;
}

TEST (UpdateDialog, OutcomeDecidesTitleTextButtonsAndPage)
{
    struct Case
    {
        Result result;
        DialogKind kind;
        juce::MessageBoxIconType icon;
        const char* title;
        const char* message;
        const char* confirm;
        const char* cancel;
        const char* page;
    };

    // A Result lists latest, page, slug, display name and current version. An empty latest leads
    // to the unreachable warning, whose confirm opens productPage, and a newer latest offers the
    // manifest's page. An equal one, "0.4" against "0.4.0" included, is up to date with no buttons
    // and no page.
    const Case cases[] = {
        { { {}, {}, slug, "Vesk Scale Glissor", "0.4.2" },
          DialogKind::couldNotReach, juce::MessageBoxIconType::WarningIcon, "Check for Updates",
          "Couldn't reach the update service. Open the download page instead?", "Open", "Close",
          "https://updates.example.com/apps/scale-glissor" },
        { { "0.5.0", "https://updates.example.com/get", slug, "Vesk Scale Glissor", "0.4.2" },
          DialogKind::updateAvailable, juce::MessageBoxIconType::InfoIcon, "Update Available",
          "Vesk Scale Glissor 0.5.0 is available (you have 0.4.2).", "Get It", "Later",
          "https://updates.example.com/get" },
        { { "1.10.0", "https://updates.example.com/get", slug, "Vesk Scale Glissor", "1.9.9" },
          DialogKind::updateAvailable, juce::MessageBoxIconType::InfoIcon, "Update Available",
          "Vesk Scale Glissor 1.10.0 is available (you have 1.9.9).", "Get It", "Later",
          "https://updates.example.com/get" },
        { { "0.4.2", "https://updates.example.com/get", slug, "Vesk Scale Glissor", "0.4.2" },
          DialogKind::upToDate, juce::MessageBoxIconType::InfoIcon, "Check for Updates",
          "You're up to date. Vesk Scale Glissor 0.4.2.", "", "", "" },
        { { "0.4", "https://updates.example.com/get", slug, "Vesk Scale Glissor", "0.4.0" },
          DialogKind::upToDate, juce::MessageBoxIconType::InfoIcon, "Check for Updates",
          "You're up to date. Vesk Scale Glissor 0.4.0.", "", "", "" },
    };

    for (const auto& c : cases)
    {
        auto d = dialogFor (c.result, server);
        SCOPED_TRACE (c.result.latest);
        EXPECT_EQ (d.kind, c.kind);
        EXPECT_EQ (d.icon, c.icon);
        EXPECT_EQ (d.title, c.title);
        EXPECT_EQ (d.message, c.message);
        EXPECT_EQ (d.confirmButton, c.confirm);
        EXPECT_EQ (d.cancelButton, c.cancel);
        EXPECT_EQ (d.pageToOpen, c.page);
    }
}
