#pragma once

#include "gui/toolkit/UIView.h"

#include <cstddef>
#include <vector>

// The play positions over the sample view's lanes: white vertical lines across the whole
// height and dots inside a lane, each at its own alpha.
class SampleReadHeadsView : public UIView
{
public:
    struct PositionLine
    {
        float position = 0.0f; // 0 to 1 across the whole sound
        float alpha = 0.0f;
    };

    struct Head
    {
        int lane = 0;
        float position = 0.0f;
        float value = 0.0f;
        float alpha = 0.0f;
    };

    SampleReadHeadsView();

    // The 8-bit alpha of a record's alpha: 0 at or below 0 (and for NaN), 255 at or above 1.
    static juce::uint8 alphaByte (float alpha) noexcept;

    void paint (juce::Graphics&) override;
    void resized() override { repaint(); }

    // At least 1; a 0 written here draws as one lane.
    std::size_t laneCount = 2;
    std::vector<PositionLine> positionLines;
    std::vector<Head> heads;
};
