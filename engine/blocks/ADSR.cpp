/*
 * Renders an attack-decay-sustain-release envelope one block at a time, picking for each envelope
 * between a closed form and a per-sample stage machine. renderTogether first checks whether the
 * gate and retrigger leave the stage unchanged for the whole block. If they do, makeSteadyLane
 * turns the stage into a straight line or an exponential approach, renderSteadyLane writes it, and
 * levelAfter moves the level on in closed form. Otherwise runStageMachine steps the level sample
 * by sample and then squares the output. Several caches (held rate conversions, heldDecay, the
 * approach shape, the ratio power, the private-output record) skip work while their inputs keep
 * the same bits.
 */
#include "engine/blocks/ADSR.h"

#include "engine/blocks/EnvelopeLanes.h"
#include "engine/vector/VectorKernels.h"
#include "engine/vector/VectorKit.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace KeltroDSP
{
    void ADSR::prepare (int newNumChannels, double newSampleRate)
    {
        ProcessBlock::prepare (newNumChannels, newSampleRate);
        level = 0.0;
        // Rates depend on the sample rate.
        heldDecayRate.forget();
        heldReleaseRate.forget();
        // heldDecay stores a ratio worked out from the old rate, so it goes stale with the rates.
        // Dropping privateHeld makes the next held write fill the private output in full.
        heldDecay.valid = false;
        privateHeld.valid = false;
        // The approach writer is also picked here, so a prepared envelope always starts on the
        // widest set the CPU runs.
        chooseWidestInstructionSet();
    }

    void ADSR::writeApproachPortable (const Approach& approach, float* output, std::size_t count) noexcept
    {
        ApproachLanes<xsimd::default_arch>::write (approach, output, count);
    }

    void ADSR::chooseWidestInstructionSet() noexcept
    {
        chooseInstructionSet (FmLaneKernel::widestAvailable());
    }

    bool ADSR::chooseInstructionSet (FmLaneKernel::InstructionSet set) noexcept
    {
        if (! FmLaneKernel::isAvailable (set))
            return false;
        switch (set)
        {
#if defined(ILVEX_WIDE_LANES)
            case FmLaneKernel::InstructionSet::avx2: writeApproach = &writeApproachAvx2; break;
            case FmLaneKernel::InstructionSet::avx512: writeApproach = &writeApproachAvx512; break;
#endif
            // Any set without its own case uses the portable writer, including the wide sets when
            // ILVEX_WIDE_LANES is undefined.
            default: writeApproach = &writeApproachPortable; break;
        }
        return true;
    }

    void ADSR::reset()
    {
        level = 0.0;
        // Release at level 0 is the idle state, which makeSteadyLane detects at once.
        stage = releaseStage;
        previousGateOn = false;
        privateHeld.valid = false;
    }

    // Gives the fraction of a full segment covered per sample. For example, 10 ms at 48000 Hz
    // gives 1000 / 480000 = 1/480, so a linear segment lasts 480 samples. An exact 0 gives 1,
    // which finishes the segment in one sample; any other time below minimumTime is raised to it
    // first.
    float ADSR::rateForConstantTime (float time) const noexcept
    {
        if (time == 0.0f)
            return 1.0f;
        return (float) (1000.0 / ((double) std::max (time, minimumTime) * sampleRate));
    }

    // The vector form of rateForConstantTime's formula: clamp, multiply by the sample rate, then
    // divide 1000 by the result. Here an exact 0 is raised to minimumTime like any other short
    // time.
    void ADSR::computeIncrements (const float* times, float* rates, std::size_t count) noexcept
    {
        const int n = (int) count;
        VectorKit::clamp (rates, times, minimumTime, std::numeric_limits<float>::max(), n);
        VectorKit::multiplyConstant (rates, rates, (float) sampleRate, n);
        VectorKit::constantDivide (rates, 1000.0f, rates, n);
    }

    ADSR::BlockRate ADSR::prepareRate (const BlockParameter& time, float* rates, std::size_t count,
                                       HeldConversion& heldRate) noexcept
    {
        // A parameter without a buffer is converted directly, without heldRate.
        if (! time.useBuffer)
            return { true, rateForConstantTime (time.value) };

        // A time that holds for the block (no ramp, no modulation) is converted once.
        if (count > 0 && (time.holds || VectorKernels::allEqual (time.buffer, count)))
        {
            // The conversion runs through computeIncrements on a single value, so held and
            // per-sample rates round the same way.
            const float rate = heldRate.of (time.buffer[0], [this] (float held) {
                float converted = 0.0f;
                computeIncrements (&held, &converted, 1);
                return converted;
            });
            return { true, rate };
        }
        // constant false tells the caller to read the per-sample `rates` instead of `value`.
        computeIncrements (time.buffer, rates, count);
        return { false, 0.0f };
    }

    bool ADSR::makeSteadyLane (std::size_t count, const Job& job, SteadyLane& lane) noexcept
    {
        const auto holds = [count] (const float* values) { return VectorKernels::allEqual (values, count); };
        // The default is a flat line at the present level.
        lane = SteadyLane { false, level, 0.0, 0.0, 0.0 };

        // Idle: a flat line at 0, which renderSteadyLane writes as held zeros.
        if (stage == releaseStage && level == 0.0)
            return true;
        // Apart from idle, a peak that may vary within the block rules out the closed form for
        // every stage.
        if (! job.peakHolds && ! holds (job.peak))
            return false;
        const auto& parameters = job.parameters;
        const float peak = job.firstPeak();

        if (stage == decayStage)
        {
            const auto& sustain = parameters.sustain;
            const auto& decay = parameters.decay;
            if (sustain.useBuffer && ! sustain.holds && ! holds (sustain.buffer))
                return false;
            alignas (64) Rates rates;
            // The local rates array only gives prepareRate room to write; a decay time that varies
            // within the block means no closed form.
            decayRate = prepareRate (decay, rates.data(), count, heldDecayRate);
            if (! decayRate.constant)
                return false;
            // Each step takes `rate` of the way left; a rate above 1 overshoots, which the stage
            // machine's bound turns into landing on the sustain level.
            lane.approach = true;
            lane.target = sustain.at (0) * peak;
            // The stage machine's step moves the level by rate × (sustain − level), so the
            // distance to the target shrinks by (1 − rate) each sample. For example, rate 0.01
            // gives ratio 0.99, and after 100 samples about 0.366 of the distance is left.
            lane.ratio = std::max (1.0 - (double) decayRate.value, 0.0);
            // Kept for repeatsDecay while the inputs are known to hold.
            const bool inputsHold = job.peakHolds && (! sustain.useBuffer || sustain.holds) && (! decay.useBuffer || decay.holds);
            const auto bits = [] (float value) { return std::bit_cast<std::uint32_t> (value); };
            // Bit patterns let repeatsDecay compare exactly. The record is only marked valid when
            // every input is flagged as holding, not merely equal within this block.
            heldDecay = { inputsHold, ! decay.useBuffer, bits (peak), bits (sustain.at (0)), bits (decay.at (0)), lane.target, lane.ratio };
            return true;
        }
        if (stage == releaseStage)
        {
            alignas (64) Rates rates;
            releaseRate = prepareRate (parameters.release, rates.data(), count, heldReleaseRate);
            if (! releaseRate.constant)
                return false;
            // The step scales with the note-off level, so every release takes the same time. For
            // example, start 0.8 and 100 ms at 48000 Hz give a rate of 1/4800 and a step of
            // −0.8/4800, reaching 0 after 4800 samples.
            lane.step = -releaseStartLevel * releaseRate.value;
            return true;
        }
        if (stage == fastReleaseStage)
        {
            // At peak 1 the fast release reaches 0 in 128 samples.
            lane.step = -(double) peak * fastReleaseRate;
            return true;
        }
        // The attack, and any other stage value, has no closed form here.
        return false;
    }

    namespace
    {
        constexpr std::size_t anchorInterval = ADSR::anchorInterval;

        // base^exponent by squaring: where an approach stands after a whole block.
        double power (double base, std::size_t exponent) noexcept
        {
            double result = 1.0;
            // Each pass squares base and halves the exponent. For example, ratio^16 takes four
            // squarings and one multiply into result.
            for (; exponent > 0; exponent >>= 1, base *= base)
                if ((exponent & 1) != 0)
                    result *= base;
            return result;
        }

        // The first sample of a falling line at or below 0, at most `limit`: the release ends there.
        std::size_t lineEnd (double start, double step, std::size_t limit) noexcept
        {
            // A step that is not negative (including NaN) never reaches 0 within the limit.
            if (! (step < 0.0))
                return limit;
            // The estimate may be off by float rounding; the two loops that follow move it to the
            // exact first index where start + end × step is at or below 0. For example, start 1
            // and step −0.25 give 4.
            const double estimate = std::ceil (start / -step);
            auto end = estimate < (double) limit ? (std::size_t) std::max (estimate, 0.0) : limit;
            while (end > 0 && start + (double) (end - 1) * step <= 0.0)
                --end;
            while (end < limit && start + (double) end * step > 0.0)
                ++end;
            return end;
        }

        // Where a line stands after `samples` samples (an approach keeps its power of the ratio).
        double lineLevelAfter (const ADSR::SteadyLane& lane, std::size_t samples) noexcept
        {
            // The limit is samples + 1, so a line that touches 0 exactly at index `samples` still
            // counts as ended.
            if (lineEnd (lane.start, lane.step, samples + 1) <= samples)
                return 0.0;
            return std::clamp (lane.start + (double) samples * lane.step, 0.0, 1.0);
        }

        // output[a + j] = square (clamp (base + slope * shape[j], 0, 1)) for one anchor interval.
        void fillInterval (float* output, std::size_t length, float base, float slope, const float* shape) noexcept
        {
            using VectorKernels::Batch;
            const Batch zero (0.0f), one (1.0f), b (base), s (slope);
            std::size_t j = 0;
            for (; j + VectorKernels::batchSize <= length; j += VectorKernels::batchSize)
            {
                // Loads are aligned because j steps in whole batches from the start of a 64-byte
                // aligned shape.
                const auto x = xsimd::max (xsimd::min (b + s * Batch::load_aligned (shape + j), one), zero);
                (x * x).store_unaligned (output + j);
            }
            for (; j < length; ++j)
            {
                const float x = std::max (std::min (base + slope * shape[j], 1.0f), 0.0f);
                output[j] = x * x;
            }
        }

        // fillInterval for a whole anchor interval, with the shape held in registers across intervals.
        constexpr std::size_t shapeBatches = anchorInterval / VectorKernels::batchSize;
        // Whole intervals then need no scalar tail.
        static_assert (shapeBatches * VectorKernels::batchSize == anchorInterval);
        using ShapeBatches = std::array<VectorKernels::Batch, shapeBatches>;

        void fillWholeInterval (float* output, float base, float slope, const ShapeBatches& shape) noexcept
        {
            using VectorKernels::Batch;
            const Batch zero (0.0f), one (1.0f), b (base), s (slope);
            for (std::size_t k = 0; k < shapeBatches; ++k)
            {
                const auto x = xsimd::max (xsimd::min (b + s * shape[k], one), zero);
                (x * x).store_unaligned (output + k * VectorKernels::batchSize);
            }
        }

        // A line's shape over one anchor interval: 0, 1, 2, ...
        alignas (64) constexpr auto lineShape = [] {
            std::array<float, anchorInterval> shape {};
            for (std::size_t j = 0; j < anchorInterval; ++j)
                shape[j] = (float) j;
            return shape;
        }();

        // Writes the squared levels of a steady line: a base per anchor interval plus the step
        // times 0, 1, 2, ..., and zeros from the sample the line reaches 0 on.
        void renderSteadyLine (const ADSR::SteadyLane& lane, float* output, std::size_t count) noexcept
        {
            const std::size_t end = lineEnd (lane.start, lane.step, count);
            const auto step = (float) lane.step;
            // The last interval before the end is worked out per sample in double, so no float
            // rounding reaches 0 ahead of the end sample.
            const std::size_t lastFilled = end == count ? end : end - std::min (end, anchorInterval);
            ShapeBatches wholeShape;
            for (std::size_t k = 0; k < shapeBatches; ++k)
                wholeShape[k] = VectorKernels::Batch::load_aligned (lineShape.data() + k * VectorKernels::batchSize);
            std::size_t a = 0;
            for (; a < lastFilled; a += anchorInterval)
            {
                const auto length = std::min (anchorInterval, lastFilled - a);
                // Each interval's base is recomputed in double from start, so float error does not
                // build up across the block.
                const auto base = (float) (lane.start + (double) a * lane.step);
                if (length == anchorInterval)
                    fillWholeInterval (output + a, base, step, wholeShape);
                else
                    fillInterval (output + a, length, base, step, lineShape.data());
            }
            for (a = lastFilled; a < end; ++a)
            {
                // Only the top needs a clamp: before `end`, lineEnd guarantees the value is above
                // 0.
                const auto x = (float) std::min (lane.start + (double) a * lane.step, 1.0);
                output[a] = x * x;
            }
            std::fill (output + end, output + count, 0.0f);
        }

        // Whether target + offset * ratio^i stays within 0..1 in float without a clamp (false
        // for a NaN). The values lie between the target and the start, within a few float
        // roundings of 2^-24 of either: a target (a float, the first sample's base) in 0..1
        // bounds its side exactly, the start's side needs a margin.
        bool approachStaysInRange (double start, double target) noexcept
        {
            // 2^-20 is sixteen float steps of 2^-24.
            constexpr double margin = 0x1p-20;
            // When falling, the values lie between the target below and the start above.
            if (start >= target)
                return target >= 0.0 && start <= 1.0 - margin;
            return target <= 1.0 && start >= margin;
        }
    }

    bool ADSR::renderSteadyLane (const SteadyLane& lane, float* output, std::size_t count) noexcept
    {
        if (! lane.approach)
        {
            // Idle at 0 (the usual line that does not move).
            if (lane.step == 0.0 && lane.start == 0.0)
            {
                writeHeld (output, count, 0.0f);
                return true;
            }
            // The line moved, so the private output no longer holds a single value.
            renderSteadyLine (lane, output, count);
            outputMoved (output);
            // A line that does not move writes its start throughout.
            return lane.step == 0.0;
        }
        const auto target = (float) lane.target;
        const double offset = lane.start - lane.target;
        // An approach closer to its target than a quarter of a float step gives the target throughout.
        if (std::fabs (offset) <= std::fabs (lane.target) * 0x1p-26)
        {
            const float x = std::max (std::min (target, 1.0f), 0.0f);
            writeHeld (output, count, x * x);
            return true;
        }
        // Called before writing, because the approach writer's values vary.
        outputMoved (output);
        // The shape is rebuilt only when the ratio's bits change, so a repeated decay reuses it
        // from block to block.
        if (std::bit_cast<std::uint64_t> (shapeRatio) != std::bit_cast<std::uint64_t> (lane.ratio))
        {
            // share builds up in double and each sample is rounded to float. After the loop it
            // equals ratio^16, the factor from one anchor to the next. For example, ratio 0.5
            // gives 1, 0.5, 0.25, … and an intervalShare of 2^-16.
            double share = 1.0;
            for (std::size_t j = 0; j < anchorInterval; ++j, share *= lane.ratio)
                approachShape.values[j] = (float) share;
            shapeIntervalShare = share;
            shapeRatio = lane.ratio;
        }
        writeApproach ({ target, offset, &approachShape, shapeIntervalShare, approachStaysInRange (lane.start, lane.target) },
                       output, count);
        // An approach that moves is never reported as held.
        return false;
    }

    void ADSR::writeHeld (float* output, std::size_t count, float value) noexcept
    {
        const auto bits = std::bit_cast<std::uint32_t> (value);
        if (output != privateOutput)
        {
            std::fill (output, output + count, value);
            return;
        }
        // A private output already holding these bits over at least count samples is left alone.
        // For example, after 64 held zeros, a 32-sample block of zeros writes nothing and the
        // record keeps 64.
        if (privateHeld.valid && privateHeld.bits == bits && count <= privateHeld.count)
            return;
        std::fill (output, output + count, value);
        // Bits are compared rather than floats, so 0 and −0 count as different values.
        privateHeld = { true, bits, (std::uint32_t) count };
    }

    double ADSR::levelAfterNewly (const SteadyLane& lane, std::size_t samples) noexcept
    {
        if (! lane.approach)
            return lineLevelAfter (lane, samples);
        // Cached so levelAfter can skip power() while the ratio and the sample count repeat.
        afterShare = power (lane.ratio, samples);
        afterRatio = lane.ratio;
        afterSamples = samples;
        return lane.target + (lane.start - lane.target) * afterShare;
    }

    void ADSR::render (float* output, std::size_t count, const float* gate, const float* peak, const float* retrigger,
                       const ADSRParameters& parameters)
    {
        // peakHolds is false, so the peak is read from the buffer.
        Job job { this, output, peak, parameters, false, 0.0f };
        renderTogether (&job, 1, count, gate, retrigger);
    }

    void ADSR::renderTogether (const Job* jobs, std::size_t jobCount, std::size_t count, const float* gate,
                               const float* retrigger, SignalFacts known)
    {
        // Returning here avoids reading gate[0] and retrigger[0] of an empty block.
        if (count == 0)
            return;
        // Facts the caller already knows skip the scans.
        const bool gateHolds = known.gateHolds || VectorKernels::allEqual (gate, count);
        const bool retriggerSilent = known.retriggerSilent || (retrigger[0] == 0.0f && VectorKernels::allEqual (retrigger, count));

        for (std::size_t j = 0; j < jobCount; ++j)
        {
            auto& envelope = *jobs[j].envelope;
            const auto& job = jobs[j];
            // Runs before any stage change in the block, so a note starting here uses an attack
            // time latched while releasing.
            envelope.beginBlock (job.parameters);

            SteadyLane lane;
            const bool quiet = envelope.blockIsQuiet (gateHolds, gate, retriggerSilent);
            // repeatsDecay is only consulted for a quiet block, and it lets makeSteadyLane be
            // skipped entirely.
            const bool repeats = quiet && envelope.repeatsDecay (job);
            if (repeats)
                lane = { true, envelope.level, 0.0, envelope.heldDecay.target, envelope.heldDecay.ratio };
            if (repeats || (quiet && envelope.makeSteadyLane (count, job, lane)))
            {
                // With a null output nothing is written and outputHeld stays false.
                envelope.outputHeld = job.output != nullptr && envelope.renderSteadyLane (lane, job.output, count);
                // The level moves on in closed form even when nothing was written. The stage
                // itself does not change, so a release that reaches 0 stays in release, which is
                // idle.
                envelope.level = envelope.levelAfter (lane, count);
            }
            else if (job.output != nullptr)
            {
                envelope.outputHeld = false;
                envelope.outputMoved (job.output);
                // outputMoved runs first because the stage machine writes varying values.
                envelope.runStageMachine<true> (job.output, count, gate, job.peak, retrigger, job.parameters);
            }
            else
            {
                envelope.outputHeld = false;
                envelope.runStageMachine<false> (nullptr, count, gate, job.peak, retrigger, job.parameters);
            }
        }
    }

    template <bool writes>
    void ADSR::runStageMachine (float* output, std::size_t count, const float* gate, const float* peak,
                                const float* retrigger, const ADSRParameters& parameters) noexcept
    {
        // Reads the latched time, not parameters.attack, so a held note keeps its attack.
        const float attackRate = rateForConstantTime (latchedAttackTime);
        alignas (64) Rates decayIncrements;
        alignas (64) Rates releaseIncrements;
        decayRate = prepareRate (parameters.decay, decayIncrements.data(), count, heldDecayRate);
        releaseRate = prepareRate (parameters.release, releaseIncrements.data(), count, heldReleaseRate);
        // Constant rates are broadcast so the loop reads one array either way.
        if (decayRate.constant)
            VectorKit::fill (decayIncrements.data(), decayRate.value, (int) count);
        if (releaseRate.constant)
            VectorKit::fill (releaseIncrements.data(), releaseRate.value, (int) count);

        for (std::size_t i = 0; i < count; ++i)
        {
            const float g = gate[i];
            const double v = peak[i];
            double delta = 0.0;
            double upper = 1.0;
            double lower = 0.0;

            // Fast release ignores a note-off; only a note-on or a retrigger leaves it.
            if (g == 0.0f && previousGateOn && stage != fastReleaseStage)
            {
                releaseStartLevel = level;
                stage = releaseStage;
            }
            else if ((g == 1.0f && ! previousGateOn) || (retrigger[i] != 0.0f && retriggerEnabled))
            {
                // The attack starts from wherever the level is, so a retrigger never clicks to 0.
                stage = attackStage;
            }

            // Fast release has no stop of its own; the lower bound of 0 ends it.
            if (stage == fastReleaseStage)
            {
                delta = -v * fastReleaseRate;
            }
            else if (stage == releaseStage)
            {
                // Linear from the note-off level, so every release lasts the release time.
                if (level != 0.0)
                    delta = -releaseStartLevel * releaseIncrements[i];
            }
            else
            {
                // The attack's upper bound lands the level exactly on v, and the next sample
                // switches to decay.
                if (level == v)
                    stage = decayStage;

                if (stage == decayStage)
                {
                    // Exponential approach from either side; the bound keeps it from crossing.
                    const double s = parameters.sustain.at (i) * peak[i];
                    if (level > s)
                    {
                        delta = -(level - s) * decayIncrements[i];
                        lower = s;
                    }
                    else if (level < s)
                    {
                        delta = (s - level) * decayIncrements[i];
                        upper = s;
                    }
                }
                else if (v > level)
                {
                    // A linear rise of v × rate per sample, so the attack from 0 lasts the attack
                    // time.
                    delta = v * attackRate;
                    upper = v;
                }
            }

            if constexpr (writes)
                output[i] = (float) level;
            // For example, level 0.9995 with a step of 0.001 and v 1 clamps to 1.
            level = std::max (std::min (level + delta, upper), lower);
            // Any non-zero gate counts as on, while starting the attack needs a gate of exactly 1.
            previousGateOn = g != 0.0f;
        }

        if constexpr (writes)
            VectorKit::square (output, output, (int) count);
    }
}
