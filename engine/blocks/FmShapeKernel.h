#pragma once

#include "engine/vector/ArchKernels.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

// One operator's block: data[i] = cos (2 pi (data[i] + modulation[i])) * envelope[i] * level,
// with data holding the phase on entry and modulation null for none. Written once for every
// instruction set; each set's unit instantiates it with its own flags.
template <class Arch>
struct FmShapeKernel
{
    using Floats = xsimd::batch<float, Arch>;
    using Doubles = xsimd::batch<double, Arch>;
    static constexpr std::size_t width = Floats::size;

    // A held frequency's phases are worked out in rows of `phaseRow` samples from the call's
    // start, in double precision: sample j of a row reads the row's start plus j * increment,
    // with whole cycles taken off, and each row starts phaseRow * increment after the one before
    // (the owner moves its phase on once a call). No sample waits on the one before, and every
    // instruction set gives the same bits.
    static constexpr std::size_t phaseRow = 16;
    static_assert (width == 2 * Doubles::size && phaseRow % width == 0);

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

    // run at a held frequency, with the phases worked out in the loop instead of read from data
    // (`phase` is the base at the call's start).
    static void runHeldPhase (float* data, double phase, double increment, const float* modulation, const float* envelope,
                              float gain, std::size_t count) noexcept
    {
        if (modulation != nullptr)
            runHeldPhaseOn<true> (data, phase, increment, modulation, envelope, gain, count);
        else
            runHeldPhaseOn<false> (data, phase, increment, modulation, envelope, gain, count);
    }

    // Only the phases of a call's first `count` samples, each wrapped as PhasorBase::wrapPhase wraps it.
    static void writeHeldPhases (float* data, double phase, double increment, std::size_t count) noexcept
    {
        HeldPhases phases (phase, increment);
        std::size_t i = 0;
        for (; i + phaseRow <= count; i += phaseRow, phases.nextRow())
            for (std::size_t j = 0; j < phaseRow; j += width)
                wrapFloat (phases.at (j)).store_unaligned (data + i + j);
        if (i < count)
            phases.writeRow (data + i, count - i);
    }

private:
    // x - trunc (x) of floats within [-1, 1]: a phase that rounded to a whole cycle reads 0; adding
    // 0 gives +0 for a zero of either sign on every set.
    static Floats wrapFloat (const Floats& x) noexcept { return (x - xsimd::trunc (x)) + Floats (0.0f); }

    // A held phase's samples of one call, a row at a time.
    class HeldPhases
    {
    public:
        HeldPhases (double phase, double increment) noexcept
            : rowStart (phase), rowStep ((double) phaseRow * increment)
        {
            for (std::size_t j = 0; j < phaseRow; ++j)
                offsets[j] = (double) j * increment;
        }

        // Samples j to j + width - 1 of the row, whole cycles taken off, rounded to floats.
        Floats at (std::size_t j) const noexcept
        {
            Doubles low = rowStart + Doubles::load_aligned (offsets + j);
            Doubles high = rowStart + Doubles::load_aligned (offsets + j + Doubles::size);
            low = low - xsimd::trunc (low);
            high = high - xsimd::trunc (high);
            return narrow (low, high);
        }

        void nextRow() noexcept { rowStart = rowStart + rowStep; }

        // The row's first `count` samples, wrapped, into data.
        void writeRow (float* data, std::size_t count) const noexcept
        {
            alignas (64) float row[phaseRow];
            for (std::size_t j = 0; j < phaseRow; j += width)
                wrapFloat (at (j)).store_aligned (row + j);
            std::copy_n (row, count, data);
        }

    private:
        Doubles rowStart, rowStep;
        alignas (64) double offsets[phaseRow];
    };

    // Two batches of doubles rounded to one batch of floats, the lower lanes from `low`, each as
    // a float cast rounds it.
    static Floats narrow (const Doubles& low, const Doubles& high) noexcept
    {
#if defined(__AVX512F__)
        if constexpr (std::is_same_v<Arch, xsimd::avx512f>)
        {
            const __m512d lowHalf = _mm512_castps_pd (_mm512_castps256_ps512 (_mm512_cvtpd_ps (low)));
            return _mm512_castpd_ps (_mm512_insertf64x4 (lowHalf, _mm256_castps_pd (_mm512_cvtpd_ps (high)), 1));
        }
#endif
#if defined(__AVX__)
        if constexpr (std::is_same_v<Arch, xsimd::avx2>)
            return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm256_cvtpd_ps (low)), _mm256_cvtpd_ps (high), 1);
#endif
#if defined(__SSE2__)
        if constexpr (std::is_same_v<Arch, xsimd::sse2>)
            return _mm_movelh_ps (_mm_cvtpd_ps (low), _mm_cvtpd_ps (high));
#endif
        alignas (64) double wide[width];
        alignas (64) float narrowed[width];
        low.store_aligned (wide);
        high.store_aligned (wide + Doubles::size);
        for (std::size_t l = 0; l < width; ++l)
            narrowed[l] = (float) wide[l];
        return Floats::load_aligned (narrowed);
    }

    // The phases enter the cosine as they come, or wrapped where a modulation is added (the
    // cosine takes whole cycles off itself, but 1 + m rounds unlike 0 + m).
    template <bool modulated>
    static void runHeldPhaseOn (float* data, double phase, double increment, const float* modulation, const float* envelope,
                                float gain, std::size_t count) noexcept
    {
        HeldPhases phases (phase, increment);
        const Floats level (gain);
        std::size_t i = 0;
        for (; i + phaseRow <= count; i += phaseRow, phases.nextRow())
            for (std::size_t j = 0; j < phaseRow; j += width)
            {
                auto x = phases.at (j);
                if constexpr (modulated)
                    x = wrapFloat (x) + Floats::load_unaligned (modulation + i + j);
                (VectorKernels::cosOfCycles (x) * Floats::load_unaligned (envelope + i + j) * level).store_unaligned (data + i + j);
            }
        if (i < count)
        {
            // The last row's phases as writeHeldPhases gives them, then the shape that reads them.
            phases.writeRow (data + i, count - i);
            run (data + i, modulated ? modulation + i : nullptr, envelope + i, gain, count - i);
        }
    }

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

    // The shape at a held level and held frequency, its phases worked out in the loop (FmShapeKernel::runHeldPhase).
    using HeldPhaseFunction = void (*) (float* data, double phase, double increment, const float* modulation,
                                        const float* envelope, float gain, std::size_t count) noexcept;
    void heldPhaseShapePortable (float* data, double phase, double increment, const float* modulation, const float* envelope,
                                 float gain, std::size_t count) noexcept;
    void heldPhaseShapeAvx2 (float* data, double phase, double increment, const float* modulation, const float* envelope,
                             float gain, std::size_t count) noexcept;
    void heldPhaseShapeAvx512 (float* data, double phase, double increment, const float* modulation, const float* envelope,
                               float gain, std::size_t count) noexcept;

    // Only those phases (FmShapeKernel::writeHeldPhases).
    using HeldPhasesFunction = void (*) (float* data, double phase, double increment, std::size_t count) noexcept;
    void heldPhasesPortable (float* data, double phase, double increment, std::size_t count) noexcept;
    void heldPhasesAvx2 (float* data, double phase, double increment, std::size_t count) noexcept;
    void heldPhasesAvx512 (float* data, double phase, double increment, std::size_t count) noexcept;
}
