#pragma once

#include "engine/blocks/FmAlgorithm.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

// One operator of an algorithm diagram, placed on a grid whose y counts modulation steps
// upwards from the carriers (y 0).
struct AlgorithmDiagramNode
{
    std::int64_t operatorIndex = 0;
    float x = -1.0f;
    float y = -1.0f;
    bool feedback = false;
    juce::Colour colour { 0xff00b8f8 };
    // The operators this one modulates, lowest first.
    std::vector<std::int64_t> targets;
    // The operators that modulate this one, in the order of the algorithm record.
    std::vector<std::int64_t> modulators;

    bool isPlaced() const noexcept { return y != -1.0f; }
};

// The four operators of one algorithm placed on a grid: carriers side by side on level 0, each
// modulator one level above its highest target and centred over its targets, with operators
// that share a target pushed apart by half a step.
class AlgorithmDiagram
{
public:
    static constexpr int operatorCount = 4;
    // The colours of the four operator sections: orange, green, blue, red.
    static constexpr juce::uint32 operatorColours[operatorCount] = { 0xffffa600, 0xff54bd61, 0xff00b8f8, 0xffff6759 };

    AlgorithmDiagram (int algorithmIndex, FmAlgorithm algorithm);

    // A node's position in a 200 by 200 picture (y downwards), the diagram's centre at
    // (100, 83.333336) and 32 pixels per grid step.
    juce::Point<float> pixelPosition (const AlgorithmDiagramNode&) const noexcept;

    std::int64_t algorithmIndex = 0;
    std::vector<AlgorithmDiagramNode> nodes;
    float centreX = 0.0f;
    float centreY = 0.0f;

private:
    void connect (const FmAlgorithm&);
    void placeCarriers (const FmAlgorithm&);
    void placeModulator (std::size_t index);
    void placeUnconnected (AlgorithmDiagramNode&);
    void computeCentre();
    static bool isOperator (std::uint64_t index) noexcept { return index < (std::uint64_t) operatorCount; }
};
