/*
 * Stores the motion sequencer's step values and turns numbered settings into fields of the stage
 * and its sequencer; every setting except randomness is first rounded to the nearest whole number.
 */
#include "engine/modulation/MotionSequencerStage.h"

#include <cassert>
#include <cmath>

void MotionSequencerStage::setStepValue (int index, float value)
{
    assert (index >= 0 && index < Sequencer::maxSteps);
    if (index >= 0 && index < Sequencer::maxSteps)
        sequencer.steps[(std::size_t) index] = value;
}

void MotionSequencerStage::applySetting (int settingIndex, float value)
{
    // For example, 2.6 becomes 3, and a state of 0.4 rounds to 0, which turns the stage off.
    const auto whole = (std::int32_t) std::lround (value);

    switch (settingIndex)
    {
        case Setting::state:           enabled = whole != 0; break;
        case Setting::mode:            mode = whole; break;
        case Setting::triggersPerStep: sequencer.triggersPerStep = whole; break;
        case Setting::randomness:      sequencer.randomness = value; break;
        case Setting::length:          sequencer.length = whole; break;
        case Setting::arpReset:        arpReset = whole != 0; break;
        default: break;
    }
}
