#pragma once

#include "gui/extra/ThresholdDrag.h"
#include "gui/toolkit/DragGesture.h"
#include "gui/toolkit/UIView.h"

#include <juce_audio_processors/juce_audio_processors.h>

// A view that drags an upper and a lower threshold parameter (dB, -60..0 on its height) with
// the left mouse button, one undo step and one host change gesture per parameter per drag.
// Subclasses choose what a press moves. A missing parameter is neither read nor written: the
// drag moves the other one alone.
class ThresholdView : public UIView
{
public:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // The host parameters' current values; -60 dB below and 0 dB above stand in for missing ones.
    ThresholdDrag::Thresholds currentThresholds() const;
    bool isDragging() const noexcept { return drag.isDragging(); }

    juce::AudioProcessorValueTreeState* state = nullptr;
    juce::RangedAudioParameter* upperParameter = nullptr;
    juce::RangedAudioParameter* lowerParameter = nullptr;

protected:
    // What a press at the level moves.
    virtual ThresholdDrag::Target targetAt (float level) const = 0;

private:
    ThresholdDrag drag;
    DragGesture gesture { *this };
};
