#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui
{
/** Asks the update server whether a newer version exists and tells the user in a dialog.
    Message thread; returns at once, the request runs on a thread of its own. */
void checkForUpdates (const juce::String& slug, const juce::String& appName, const juce::String& currentVersion);

/** The check's rules, pure so they can be tabled, and a start that takes the server's origin so a
    test can point the check at a local server. `server` is an origin such as
    "https://updates.example.com" (no trailing slash). */
namespace update
{
    inline constexpr int connectTimeoutMs = 10 * 1000;
    inline constexpr int checkDeadlineMs = 30 * 1000; // the whole download, redirects included
    inline constexpr int maxRedirects = 5;
    inline constexpr int maxManifestBytes = 64 * 1024;
    inline constexpr int maxVersionLength = 32;
    inline constexpr int maxManifestNesting = 64;

    /** "https://" + the built-in update server. */
    juce::String builtInServer();

    juce::String manifestAddress (const juce::String& server);
    juce::String productPage (const juce::String& server, const juce::String& slug);

    /** The version split at each "."; each part read like atoi (leading blanks, a sign, the
        leading digits, 0 when there are none), saturating instead of overflowing. */
    juce::Array<int> versionParts (const juce::String& version);

    /** Part by part, a missing part counting as 0. */
    bool isNewer (const juce::String& latest, const juce::String& current);

    /** A version the dialogs may show: 1 to maxVersionLength characters, the first a digit, all
        of them digits, letters, '.', '-' or '+'. */
    bool isAcceptableVersion (const juce::String& version);

    /** A page the check may open: an openable https address on the server's own host. */
    bool isAcceptablePage (const juce::String& page, const juce::String& server);

    struct Answer
    {
        juce::String latest; // empty when the manifest gave no usable answer
        juce::String page;   // empty exactly when latest is
    };

    inline constexpr int maxManifestDigitRun = 15;
    inline constexpr int maxManifestExponentDigits = 9; // the exponent is read into an int

    /** What JUCE's JSON parser would make of a text's shape, strings in either quote skipped: how
        deeply arrays and objects nest, the longest run of digits and the longest exponent (the
        digits after a number's 'e' and sign). The parser recurses per level, and reads a number's
        digits into an int64 and its exponent into an int, which overflow (undefined behaviour),
        so a small hostile body could otherwise exhaust the stack or worse. */
    struct JsonShape
    {
        int depth = 0;
        int longestDigitRun = 0;
        int longestExponent = 0;
    };

    JsonShape jsonShape (const juce::String& text);

    inline int jsonNestingDepth (const juce::String& text) { return jsonShape (text).depth; }

    /** Reads the manifest text for a product; anything unusable, nested deeper than
        maxManifestNesting, or with a number of more than maxManifestDigitRun digits in a row or an
        exponent of more than maxManifestExponentDigits digits, gives an empty answer. */
    Answer readManifest (const juce::String& text, const juce::String& slug, const juce::String& server);

    /** Where a redirect may lead from `current`: an absolute https address or a path on the same
        origin, made openable; empty when the redirect must not be followed. */
    juce::String redirectTarget (const juce::String& location, const juce::String& current);

    /** GET of an https address with the connect timeout, redirects only to https, status 200 and
        at most maxManifestBytes of UTF-8 body; empty on any failure, and when the whole download takes
        longer than deadlineMs (a server that trickles its answer). Blocks: background thread only. */
    juce::String download (const juce::String& address, int deadlineMs = checkDeadlineMs);

    /** What reaches the message thread. */
    struct Result
    {
        juce::String latest, page, slug, appName, currentVersion;
    };

    enum class DialogKind
    {
        couldNotReach,
        updateAvailable,
        upToDate
    };

    struct Dialog
    {
        DialogKind kind = DialogKind::couldNotReach;
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::WarningIcon;
        juce::String title, message;
        juce::String confirmButton; // empty: a single button with the framework's label
        juce::String cancelButton;
        juce::String pageToOpen;    // opened when the confirm button is chosen
    };

    Dialog dialogFor (const Result& result, const juce::String& server);

    /** Acts on the button chosen in a dialog (1 is the confirm button). */
    void respond (const Dialog& dialog, int buttonResult);

    /** Shows a dialog as an asynchronous alert window that calls respond. */
    void present (const Dialog& dialog);

    using Presenter = std::function<void (const Dialog&)>;

    /** checkForUpdates against any server, with the dialog shown through `presenter`. */
    void startCheck (const juce::String& server, const juce::String& slug, const juce::String& appName,
                     const juce::String& currentVersion, Presenter presenter);
} // namespace update
} // namespace ui
