#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

// The front panel's painted parts (everything that is not a control): header, lamp, panel
// plates, captions and timing read-outs. Each rule gives its rectangles apart from the drawing,
// so the geometry can be checked alone; the draw functions paint on the main view's Graphics.
namespace ui::panel
{
// The colour with its alpha scaled by alpha, rounded, at most 255.
juce::Colour faded (juce::Colour colour, float alpha);

//==============================================================================
// Header: title, lamp and status word, placed by the x of the FREEZE button.

struct HeaderLayout
{
    bool showTitle = false;
    juce::Rectangle<int> title;
    float base = 0.0f;
    float lampX = 0.0f; // left of the lamp's 10 x 10 ellipse at y 25
    bool showWord = false;
    juce::Rectangle<int> wordShadow, word;
};

HeaderLayout headerLayout (int freezeX);

inline const juce::String titleText { "Vesk Scale Glissor" };
inline const juce::Colour playingWordColour { 0xff9fe6b6 };
inline const juce::Colour stoppedWordColour { 0xff7f8496 };

void drawLamp (juce::Graphics& g, float lampX, bool playing);
void drawHeader (juce::Graphics& g, const HeaderLayout& header, bool playing);

//==============================================================================
// Panels

struct PanelLayout
{
    juce::Point<float> leftScrew, rightScrew;
    bool hasAccentBar = false;
    juce::Rectangle<float> accentBar;
    juce::Rectangle<int> titleShadow, title;
};

PanelLayout panelLayout (juce::Rectangle<int> area, bool hasAccent);

inline const juce::Colour panelTitleColour { 0xffc2c5d0 };

// Draws the plate's metal; empty: straight from the kit.
using PlateDrawer = std::function<void (juce::Graphics&, juce::Rectangle<int>)>;

// The plate, its two screws, the accent bar (faded by alpha; none for a transparent accent)
// and the title, which does not fade.
void drawPanel (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, juce::Colour accent, float alpha,
                const PlateDrawer& plate = {});

//==============================================================================
// Captions

juce::Rectangle<int> rangeCaptionArea (juce::Rectangle<int> knob);
void drawRangeCaption (juce::Graphics& g, juce::Rectangle<int> knob, const juce::String& caption, float alpha);

struct ScaleCaptionAreas
{
    juce::Rectangle<int> rests, root;
};

ScaleCaptionAreas scaleCaptionAreas (juce::Rectangle<int> scale);

// "RESTS", "ROOT" and the four range captions (octave low/high, velocity low/high), all faded by alpha.
void drawScaleCaptions (juce::Graphics& g, juce::Rectangle<int> scale, float alpha,
                        const std::array<juce::Rectangle<int>, 4>& rangeKnobs);

juce::Rectangle<int> rateModeCaptionArea (juce::Rectangle<int> timing, int intervalRowY);
juce::Rectangle<int> lengthModeCaptionArea (juce::Rectangle<int> timing, int lengthRowY);

juce::Rectangle<int> sweepCaptionArea (juce::Rectangle<int> knob);
juce::Rectangle<int> sweepValueArea (juce::Rectangle<int> knob);

juce::Rectangle<int> morphModeCaptionArea (juce::Rectangle<int> morph);
juce::Rectangle<int> morphCurveCaptionArea (juce::Rectangle<int> morph);

// A caption in the secondary colour, centred left or centred.
void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, float height,
                  juce::Justification justification, float alpha = 1.0f);

//==============================================================================
// Timing read-outs: under the sync or free knob, or in Random mode a dimmed knob at the pick.

enum TimingMode
{
    syncMode = 0,
    freeMode = 1,
    randomMode = 2
};

struct TimingReadoutLayout
{
    juce::Rectangle<int> knob;    // the shown knob's bounds (Random: where the dimmed knob goes)
    juce::Rectangle<int> caption; // caption, or "NOW" in Random mode
    juce::Rectangle<int> value;   // the value text
};

TimingReadoutLayout timingReadoutLayout (juce::Rectangle<int> syncKnob, juce::Rectangle<int> freeKnob, int mode);

// The dimmed knob's position for a pick of the random pool (0 with no pick yet, -1).
float randomPickPosition (int randomIndex);

// "-" with no pick, else the pool entry and " note".
juce::String randomPickText (int randomIndex);

inline const juce::Colour randomKnobAccent { 0x73e8e8f0 };

// syncValueText: the sync knob's value text, shown in Sync mode.
void drawTimingReadout (juce::Graphics& g, juce::Rectangle<int> syncKnob, juce::Rectangle<int> freeKnob, int mode,
                        const juce::String& caption, int randomIndex, const juce::String& syncValueText);

//==============================================================================
// The metal and the glows cost far more than the rest of the panel, and the header is repainted
// every 66 ms: each is rendered once into an image of its own and composited from there, again
// only when its size (or, for a glow, its control's place, colour or amount) changes.
class PanelCache
{
public:
    // Starts a paint: forgets where the last paint's glows went.
    void beginPaint() { glowAreas.clear(); }

    // ui::hw::brushedMetal (area, 16, false) over the background colour that lies under it.
    void drawChassis (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour background);

    // ui::hw::brushedMetal (area, 10, true), inside the chassis drawn before. Unless a glow of
    // this paint lies under one of its rounded corners, the plate comes ready composited on the
    // chassis (an opaque copy, the cheapest draw there is); else on its own, over what is there.
    void drawPlate (juce::Graphics& g, juce::Rectangle<int> area);

    // ui::hw::keyBloom of the control on its parent.
    void drawBloom (juce::Graphics& g, const juce::Component& control, juce::Colour colour, float amount);

    // How many renderings have been made, for the tests.
    int renderCount() const noexcept { return renders; }

private:
    struct Metal
    {
        juce::Rectangle<int> area; // the chassis: its size; a plate: its place on the chassis
        bool plate = false, onChassis = false;
        juce::Image image;
    };

    struct Bloom
    {
        const juce::Component* control = nullptr;
        juce::Rectangle<int> bounds;
        juce::Colour colour;
        float amount = -1.0f;
        juce::Rectangle<int> area; // where the image goes, in the parent
        juce::Image image;
    };

    const Metal* find (juce::Rectangle<int> area, bool plate, bool onChassis) const;
    const Metal& keep (Metal m);

    std::vector<Metal> metals;
    std::vector<Bloom> blooms;
    juce::Image chassis; // the last chassis, opaque
    juce::Colour chassisBackground;
    juce::RectangleList<int> glowAreas;
    int renders = 0;
};
} // namespace ui::panel
