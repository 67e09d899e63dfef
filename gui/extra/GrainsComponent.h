#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <vector>

// One sound grain as the granulizer view draws it.
struct Grain
{
    float depth = 0.0f;  // distance = depth / 10000 + 0.1
    float length = 0.0f; // distance covered at full progress = length / 10000
    float x = 0.0f;      // horizontal position in space = x * 0.1
    int colourIndex = 0; // into GrainsComponent::colours
    float height = 0.5f; // vertical position in space = (height - 0.5) * 0.2 + 0.01
    float thickness = 1.0f;
    float progress = 0.0f; // 0 to 1
    bool towards = false;  // moves towards the viewer
    float fade = 0.0f;
};

// The granulizer's perspective: a point of space (x, y) at distance d in a view of the given
// size. Distance 0, or a coordinate that is not a number, gives (-1, -1).
juce::Point<float> projectGrainSpace (float x, float y, float distance, float width, float height) noexcept;

// Grains as short coloured strokes flying through space, redrawn 30 times a second. The list
// belongs to the message thread: whatever fills it does so between frames.
class GrainsComponent : public juce::AnimatedAppComponent
{
public:
    GrainsComponent();

    // Opaque near, transparent from distance 10.1 on.
    static float alphaOf (const Grain&) noexcept;
    // Swells from nothing at the start to full width and back to nothing at the end.
    static float widthOf (const Grain&) noexcept;

    void update() override {}
    void paint (juce::Graphics&) override;

    std::vector<Grain> grains;
    std::vector<juce::Colour> colours { juce::Colour (0xffff6759), juce::Colour (0xff54bd61),
                                        juce::Colour (0xffffcc00), juce::Colour (0xff00b8f8) };
};
