/*
 * Paints play-position lines and lane dots from the public vectors and takes no mouse clicks.
 * Lines span the full height; each head sits at its lane's centre, shifted vertically by its
 * value.
 */
#include "gui/extra/SampleReadHeadsView.h"

#include "gui/toolkit/UIScale.h"

#include <algorithm>
#include <cmath>

SampleReadHeadsView::SampleReadHeadsView()
{
    setInterceptsMouseClicks (false, false);
}

juce::uint8 SampleReadHeadsView::alphaByte (float alpha) noexcept
{
    // A negated test, so NaN lands here too.
    if (! (alpha > 0.0f))
        return 0;
    if (alpha >= 1.0f)
        return 255;
    return static_cast<juce::uint8> (std::round (alpha * 255.0f));
}

void SampleReadHeadsView::paint (juce::Graphics& g)
{
    const float lineWidth = 1.5f * getScaledLineThickness();
    const float headSize = 10.0f * getScaledLineThickness();
    const float width = static_cast<float> (getWidth());
    const float height = static_cast<float> (getHeight());

    for (const auto& line : positionLines)
    {
        g.setColour (juce::Colours::white.withAlpha (alphaByte (line.alpha)));
        const float x = width * line.position;
        g.drawLine (x, 0.0f, x, height, lineWidth);
    }

    const int lanes = static_cast<int> (std::max<std::size_t> (laneCount, 1));
    // Integer division: a 101-pixel height with two lanes gives 50-pixel lanes.
    const float laneHeight = static_cast<float> (getHeight() / lanes);
    for (const auto& head : heads)
    {
        const float x = width * head.position;
        // Lane 1 of 50-pixel lanes centres at 75; value 1 moves the dot 20 pixels down, 40 percent
        // of a lane, and -1 moves it 20 pixels up.
        const float y = (static_cast<float> (head.lane) + 0.5f) * laneHeight + head.value * laneHeight * 0.4f;
        g.setColour (juce::Colours::white.withAlpha (alphaByte (head.alpha)));
        g.fillEllipse (x - 0.5f * headSize, y - 0.5f * headSize, headSize, headSize);
    }
}
