/*
 * Checks a JSON manifest on an https server for a newer version and shows the outcome as a dialog.
 * startCheck runs download and readManifest on a thread of its own. The download follows redirects
 * itself, only to https, and the whole download works to a single deadline. readManifest measures
 * the text's nesting and number lengths before handing it to JUCE's parser. The result goes back
 * to the message thread, where dialogFor builds the dialog and the presenter shows it. Choosing
 * the confirm button in the dialog opens its page. The build must define the update server's host.
 */
#include "ui/UpdateCheck.h"

#include "ui/WebLauncher.h"

#include <atomic>
#include <climits>
#include <cmath>

#ifndef VESK_UPDATE_SERVER
 #error "VESK_UPDATE_SERVER (the update server's host name) must be defined by the build"
#endif

namespace ui
{
namespace update
{
namespace
{
    const juce::String httpsScheme ("https://");

    // The host (and port) part of an https address: after the scheme, up to the path, query or fragment.
    juce::String authorityOf (const juce::String& address)
    {
        if (! address.startsWith (httpsScheme))
            return {};

        auto rest = address.substring (httpsScheme.length());
        auto end = rest.length();

        for (auto stop : { '/', '?', '#' })
        {
            auto at = rest.indexOfChar ((juce::juce_wchar) stop);

            if (at >= 0 && at < end)
                end = at;
        }

        return rest.substring (0, end);
    }

    bool isBlank (juce::juce_wchar c) noexcept
    {
        // The same six characters that isspace treats as blank in the C locale.
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }

    // atoi's reading of one part, clamped to the int range where atoi would overflow.
    int partValue (const juce::String& token)
    {
        auto p = token.getCharPointer();

        while (isBlank (*p))
            ++p;

        bool negative = false;

        if (*p == '-' || *p == '+')
        {
            negative = (*p == '-');
            ++p;
        }

        long long value = 0;

        for (; *p >= '0' && *p <= '9'; ++p)
        {
            value = value * 10 + (long long) (*p - '0');

            if (value > (long long) INT_MAX + 1)
                value = (long long) INT_MAX + 1;
        }

        if (negative)
            return (int) -value;

        return (int) juce::jmin (value, (long long) INT_MAX);
    }

    // The manifest's "version" is a string; a JSON number counts through its text.
    juce::String versionText (const juce::var& v)
    {
        // A JSON number such as 2 or 1.5 becomes "2" or "1.5"; a bool, object or array gives an
        // empty string, which isAcceptableVersion rejects.
        if (v.isString() || v.isInt() || v.isInt64() || v.isDouble())
            return v.toString();

        return {};
    }

    bool isRedirectStatus (int status) noexcept
    {
        // Only these five codes are followed; any other status apart from 200 ends the download.
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    }

    // Cancels a stream at a fixed time from another thread: a read blocks until its bytes are
    // there, and a server trickling just above curl's low-speed cut-off keeps every read alive.
    class StreamDeadline final : private juce::Thread
    {
    public:
        StreamDeadline (juce::WebInputStream& s, double endMs)
            : juce::Thread ("Update check deadline"), stream (s), end (endMs)
        {
            // The watcher starts as soon as it is constructed; in download it is declared after
            // the stream, so it is destroyed, and its thread joined, before the stream goes.
            startThread();
        }

        ~StreamDeadline() override
        {
            signalThreadShouldExit();
            notify();
            // notify wakes the waiting thread at once, and the timeout of -1 waits for run to
            // finish, so the thread never uses the stream after this point.
            stopThread (-1);
        }

        bool passed() const noexcept { return expired.load(); }

    private:
        void run() override
        {
            while (! threadShouldExit())
            {
                const auto left = end - juce::Time::getMillisecondCounterHiRes();

                if (left <= 0.0)
                {
                    // expired is set before the stream is cancelled, so a caller whose read fails
                    // because of the cancel already sees passed() as true.
                    expired = true;
                    stream.cancel();
                    return;
                }

                // Rounding up turns a remainder such as 0.4 ms into 1 ms rather than 0, and the
                // loop checks the time again after every wake.
                wait ((int) std::ceil (left));
            }
        }

        juce::WebInputStream& stream;
        const double end;
        std::atomic<bool> expired { false };
    };

    // The body of an open response, or empty when it is longer than the bound, breaks off or is
    // not UTF-8 text.
    juce::String readBoundedBody (juce::WebInputStream& stream)
    {
        // Reads 4096-byte chunks and checks the bound before each append, so a body of exactly
        // 65536 bytes is accepted and one byte more gives an empty string.
        juce::MemoryBlock body;
        char buffer[4096];

        while (! stream.isExhausted())
        {
            auto n = stream.read (buffer, (int) sizeof (buffer));

            if (n <= 0)
                break;

            if (body.getSize() + (size_t) n > (size_t) maxManifestBytes)
                return {};

            body.append (buffer, (size_t) n);
        }

        // A stream cancelled by the deadline or broken mid-body reports an error here, so a
        // partial body is never returned.
        if (stream.isError())
            return {};

        // Decoding malformed UTF-8 (a body cut inside a character) reads past the data's end.
        if (! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (body.getData()), (int) body.getSize()))
            return {};

        return juce::String::fromUTF8 (static_cast<const char*> (body.getData()), (int) body.getSize());
    }
} // namespace

juce::String builtInServer()
{
    // The macro must expand to a string literal holding the host, which is appended after the
    // scheme.
    return httpsScheme + VESK_UPDATE_SERVER;
}

juce::String manifestAddress (const juce::String& server)
{
    return server + "/updates/vesk.json";
}

juce::String productPage (const juce::String& server, const juce::String& slug)
{
    return server + "/apps/" + slug;
}

juce::Array<int> versionParts (const juce::String& version)
{
    juce::StringArray tokens;
    // Example: "1.2.3-beta" splits into "1", "2" and "3-beta", and partValue reads these as 1, 2
    // and 3.
    tokens.addTokens (version, ".", "");

    juce::Array<int> parts;

    for (auto& token : tokens)
        parts.add (partValue (token));

    return parts;
}

// Example: "1.10" is newer than "1.9" because 10 > 9; "1.0" against "1" compares equal, so the
// result is false.
bool isNewer (const juce::String& latest, const juce::String& current)
{
    auto a = versionParts (latest);
    auto b = versionParts (current);

    for (int i = 0; i < juce::jmax (a.size(), b.size()); ++i)
    {
        auto x = a[i]; // a missing part reads as 0
        auto y = b[i];

        if (x != y)
            return x > y;
    }

    return false;
}

bool isAcceptableVersion (const juce::String& version)
{
    // Example: "2.0.1-rc+5" passes; "v2" fails because its first character is not a digit; a
    // version of 33 characters fails on length.
    if (version.isEmpty() || version.length() > maxVersionLength)
        return false;

    if (! (version[0] >= '0' && version[0] <= '9'))
        return false;

    return version.containsOnly ("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-+");
}

bool isAcceptablePage (const juce::String& page, const juce::String& server)
{
    return isOpenableWebAddress (page)
        && authorityOf (page).equalsIgnoreCase (authorityOf (server));
}

JsonShape jsonShape (const juce::String& text)
{
    // A single pass over the text. Digit runs and exponents count only outside strings. Example:
    // "[1.5e+123]" gives depth 1, a longest digit run of 3 (123) and a longest exponent of 3.
    JsonShape shape;
    int depth = 0, digitRun = 0, exponentRun = 0;
    juce::juce_wchar quote = 0; // the open string's quote; JUCE's parser also takes '...' values

    // Where a number outside strings has got to: its digits and point, its 'e' and sign, its exponent.
    enum class Number { none, mantissa, exponentMark, exponent } number = Number::none;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        auto c = *p;
        const auto isDigit = (c >= '0' && c <= '9');
        // A run ends at any non-digit, so "1234.5678" counts as two runs of 4.
        digitRun = (quote == 0 && isDigit) ? digitRun + 1 : 0;
        shape.longestDigitRun = juce::jmax (shape.longestDigitRun, digitRun);

        if (quote != 0)
            number = Number::none;
        else if (isDigit)
            number = (number == Number::exponentMark || number == Number::exponent) ? Number::exponent : Number::mantissa;
        else if ((c == 'e' || c == 'E') && number == Number::mantissa)
            number = Number::exponentMark;
        else if (! ((c == '.' && number == Number::mantissa) || ((c == '+' || c == '-') && number == Number::exponentMark)))
            number = Number::none;

        exponentRun = number == Number::exponent ? exponentRun + 1 : 0;
        shape.longestExponent = juce::jmax (shape.longestExponent, exponentRun);

        if (quote != 0)
        {
            if (c == '\\')
            {
                // A backslash skips the next character, so an escaped quote does not close the
                // string; a backslash at the end simply ends the scan.
                if ((++p).isEmpty())
                    break;
            }
            else if (c == quote)
            {
                quote = 0;
            }
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '[' || c == '{')
        {
            shape.depth = juce::jmax (shape.depth, ++depth);
        }
        else if (c == ']' || c == '}')
        {
            // Extra closers stop depth at 0, so in "]]][" the last '[' still counts as depth 1.
            depth = juce::jmax (depth - 1, 0);
        }
    }

    return shape;
}

Answer readManifest (const juce::String& text, const juce::String& slug, const juce::String& server)
{
    if (text.isEmpty() || slug.isEmpty())
        return {};

    const auto shape = jsonShape (text);

    // Checked before parsing, so the parser never sees text that would recurse too deeply or
    // overflow its number reading.
    if (shape.depth > maxManifestNesting || shape.longestDigitRun > maxManifestDigitRun
        || shape.longestExponent > maxManifestExponentDigits)
        return {};

    auto root = juce::JSON::parse (text);
    auto* rootObject = root.getDynamicObject();

    // Only an object at the root can hold per-product entries; an array or a scalar gives an empty
    // answer.
    if (! root.isObject() || rootObject == nullptr)
        return {};

    auto entry = rootObject->getProperty (juce::Identifier (slug));
    auto* entryObject = entry.getDynamicObject();

    if (! entry.isObject() || entryObject == nullptr)
        return {};

    auto version = versionText (entryObject->getProperty ("version"));

    if (! isAcceptableVersion (version))
        return {};

    const auto& pageValue = entryObject->getProperty ("page");
    auto page = pageValue.isString() ? pageValue.toString() : juce::String();

    // A missing, non-string or off-host page falls back to the product page, so page is empty only
    // when latest is.
    if (! isAcceptablePage (page, server))
        page = productPage (server, slug);

    return { version, page };
}

juce::String redirectTarget (const juce::String& location, const juce::String& current)
{
    auto target = location.trim();

    if (target.startsWith ("/") && ! target.startsWith ("//"))
        target = httpsScheme + authorityOf (current) + target;

    if (! target.startsWith (httpsScheme) || authorityOf (current).isEmpty() || ! isOpenableWebAddress (target))
        return {};

    return target;
}

juce::String download (const juce::String& address, int deadlineMs)
{
    auto current = address;
    // One end time covers every hop, so redirects share the single deadline.
    const auto end = juce::Time::getMillisecondCounterHiRes() + deadlineMs;

    // Hops 0 to maxRedirects allow maxRedirects redirects plus the final request; a redirect on
    // the last hop leaves the loop and gives an empty string.
    for (int hop = 0; hop <= maxRedirects; ++hop)
    {
        // This also stops a redirect that redirectTarget refused, because that leaves an empty
        // address for the next hop.
        if (! isOpenableWebAddress (current))
            return {};

        // Redirects are followed here rather than by curl, which would also follow them to http.
        juce::WebInputStream stream (juce::URL (current), false);
        stream.withConnectionTimeout (connectTimeoutMs).withNumRedirectsToFollow (0);
        const StreamDeadline deadline (stream, end);

        // A connect that succeeds only after the deadline is still treated as failed.
        if (! stream.connect (nullptr) || stream.isError() || deadline.passed())
            return {};

        auto status = stream.getStatusCode();

        if (isRedirectStatus (status))
        {
            current = redirectTarget (stream.getResponseHeaders()["Location"], current);
            continue;
        }

        if (status != 200)
            return {};

        auto body = readBoundedBody (stream);
        // A body read up to the deadline is dropped even when it looks complete.
        return deadline.passed() ? juce::String() : body;
    }

    return {};
}

Dialog dialogFor (const Result& result, const juce::String& server)
{
    // An empty latest covers every failure, from a refused download to an unusable manifest; the
    // dialog offers the product page instead.
    if (result.latest.isEmpty())
        return { DialogKind::couldNotReach,
                 juce::MessageBoxIconType::WarningIcon,
                 "Check for Updates",
                 "Couldn't reach the update service. Open the download page instead?",
                 "Open",
                 "Close",
                 productPage (server, result.slug) };

    // Example: latest "1.3" against current "1.2" gives "App 1.3 is available (you have 1.2).",
    // with the manifest's page as the one to open.
    if (isNewer (result.latest, result.currentVersion))
        return { DialogKind::updateAvailable,
                 juce::MessageBoxIconType::InfoIcon,
                 "Update Available",
                 result.appName + " " + result.latest + " is available (you have " + result.currentVersion + ").",
                 "Get It",
                 "Later",
                 result.page };

    return { DialogKind::upToDate,
             juce::MessageBoxIconType::InfoIcon,
             "Check for Updates",
             "You're up to date. " + result.appName + " " + result.currentVersion + ".",
             {},
             {},
             {} };
}

void respond (const Dialog& dialog, int buttonResult)
{
    // Any other result, such as cancel or dismissing the box, opens nothing.
    if (buttonResult == 1 && dialog.pageToOpen.isNotEmpty())
        openWebPage (dialog.pageToOpen);
}

void present (const Dialog& dialog)
{
    if (dialog.confirmButton.isEmpty())
    {
        juce::AlertWindow::showMessageBoxAsync (dialog.icon, dialog.title, dialog.message);
        return;
    }

    // The callback holds its own copy of the dialog, because the box answers after present has
    // returned.
    juce::AlertWindow::showOkCancelBox (dialog.icon, dialog.title, dialog.message,
                                        dialog.confirmButton, dialog.cancelButton, nullptr,
                                        juce::ModalCallbackFunction::create ([dialog] (int buttonResult)
                                                                             { respond (dialog, buttonResult); }));
}

void startCheck (const juce::String& server, const juce::String& slug, const juce::String& appName,
                 const juce::String& currentVersion, Presenter presenter)
{
    // Everything is captured by value, because the task runs on another thread after startCheck
    // has returned.
    auto task = [server, slug, appName, currentVersion, presenter]
    {
        // A failed download gives empty text, which readManifest turns into an empty answer, so
        // the user sees the could-not-reach dialog.
        auto answer = readManifest (download (manifestAddress (server)), slug, server);
        Result result { answer.latest, answer.page, slug, appName, currentVersion };

        // Dropped when the application is already quitting.
        juce::MessageManager::callAsync ([result, server, presenter] { presenter (dialogFor (result, server)); });
    };

    // A check that cannot run still answers, with the same dialog as an unreachable server.
    if (! juce::Thread::launch (task))
        presenter (dialogFor (Result { {}, {}, slug, appName, currentVersion }, server));
}
} // namespace update

void checkForUpdates (const juce::String& slug, const juce::String& appName, const juce::String& currentVersion)
{
    // Fixes the built-in server and the alert-window presenter for the app's own check.
    update::startCheck (update::builtInServer(), slug, appName, currentVersion, update::present);
}
} // namespace ui
