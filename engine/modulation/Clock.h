#pragma once

#include "engine/modulation/ClockPosition.h"

#include "engine/blocks/ProcessBlock.h"

#include <cstdint>

// The step pulses of the tempo stages: a gate buffer holding 1.0 on each sample where a step
// begins and 0 elsewhere. Free-running, a step lasts `freeRateMs`; synced, steps follow the
// host's song position at `stepsPerBeat` steps per quarter note and pulse only while it plays.
//
// Audio thread only. Owners write the settings before rendering and hand over the transport
// with followTransport once per rendered sub-block.
class Clock : public ProcessBlock
{
public:
    // Clears `count` samples of `output` and writes this stretch's pulses. `sampleOffset` is the
    // position of the stretch's first sample within the host block whose transport was last given.
    void renderGate (float* output, int count, int sampleOffset);
    // Moves on over `count` samples exactly as renderGate would, for an owner that does not use
    // the pulses (a switched-off stage whose clock keeps running): nothing is written.
    void moveOn (int count, int sampleOffset);

    // Tempo in bpm, the song position of the host block's first sample in quarter notes, and
    // whether the host plays. Starting playback forgets the last tick, so a start exactly on a
    // step boundary pulses at once; stopping forgets a step that was due.
    void followTransport (double newTempo, double beats, bool isPlaying) noexcept;

    // Samples per free-running step: freeRateMs in samples, truncated, and at least one.
    std::int32_t freePeriod() const noexcept;
    // Song ticks per synced step, at least one.
    std::int64_t ticksPerStep() const noexcept;

    bool synced = true;
    double stepsPerBeat = 4.0;
    std::int32_t ticksPerBeat = 96;
    float freeRateMs = 250.0f;
    double tempo = 120.0;
    bool playing = false;
    std::int64_t lastTick = -1;
    // Samples since the last free-running pulse; owners set it to 0 to pulse on the next sample.
    std::int32_t sampleCounter = 0;
    bool pending = false;

private:
    // A null output takes no pulses.
    void renderFree (float* output, int count) noexcept;
    void renderSynced (float* output, int count, int sampleOffset) noexcept;

    ClockPosition position;
};
