#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The static grid the grains fly over: 17 lines running into the distance and 7 cross lines.
class GranulizerViewBackground : public juce::Component
{
public:
    GranulizerViewBackground() { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics&) override;
    // The grid is rebuilt for the new size on the next paint.
    void resized() override { gridPath.clear(); }

    juce::Path gridPath;
};
