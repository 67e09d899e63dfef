#pragma once

#include "engine/blocks/BlockParameter.h"
#include "engine/blocks/FmLanes.h"
#include "engine/blocks/HeldValues.h"
#include "engine/blocks/ProcessBlock.h"
#include "engine/core/EngineLimits.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

struct ADSRParameters
{
    BlockParameter attack;  // ms
    BlockParameter decay;   // ms
    BlockParameter sustain; // 0..1 of the peak
    BlockParameter release; // ms
};

namespace KeltroDSP
{
    // Attack-decay-sustain-release envelope. The segment level rises linearly to the peak,
    // approaches the sustain level exponentially, and falls linearly from wherever the note-off
    // found it; the output is the square of the level, one sample late.
    class ADSR : public ProcessBlock
    {
    public:
        static constexpr std::int32_t attackStage = 0;
        static constexpr std::int32_t decayStage = 1;   // decay and sustain
        static constexpr std::int32_t releaseStage = 2; // also idle once the level is 0
        static constexpr std::int32_t fastReleaseStage = 4;

        // Shortest time in ms; an exact 0 still means "one sample".
        static constexpr float minimumTime = 0.01f;
        // Fast release falls by peak / 128 per sample.
        static constexpr float fastReleaseRate = 0.0078125f;

        void prepare (int newNumChannels, double newSampleRate) override;
        void reset() override;

        // Writes `count` (at most EngineLimits::maxBlockSize) samples; a null output only moves the envelope on. gate is 1 while the note is held, peak is the level
        // the attack rises to, and a non-zero retrigger sample restarts the attack when
        // retriggerEnabled is set.
        void render (float* output, std::size_t count, const float* gate, const float* peak, const float* retrigger,
                     const ADSRParameters& parameters);

        // One envelope's part in renderTogether.
        struct Job
        {
            ADSR* envelope;
            // Null when nothing listens: the envelope only moves on, as if it had rendered.
            float* output;
            const float* peak;
            ADSRParameters parameters;
            // The owner knows `peak` holds one value throughout the block: heldPeak, which the
            // envelope reads instead of the buffer.
            bool peakHolds;
            float heldPeak = 0.0f;

            float firstPeak() const noexcept { return peakHolds ? heldPeak : peak[0]; }
        };

        // What the owner of the gate and retrigger signals knows of a block of them; false (as
        // when value-initialised): maybe not.
        struct SignalFacts
        {
            bool gateHolds;       // the gate holds one value throughout
            bool retriggerSilent; // no retrigger sample is set
        };

        // Renders several envelopes that share a gate and retrigger signal, as render does for
        // each: the ones that hold a steady stage through the block run side by side in one pass.
        static void renderTogether (const Job* jobs, std::size_t jobCount, std::size_t count, const float* gate,
                                    const float* retrigger, SignalFacts known = {});

        // A stage that holds for the whole block, in closed form from the level `start` at its
        // first sample: a straight line start + i * step that stops at 0 (release, fast release,
        // idle), or an approach target + (start - target) * ratio^i (decay).
        struct SteadyLane
        {
            bool approach;
            double start, step, target, ratio;
        };

        // Steady lanes are anchored in double precision every this many samples and filled in
        // between in single precision: the filled values are the closed form's to float rounding.
        static constexpr std::size_t anchorInterval = 16;
        // An approach's shape over one anchor interval, ratio^0 .. ratio^(anchorInterval - 1).
        struct ApproachShape
        {
            alignas (64) std::array<float, anchorInterval> values {};
        };

        // A steady approach written out: sample i is the square of target + offset * ratio^i,
        // with ratio^i taken from the shape as above, and ratio^anchorInterval (intervalShare)
        // from one anchor to the next.
        struct Approach
        {
            float target;
            double offset;
            const ApproachShape* shape;
            double intervalShare;
            // The values stay within 0..1 unclamped; false: each is clamped to 0..1 first.
            bool bounded;
        };
        using ApproachWriter = void (*) (const Approach& approach, float* output, std::size_t count) noexcept;

        // Writes approaches with the widest instruction set the CPU runs (every set gives the
        // same values); call outside the audio thread. prepare chooses the widest.
        void chooseWidestInstructionSet() noexcept;
        // Returns false, changing nothing, when this CPU or build cannot run `set`.
        bool chooseInstructionSet (FmLaneKernel::InstructionSet set) noexcept;

        // The last block's output was one value throughout, as its writer knew without a scan
        // (false: maybe not, or nothing was written).
        bool outputHolds() const noexcept { return outputHeld; }

        // `buffer` (an output this envelope renders into) is written by nothing else, so it keeps
        // what the envelope wrote from one block to the next: a block holding the value it already
        // holds leaves it as it is. Null: every output is written in full.
        void setPrivateOutput (const float* buffer) noexcept
        {
            privateOutput = buffer;
            privateHeld.valid = false;
        }

        bool retriggerEnabled = false;
        bool previousGateOn = false;
        // The owner may write fastReleaseStage to silence the envelope quickly.
        std::int32_t stage = releaseStage;
        // Attack time in force; re-read only at block starts while releasing, so a held note
        // keeps the attack it started with.
        float latchedAttackTime = 0.0f;
        // The segment level before squaring. Kept in double precision: in single precision a slow
        // segment's per-sample step falls below the level's rounding, so long attacks and releases
        // land off time and a long decay stalls audibly short of the sustain level.
        double level = 0.0;
        double releaseStartLevel = 1.0;

    private:
        // Per-sample rates worked out within one call: on the stack, where they stay in the
        // nearest cache, rather than a buffer of every envelope's own.
        using Rates = std::array<float, EngineLimits::maxBlockSize>;
        // times (ms) -> per-sample rates 1000 / (time * sampleRate)
        void computeIncrements (const float* times, float* rates, std::size_t count) noexcept;
        // A segment's rate for the block: one value when its time holds, else per sample in `rates`.
        struct BlockRate
        {
            bool constant;
            float value;
        };
        // `heldRate` converts a time that holds for the block, once while it holds from block to block.
        BlockRate prepareRate (const BlockParameter& time, float* rates, std::size_t count, HeldConversion& heldRate) noexcept;
        float rateForConstantTime (float time) const noexcept;
        // Latches the attack time while releasing (the stage machine converts it when it runs).
        void beginBlock (const ADSRParameters& parameters) noexcept
        {
            if (stage == releaseStage || stage == fastReleaseStage)
                latchedAttackTime = parameters.attack.at (0);
        }
        // True when neither the gate nor a retrigger changes the stage within the block, given
        // whether the gate holds one level and whether a retrigger sample is set.
        bool blockIsQuiet (bool gateHolds, const float* gate, bool retriggerSilent) const noexcept
        {
            return gateHolds && previousGateOn == (gate[0] != 0.0f) && (retriggerSilent || ! retriggerEnabled);
        }
        // A decay whose peak, sustain and time are known to hold at the values the last steady
        // decay was made from: that lane again, from the present level.
        bool repeatsDecay (const Job& job) const noexcept
        {
            const auto& sustain = job.parameters.sustain;
            const auto& decay = job.parameters.decay;
            const auto bits = [] (float value) { return std::bit_cast<std::uint32_t> (value); };
            return stage == decayStage && heldDecay.valid && job.peakHolds && (! sustain.useBuffer || sustain.holds)
                   && (! decay.useBuffer || decay.holds) && heldDecay.timeIsConstant == ! decay.useBuffer
                   && heldDecay.peak == bits (job.heldPeak) && heldDecay.sustain == bits (sustain.at (0))
                   && heldDecay.time == bits (decay.at (0));
        }
        // The current stage as a steady lane; false when a rate, the peak or the sustain moves
        // within the block, or during the attack.
        bool makeSteadyLane (std::size_t count, const Job& job, SteadyLane& lane) noexcept;
        // Writes the squared levels of a steady lane; true when that is one value throughout.
        bool renderSteadyLane (const SteadyLane& lane, float* output, std::size_t count) noexcept;
        // Writes `value` throughout, unless `output` is the private output and already holds it.
        void writeHeld (float* output, std::size_t count, float value) noexcept;
        // After anything but writeHeld went into `output`.
        void outputMoved (const float* output) noexcept
        {
            if (output == privateOutput)
                privateHeld.valid = false;
        }
        // The lane's level after `samples` samples; an approach reuses its power of the ratio
        // while the ratio and the count hold.
        double levelAfter (const SteadyLane& lane, std::size_t samples) noexcept
        {
            if (lane.approach && samples == afterSamples
                && std::bit_cast<std::uint64_t> (afterRatio) == std::bit_cast<std::uint64_t> (lane.ratio))
                return lane.target + (lane.start - lane.target) * afterShare;
            return levelAfterNewly (lane, samples);
        }
        double levelAfterNewly (const SteadyLane& lane, std::size_t samples) noexcept;
        // The per-sample stage machine, then the squaring; a null output only moves it on.
        template <bool writes>
        void runStageMachine (float* output, std::size_t count, const float* gate, const float* peak,
                              const float* retrigger, const ADSRParameters& parameters) noexcept;

        // What a steady block reads comes first, next to the public state, so an envelope's block
        // touches four cache lines: the state, the held records and the writer, the powers of the
        // approach's ratio, the approach's shape. What only the stage machine reads follows.
        bool outputHeld = false;
        // What the private output holds when it is one value over its first `count` samples.
        struct PrivateHeld
        {
            bool valid = false;
            std::uint32_t bits = 0;
            std::uint32_t count = 0;
        };
        PrivateHeld privateHeld;
        const float* privateOutput = nullptr;
        // A steady decay's target and ratio, kept while the peak, the sustain and the decay time
        // it was made from hold (each flagged as holding) at the same values.
        struct HeldDecay
        {
            bool valid = false;
            bool timeIsConstant = false;
            std::uint32_t peak = 0, sustain = 0, time = 0;
            double target = 0.0, ratio = 0.0;
        };
        HeldDecay heldDecay;
        ApproachWriter writeApproach = &writeApproachPortable;
        // ratio^n for the last approach that moved on n samples, kept while both hold.
        double afterRatio = -1.0;
        std::size_t afterSamples = 0;
        double afterShare = 1.0;
        // The ratio approachShape was made from (kept while it holds) and its ratio^anchorInterval.
        double shapeRatio = -1.0;
        double shapeIntervalShare = 1.0;
        BlockRate decayRate { true, 0.0f };
        BlockRate releaseRate { true, 0.0f };
        ApproachShape approachShape;
        HeldConversion heldDecayRate;
        HeldConversion heldReleaseRate;

        // The approach writer of each instruction set, each in a unit compiled for that set.
        static void writeApproachPortable (const Approach& approach, float* output, std::size_t count) noexcept;
        static void writeApproachAvx2 (const Approach& approach, float* output, std::size_t count) noexcept;
        static void writeApproachAvx512 (const Approach& approach, float* output, std::size_t count) noexcept;
    };
}
