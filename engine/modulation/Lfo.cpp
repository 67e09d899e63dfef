#include "engine/modulation/Lfo.h"

#include "engine/modulation/LfoPasses.h"
#include "engine/modulation/RisingCounter.h"
#include "engine/vector/VectorKernels.h"
#include "engine/vector/VectorKit.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{
    using VectorKernels::Batch;
    constexpr int batchSize = (int) Batch::size;

    // The index of the first value from `from` on that `isSet` picks out, or n.
    template <typename IsSet>
    int findFirst (const float* values, int from, int n, IsSet isSet) noexcept
    {
        int i = from;
        for (; i + batchSize <= n; i += batchSize)
            if (xsimd::any (isSet (Batch::load_unaligned (values + i))))
                break;
        for (; i < n; ++i)
            if (isSet (values[i]))
                return i;
        return n;
    }

    // start + j * increment for j < n, wrapped into 0..1: the values of VectorKit::ramp then
    // VectorKit::frac in one pass. A phase starts in 0..1 and only rises, so while it stays in
    // the integers' range its whole part is the integer conversion's, cheaper than a rounding.
    // The chosen unit takes the whole batches of its width, the baseline's the rest.
    void writePhases (Lfo::PhaseWriter wide, float* output, float start, float increment, int n) noexcept
    {
        const bool fitsIntegers = start >= 0.0f && start <= 1.0f && increment >= 0.0f && increment * (float) n < 1.0e9f;
        int i = wide != nullptr ? wide (output, start, increment, 0, n, fitsIntegers) : 0;
        i = LfoLanes<xsimd::default_arch>::writePhases (output, start, increment, i, n, fitsIntegers);
        for (; i < n; ++i)
        {
            const float x = start + (float) i * increment;
            output[i] = x - std::copysign (std::trunc (x), x);
        }
    }

    float bipolarRandom (RandomSource& random) noexcept
    {
        return random.nextUnit() * 2.0f - 1.0f;
    }

    float wrapPhase (float x) noexcept
    {
        return x - std::floor (x);
    }
}

Lfo::Lfo (RandomSource& randomSource)
    : random (randomSource)
{
    chooseInstructionSet (FmLaneKernel::widestAvailable());
    smootherSettings.frequency.setConstant (100.0f);
    smootherSettings.resonance.setConstant (-3.0f);
    smootherSettings.gain.setConstant (0.0f);
}

void Lfo::prepare (int newNumChannels, double newSampleRate)
{
    ProcessBlock::prepare (newNumChannels, newSampleRate);
    msPerSample = (float) (1000.0 / sampleRate);
    freeStepSource[0] = 2; // the phase step depends on the sample rate
    reset();
    smoother.prepare (newNumChannels, newSampleRate);
    smoother.maxBlockSize = WorkBuffer::capacity;
}

void Lfo::reset()
{
    phase = 0.0f;
}

void Lfo::render (float* output, std::size_t count, std::size_t channel, const LfoInputs& inputs, const float* triggers)
{
    const int n = (int) count;
    if (n <= 0)
        return;

    if (syncMode == SyncMode::synced && playing)
        renderSynced (output, n, channel, inputs);
    else
        renderFree (output, n, channel, inputs, triggers);

    if (inputs.amount != nullptr)
    {
        VectorKit::multiplyConstant (amountScale.get(), inputs.amount, 0.01f, n);
        if (squareAmount)
            VectorKit::square (amountScale.get(), amountScale.get(), n);
        VectorKit::multiply (output, output, amountScale.get(), n);
    }

    if (smoothOutput)
        smoother.process (output, count, channel, smootherSettings);
}

// While the host plays, the wave is a function of the song position alone, so every voice
// started at any time is in phase with the others.
void Lfo::renderSynced (float* output, int n, std::size_t channel, const LfoInputs& inputs)
{
    const bool isRandom = waveform == Waveform::random;
    // The random wave steps twice per cycle: its windows are half cycles.
    const double cycle = (double) syncRate * (double) beatsPerWholeNote * (isRandom ? 0.5 : 1.0);
    const double beatsPerSample = (double) tempo / (60.0 * sampleRate);

    const float* stereo = inputs.stereoPhase;
    const bool shiftUp = stereo != nullptr && stereo[0] >= 0.0f;
    const bool shifted = stereo != nullptr && (shiftUp ? channel == 1 : channel == 0);

    // With more than one channel a single channel draws and the other follows it.
    const std::size_t drawingChannel = (numChannels > 1 && stereo != nullptr && stereo[0] < 0.0f) ? 1 : 0;
    const bool draws = numChannels <= 1 || channel == drawingChannel;

    // The wave's place in its cycle (0..1) at sample i.
    const auto cyclePhase = [&] (int i) {
        double position = beatPosition + (double) i * beatsPerSample;
        if (shifted)
            position += (shiftUp ? -stereo[i] : stereo[i]) * cycle;
        if (inputs.syncOffset != nullptr)
            position += cycle * inputs.syncOffset[i] * 0.01;

        // A position before the song start (pre-roll) still lands inside the cycle.
        double inCycle = cycle > 0.0 ? std::fmod (position, cycle) : 0.0;
        if (inCycle < 0.0)
            inCycle += cycle;
        return cycle > 0.0 ? (float) (inCycle / cycle) : 0.0f;
    };

    if (! isRandom)
    {
        for (int i = 0; i < n; ++i)
            output[i] = cyclePhase (i);
    }
    else
    {
        // The random wave's value after a sample in the second half of its window or not: a new
        // value where a window starts again.
        const auto randomValue = [&] (bool secondHalf) {
            if (secondHalf && ! halfCycleFlags[channel])
            {
                halfCycleFlags[channel] = true;
            }
            else if (! secondHalf && halfCycleFlags[channel])
            {
                halfCycleFlags[channel] = false;
                syncedRandomValues[channel] = draws ? bipolarRandom (random) : syncedRandomValues[drawingChannel];
            }
            return syncedRandomValues[channel];
        };
        const auto secondHalfAt = [&] (int i) { return cyclePhase (i) > 0.5f; };

        // With the song position rising steadily the halves are runs of about halfWindow samples,
        // so probes a little closer than that see every change, and a search between two probes
        // finds the sample it falls on: the same samples as testing every one.
        const double halfWindow = beatsPerSample > 0.0 ? 0.5 * cycle / beatsPerSample : 0.0;
        const bool steady = ! shifted && cycle > 0.0 && halfWindow >= 8.0
                            && (inputs.syncOffset == nullptr || VectorKernels::allEqual (inputs.syncOffset, (std::size_t) n));
        if (! steady)
        {
            for (int i = 0; i < n; ++i)
                output[i] = randomValue (secondHalfAt (i));
        }
        else
        {
            const int stride = (int) std::min (halfWindow - 2.0, (double) n);
            for (int runStart = 0; runStart < n;)
            {
                const bool half = secondHalfAt (runStart);
                int same = runStart, next = n;
                for (int probe = runStart + stride; probe < n + stride; probe += stride)
                {
                    const int at = std::min (probe, n - 1);
                    if (secondHalfAt (at) != half)
                    {
                        next = at;
                        break;
                    }
                    same = at;
                    if (at == n - 1)
                        break;
                }
                // The change lies in (same, next]: the first sample of the other half.
                while (next - same > 1)
                {
                    const int middle = same + (next - same) / 2;
                    (secondHalfAt (middle) == half ? same : next) = middle;
                }
                VectorKit::fill (output + runStart, randomValue (half), next - runStart);
                runStart = next;
            }
        }
    }

    if (isRandom)
        return;

    // The synced sine and triangle start at zero rising, a quarter cycle after the free ones.
    if (waveform == Waveform::sine || waveform == Waveform::triangle)
        for (int i = 0; i < n; ++i)
            output[i] = wrapPhase (output[i] + 0.25f);

    shape (output, output, n);
}

float Lfo::skip (std::size_t count, const LfoInputs& inputs)
{
    const int n = (int) count;
    if (n <= 0)
        return 0.0f;

    // The synced wave is a function of the song position: only its random steps keep state,
    // and those are drawn as rendering draws them.
    if (syncMode == SyncMode::synced && playing)
    {
        renderSynced (phaseBuffer.get(), n, 0, inputs);
        return phaseBuffer[0];
    }

    const auto [periodMs, increment] = freeStep (inputs);
    // A wave other than the random one hears none of its steps: while skipped it draws none.
    float firstStep = randomValues[0];
    if (randomUpdate && waveform == Waveform::random)
    {
        advanceRandomValues (1, periodMs, nullptr, &firstStep);
        advanceRandomValues (n - 1, periodMs, nullptr, nullptr);
    }

    float first = phase - std::trunc (phase);
    if (waveform != Waveform::random)
        shape (&first, &first, 1);
    else
        first = firstStep;

    // The phase renderPhases would leave after its ramp.
    const float last = phase + (float) (n - 1) * increment;
    phase = wrapPhase ((last - std::trunc (last)) + increment);
    return first;
}

Lfo::FreeStep Lfo::freeStep (const LfoInputs& inputs) noexcept
{
    const bool synced = syncMode == SyncMode::synced;
    const auto bits = [] (float value) { return std::bit_cast<std::uint32_t> (value); };
    const std::array<std::uint32_t, 4> source = synced
                                                    ? std::array<std::uint32_t, 4> { 1, bits (tempo), bits (syncRate), bits (beatsPerWholeNote) }
                                                    : std::array<std::uint32_t, 4> { 0, bits (inputs.rate != nullptr ? inputs.rate[0] : 0.0f), 0, 0 };
    if (source != freeStepSource)
    {
        freeStepSource = source;
        freeStepKept.periodMs = freePeriodMs (inputs);
        freeStepKept.increment = phaseIncrement (freeStepKept.periodMs);
    }
    return freeStepKept;
}

float Lfo::freePeriodMs (const LfoInputs& inputs) const noexcept
{
    if (syncMode == SyncMode::synced)
        return 60.0f / tempo * 1000.0f * syncRate * beatsPerWholeNote;

    const float rate = inputs.rate != nullptr ? inputs.rate[0] : 0.0f;
    return 1000.0f / std::clamp (rate, minimumRate, maximumRate);
}

float Lfo::phaseIncrement (float periodMs) const noexcept
{
    return periodMs > 0.0f ? (1.0f / (periodMs * 0.001f)) / (float) sampleRate : 0.0f;
}

void Lfo::advanceFree (int n, const LfoInputs& inputs, const float* triggers)
{
    const auto [periodMs, increment] = freeStep (inputs);
    const float* restarts = syncMode == SyncMode::retriggered ? triggers : nullptr;

    // Every wave draws, so the shared random sequence does not depend on the waveform; only the
    // random wave keeps the values.
    if (randomUpdate)
        advanceRandomValues (n, periodMs, restarts, waveform == Waveform::random ? randomSteps.get() : nullptr);

    renderPhases (phaseBuffer.get(), n, increment, restarts);
}

float Lfo::moveOn (std::size_t count, const LfoInputs& inputs, const float* triggers)
{
    const int n = (int) count;
    if (n <= 0)
        return 0.0f;

    movedOnSynced = syncMode == SyncMode::synced && playing;
    if (movedOnSynced)
    {
        renderSynced (phaseBuffer.get(), n, 0, inputs);
        return phaseBuffer[0];
    }

    advanceFree (n, inputs, triggers);
    float first = 0.0f;
    shapeFree (&first, phaseBuffer.get(), 1, 0);
    return first;
}

void Lfo::renderMovedOn (float* output, std::size_t count)
{
    const int n = (int) count;
    if (movedOnSynced)
        VectorKit::copy (output, phaseBuffer.get(), n);
    else
        shapeFree (output, phaseBuffer.get(), n, 0);
}

const float* Lfo::freePhases (std::size_t count, std::size_t channel, const LfoInputs& inputs)
{
    if (channel == 0 && count > 0)
        advanceFree ((int) count, inputs, nullptr);
    return phaseBuffer.get();
}

void Lfo::renderFree (float* output, int n, std::size_t channel, const LfoInputs& inputs, const float* triggers)
{
    if (channel == 0)
        advanceFree (n, inputs, triggers);

    const float* phases = phaseBuffer.get();
    const float* stereo = inputs.stereoPhase;
    if (stereo != nullptr && (stereo[0] >= 0.0f ? channel == 1 : channel == 0))
    {
        VectorKit::add (output, phases, stereo, n);
        VectorKit::addConstant (output, output, 1.0f, n);
        VectorKit::frac (output, output, n);
        phases = output;
    }

    shapeFree (output, phases, n, channel);
}

void Lfo::shapeFree (float* output, const float* phases, int n, std::size_t channel) const noexcept
{
    // The random wave follows its steps sample by sample, so a step lands on its own sample
    // whatever the block size; channel 1 reuses the steps channel 0 drew.
    if (waveform != Waveform::random)
        shape (output, phases, n);
    else if (randomUpdate)
        VectorKit::copy (output, randomSteps.get(), n);
    else
        VectorKit::fill (output, randomValues[channel], n);
}

void Lfo::advanceRandomValues (int n, float periodMs, const float* triggers, float* steps) noexcept
{
    const float stepMs = periodMs * 0.5f;
    if (! (stepMs > 0.0f))
        return;

    // The counter stays in a local and each held value is written as one run, so the loop is
    // the counter's additions alone.
    const auto isTrigger = [] (auto x) { return x > decltype (x) (0.0f); };
    int nextTrigger = triggers != nullptr ? findFirst (triggers, 0, n, isTrigger) : n;
    float counter = randomCounter;
    int runStart = 0;
    for (int i = 0; i < n;)
    {
        if (i == nextTrigger)
        {
            counter = stepMs;
            nextTrigger = findFirst (triggers, i + 1, n, isTrigger);
        }

        // Up to the next trigger the counter only rises: the additions that reach no step are
        // taken at once.
        const int untilTrigger = std::min (nextTrigger, n);
        const auto rise = riseBelow (counter, msPerSample, stepMs, untilTrigger - i, randomRise);
        counter = rise.value;
        i += rise.count;
        if (i == untilTrigger)
            continue;

        counter += msPerSample;
        if (counter >= stepMs)
        {
            if (steps != nullptr)
                VectorKit::fill (steps + runStart, randomValues[0], i - runStart);
            runStart = i;
            randomValues[0] = randomValues[1] = bipolarRandom (random);
            counter -= stepMs;
            // A counter still a whole step overdue (its start value, or a rate that just rose)
            // starts a new schedule instead of drawing a burst of values.
            if (counter >= stepMs)
                counter = 0.0f;
        }
        ++i;
    }
    randomCounter = counter;
    if (steps != nullptr)
        VectorKit::fill (steps + runStart, randomValues[0], n - runStart);
}

void Lfo::renderPhases (float* output, int n, float increment, const float* triggers) noexcept
{
    // A ramp from the phase, restarted from 0 at every trigger.
    float start = phase;
    int runStart = 0;
    if (triggers != nullptr)
    {
        const auto isTrigger = [] (auto x) { return x != decltype (x) (0.0f); };
        for (int i = findFirst (triggers, 0, n, isTrigger); i < n; i = findFirst (triggers, i + 1, n, isTrigger))
        {
            writePhases (wide.writePhases, output + runStart, start, increment, i - runStart);
            start = 0.0f;
            runStart = i;
        }
    }
    writePhases (wide.writePhases, output + runStart, start, increment, n - runStart);
    phase = wrapPhase (output[n - 1] + increment);
}

// Turns the phases (0..1) in `phases` into the waveform in `output` (the same buffer or another).
// The random wave does not depend on the phase and is written by the callers. The chosen unit
// takes the whole batches of its width, the baseline's batches the rest, the last few padded.
void Lfo::shape (float* output, const float* phases, int n) const noexcept
{
    using Baseline = LfoLanes<xsimd::default_arch>;
    int i = wide.shape != nullptr ? wide.shape (waveform, output, phases, n) : 0;
    i += Baseline::shape (waveform, output + i, phases + i, n - i);
    if (i < n)
    {
        alignas (64) float tail[Baseline::size] = {};
        std::copy (phases + i, phases + n, tail);
        Baseline::shape (waveform, tail, tail, Baseline::size);
        std::copy (tail, tail + (n - i), output + i);
    }
}

Lfo::WidePasses Lfo::passesFor (FmLaneKernel::InstructionSet set) noexcept
{
    switch (set)
    {
#if defined(ILVEX_WIDE_LANES)
        case FmLaneKernel::InstructionSet::avx2: return { &writePhasesAvx2, &shapeAvx2 };
        case FmLaneKernel::InstructionSet::avx512: return { &writePhasesAvx512, &shapeAvx512 };
#endif
        default: return {};
    }
}

bool Lfo::chooseInstructionSet (FmLaneKernel::InstructionSet set) noexcept
{
    if (! FmLaneKernel::isAvailable (set))
        return false;
    wide = passesFor (set);
    return true;
}
