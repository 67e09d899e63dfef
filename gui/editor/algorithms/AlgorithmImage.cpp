/*
 * Draws one FM algorithm as a transparent 200 by 200 image. AlgorithmDiagram places the four
 * operators, and connectionsOf turns its links into one path. renderAlgorithmImage strokes that
 * path in white, fills a coloured square over each operator, then writes the algorithm's number.
 * The squares come after the lines, so each line's ends are hidden under a square.
 */
#include "gui/editor/algorithms/AlgorithmImage.h"

#include "gui/editor/algorithms/AlgorithmDiagram.h"

#include "gui/editor/EditorTypeface.h"

namespace
{
    juce::Path connectionsOf (const AlgorithmDiagram& diagram)
    {
        juce::Path path;
        for (const auto& node : diagram.nodes)
        {
            const auto position = diagram.pixelPosition (node);
            for (auto target : node.targets)
            {
                path.startNewSubPath (position);
                path.lineTo (diagram.pixelPosition (diagram.nodes[(std::size_t) target]));
            }
            // Feedback is drawn as a closed 16-pixel square above and to the right of the
            // operator, starting and ending at its centre.
            if (node.feedback)
            {
                path.startNewSubPath (position);
                path.lineTo (position.x + 16.0f, position.y);
                path.lineTo (position.x + 16.0f, position.y - 16.0f);
                path.lineTo (position.x, position.y - 16.0f);
                path.lineTo (position);
            }
            // Each carrier (level 0) gets a 16-pixel stub downwards as its output line.
            if (node.y == 0.0f)
            {
                path.startNewSubPath (position);
                path.lineTo (position.x, position.y + 16.0f);
            }
        }
        return path;
    }
}

juce::Image renderAlgorithmImage (int algorithmIndex, FmAlgorithm algorithm)
{
    const AlgorithmDiagram diagram (algorithmIndex, algorithm);
    // The last argument clears the image, so everything outside the drawing stays transparent.
    juce::Image image (juce::Image::ARGB, 200, 200, true);
    juce::Graphics g (image);

    g.setColour (juce::Colours::white);
    g.strokePath (connectionsOf (diagram),
                  juce::PathStrokeType (10.0f / 3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    for (const auto& node : diagram.nodes)
    {
        const auto position = diagram.pixelPosition (node);
        g.setColour (node.colour);
        g.fillRect (position.x - 10.0f, position.y - 10.0f, 20.0f, 20.0f);
    }

    g.setColour (juce::Colours::white);
    g.setFont (loadEditorTypeface().withHeight (50.0f));
    // The number is one-based, centred on one line in the bottom 50 pixels.
    g.drawFittedText (juce::String (algorithmIndex + 1), 0, 150, 200, 50, juce::Justification::centred, 1, 0.0f);
    return image;
}
