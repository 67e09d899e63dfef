#include "engine/modulation/ModulationSlot.h"

#include "engine/core/ParameterBufferList.h"
#include "engine/parameters/Parameter.h"
#include "engine/vector/VectorKernels.h"
#include "engine/vector/VectorKit.h"

#include <cmath>

namespace
{
    constexpr float noteZeroHz = 8.1757989f;
    constexpr float semitonesPerLn = 17.312340491f;      // 12 / ln 2
    constexpr float lnPerSemitone = 0.057762265047f;     // ln 2 / 12

    // The smallest and the largest value are both 0, as VectorKit::minMax sees them: the first
    // value is 0 and every other one is 0 or NaN. One batched pass instead of two scalar ones.
    bool isConstantZero (const float* values, int n) noexcept
    {
        using VectorKernels::Batch;
        if (n <= 0)
            return true;
        if (values[0] != 0.0f)
            return false;

        const Batch zero (0.0f);
        auto nonZero = zero != zero;
        int i = 0;
        for (; i + (int) VectorKernels::batchSize <= n; i += (int) VectorKernels::batchSize)
        {
            const auto x = Batch::load_unaligned (values + i);
            nonZero = nonZero | ((x != zero) & (x == x));
        }
        if (xsimd::any (nonZero))
            return false;
        for (; i < n; ++i)
            if (values[i] != 0.0f && values[i] == values[i])
                return false;
        return true;
    }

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

void ModulationSlot::apply (int numSamples, const float* source, float* scratch,
                            const ModulationDestinationList& destinations, bool centre, float sourceScale) const noexcept
{
    const int n = numSamples;
    if (n <= 0 || source == nullptr || amount == nullptr || destination >= destinations.entries.size())
        return;

    const auto& entry = destinations.entries[destination];
    if (! hasDestination (entry))
        return;

    // Tested before the destination is fetched: fetching takes the voice's own copy of it.
    const bool centring = centre && entry.centred;
    if (isConstantZero (amount, n) || (! centring && isConstantZero (source, n)))
        return;

    float* const target = destinationBuffer (entry);
    if (target == nullptr)
        return;

    float k = sourceScale * entry.depth;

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
