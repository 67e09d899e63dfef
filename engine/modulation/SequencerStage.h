#pragma once

#include "engine/modulation/SyncStage.h"

#include "engine/core/RandomSource.h"
#include "engine/vector/VectorKit.h"

#include <cstdint>
#include <optional>

// A step sequencer coupled with the clock of a SyncStage. The stage renders the clock's pulses
// into its gate buffer; the kernel then runs the sequencer from those pulses (positional mode)
// or from its own note triggers (counting mode).
template <typename SequencerType>
class SequencerStage : public SyncStage
{
public:
    struct Mode
    {
        enum : std::int32_t { counting = 0, positional = 1 };
    };

    explicit SequencerStage (RandomSource& randomSource) : sequencer (randomSource) {}

    void prepare (double newSampleRate) override
    {
        SyncStage::prepare (newSampleRate);
        sequencer.prepare (1, newSampleRate);
    }

    void setTransport (const HostTransport& transport, bool isPlaying) override
    {
        SyncStage::setTransport (transport, isPlaying);
        sequencer.followTransport (tempo, transport.ppqPosition);
    }

    virtual void setStepValue (int index, float value) = 0;

    // Clears `output`; when enabled, sets the steps per beat (4 when none is given), renders the
    // clock's pulses into `gate` and picks the sequencer's mode. The sequencer itself is run by
    // the owner.
    virtual void process (float* output, int count, int sampleOffset, std::optional<double> stepsPerBeat)
    {
        VectorKit::zero (output, count);
        if (! enabled)
            return;

        const double steps = stepsPerBeat.value_or (4.0);
        clock.stepsPerBeat = steps;
        sequencer.stepsPerBeat = steps;
        clock.renderGate (gate.get(), count, sampleOffset);
        sequencer.positional = (mode == Mode::positional);
    }

    std::int32_t mode = Mode::counting;
    SequencerType sequencer;
    bool enabled = false;
    // Restart the sequence whenever an arpeggio starts from no held notes.
    bool arpReset = false;
};
