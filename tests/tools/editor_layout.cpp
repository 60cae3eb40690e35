// Prints the editor's rectangles (and where the header lamp and the panel titles are painted) for a size, one "name x y w h" line each, so the end-to-end
// scripts read the screen at the places the layout computes.
//   editor_layout WIDTH HEIGHT [plugin]

#include "editor/EditorLayout.h"
#include "editor/FrontPanel.h"
#include "generator/FactoryPresets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace
{
void print (const char* name, juce::Rectangle<int> r)
{
    std::printf ("%s %d %d %d %d\n", name, r.getX(), r.getY(), r.getWidth(), r.getHeight());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s WIDTH HEIGHT [plugin]\n", argv[0]);
        return 2;
    }

    const bool standalone = ! (argc > 3 && std::strcmp (argv[3], "plugin") == 0);
    const auto l = vesk::computeEditorLayout (std::atoi (argv[1]), std::atoi (argv[2]), standalone);

    print ("presets", l.presets);
    print ("scaleA", l.scaleA);
    print ("scaleB", l.scaleB);
    print ("timing", l.timing);
    print ("morph", l.morph);
    print ("output", l.output);
    print ("freezeButton", l.freezeButton);
    print ("transportButton", l.transportButton);
    print ("menuButton", l.menuButton);
    print ("saveButton", l.saveButton);
    print ("loadButton", l.loadButton);
    print ("aOctMinKnob", l.a.knobs[0]);
    print ("aOctMinField", vesk::valueFieldBounds (l.a.knobs[0], 10));

    // The painted header and the panels' titles.
    const auto header = ui::panel::headerLayout (l.freezeButton.getX());
    print ("lamp", juce::Rectangle<float> (header.lampX, 25.0f, 10.0f, 10.0f).toNearestInt());
    const std::pair<const char*, juce::Rectangle<int>> titled[] { { "presetsTitle", l.presets }, { "scaleATitle", l.scaleA },
                                                                  { "scaleBTitle", l.scaleB }, { "timingTitle", l.timing },
                                                                  { "morphTitle", l.morph }, { "outputTitle", l.output } };
    for (const auto& [name, area] : titled)
    {
        const bool accent = area == l.scaleA || area == l.scaleB;
        print (name, ui::panel::panelLayout (area, accent).title.withWidth (60));
    }

    for (int i = 0; i < (int) presets::factory().size(); ++i)
        print (("preset" + std::to_string (i)).c_str(), vesk::presetButtonBounds (l.presets, i));

    return 0;
}
