#pragma once

#include "engine/vector/ArchKernels.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cstddef>

// One operator's block: data[i] = cos (2 pi (data[i] + modulation[i])) * envelope[i] * level,
// with data holding the phase on entry and modulation null for none. Written once for every
// instruction set; each set's unit instantiates it with its own flags.
template <class Arch>
struct FmShapeKernel
{
    using Floats = xsimd::batch<float, Arch>;
    static constexpr std::size_t width = Floats::size;

    // At a level that holds.
    static void run (float* data, const float* modulation, const float* envelope, float gain, std::size_t count) noexcept
    {
        const Floats level (gain);
        const auto held = [&level] (const float*) noexcept { return level; };
        if (modulation != nullptr)
            runOn<true, false> (data, modulation, envelope, nullptr, held, count);
        else
            runOn<false, false> (data, modulation, envelope, nullptr, held, count);
    }

    // At a level that moves: levelOf turns a batch of volume samples into gains.
    template <class LevelOf>
    static void runMoving (float* data, const float* modulation, const float* envelope, const float* volume,
                           const LevelOf& levelOf, std::size_t count) noexcept
    {
        if (modulation != nullptr)
            runOn<true, true> (data, modulation, envelope, volume, levelOf, count);
        else
            runOn<false, true> (data, modulation, envelope, volume, levelOf, count);
    }

private:
    template <bool modulated, class LevelOf>
    static Floats shape (const float* phase, const float* modulation, const float* envelope, const float* volume,
                         const LevelOf& levelOf) noexcept
    {
        auto x = Floats::load_unaligned (phase);
        if constexpr (modulated)
            x = x + Floats::load_unaligned (modulation);
        return VectorKernels::cosOfCycles (x) * Floats::load_unaligned (envelope) * levelOf (volume);
    }

    template <bool modulated, bool moving, class LevelOf>
    static void runOn (float* data, const float* modulation, const float* envelope, const float* volume,
                       const LevelOf& levelOf, std::size_t count) noexcept
    {
        std::size_t i = 0;
        for (; i + width <= count; i += width)
            shape<modulated> (data + i, modulation + i, envelope + i, moving ? volume + i : nullptr, levelOf)
                .store_unaligned (data + i);

        if (i < count)
        {
            // The tail through the same kernel in a padded batch, so a sample's value never
            // depends on where the block ends.
            alignas (64) float tail[4][width] = {};
            const std::size_t rest = count - i;
            std::copy_n (data + i, rest, tail[0]);
            if constexpr (modulated)
                std::copy_n (modulation + i, rest, tail[1]);
            std::copy_n (envelope + i, rest, tail[2]);
            if constexpr (moving)
                std::copy_n (volume + i, rest, tail[3]);
            shape<modulated> (tail[0], tail[1], tail[2], tail[3], levelOf).store_aligned (tail[0]);
            std::copy_n (tail[0], rest, data + i);
        }
    }
};

// The entries, one per instruction set, each in its own unit compiled for that set.
namespace FmShapeEntries
{
    using Function = void (*) (float* data, const float* modulation, const float* envelope, float gain,
                               std::size_t count) noexcept;

    void shapePortable (float* data, const float* modulation, const float* envelope, float gain, std::size_t count) noexcept;
    void shapeAvx2 (float* data, const float* modulation, const float* envelope, float gain, std::size_t count) noexcept;
    void shapeAvx512 (float* data, const float* modulation, const float* envelope, float gain, std::size_t count) noexcept;
}
