#pragma once

#include "engine/modulation/Arpeggiator.h"
#include "engine/modulation/SyncStage.h"

#include "engine/core/RandomSource.h"

#include <cstdint>

// The kernel's arpeggiator with its step clock. Its settings, by setting index: 0 sync mode,
// 1 gate in percent, 2 play mode, 3 octave range, 4 repeats per step. A change of play mode
// or octave range rebuilds the arpeggio at the start of the arpeggiator's next render.
class ArpStage : public SyncStage
{
public:
    struct Setting
    {
        enum : int { syncMode = 0, gate, playMode, octaveRange, repeat };
    };

    explicit ArpStage (RandomSource& randomSource) : arpeggiator (randomSource) {}

    void prepare (double newSampleRate) override;
    void setTransport (const HostTransport& transport, bool isPlaying) override;

    // A new phrase: the next clock sample pulses and plays the first step.
    void restartPhrase() noexcept;

    bool enabled = false;
    std::int32_t syncMode = 0;
    KeltroDSP::Arpeggiator arpeggiator;

protected:
    void applySetting (int settingIndex, float value) override;
};
