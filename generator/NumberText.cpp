#include "generator/NumberText.h"

#include <string>

namespace vesk
{
namespace
{
// What the framework's number reader keeps of a number's digits.
constexpr size_t keptDigits = 18;

// Past this a double is infinity or zero whatever the digits; written in five digits, the
// reader's int holds it.
constexpr juce::int64 largestExponent = 9999;
constexpr juce::int64 boundedExponent = 99999;

bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

juce::String boundedExponentsIn (const juce::String& text)
{
    const auto raw = text.toStdString();
    std::string bounded;
    size_t copied = 0;

    // Copied over once, piece by piece: a replace in place moves the whole rest of the text for
    // each exponent, which grows with the square of a text full of them.
    for (size_t i = 0; i < raw.size(); ++i)
    {
        if (raw[i] != 'e' && raw[i] != 'E')
            continue;

        auto start = i + 1;
        if (start < raw.size() && (raw[start] == '+' || raw[start] == '-'))
            ++start;

        auto end = start;
        while (end < raw.size() && raw[end] >= '0' && raw[end] <= '9')
            ++end;

        auto firstSignificant = start;
        while (firstSignificant < end && raw[firstSignificant] == '0')
            ++firstSignificant;

        if (end - firstSignificant > 4)
        {
            if (bounded.empty())
                bounded.reserve (raw.size());

            bounded.append (raw, copied, start - copied).append ("99999");
            copied = end;
        }

        i = start;
    }

    if (copied == 0)
        return text;

    bounded.append (raw, copied, std::string::npos);
    return juce::String::fromUTF8 (bounded.data(), (int) bounded.size());
}
} // namespace

juce::String withBoundedExponents (const juce::String& text)
{
    // The number as the framework's reader takes it: blanks, a sign, digits with at most one
    // point, then an exponent when a digit follows the 'e' and its sign.
    const auto start = text.getCharPointer();
    auto p = start.findEndOfWhitespace();

    if (*p == '-' || *p == '+')
        ++p;

    const auto mantissa = p;
    std::string significant;
    juce::int64 digits = 0, intDigits = -1, firstSignificant = -1;

    for (;; ++p)
    {
        const auto c = *p;

        if (isDigit (c))
        {
            if (firstSignificant < 0 && c != '0')
                firstSignificant = digits;

            if (firstSignificant >= 0 && significant.size() < keptDigits)
                significant += (char) c;

            ++digits;
        }
        else if (c == '.' && intDigits < 0)
        {
            intDigits = digits;
        }
        else
        {
            break;
        }
    }

    if (intDigits < 0)
        intDigits = digits;

    juce::int64 exponent = 0;
    bool hasExponent = false;

    if (digits > 0 && (*p == 'e' || *p == 'E'))
    {
        auto q = p + 1;
        const bool negative = (*q == '-');

        if (*q == '-' || *q == '+')
            ++q;

        if (isDigit (*q))
        {
            hasExponent = true;

            for (; isDigit (*q); ++q)
                exponent = juce::jmin (exponent * 10 + (juce::int64) (*q - '0'), (juce::int64) 1.0e15);

            exponent = negative ? -exponent : exponent;
            p = q;
        }
    }

    if (digits == 0 || (! hasExponent && digits <= (juce::int64) keptDigits))
        return boundedExponentsIn (text);

    juce::String number ("0");

    if (firstSignificant >= 0)
    {
        while (significant.size() > 1 && significant.back() == '0')
            significant.pop_back();

        auto x = exponent + intDigits - 1 - firstSignificant;

        if (x > largestExponent || x < -largestExponent)
            x = x > 0 ? boundedExponent : -boundedExponent;

        number = juce::String::charToString ((juce::juce_wchar) significant[0]);

        if (significant.size() > 1)
            number << "." << significant.substr (1);

        number << "e" << x;
    }

    return juce::String (start, mantissa) + number + boundedExponentsIn (juce::String (p));
}

bool beginsWithNumber (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();

    if (*p == '-' || *p == '+')
        ++p;

    if (*p == '.')
        ++p;

    return isDigit (*p);
}
} // namespace vesk
