#pragma once

#include "editor/ShownState.h"
#include "generator/PluginProcessor.h"
#include "ui/GlowCache.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>

namespace ui
{
// One octave of note toggles for one scale, laid out from the scale's root.
// A click toggles a key; enabled keys glow in the accent colour; the note the
// generator plays in this scale lights green, filled by its velocity.
class PianoKeyboard final : public juce::Component
{
public:
    PianoKeyboard (VeskAudioProcessor& processor, char letter, int scaleIndex, juce::Colour accent);
    ~PianoKeyboard() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    static constexpr int numKeys = 12;
    static constexpr float margin = 5.0f;

    // 1 for the black pitch classes (C#, D#, F#, G#, A#).
    static constexpr unsigned char blackPc[numKeys] { 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0 };

    struct Key
    {
        int pitchClass = 0;
        bool black = false;
        int whitesBefore = 0;        // white keys before it in layout order
        juce::Rectangle<float> hit;  // where a click lands on it
        juce::Rectangle<float> body; // what is painted
    };

    struct Layout
    {
        std::array<Key, numKeys> keys; // indexed by interval above the root
        float whiteWidth = 0.0f;
        float innerHeight = 0.0f;
    };

    // Key rectangles of a keyboard of size w x h whose first key is `root`.
    static Layout layout (int w, int h, int root);

    // The key a click at p toggles (black keys first), or -1 for none.
    static int keyAt (const Layout& layout, juce::Point<float> p);

    // The root from the root parameter's raw value: its integer part, clamped
    // to 0..11; 0 when the value is not finite.
    static int rootOf (float rawValue);

    // The sounding key of this scale, or -1 when none (or its index is out of range).
    static int soundingKeyOf (int soundingNote, int lastNoteScale, int lastNoteIndex, int scaleIndex);

    // Velocity 0..127 as a fraction 0..1, clamped.
    static float velocityFraction (int velocity);

    // Fraction of a key the velocity fill covers, from below.
    static float velocityFillFraction (float velocity);

    // The key body shape: square top corners, bottom corners rounded.
    static juce::Path keyBody (juce::Rectangle<float> r, float corner);

    bool isNoteOn (int index) const noexcept { return juce::isPositiveAndBelow (index, numKeys) && noteOn[(size_t) index]; }

    // The live state a paint shows besides the toggles: the root, and the sounding key with its
    // velocity (0 when no key sounds).
    struct Live
    {
        int root = 0;
        int sounding = -1;
        int velocity = 0;

        bool operator== (const Live& o) const noexcept { return root == o.root && sounding == o.sounding && velocity == o.velocity; }
    };

    Live liveState() const;

    // For the editor's tick: repaints what differs from the last paint (the keys that change,
    // with their blooms; all of it for a new root). True when it asked for a repaint.
    bool refresh();

    // Where key i and its bloom paint on a keyboard of size w x h.
    static juce::Rectangle<int> keyArea (const Layout& layout, int key, int w, int h);

private:
    VeskAudioProcessor& processor;
    int scaleIndex;
    juce::Colour accent;
    std::array<bool, numKeys> noteOn {};
    std::array<std::unique_ptr<juce::ParameterAttachment>, numKeys> attachments;
    std::atomic<float>* rootValue = nullptr;

    // The keyboard's blurred glows: both lit-key halos, the black keys' shadow
    // and a bloom for each key that has sounded, at one size and root.
    GlowCache glows { 16, 8u << 20 };

    ShownState<Live> shown;

    int currentRoot() const;
    juce::Rectangle<int> changedArea (const std::optional<Live>& from, const Live& to) const;
    void drawKey (juce::Graphics& g, juce::Rectangle<float> r, float corner, bool enabled, bool sounding, bool white) const;
    void drawVelocity (juce::Graphics& g, juce::Rectangle<float> r, float velocity, float corner) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoKeyboard)
};
}
