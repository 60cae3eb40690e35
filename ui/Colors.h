#pragma once

#include <juce_graphics/juce_graphics.h>

// The palette of the editor and its panels. The drawing kit (ui::hw) uses
// literal colours of its own; these serve the panels and accented widgets.
namespace ui::colors
{
    inline const juce::Colour background { 0xff0a0a0f };
    inline const juce::Colour panel      { 0xff12121a };
    inline const juce::Colour control    { 0xff22222f };
    inline const juce::Colour border     { 0xff2a2a3a };
    inline const juce::Colour text       { 0xffe8e8f0 };
    inline const juce::Colour secondary  { 0xff8888a0 };
    inline const juce::Colour purple     { 0xff7c3aed };
    inline const juce::Colour cyan       { 0xff06b6d4 };
    inline const juce::Colour amber      { 0xfff59e0b };
    inline const juce::Colour green      { 0xff10b981 };
    inline const juce::Colour red        { 0xffef4444 };
    inline const juce::Colour playing    { 0xff22c55e };
    inline const juce::Colour ice        { 0xff9bdcf0 };
}

namespace ui::hw
{
    inline const juce::Colour metalLine { 0xff0b0c0e };
    inline const juce::Colour led       { 0xff10b981 };
}
