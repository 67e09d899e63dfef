#include "engine/modulation/ModulationSlot.h"

#include "engine/core/EngineLimits.h"
#include "engine/core/NoteConversion.h"
#include "engine/core/ParameterBufferList.h"
#include "engine/modulation/SlotPasses.h"
#include "engine/parameters/Parameter.h"
#include "engine/parameters/ParameterCurves.h"
#include "engine/vector/VectorKernels.h"
#include "engine/vector/VectorKit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
    constexpr float noteZeroHz = 8.1757989f;
    constexpr float semitonesPerLn = 17.312340491f;      // 12 / ln 2
    constexpr float lnPerSemitone = 0.057762265047f;     // ln 2 / 12

    float* destinationBuffer (const ModulationTarget& entry) noexcept
    {
        if (entry.buffer != nullptr)
            return entry.buffer;
        if (entry.buffers == nullptr)
            return nullptr;
        return static_cast<ParameterBufferList*> (entry.bufferList)->getBuffer (*entry.buffers, entry.voiceCopy);
    }

    void notesToHertz (float* values, int n) noexcept
    {
        VectorKit::multiplyConstant (values, values, lnPerSemitone, n);
        VectorKit::exp (values, values, n);
        VectorKit::multiplyConstant (values, values, noteZeroHz, n);
    }

    void hertzToNotes (float* values, int n) noexcept
    {
        VectorKit::multiplyConstant (values, values, 1.0f / noteZeroHz, n);
        VectorKit::ln (values, values, n);
        VectorKit::multiplyConstant (values, values, semitonesPerLn, n);
    }

    const Parameter* choiceParameter (const ModulationTarget& entry) noexcept
    {
        if (! entry.modulateAsIndex || entry.parameter == nullptr || entry.parameter->choiceValues.empty())
            return nullptr;
        return entry.parameter;
    }
}

namespace
{
    using BaselineLanes = SlotPassLanes<xsimd::default_arch>;

    // addStraight's samples from `done` on: the baseline's batches, then single samples, with
    // the same operations.
    [[gnu::noinline]] void addStraightRest (ModulationSlot::StraightPass pass, int done) noexcept
    {
        const auto skip = [&pass] (int count) {
            pass.target += count;
            pass.amount += count;
            if (pass.source != nullptr)
                pass.source += count;
            pass.n -= count;
        };
        skip (done);
        skip (BaselineLanes::add (pass));
        const float k = pass.k, minimum = pass.minimum, maximum = pass.maximum;
        for (int i = 0; i < pass.n; ++i)
        {
            const float t = pass.targetHolds ? pass.targetValue : pass.target[i];
            const float base = pass.limitFirst ? std::max (std::min (t, maximum), minimum) : t;
            const float x = pass.source != nullptr ? pass.source[i] : 0.0f;
            const float share = pass.source == nullptr ? pass.heldShare : (pass.centring ? (x - 0.5f) * k : x * k) * pass.amount[i];
            pass.target[i] = std::max (std::min (base + share, maximum), minimum);
        }
    }

    // target = clamp (target + source' * k * amount) in one pass (see StraightPass): the
    // arithmetic of the buffer passes in modulate. The chosen unit takes the whole batches of its
    // width, which mostly make the whole block; the rest is addStraightRest's.
    void addStraight (ModulationSlot::StraightAdder wide, const ModulationSlot::StraightPass& pass) noexcept
    {
        const int done = wide != nullptr ? wide (pass) : 0;
        if (done < pass.n)
            addStraightRest (pass, done);
    }

    // addStraight's share when source and amount hold: source' * k * amount added to every
    // sample is the same float, worked out once.
    template <bool limitFirst>
    struct HeldShare
    {
        float share, minimum, maximum;

        HeldShare (bool centring, float k, float lowest, float highest, float source, float amount) noexcept
            : share ((centring ? (source - 0.5f) * (2.0f * k) : source * k) * amount), minimum (lowest), maximum (highest)
        {
        }

        float operator() (float t) const noexcept
        {
            const float base = limitFirst ? std::max (std::min (t, maximum), minimum) : t;
            return std::max (std::min (base + share, maximum), minimum);
        }
    };

    // A buffer kept in note numbers on a curve even in notes (a filter cutoff): the curve and the
    // conversions to Hertz and back cancel, so a slot adds its share of the range in notes.
    bool isNoteCurveInNotes (const ModulationTarget& entry) noexcept
    {
        return entry.modulateAsHz && ! entry.modulateAsIndex && entry.toNormalised == ParameterCurves::noteToNormalised
               && entry.fromNormalised == ParameterCurves::noteFromNormalised && entry.minimum > 0.0f
               && entry.maximum > entry.minimum;
    }

    // The slot's whole arithmetic on n samples in place: target[i] becomes the destination's value
    // with source[i] × amount[i] added in its own domain, limited to its range.
    void modulate (const ModulationTarget& entry, float k, bool centring, float* target, const float* source,
                   const float* amount, float* scratch, int n) noexcept
    {
        if (entry.modulateAsHz)
            notesToHertz (target, n);
        else if (entry.modulateAsNote)
            hertzToNotes (target, n);

        if (entry.toNormalised != nullptr)
        {
            entry.toNormalised (entry.minimum, entry.maximum, target, n);
            k = 0.01f;
        }

        const Parameter* const choices = choiceParameter (entry);
        if (choices != nullptr)
        {
            // The hint only speeds up the search; a local one keeps the shared descriptor untouched.
            float lastIndex = 0.0f;
            for (int i = 0; i < n; ++i)
                target[i] = lastIndex = choices->getChoiceIndex (target[i], lastIndex);
        }

        if (centring)
        {
            VectorKit::subtractConstant (scratch, source, 0.5f, n);
            k *= 2.0f;
            VectorKit::multiplyConstant (scratch, scratch, k, n);
        }
        else
        {
            VectorKit::multiplyConstant (scratch, source, k, n);
        }
        VectorKit::multiplyAccumulate (target, scratch, amount, n);

        if (entry.fromNormalised != nullptr)
            entry.fromNormalised (entry.minimum, entry.maximum, target, n);

        if (entry.modulateAsIndex)
        {
            VectorKit::round (target, target, n);
            if (choices != nullptr)
            {
                const auto& values = choices->choiceValues;
                const float last = (float) (values.size() - 1);
                for (int i = 0; i < n; ++i)
                {
                    const float index = target[i] >= last ? last : (target[i] > 0.0f ? target[i] : 0.0f);
                    target[i] = values[(std::size_t) index];
                }
            }
        }

        // The limits are in the parameter's units. A buffer kept in note numbers is limited while
        // it still holds Hertz, so its floor and ceiling are the parameter's frequencies.
        if (entry.modulateAsHz)
        {
            VectorKit::clamp (target, target, entry.minimum, entry.maximum, n);
            hertzToNotes (target, n);
            return;
        }

        if (entry.modulateAsNote)
            notesToHertz (target, n);

        VectorKit::clamp (target, target, entry.minimum, entry.maximum, n);
    }

    // A destination on a root curve in its own units (an operator's level): each sample costs a
    // square root and a few steps, less than control points do. Other curves (a power, a
    // frequency's logarithm) stay at control points: there the lines save more, and a
    // frequency's pitch keeps the values it has always had.
    bool isRootCurve (const ModulationTarget& entry) noexcept
    {
        return ! entry.modulateAsHz && ! entry.modulateAsNote && ! entry.modulateAsIndex
               && entry.toNormalised == ParameterCurves::rootToNormalised && entry.fromNormalised == ParameterCurves::rootFromNormalised;
    }

    // Destinations modulated through a curve or a change of units: the costly ones, worked out
    // at control points where the result is a straight line between them.
    bool convertsUnits (const ModulationTarget& entry) noexcept
    {
        return entry.modulateAsHz || entry.modulateAsNote || entry.toNormalised != nullptr || entry.fromNormalised != nullptr;
    }

    // Control points every this many samples; a stretch whose line strays is halved once, and
    // a half that still strays is worked out sample by sample.
    constexpr int controlInterval = ModulationSlot::stretchLength;
    constexpr int halfInterval = controlInterval / 2;
    constexpr int maximumStretches = (EngineLimits::maxBlockSize + controlInterval - 1) / controlInterval;
    constexpr int maximumPoints = 2 * maximumStretches + 1;

    // How far a straight line between control points may stray from the exact result: 1e-5 of a
    // source's full scale, 1e-3 of a percent of amount, and in the destination's units 1e-4 of a
    // semitone or 1e-6 of its range. Far below hearing; steps and fast turns in a source or a
    // moving destination exceed it, and those stretches are worked out sample by sample.
    constexpr float sourceTolerance = 1.0e-5f;
    constexpr float amountTolerance = 1.0e-3f;
    constexpr float semitoneTolerance = 1.0e-4f;
    constexpr float rangeTolerance = 1.0e-6f;

    static_assert (controlInterval % VectorKernels::batchSize == 0 && maximumStretches <= 32);
    // 0, 1, 2, ... for the straight lines over one stretch.
    constexpr const float* steps = stretchSteps;

    // x[j] = first + slope * j for j < length.
    void fillLine (float* x, int length, float first, float slope) noexcept
    {
        using VectorKernels::Batch;
        const Batch base (first), rise (slope);
        int j = 0;
        for (; j + (int) Batch::size <= length; j += (int) Batch::size)
            (base + rise * Batch::load_aligned (steps + j)).store_unaligned (x + j);
        for (; j < length; ++j)
            x[j] = first + slope * (float) j;
    }

    // True when x[0..length] lies within `tolerance` of the straight line from x[0] to x[length].
    // Inlined into every test of a stretch: the call cost a good part of the short test.
    [[gnu::always_inline]] inline bool isStraight (const float* x, int length, float tolerance) noexcept
    {
        using VectorKernels::Batch;
        const float first = x[0];
        const float slope = (x[length] - first) / (float) length;
        const Batch base (first), rise (slope), limit (tolerance);

        auto strays = base != base;
        int j = 0;
        for (; j + (int) Batch::size <= length; j += (int) Batch::size)
        {
            const auto line = base + rise * Batch::load_aligned (steps + j);
            strays = strays | ! (xsimd::abs (Batch::load_unaligned (x + j) - line) <= limit);
        }
        if (xsimd::any (strays))
            return false;
        for (; j <= length; ++j)
            if (! (std::fabs (x[j] - (first + slope * (float) j)) <= tolerance))
                return false;
        return true;
    }

    // One slot's buffers over a block and what a straight line must meet besides its midpoint.
    struct SlotRun
    {
        const ModulationTarget& entry;
        float k;
        bool centring;
        float* target;
        const float* source;
        const float* amount;
        float* scratch;
        float resultTolerance;
        bool amountHolds;
        bool targetHolds;
        const ModulationSlot::Passes& passes;

        // Source, amount and incoming destination values run straight over [a, a + length].
        bool inputsStraight (int a, int length) const noexcept
        {
            return isStraight (source + a, length, sourceTolerance) && amountAndTargetStraight (a, length);
        }
        bool amountAndTargetStraight (int a, int length) const noexcept
        {
            return (amountHolds || isStraight (amount + a, length, amountTolerance))
                   && (targetHolds || isStraight (target + a, length, resultTolerance));
        }

        // The exact results at the given samples, gathered before any is written.
        void evaluate (const int* at, int count, float* results) const noexcept
        {
            std::array<float, maximumPoints> sources, amounts, work;
            for (int p = 0; p < count; ++p)
            {
                results[p] = target[at[p]];
                sources[(std::size_t) p] = source[at[p]];
                amounts[(std::size_t) p] = amount[at[p]];
            }
            modulate (entry, k, centring, results, sources.data(), amounts.data(), work.data(), count);
        }

        bool midpointOnLine (float first, float middle, float last, int length) const noexcept
        {
            const float slope = (last - first) / (float) length;
            return std::fabs (first + slope * (float) (length / 2) - middle) <= resultTolerance;
        }

        // Writes [a, a + length): the line from `first` to `last`, or every sample worked out.
        void write (int a, int length, bool straight, float first, float last) const noexcept
        {
            if (straight)
                fillLine (target + a, length, first, (last - first) / (float) length);
            else
                modulate (entry, k, centring, target + a, source + a, amount + a, scratch + a, length);
        }
    };

    // The block in stretches of controlInterval samples (the last one shorter): each stretch's
    // start, middle and end worked out exactly, its samples filled by the line from start to end
    // where the middle and the inputs run straight. Stretches that do not are tried as two halves
    // the same way, and halves that do not either are worked out sample by sample.
    void applyAtControlPoints (const SlotRun& run, int n) noexcept
    {
        const int stretches = (n - 1 + controlInterval - 1) / controlInterval;
        const auto lengthOf = [n] (int s) { return std::min (controlInterval, n - 1 - s * controlInterval); };

        // Points 2s and 2s + 2 are stretch s's ends, 2s + 1 its middle.
        std::array<int, maximumPoints> at;
        for (int s = 0; s < stretches; ++s)
        {
            at[(std::size_t) (2 * s)] = s * controlInterval;
            at[(std::size_t) (2 * s + 1)] = s * controlInterval + lengthOf (s) / 2;
        }
        at[(std::size_t) (2 * stretches)] = n - 1;
        std::array<float, maximumPoints> values;
        run.evaluate (at.data(), 2 * stretches + 1, values.data());
        // The source of every whole stretch is tested in one pass.
        const std::uint32_t sourceStraight = run.passes.straightStretches (run.source, n, sourceTolerance);

        // Decided before anything is written: the tests read the incoming destination values.
        enum class Kind : unsigned char
        {
            line,
            halves,
            samples
        };
        std::array<Kind, maximumStretches> kinds;
        std::array<bool, 2 * maximumStretches> halvesStraight;
        std::array<int, 2 * maximumStretches> quarterAt;
        int quarters = 0;
        for (int s = 0; s < stretches; ++s)
        {
            const int a = s * controlInterval, length = lengthOf (s), half = length / 2;
            const float* v = values.data() + 2 * s;
            if (run.midpointOnLine (v[0], v[1], v[2], length) && (sourceStraight >> s & 1) != 0
                && run.amountAndTargetStraight (a, length))
                kinds[(std::size_t) s] = Kind::line;
            else if (length > halfInterval)
            {
                kinds[(std::size_t) s] = Kind::halves;
                halvesStraight[(std::size_t) quarters] = run.inputsStraight (a, half);
                quarterAt[(std::size_t) quarters++] = a + half / 2;
                halvesStraight[(std::size_t) quarters] = run.inputsStraight (a + half, length - half);
                quarterAt[(std::size_t) quarters++] = a + half + (length - half) / 2;
            }
            else
                kinds[(std::size_t) s] = Kind::samples;
        }
        std::array<float, 2 * maximumStretches> quarterValues;
        if (quarters > 0)
            run.evaluate (quarterAt.data(), quarters, quarterValues.data());

        // The block's last sample is written at the end; every stretch's last is the next one's
        // first. Each stretch writes only its own samples, so the lines go in one pass first.
        std::uint32_t lines = 0;
        for (int s = 0; s < stretches; ++s)
            if (kinds[(std::size_t) s] == Kind::line)
                lines |= std::uint32_t (1) << s;
        run.passes.fillStretches (run.target, n, values.data(), lines);
        for (int s = 0, q = 0; s < stretches; ++s)
        {
            const int a = s * controlInterval, length = lengthOf (s), half = length / 2;
            const float* v = values.data() + 2 * s;
            if (kinds[(std::size_t) s] == Kind::line)
                continue;
            if (kinds[(std::size_t) s] == Kind::samples)
            {
                run.write (a, length, false, v[0], v[2]);
                continue;
            }
            const float* middles = quarterValues.data() + q;
            const bool* inputs = halvesStraight.data() + q;
            q += 2;
            run.write (a, half, inputs[0] && run.midpointOnLine (v[0], middles[0], v[1], half), v[0], v[1]);
            run.write (a + half, length - half, inputs[1] && run.midpointOnLine (v[1], middles[1], v[2], length - half), v[1], v[2]);
        }
        run.target[n - 1] = values[(std::size_t) (2 * stretches)];
    }
}

// Most moving sources are told apart by their ends and middle.
bool ModulationSlot::holdsThroughout (const float* values, int n) noexcept
{
    return values[n - 1] == values[0] && values[n / 2] == values[0] && VectorKernels::allEqual (values, (std::size_t) n);
}

// Inlined into applyHeard, its one caller: most heard slots end here, and for a held share the
// call cost as much as the work.
template <bool limitFirst>
[[gnu::always_inline]] inline void ModulationSlot::addShare (const ModulationTarget& entry, bool centring, float k, float minimum, float maximum,
                                                             const float* source, bool sourceHolds, int n) const noexcept
{
    // A held amount (a flag, no scan) and a held source (a wheel, pressure, a motion step: told
    // from a moving one by its ends and middle) add one share to every sample.
    if (amountHolds && (sourceHolds || holdsThroughout (source, n)))
    {
        const HeldShare<limitFirst> held (centring, k, minimum, maximum, source[0], amount[0]);
        // A destination that held as well comes out as one value, written as a held copy (not
        // written at all while it holds the same value as in the last block).
        auto* const list = static_cast<ParameterBufferList*> (entry.bufferList);
        float value = 0.0f;
        if (entry.buffer == nullptr && ParameterBufferList::heldValue (*entry.buffers, entry.voiceCopy, value))
        {
            list->fillVoiceCopy (*entry.buffers, entry.voiceCopy, held (value), (std::uint64_t) n);
            return;
        }
        if (float* const target = destinationBuffer (entry))
            addStraight (wide.addStraight, { target, nullptr, amount, k, minimum, maximum, held.share, destinationStart, n,
                                             centring, limitFirst, destinationAtStart && entry.buffer != nullptr });
        return;
    }
    if (float* const target = destinationBuffer (entry))
        addStraight (wide.addStraight, { target, source, amount, centring ? 2.0f * k : k, minimum, maximum, 0.0f, destinationStart, n,
                                         centring, limitFirst, destinationAtStart && entry.buffer != nullptr });
}

ModulationSlot::Passes ModulationSlot::passesFor (FmLaneKernel::InstructionSet set) noexcept
{
    switch (set)
    {
#if defined(ILVEX_WIDE_LANES)
        case FmLaneKernel::InstructionSet::avx2: return { &addStraightAvx2, &straightStretchesAvx2, &fillStretchesAvx2, &writeRootCurveAvx2 };
        case FmLaneKernel::InstructionSet::avx512:
            return { &addStraightAvx512, &straightStretchesAvx512, &fillStretchesAvx512, &writeRootCurveAvx512 };
#endif
        default: return { nullptr, &BaselineLanes::straightStretches, &BaselineLanes::fillStretches, &BaselineLanes::writeRootCurve };
    }
}

ModulationSlot::Passes ModulationSlot::widestPasses() noexcept
{
    return passesFor (FmLaneKernel::widestAvailable());
}

bool ModulationSlot::chooseInstructionSet (FmLaneKernel::InstructionSet set) noexcept
{
    if (! FmLaneKernel::isAvailable (set))
        return false;
    wide = passesFor (set);
    return true;
}

void ModulationSlot::bindParameter (ModulationTarget& entry, ParameterBufferList& list, std::uint64_t voice, Parameter& p)
{
    list.addBuffer (p.id);
    entry.bufferList = &list;
    entry.voice = voice;
    entry.parameter = &p;
    entry.buffers = list.entries[(std::size_t) p.id].get();
    entry.voiceCopy = ParameterBufferList::copyRecord (*entry.buffers, voice);
}

bool ModulationSlot::applyHeard (const ModulationTarget& entry, int numSamples, const float* source, float* scratch,
                                 bool centre, float sourceScale, bool sourceHolds) const noexcept
{
    const int n = numSamples;
    // Tested before the destination is fetched: fetching takes the voice's own copy of it.
    const bool centring = centre && entry.centred;
    if (! centring && (sourceHolds ? source[0] == 0.0f : VectorKit::isConstantZero (source, n)))
        return false;

    const float k = sourceScale * entry.depth;
    if (! convertsUnits (entry) && ! entry.modulateAsIndex)
    {
        addShare<false> (entry, centring, k, entry.minimum, entry.maximum, source, sourceHolds, n);
        return true;
    }
    // The other paths read the destination's values.
    if (destinationAtStart && entry.buffer != nullptr)
        VectorKit::fill (entry.buffer, destinationStart, n);
    if (isNoteCurveInNotes (entry))
    {
        // As modulate works it out: one percent of amount moves the value by 1 % of the range.
        if (! (noteRange.minimum == entry.minimum && noteRange.maximum == entry.maximum))
            noteRange = { entry.minimum, entry.maximum, frequencyToNote (entry.minimum), frequencyToNote (entry.maximum) };
        const float lowest = noteRange.lowest, highest = noteRange.highest;
        addShare<true> (entry, centring, 0.01f * (highest - lowest), lowest, highest, source, sourceHolds, n);
        return true;
    }

    if (entry.modulateAsIndex || n <= halfInterval)
    {
        if (float* const target = destinationBuffer (entry))
            modulate (entry, k, centring, target, source, amount, scratch, n);
        return true;
    }

    // Most amounts and unmodulated destinations hold for the block: tested once. With a held
    // source as well (a wheel, pressure, a motion step), the block has one result; a destination
    // published as holding gives it from its one value and is written as a held copy.
    const bool amountSteady = amountHolds || VectorKernels::allEqual (amount, (std::size_t) n);
    auto* const list = static_cast<ParameterBufferList*> (entry.bufferList);
    float value = 0.0f;
    const bool publishedHolding = entry.buffer == nullptr && ParameterBufferList::heldValue (*entry.buffers, entry.voiceCopy, value);
    const bool rootCurve = isRootCurve (entry);
    const float rootCurveK = centring ? 2.0f * 0.01f : 0.01f;
    if (amountSteady && publishedHolding && (sourceHolds || holdsThroughout (source, n)))
    {
        // A root curve's one value in the pass's scalar steps (what modulate gives, without
        // its calls on a single value).
        if (rootCurve)
            BaselineLanes::writeRootCurve ({ &value, source, amount, entry.minimum, entry.maximum, rootCurveK, value, 1, centring, true });
        else
            modulate (entry, k, centring, &value, source, amount, scratch, 1);
        list->fillVoiceCopy (*entry.buffers, entry.voiceCopy, value, (std::uint64_t) n);
        return true;
    }

    if (rootCurve)
    {
        // A destination published as holding is read as its one value, and its copy written
        // whole without being copied first.
        float* const target = publishedHolding ? list->overwriteBuffer (*entry.buffers, entry.voiceCopy) : destinationBuffer (entry);
        if (target == nullptr)
            return false;
        wide.writeRootCurve ({ target, source, amount, entry.minimum, entry.maximum, rootCurveK, value, n, centring, publishedHolding });
        return true;
    }

    float* const target = destinationBuffer (entry);
    if (target == nullptr)
        return false;
    // The voice's copy of a destination published as holding holds as well: no scan.
    const bool targetHolds = publishedHolding || VectorKernels::allEqual (target, (std::size_t) n);
    if (amountSteady && targetHolds && (sourceHolds || holdsThroughout (source, n)))
    {
        modulate (entry, k, centring, target, source, amount, scratch, 1);
        VectorKit::fill (target + 1, target[0], n - 1);
        return true;
    }

    const float resultTolerance = entry.modulateAsHz ? semitoneTolerance
                                                     : rangeTolerance * std::fabs (entry.maximum - entry.minimum);
    applyAtControlPoints ({ entry, k, centring, target, source, amount, scratch, resultTolerance, amountSteady, targetHolds, wide }, n);
    return true;
}
