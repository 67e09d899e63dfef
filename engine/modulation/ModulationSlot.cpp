#include "engine/modulation/ModulationSlot.h"

#include "engine/core/EngineLimits.h"
#include "engine/core/ParameterBufferList.h"
#include "engine/parameters/Parameter.h"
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

    bool hasDestination (const ModulationDestination& entry) noexcept
    {
        return entry.buffer != nullptr || (entry.bufferList != nullptr && entry.parameter != nullptr);
    }

    float* destinationBuffer (const ModulationDestination& entry) noexcept
    {
        if (entry.buffer != nullptr)
            return entry.buffer;
        if (entry.bufferList == nullptr || entry.parameter == nullptr)
            return nullptr;
        return static_cast<ParameterBufferList*> (entry.bufferList)->getBuffer (entry.voice, entry.parameter->id);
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

    const Parameter* choiceParameter (const ModulationDestination& entry) noexcept
    {
        if (! entry.modulateAsIndex || entry.parameter == nullptr || entry.parameter->choiceValues.empty())
            return nullptr;
        return entry.parameter;
    }
}

namespace
{
    // target = clamp (target + source' * k * amount) in one pass, where source' is the source, or
    // its distance from 0.5 when centring: the arithmetic of the buffer passes in modulate.
    template <bool centring>
    void addStraight (float k, float minimum, float maximum, float* target, const float* source, const float* amount, int n) noexcept
    {
        using VectorKernels::Batch;
        const auto step = [k, minimum, maximum] (auto t, auto x, auto a) {
            using std::max, std::min, xsimd::max, xsimd::min;
            using Value = decltype (t);
            const auto scaled = centring ? (x - Value (0.5f)) * Value (k) : x * Value (k);
            return max (min (t + scaled * a, Value (maximum)), Value (minimum));
        };
        int i = 0;
        for (; i + (int) Batch::size <= n; i += (int) Batch::size)
            step (Batch::load_unaligned (target + i), Batch::load_unaligned (source + i), Batch::load_unaligned (amount + i))
                .store_unaligned (target + i);
        for (; i < n; ++i)
            target[i] = step (target[i], source[i], amount[i]);
    }

    // The slot's whole arithmetic on n samples in place: target[i] becomes the destination's value
    // with source[i] × amount[i] added in its own domain, limited to its range.
    void modulate (const ModulationDestination& entry, float k, bool centring, float* target, const float* source,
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

    // Destinations modulated through a curve or a change of units: the costly ones, worked out
    // at control points where the result is a straight line between them.
    bool convertsUnits (const ModulationDestination& entry) noexcept
    {
        return entry.modulateAsHz || entry.modulateAsNote || entry.toNormalised != nullptr || entry.fromNormalised != nullptr;
    }

    // Control points every this many samples.
    constexpr int controlInterval = 16;
    constexpr int maximumSegments = (EngineLimits::maxBlockSize + controlInterval - 1) / controlInterval;

    // How far a straight line between control points may stray from the exact result: 1e-5 of a
    // source's full scale, 1e-3 of a percent of amount, and in the destination's units 1e-4 of a
    // semitone or 1e-6 of its range. Far below hearing; steps and fast turns in a source or a
    // moving destination exceed it, and those stretches are worked out sample by sample.
    constexpr float sourceTolerance = 1.0e-5f;
    constexpr float amountTolerance = 1.0e-3f;
    constexpr float semitoneTolerance = 1.0e-4f;
    constexpr float rangeTolerance = 1.0e-6f;

    // 0, 1, 2, ... for the straight lines over one interval.
    alignas (64) constexpr float steps[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
    static_assert (sizeof (steps) / sizeof (float) == controlInterval && controlInterval % VectorKernels::batchSize == 0);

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
    bool isStraight (const float* x, int length, float tolerance) noexcept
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
}

bool ModulationSlot::isHeard (int numSamples, const ModulationDestinationList& destinations) const noexcept
{
    return numSamples > 0 && amount != nullptr && destination < destinations.entries.size()
           && hasDestination (destinations.entries[destination]) && ! VectorKit::isConstantZero (amount, numSamples);
}

void ModulationSlot::apply (int numSamples, const float* source, float* scratch,
                            const ModulationDestinationList& destinations, bool centre, float sourceScale) const noexcept
{
    const int n = numSamples;
    if (source == nullptr || ! isHeard (n, destinations))
        return;

    // Tested before the destination is fetched: fetching takes the voice's own copy of it.
    const auto& entry = destinations.entries[destination];
    const bool centring = centre && entry.centred;
    if (! centring && VectorKit::isConstantZero (source, n))
        return;

    float* const target = destinationBuffer (entry);
    if (target == nullptr)
        return;

    const float k = sourceScale * entry.depth;
    if (! convertsUnits (entry) && ! entry.modulateAsIndex)
    {
        if (centring)
            addStraight<true> (2.0f * k, entry.minimum, entry.maximum, target, source, amount, n);
        else
            addStraight<false> (k, entry.minimum, entry.maximum, target, source, amount, n);
        return;
    }
    if (entry.modulateAsIndex || n <= controlInterval)
    {
        modulate (entry, k, centring, target, source, amount, scratch, n);
        return;
    }

    // Control points at the starts of the intervals and on the last sample, each interval's
    // middle beside them to test that the result runs straight.
    const int segments = (n - 1 + controlInterval - 1) / controlInterval;
    const int points = 2 * segments + 1;
    const auto lengthOf = [n] (int segment) { return std::min (controlInterval, n - 1 - segment * controlInterval); };
    std::array<float, 2 * maximumSegments + 1> values, sources, amounts, work;
    for (int p = 0; p < points; ++p)
    {
        const int segment = std::min (p / 2, segments - 1);
        const int at = p == points - 1 ? n - 1 : segment * controlInterval + (p % 2) * lengthOf (segment) / 2;
        values[(std::size_t) p] = target[at];
        sources[(std::size_t) p] = source[at];
        amounts[(std::size_t) p] = amount[at];
    }
    modulate (entry, k, centring, values.data(), sources.data(), amounts.data(), work.data(), points);

    const float resultTolerance = entry.modulateAsHz ? semitoneTolerance
                                                     : rangeTolerance * std::fabs (entry.maximum - entry.minimum);
    // Most amounts and unmodulated destinations hold for the block: tested once.
    const bool amountHolds = VectorKernels::allEqual (amount, (std::size_t) n);
    const bool targetHolds = VectorKernels::allEqual (target, (std::size_t) n);
    for (int s = 0; s < segments; ++s)
    {
        const int a = s * controlInterval;
        const int length = lengthOf (s);
        const float first = values[(std::size_t) (2 * s)];
        const float last = values[(std::size_t) (2 * s + 2)];
        const float middle = values[(std::size_t) (2 * s + 1)];
        const int middleOffset = length / 2;
        const float slope = (last - first) / (float) length;

        const bool straight = std::fabs (first + slope * (float) middleOffset - middle) <= resultTolerance
                              && isStraight (source + a, length, sourceTolerance)
                              && (amountHolds || isStraight (amount + a, length, amountTolerance))
                              && (targetHolds || isStraight (target + a, length, resultTolerance));
        // The interval's last sample is the next one's first; the block's last is written at the end.
        if (straight)
        {
            fillLine (target + a, length, first, slope);
        }
        else
        {
            modulate (entry, k, centring, target + a, source + a, amount + a, scratch + a, length);
        }
    }
    target[n - 1] = values[(std::size_t) (points - 1)];
}
