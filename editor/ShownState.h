#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace ui
{
// What one part of a widget last put on screen, so the editor's tick repaints the part only
// when the live state differs. A paint records the state it drew when its clip covered every
// pixel that differs from what was shown; a paint that covered less leaves the part unknown,
// and the next tick repaints it whole.
template <typename State>
struct ShownState
{
    std::optional<State> state; // empty: not known to be on screen everywhere

    bool differs (const State& live) const { return ! state.has_value() || ! (*state == live); }

    // After a paint that drew `drawn` with the clip's bounds `clip`; `changed` is the area whose
    // pixels differ between what was shown and `drawn`.
    void painted (const State& drawn, juce::Rectangle<int> clip, juce::Rectangle<int> changed)
    {
        if (! differs (drawn))
            return;

        if (clip.contains (changed))
            state = drawn;
        else
            state.reset();
    }
};
} // namespace ui
