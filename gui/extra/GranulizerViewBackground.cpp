/*
 * Draws a perspective floor grid through the grains' projection and keeps the resulting path until
 * resized clears it. Only the first paint after a resize builds the grid again.
 */
#include "gui/extra/GranulizerViewBackground.h"

#include "gui/extra/GrainsComponent.h"

void GranulizerViewBackground::paint (juce::Graphics& g)
{
    const float width = static_cast<float> (getWidth());
    const float height = static_cast<float> (getHeight());
    const auto point = [=] (float x, float y, float distance) { return projectGrainSpace (x, y, distance, width, height); };

    // Built once per size, since the projection depends on width and height.
    if (gridPath.isEmpty())
    {
        // 17 lines at x = -24 to 24 in steps of 3, on the floor y = -4, running from distance 0.1
        // to 14.
        for (int j = -8; j <= 8; ++j)
        {
            const float x = 3.0f * static_cast<float> (j);
            gridPath.startNewSubPath (point (x, -4.0f, 0.1f));
            gridPath.lineTo (point (x, -4.0f, 14.0f));
        }
        // Cross lines at distances 2, 4 through 14: seven in all.
        for (int d = 2; d <= 14; d += 2)
        {
            gridPath.startNewSubPath (point (-24.0f, -4.0f, static_cast<float> (d)));
            gridPath.lineTo (point (24.0f, -4.0f, static_cast<float> (d)));
        }
    }
    g.setColour (juce::Colour (0xff00b8f8).darker (0.4f));
    g.strokePath (gridPath, juce::PathStrokeType (0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
