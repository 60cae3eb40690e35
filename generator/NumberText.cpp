#include "generator/NumberText.h"

namespace vesk
{
juce::String withBoundedExponents (const juce::String& text)
{
    auto raw = text.toStdString();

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
            raw.replace (start, end - start, "99999");

        i = start;
    }

    return juce::String::fromUTF8 (raw.data(), (int) raw.size());
}
} // namespace vesk
