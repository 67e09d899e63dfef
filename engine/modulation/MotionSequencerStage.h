#pragma once

#include "engine/modulation/Sequencer.h"
#include "engine/modulation/SequencerStage.h"

// The kernel's 16-step motion sequencer, a modulation source of the voices. Its settings, by
// setting index: 0 on/off, 1 mode (0 counting, 1 positional), 2 triggers per step,
// 3 randomness in percent, 4 length, 5 restart with each new arpeggio.
class MotionSequencerStage : public SequencerStage<Sequencer>
{
public:
    struct Setting
    {
        enum : int { state = 0, mode, triggersPerStep, randomness, length, arpReset };
    };

    explicit MotionSequencerStage (RandomSource& randomSource) : SequencerStage<Sequencer> (randomSource) {}

    // Step values are -1..+1; index 0..15.
    void setStepValue (int index, float value) override;

protected:
    void applySetting (int settingIndex, float value) override;
};
