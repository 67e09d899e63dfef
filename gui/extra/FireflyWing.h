#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One of the firefly's four wings: 0 upper left, 1 upper right, 2 lower left, 3 lower right.
class FireflyWing : public juce::Component
{
public:
    explicit FireflyWing (int wingIndex);

    // The wing's outline for a component of the given size, mirrored for the left wings.
    static juce::Path outline (int index, float width, float height);
    // The fill: blue upper wings (green while highlighted) and white lower ones, darkening
    // slightly as the wing closes.
    static juce::Colour colourFor (int index, float value, bool highlight);

    void paint (juce::Graphics&) override;

    int index;
    float value = 0.0f;
    bool highlight = false;
};
