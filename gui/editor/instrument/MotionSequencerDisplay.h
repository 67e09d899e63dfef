#pragma once

#include "gui/toolkit/CurveSequencerContainer.h"

// The motion sequencer's steps as the instrument shows them: 25 value lines with the curves
// filled towards the middle one, the length and randomness of the sequencer, and a flash on
// the step the engine plays. Only steps that exist are ever addressed.
class MotionSequencerDisplay
{
public:
    static constexpr int gridLineCount = 25;

    explicit MotionSequencerDisplay (CurveSequencerContainer&);

    void setUpGrid();
    void setGridSnap (bool snaps);
    // "MotionSeqLength": the steps shown, within the steps there are; each step's curve then
    // ends where the next step of the shorter or longer cycle begins.
    void applyLength (float length);
    // "MotionSeqRandomness" in percent.
    void applyRandomness (float percent);
    // The step the engine publishes: a new step that exists starts its flash; -1 or a step
    // that does not exist flashes nothing.
    void showCurrentStep (float published);

    int getShownStep() const noexcept { return shownStep; }

private:
    CurveSequencerContainer& container;
    int shownStep = -1;
};
