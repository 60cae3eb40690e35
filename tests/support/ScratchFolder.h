#pragma once

#include <juce_core/juce_core.h>

// A fresh folder for one test, removed afterwards. CTest runs tests as parallel processes, so
// the name carries a random part: two processes never share one.
struct ScratchFolder
{
    explicit ScratchFolder (const juce::String& prefix = "vesk-test")
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile (prefix + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()),
                                                "", false))
    {
        folder.createDirectory();
    }

    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder;
};
