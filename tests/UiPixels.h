#pragma once

#include "ui/HardwareLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Small helpers for tests that paint into images and read pixels back.
namespace uitest
{
    inline juce::Image paint (int w, int h, const std::function<void (juce::Graphics&)>& draw,
                              juce::Colour background = juce::Colours::transparentBlack)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);

        if (! background.isTransparent())
            g.fillAll (background);

        draw (g);
        return image;
    }

    inline juce::Colour at (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y);
    }

    // Pixels in area whose colour differs from `from` by more than tolerance in any channel.
    inline int countDiffering (const juce::Image& image, juce::Rectangle<int> area, juce::Colour from, int tolerance = 2)
    {
        int count = 0;
        area = area.getIntersection (image.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                auto c = image.getPixelAt (x, y);
                if (std::abs (c.getRed() - from.getRed()) > tolerance || std::abs (c.getGreen() - from.getGreen()) > tolerance
                    || std::abs (c.getBlue() - from.getBlue()) > tolerance || std::abs (c.getAlpha() - from.getAlpha()) > tolerance)
                    ++count;
            }

        return count;
    }

    inline int countInk (const juce::Image& image, juce::Rectangle<int> area)
    {
        return countDiffering (image, area, juce::Colours::transparentBlack, 0);
    }

    inline bool sameImages (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    // Channel distance, for "close to this colour" checks.
    inline int distance (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
    }

    // Pixels in area within `tolerance` (sum of channel distances) of the colour.
    inline int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
    {
        int n = 0;
        area = area.getIntersection (image.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (distance (image.getPixelAt (x, y), colour) <= tolerance)
                    ++n;

        return n;
    }

    // Installs the hardware look-and-feel as the desktop default for one test,
    // as the editor does, so default fonts resolve to the embedded typeface.
    struct HardwareLookAndFeelScope
    {
        HardwareLookAndFeelScope()  { juce::Desktop::getInstance().setDefaultLookAndFeel (&ui::hardwareLookAndFeel()); }
        ~HardwareLookAndFeelScope() { juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr); }
    };
}
