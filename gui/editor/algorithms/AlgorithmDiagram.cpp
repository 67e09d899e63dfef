#include "gui/editor/algorithms/AlgorithmDiagram.h"

#include <algorithm>

AlgorithmDiagram::AlgorithmDiagram (int index, FmAlgorithm algorithm)
    : algorithmIndex (index), nodes ((std::size_t) operatorCount)
{
    for (std::size_t i = 0; i < nodes.size(); ++i)
        nodes[i].operatorIndex = (std::int64_t) i;

    connect (algorithm);
    placeCarriers (algorithm);

    for (std::size_t j = 0; j < nodes.size(); ++j)
    {
        auto& node = nodes[j];
        node.colour = juce::Colour (operatorColours[j]);
        node.feedback = (std::uint64_t) j == algorithm.feedbackOperator;
        if (! node.isPlaced())
            placeModulator (j);
    }

    computeCentre();
}

void AlgorithmDiagram::connect (const FmAlgorithm& algorithm)
{
    // Operator 3 is never modulated; a record naming an operator outside 0..3 is ignored there.
    for (std::size_t i = 0; i < algorithm.modulators.size(); ++i)
    {
        for (auto modulator : algorithm.modulators[i])
        {
            if (! isOperator (modulator))
                continue;
            nodes[i].modulators.push_back ((std::int64_t) modulator);
            nodes[(std::size_t) modulator].targets.push_back ((std::int64_t) i);
        }
    }
}

void AlgorithmDiagram::placeCarriers (const FmAlgorithm& algorithm)
{
    float column = 0.0f;
    for (auto carrier : algorithm.carriers)
    {
        if (! isOperator (carrier))
            continue;
        auto& node = nodes[(std::size_t) carrier];
        node.x = column;
        node.y = 0.0f;
        column += 1.0f;
    }
}

void AlgorithmDiagram::placeModulator (std::size_t j)
{
    auto& node = nodes[j];
    if (node.targets.empty())
    {
        placeUnconnected (node);
        return;
    }

    float sum = 0.0f;
    for (auto target : node.targets)
        sum += nodes[(std::size_t) target].x;
    const int level = (int) (nodes[(std::size_t) node.targets.back()].y + 1.0f);

    // An earlier operator that modulates one of the same operators makes room: it and its
    // direct modulators move half a step to the left, this one half a step to the right.
    for (std::size_t k = 0; k < j; ++k)
    {
        for (auto target : nodes[k].targets)
        {
            if (std::find (node.targets.begin(), node.targets.end(), target) == node.targets.end())
                continue;
            nodes[k].x -= 0.5f;
            for (auto modulator : nodes[k].modulators)
                nodes[(std::size_t) modulator].x -= 0.5f;
            sum += 0.5f;
        }
    }

    node.x = sum / (float) node.targets.size();
    node.y = (float) level;
}

void AlgorithmDiagram::placeUnconnected (AlgorithmDiagramNode& node)
{
    // An operator that neither sounds nor modulates (no record of the engine has one) gets the
    // next free place in the bottom row instead of a position divided by zero.
    float column = 0.0f;
    for (const auto& other : nodes)
        if (other.isPlaced() && other.y == 0.0f)
            column = std::max (column, other.x + 1.0f);
    node.x = column;
    node.y = 0.0f;
}

void AlgorithmDiagram::computeCentre()
{
    float sumX = 0.0f, sumY = 0.0f;
    for (const auto& node : nodes)
    {
        sumX += node.x;
        sumY += node.y;
    }
    centreX = sumX / (float) nodes.size();
    centreY = sumY / (float) nodes.size();
}

juce::Point<float> AlgorithmDiagram::pixelPosition (const AlgorithmDiagramNode& node) const noexcept
{
    return { (node.x - centreX) * 32.0f + 100.0f, 83.333336f - (node.y - centreY) * 32.0f };
}
